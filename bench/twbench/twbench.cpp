// twbench: a developer and benchmark driver over the program's own I/O engine, so that other
// tools can check what it reads and how fast.
//
//   twbench info FILE          detected type, then every parameter by name (KEY=value)
//   twbench convert IN OUT     load by content (suffix as fallback), save by OUT's suffix
//   twbench decode IN OUT.pam  load, write the pixels as PAM (P7, RGB or RGB_ALPHA, MAXVAL 255)
//
// Exit status: 0 done, 1 the engine failed (reason on stderr), 2 bad usage. Timings go to
// stderr. In values, a backslash, CR and LF are written as \\, \r and \n.

#include <cstdio>
#include <exception>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageCoreInit.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSaveStream.h"
#include "platform/base/Exceptions.h"

namespace {

void Out(const QString &Line) {
  std::fputs(Line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
}

void Err(const QString &Line) {
  std::fputs(Line.toUtf8().constData(), stderr);
  std::fputc('\n', stderr);
}

int Fail(const QString &Reason) {
  Err(QStringLiteral("twbench: ") + Reason);
  return 1;
}

int Usage() {
  Err(QStringLiteral("usage: twbench info FILE\n"
                     "       twbench convert IN OUT\n"
                     "       twbench decode IN OUT.pam"));
  return 2;
}

QString Escaped(QString V) {
  V.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  V.replace(QLatin1Char('\r'), QLatin1String("\\r"));
  V.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  return V;
}

void Timing(const char *What, const QElapsedTimer &T) {
  Err(QStringLiteral("%1: %2 ms").arg(QLatin1String(What), QString::number(T.nsecsElapsed() / 1e6, 'f', 3)));
}

int Info(TImgIO &IO, const QString &File) {
  QElapsedTimer T;
  T.start();
  const int Type = FindFileFormat(File, false);
  const TPxFileFormatEntry *E = FindFormatEntryByType(Type);
  Out(QStringLiteral("DETECTED=%1%2")
          .arg(Type)
          .arg(E ? QStringLiteral(" (") + E->FullName + QLatin1Char(')') : QString()));
  IO.ParamsFromFile(File);
  Timing("params", T);
  TIOParamsVals &P = *IO.IOParams();
  for (const QString &Key : TIOParamsVals::PropertyNames())
    Out(Key + QLatin1Char('=') + Escaped(P.GetProperty(Key)));
  for (int I = 0; I < P.COLORMAPCOUNT && P.ColorMap(); ++I) {
    const QString Key = QStringLiteral("COLORMAPITEM%1").arg(I);
    Out(Key + QLatin1Char('=') + P.GetProperty(Key));
  }
  return IO.AbortFlag() ? Fail(QStringLiteral("cannot read the parameters of %1").arg(File)) : 0;
}

bool Load(TImgIO &IO, const QString &File) {
  QElapsedTimer T;
  T.start();
  IO.LoadFromFileAuto(File);
  Timing("load", T);
  return !IO.AbortFlag() && !IO.WorkBitmap()->IsEmpty();
}

int Convert(TImgIO &IO, const QString &In, const QString &OutFile) {
  if (!Load(IO, In))
    return Fail(QStringLiteral("cannot load %1").arg(In));
  QElapsedTimer T;
  T.start();
  IO.SaveToFile(OutFile);
  Timing("save", T);
  return IO.AbortFlag() ? Fail(QStringLiteral("cannot save %1").arg(OutFile)) : 0;
}

int Decode(TImgIO &IO, const QString &In, const QString &OutFile) {
  if (!Load(IO, In))
    return Fail(QStringLiteral("cannot load %1").arg(In));
  TPxBitmap *B = IO.WorkBitmap();
  std::unique_ptr<TPxBitmap> Copy;
  if (B->GetPixelFormat() != pxRGB24) {
    Copy = std::make_unique<TPxBitmap>();
    Copy->Assign(B);
    Copy->SetPixelFormat(pxRGB24);
    B = Copy.get();
  }
  const bool Alpha = B->HasAlphaChannel();
  const int W = B->GetWidth();
  const int H = B->GetHeight();
  QElapsedTimer T;
  T.start();
  TPxSaveStream S(OutFile);
  const QByteArray Header =
      QStringLiteral("P7\nWIDTH %1\nHEIGHT %2\nDEPTH %3\nMAXVAL 255\nTUPLTYPE %4\nENDHDR\n")
          .arg(W)
          .arg(H)
          .arg(Alpha ? 4 : 3)
          .arg(Alpha ? QStringLiteral("RGB_ALPHA") : QStringLiteral("RGB"))
          .toLatin1();
  S.WriteBuffer(Header.constData(), Header.size());
  QByteArray Row(W * (Alpha ? 4 : 3), Qt::Uninitialized);
  TPxBitmap *A = Alpha ? B->GetAlphaChannel() : nullptr;
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *Px = B->GetScanline(Y);
    char *D = Row.data();
    for (int X = 0; X < W; ++X) {
      *D++ = char(Px[3 * X + 2]);
      *D++ = char(Px[3 * X + 1]);
      *D++ = char(Px[3 * X]);
      if (A)
        *D++ = char(A->GetPixel8(X, Y));
    }
    S.WriteBuffer(Row.constData(), Row.size());
  }
  if (!S.Commit())
    return Fail(QStringLiteral("cannot write %1").arg(OutFile));
  Timing("write", T);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication App(argc, argv);
  const QStringList Args = App.arguments().mid(1);
  const QString Command = Args.value(0);
  if (!((Command == QLatin1String("info") && Args.size() == 2) ||
        ((Command == QLatin1String("convert") || Command == QLatin1String("decode")) && Args.size() == 3)))
    return Usage();
  InitImageCore();
  int Result = 1;
  try {
    TImgIO IO;
    if (Command == QLatin1String("info"))
      Result = Info(IO, Args[1]);
    else if (Command == QLatin1String("convert"))
      Result = Convert(IO, Args[1], Args[2]);
    else
      Result = Decode(IO, Args[1], Args[2]);
  } catch (const Exception &E) {
    Result = Fail(E.Message());
  } catch (const std::exception &E) {
    Result = Fail(QString::fromUtf8(E.what()));
  }
  FinalizeImageCore();
  return Result;
}
