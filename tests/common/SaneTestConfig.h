#pragma once
// SANE for the scan tests: a private configuration folder whose dll.conf names only the backends
// given, rewritten per use (no trailing ":" in SANE_CONFIG_DIR, so /etc/sane.d and the net backend are never read),
// SANE restarted on it, and scanimage as the oracle of what the test backend sends.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "TestUtils.h"
#include "platform/SaneScanner.h"

namespace twtest {

class TSaneConfig {
public:
  explicit TSaneConfig(const QByteArray &DllConf = "test\n") {
    WriteFile(Dir().file("dll.conf"), DllConf);
    qputenv("SANE_CONFIG_DIR", Dir().path().toUtf8());
    TSaneScanner::Restart();
  }
  ~TSaneConfig() { TSaneScanner::SetFailAfterRows(-1); }
  const QString &Path() const { return Dir().path(); }

private:
  // SANE reads SANE_CONFIG_DIR once per process: one folder, its dll.conf rewritten.
  static TempDir &Dir() {
    static TempDir D;
    return D;
  }
};

// A PNM image as scanimage writes it (P4, P5 or P6, 8-bit samples; P4 rows packed, 1 black).
struct TPnm {
  char Kind = 0;
  int Width = 0, Height = 0;
  QByteArray Pixels;
  int RowBytes() const { return Kind == '4' ? (Width + 7) / 8 : Width * (Kind == '6' ? 3 : 1); }
};

inline TPnm ParsePnm(const QByteArray &Data) {
  TPnm P;
  if (Data.size() < 3 || Data[0] != 'P')
    return P;
  int Pos = 2;
  auto Number = [&]() {
    for (;;) {
      while (Pos < Data.size() && QByteArray(" \t\r\n").contains(Data[Pos]))
        ++Pos;
      if (Pos < Data.size() && Data[Pos] == '#') {
        while (Pos < Data.size() && Data[Pos] != '\n')
          ++Pos;
        continue;
      }
      break;
    }
    int V = 0;
    while (Pos < Data.size() && Data[Pos] >= '0' && Data[Pos] <= '9')
      V = V * 10 + (Data[Pos++] - '0');
    return V;
  };
  P.Kind = Data[1];
  P.Width = Number();
  P.Height = Number();
  if (P.Kind != '4')
    Number(); // maxval
  P.Pixels = Data.mid(Pos + 1);
  return P;
}

// scanimage -d test:0 with Args, as PNM.
inline TPnm ScanImageOracle(const QString &ConfigDir, const QStringList &Args) {
  QProcess Scan;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert("SANE_CONFIG_DIR", ConfigDir);
  Scan.setProcessEnvironment(Env);
  Scan.start("scanimage", QStringList{"-d", "test:0", "--format=pnm"} + Args);
  Scan.waitForFinished(120000);
  return ParsePnm(Scan.readAllStandardOutput());
}

} // namespace twtest
