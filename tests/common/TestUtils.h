#pragma once
// Helpers shared by every test suite. The test main points HOME and the XDG folders at a fresh
// folder under TestRoot(), so no test touches the real profile.

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace twtest {

// The per-run folder that holds HOME, the XDG folders and every temporary folder of the tests.
QString TestRoot();

// A fresh empty folder under TestRoot(), removed with the object.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const QString &path() const { return FPath; }
  // path() + "/" + name
  QString file(const QString &name) const;

private:
  QString FPath;
};

// Writes bytes to a file, creating folders on the way; false on failure.
bool WriteFile(const QString &path, const QByteArray &data);
// The whole file, or an empty array when it cannot be read.
QByteArray ReadFile(const QString &path);
// Every path under Folder (hidden ones too), relative to it and sorted.
QStringList TreeOf(const QString &Folder);

// Sets environment variables for the life of the object.
class TEnvGuard {
public:
  void Set(const char *Name, const QByteArray &Value) {
    FSaved.push_back({Name, qgetenv(Name), qEnvironmentVariableIsSet(Name)});
    qputenv(Name, Value);
  }
  ~TEnvGuard() {
    for (auto It = FSaved.rbegin(); It != FSaved.rend(); ++It)
      It->Had ? qputenv(It->Name, It->Value) : qunsetenv(It->Name);
  }

private:
  struct TSaved {
    const char *Name;
    QByteArray Value;
    bool Had;
  };
  std::vector<TSaved> FSaved;
};

} // namespace twtest
