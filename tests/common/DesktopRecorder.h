#pragma once
// A desktop back end that records what the program hands to the desktop (addresses opened,
// programs started, wallpapers set, file manager calls) and does none of it. Install it with
// SetDesktopBackend, or for a scope with TRecordedDesktop.

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/DesktopBackend.h"

namespace twtest {

class TDesktopRecorder : public TDesktopBackend {
public:
  struct TStart {
    QString Program;
    QStringList Args;
    bool operator==(const TStart &O) const { return Program == O.Program && Args == O.Args; }
  };
  QList<QUrl> Opened;
  QList<TStart> Started;
  QStringList Methods;          // file manager methods called
  QList<QStringList> Items;     // their items
  bool FileManager = true;      // a file manager answers
  bool Opens = true;            // a program opens the addresses

  bool OpenUrl(const QUrl &Url, const std::function<void()> & = {}) override {
    Opened << Url;
    return Opens;
  }
  bool StartProgram(const QString &Program, const QStringList &Args) override {
    Started << TStart{Program, Args};
    return true;
  }
  QStringList Wallpapers;
  bool SetWallpaper(const QString &FileName, bool, bool) override {
    Wallpapers << FileName;
    return true;
  }

protected:
  bool CallFileManager(const QString &Method, const QStringList &Paths) override {
    Methods << Method;
    Items << Paths;
    return FileManager;
  }
};

// A recorder installed while alive.
class TRecordedDesktop {
public:
  TRecordedDesktop() {
    auto D = std::make_unique<TDesktopRecorder>();
    FDesk = D.get();
    SetDesktopBackend(std::move(D));
  }
  ~TRecordedDesktop() { SetDesktopBackend(nullptr); }
  TRecordedDesktop(const TRecordedDesktop &) = delete;
  TRecordedDesktop &operator=(const TRecordedDesktop &) = delete;
  TDesktopRecorder *operator->() const { return FDesk; }

private:
  TDesktopRecorder *FDesk;
};

} // namespace twtest
