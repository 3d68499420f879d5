// The metafile converter's wait without an application object, as the libFuzzer entry runs
// it: a converter that never exits is stopped at the time limit, one that fails at once ends
// the load at once. Exit code 0 when both loads fail and return within the wait's bound.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Metafile.h"

namespace {

bool WriteFile(const QString &Name, const QByteArray &Data) {
  QFile F(Name);
  return F.open(QIODevice::WriteOnly) && F.write(Data) == Data.size();
}

// A placeable metafile header (100 x 50 units at 96 per inch), then JPEG bytes.
QByteArray PlaceableThenJpeg() {
  QByteArray H("\xD7\xCD\xC6\x9A\0\0\0\0\0\0\x64\0\x32\0\x60\0\0\0\0\0", 20);
  uint16_t Sum = 0;
  for (int I = 0; I < 20; I += 2)
    Sum ^= uint16_t(uint8_t(H[I]) | uint8_t(H[I + 1]) << 8);
  H.append(char(Sum & 0xFF)).append(char(Sum >> 8));
  QByteArray Jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0\1\1\0\0\1\0\1\0\0\xFF\xDB\0\x43\0", 25);
  Jpeg += QByteArray(64, '\x10') + QByteArray("\xFF\xD9", 2);
  return H + Jpeg.repeated(40);
}

} // namespace

int main() {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("picture.wmf"));
  const QString Fake = Dir.filePath(QStringLiteral("wmf2svg"));
  if (!Dir.isValid() || !WriteFile(File, PlaceableThenJpeg()))
    return 2;
  qputenv("PATH", QFile::encodeName(Dir.path()) + ":" + qgetenv("PATH"));
  TMetafile::ConvertTimeoutMs = 500;
  const struct {
    const char *Name;
    const char *Script;
  } Cases[] = {{"never exits", "#!/bin/sh\nexec sleep 120\n"}, {"fails at once", "#!/bin/sh\nexit 3\n"}};
  int Failures = 0;
  for (const auto &C : Cases) {
    if (!WriteFile(Fake, C.Script) ||
        !QFile::setPermissions(Fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
      return 2;
    QElapsedTimer T;
    T.start();
    TMetafile M;
    const bool Loaded = M.LoadFromFile(File);
    const qint64 Ms = T.elapsed();
    // The limit is half a second; the converter that never exits would run two minutes.
    const bool Ok = !Loaded && M.Empty() && Ms < 30000;
    std::printf("%s: %s in %lld ms (%s)\n", C.Name, Ok ? "ended" : "FAILED", static_cast<long long>(Ms),
                qPrintable(M.Error()));
    Failures += !Ok;
  }
  return Failures == 0 ? 0 : 1;
}
