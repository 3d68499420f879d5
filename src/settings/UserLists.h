#pragma once
// The main window's user lists (favourite folders, external programs, slideshow music) and their
// line form in the settings texts: display name, ":Program_LocationIs:", location and, for
// programs with parameters, ":Program_ParametersIs:" and the parameters. Lines end in CR LF when
// written; CR, LF and CR LF all end a line when read.

#include <vector>

#include <QString>

#include "platform/base/AnsiString.h"

// One favourite folder (Parameters empty) or external program.
struct TExProgram {
  QString DisplayName;
  QString Location;
  qint32 ImageIndex = -1;
  AnsiString Parameters;
};

// One music file of the slideshow.
struct TSlideShowMP3 {
  QString DisplayName;
  QString Location;
  qint32 ImageIndex = -1;
};

// Lines without the location marker or without a display name are dropped. WithParameters
// reads the parameters marker (external programs).
std::vector<TExProgram> ParseExProgramList(const QString &Text, bool WithParameters);
std::vector<TSlideShowMP3> ParseMusicList(const QString &Text);

// The line form of one entry, without the line end.
QString UserListLine(const QString &DisplayName, const QString &Location, const QString &Parameters = {});
// Whether a display name or location keeps the line form whole: no line end, no location marker.
bool FitsUserListLine(const QString &Text);
// Text with Line added at the end; every line then ends in CR LF, the lines already there kept.
QString AddUserListLine(const QString &Text, const QString &Line);
// The whole text of a list, each line followed by CR LF.
QString UserListText(const std::vector<TExProgram> &List);
QString UserListText(const std::vector<TSlideShowMP3> &List);
