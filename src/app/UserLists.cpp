/*
 * Converts the user's lists of external programs and music between text and records. Each entry is
 * one line: a name, a marker, a location and, for programs, an optional second marker with
 * parameters. The parsers and UserListLine share the marker constants, so what one side writes the
 * other can read.
 */
#include "UserLists.h"

#include <QStringList>

namespace {

const QString LocationMarker = QStringLiteral(":Program_LocationIs:");
const QString ParametersMarker = QStringLiteral(":Program_ParametersIs:");

// Accepts CR, LF and CRLF as line ends, keeps empty lines, and adds no empty line after a final
// break. "a\r\n\nb" gives "a", "" and "b".
QStringList SplitLines(const QString &Text) {
  QStringList Lines;
  qsizetype Start = 0;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const QChar C = Text[I];
    if (C != u'\r' && C != u'\n')
      continue;
    Lines.append(Text.mid(Start, I - Start));
    if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
      ++I;
    Start = I + 1;
  }
  if (Start < Text.size())
    Lines.append(Text.mid(Start));
  return Lines;
}

} // namespace

std::vector<TExProgram> ParseExProgramList(const QString &Text, bool WithParameters) {
  std::vector<TExProgram> List;
  for (const QString &Line : SplitLines(Text)) {
    const qsizetype P = Line.indexOf(LocationMarker);
    // Skips lines without the marker (-1) and lines with nothing before it (0), so each entry has
    // a name.
    if (P <= 0)
      continue;
    TExProgram E;
    E.DisplayName = Line.left(P);
    const qsizetype LocStart = P + LocationMarker.size();
    // For music the second marker is not looked for, and any such text stays part of the location.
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
  // The marker is left out when there are no parameters, and the parser then takes the rest of the
  // line as the location.
  if (!Parameters.isEmpty())
    Line += ParametersMarker + Parameters;
  return Line;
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
