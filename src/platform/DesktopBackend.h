#pragma once
// The desktop behind the shell routines: opening files, default applications, wallpaper and
// background colour. One back end per desktop family (GNOME-like through gsettings, KDE,
// XFCE), chosen from $XDG_CURRENT_DESKTOP; elsewhere wallpaper and colour are not supported.
// Tests install a fake with SetDesktopBackend. GUI thread only.

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "platform/base/Colors.h"

class QByteArray;
class QUrl;

class TDesktopBackend {
public:
  // Runs a program with an argument list; the exit code, -1 when it cannot run. Output, when
  // given, receives its standard output.
  using TRunner = std::function<int(const QString &Program, const QStringList &Args, QByteArray *Output)>;

  virtual ~TDesktopBackend() = default;
  // Opens a file or address with the desktop's handler (QDesktopServices). False when no
  // handler could start. With Failed, a local file or folder goes to xdg-open, watched: Failed
  // runs later (GUI thread) when it ends in an error, as when nothing on the desktop opens it.
  virtual bool OpenUrl(const QUrl &Url, const std::function<void()> &Failed = {});
  // The desktop entry id ("org.gnome.eog.desktop") that opens files of the MIME type, empty
  // when none is installed (the freedesktop mimeapps.list chain and mimeinfo.cache).
  virtual QString DefaultApplication(const QString &MimeType);
  // An empty FileName removes the wallpaper. False when not supported or the desktop refused.
  virtual bool SetWallpaper(const QString &FileName, bool Tile, bool Stretch);
  virtual bool CanSetDesktopColor() const { return false; }
  virtual bool SetDesktopColor(TColor Color);
  // The desktop's background colour where the back end can read it; false otherwise.
  virtual bool DesktopColor(TColor &Color);
  // Brings the desktop itself to the front; false when not supported.
  virtual bool ShowDesktop() { return false; }
  // The file manager's window with the items selected (org.freedesktop.FileManager1), else the
  // first item's containing folder opened with OpenUrl (given Failed). False for no paths or
  // when both fail.
  virtual bool ShowItems(const QStringList &Paths, const std::function<void()> &Failed = {});
  // The folder itself in the file manager (org.freedesktop.FileManager1), else opened with the
  // desktop's application for folders; false when neither is there or both fail.
  virtual bool OpenFolder(const QString &Folder);
  // The file manager's properties of the items; false when no file manager answers.
  virtual bool ShowItemProperties(const QStringList &Paths);
  // Starts a program with an argument list, detached, never through a shell; false when it
  // could not start.
  virtual bool StartProgram(const QString &Program, const QStringList &Args);

protected:
  // Calls Method of the file manager on the session bus; false when none answered.
  virtual bool CallFileManager(const QString &Method, const QStringList &Paths);
};

// The back end in use (created from the environment on first use).
TDesktopBackend &DesktopBackend();
// Replaces the back end; nullptr returns to the one the environment selects.
void SetDesktopBackend(std::unique_ptr<TDesktopBackend> Backend);
// The back end for a desktop name list as in $XDG_CURRENT_DESKTOP ("ubuntu:GNOME"); Runner
// defaults to running the program and waiting for it.
std::unique_ptr<TDesktopBackend> CreateDesktopBackend(const QString &CurrentDesktop,
                                                      TDesktopBackend::TRunner Runner = {});
