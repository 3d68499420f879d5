/*
 * Handles a player program that carries a slideshow database behind it in one file. The builder's
 * side makes the closing eight bytes and the database tables; the reading side checks those bytes
 * and works out where the database starts and how long it is. Both rest on the same difference
 * between two stored words. Reading reports failure by its result and a message, table creation by
 * an exception.
 */
#include "controls/SSExeFile.h"

#include <QFile>
#include <QtEndian>

#include "platform/base/data/DBError.h"
#include "platform/base/data/DBTypes.h"
#include "thumbdb/engine/MiniDatabase.h"

namespace {

// Smaller than the engine's file header: no database can be there.
constexpr int64_t MinDatabaseSize = 12;

} // namespace

QByteArray MakeSSExeTrailer(uint32_t StubSize) {
  QByteArray T(SSExeTrailerSize, '\0');
  qToLittleEndian<uint32_t>(StubSize, T.data());
  qToLittleEndian<uint32_t>(StubSize + SSExeMarker, T.data() + 4);
  return T;
}

bool ReadSSExeLayout(const QString &FileName, TSSExeLayout &Layout, QString &Error) {
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly)) {
    Error = QStringLiteral("Cannot open \"%1\": %2").arg(FileName, F.errorString());
    return false;
  }
  const int64_t Size = F.size();
  QByteArray T;
  // A file that is too short or cannot be positioned leaves T empty, so the one size test below
  // catches these and a short read.
  if (Size >= SSExeTrailerSize && F.seek(Size - SSExeTrailerSize))
    T = F.read(SSExeTrailerSize);
  if (T.size() != SSExeTrailerSize) {
    Error = QStringLiteral("\"%1\" holds no slide show.").arg(FileName);
    return false;
  }
  const uint32_t S = qFromLittleEndian<uint32_t>(T.constData());
  const uint32_t Check = qFromLittleEndian<uint32_t>(T.constData() + 4);
  // Unsigned subtraction wraps just as the addition did when the trailer was made, so the test
  // holds for any S.
  if (Check - S != SSExeMarker) {
    Error = QStringLiteral("\"%1\" holds no slide show.").arg(FileName);
    return false;
  }
  // The database length is not stored but is what remains: 1000 bytes with S 600 give 392. Signed
  // 64-bit arithmetic turns an S beyond the file into a negative D, which the next test refuses.
  const int64_t D = Size - SSExeTrailerSize - int64_t(S);
  if (D < MinDatabaseSize || int64_t(S) > INT32_MAX) {
    Error = QStringLiteral("The slide show in \"%1\" is damaged.").arg(FileName);
    return false;
  }
  // Layout is written only after every check has passed; on failure the caller's values stay
  // untouched.
  Layout.StubSize = S;
  Layout.DatabaseSize = D;
  return true;
}

void CreateSSExeTables(TMiniDatabase &Db) {
  const auto Create = [&Db](const char *Name, const TMiniFieldItems &Fields) {
    if (!Db.CreateTable(QString::fromLatin1(Name), Fields))
      throw EDatabaseError(QStringLiteral("Cannot create the table %1").arg(QString::fromLatin1(Name)));
  };
  Create("Settings", {MakeFieldItem("settingdata", ftBlob, 0, 0), MakeFieldItem("thumbnail", ftBlob, 0, 0)});
  Create("Images", {MakeFieldItem("filename", ftString, SSExeNameSize, 0), MakeFieldItem("filedatetime", ftDateTime, 0, 0),
                    MakeFieldItem("exifdatetime", ftDateTime, 0, 0), MakeFieldItem("imagedata", ftBlob, 0, 0)});
  Create("Thumbs", {MakeFieldItem("filename", ftString, SSExeNameSize, 0), MakeFieldItem("width", ftInteger, 0, 0),
                    MakeFieldItem("height", ftInteger, 0, 0), MakeFieldItem("size", ftInteger, 0, 0),
                    MakeFieldItem("imagetype", ftInteger, 0, 0), MakeFieldItem("thumbdata", ftBlob, 0, 0)});
  Create("Musics", {MakeFieldItem("filename", ftString, SSExeNameSize, 0), MakeFieldItem("filedatetime", ftDateTime, 0, 0),
                    MakeFieldItem("musicdata", ftBlob, 0, 0)});
}

QString MakeProgramFileName(const QString &Text) {
  QString R = Text;
  // Each character is replaced by one blank and inner blanks are not merged: " A/B: tour? "
  // becomes "A B  tour". A title made only of such characters gives an empty name.
  for (const QChar C : QStringLiteral("<>%\"#:*/\\|`~?"))
    R.replace(C, u' ');
  qsizetype B = 0, E = R.size();
  while (B < E && R[B] == u' ')
    ++B;
  while (E > B && R[E - 1] == u' ')
    --E;
  return R.mid(B, E - B);
}
