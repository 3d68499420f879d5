#pragma once
// A desktop back end that records what the program hands to the desktop (addresses opened,
// programs started, file manager calls) and starts nothing. Install it with SetDesktopBackend.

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

  bool OpenUrl(const QUrl &Url) override {
    Opened << Url;
    return true;
  }
  bool StartProgram(const QString &Program, const QStringList &Args) override {
    Started << TStart{Program, Args};
    return true;
  }

protected:
  bool CallFileManager(const QString &Method, const QStringList &Paths) override {
    Methods << Method;
    Items << Paths;
    return FileManager;
  }
};

} // namespace twtest
