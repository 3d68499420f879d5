/*
 * Converts the user lists between their settings text and vectors of entries. Parsing splits the
 * text into lines and cuts each one at the markers; writing joins the parts with the same markers.
 * Music lists go through the program parser and differ in the entry type.
 */
#include "UserLists.h"

#include "platform/base/StringList.h"

namespace {

const QString LocationMarker = QStringLiteral(":Program_LocationIs:");
const QString ParametersMarker = QStringLiteral(":Program_ParametersIs:");

} // namespace

std::vector<TExProgram> ParseExProgramList(const QString &Text, bool WithParameters) {
  std::vector<TExProgram> List;
  TStringList Lines;
  Lines.SetText(Text);
  for (int I = 0; I < Lines.Count(); ++I) {
    const QString &Line = Lines[I];
    const qsizetype P = Line.indexOf(LocationMarker);
    if (P <= 0)
      continue;
    TExProgram E;
    E.DisplayName = Line.left(P);
    // For "Tool:Program_LocationIs:/bin/tool" P is 4 and the marker has 20 characters, so the
    // location starts at 24.
    const qsizetype LocStart = P + LocationMarker.size();
    // Without WithParameters the second marker is not searched for, and its text would stay part
    // of the location.
    const qsizetype Q = WithParameters ? Line.indexOf(ParametersMarker) : -1;
    if (Q < 0) {
      E.Location = Line.mid(LocStart);
    } else if (Q > LocStart) {
      E.Location = Line.mid(LocStart, Q - LocStart);
      E.Parameters = Line.mid(Q + ParametersMarker.size());
    }
    List.push_back(E);
  }
  return List;
}

std::vector<TSlideShowMP3> ParseMusicList(const QString &Text) {
  std::vector<TSlideShowMP3> List;
  for (const TExProgram &E : ParseExProgramList(Text, false))
    List.push_back({E.DisplayName, E.Location, -1});
  return List;
}

QString UserListLine(const QString &DisplayName, const QString &Location, const QString &Parameters) {
  QString Line = DisplayName + LocationMarker + Location;
  // Leaving the marker out for empty parameters gives favourites and music the short line form.
  if (!Parameters.isEmpty())
    Line += ParametersMarker + Parameters;
  return Line;
}

bool FitsUserListLine(const QString &Text) {
  return !Text.contains(u'\r') && !Text.contains(u'\n') && !Text.contains(LocationMarker);
}

QString AddUserListLine(const QString &Text, const QString &Line) {
  TStringList Lines;
  Lines.SetText(Text);
  Lines.Add(Line);
  return Lines.Text();
}

QString UserListText(const std::vector<TExProgram> &List) {
  QString Text;
  for (const TExProgram &E : List)
    Text += UserListLine(E.DisplayName, E.Location, E.Parameters) + QStringLiteral("\r\n");
  return Text;
}

QString UserListText(const std::vector<TSlideShowMP3> &List) {
  QString Text;
  for (const TSlideShowMP3 &E : List)
    Text += UserListLine(E.DisplayName, E.Location) + QStringLiteral("\r\n");
  return Text;
}
