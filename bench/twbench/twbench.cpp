// twbench: a developer and benchmark driver over the program's own I/O and processing engines,
// so that other tools can check what they read and make, and how fast.
//
//   twbench info FILE          detected type, then every parameter by name (KEY=value)
// FILE and IN may also be an "http://" or "https://" address (info, load, convert, decode):
// the image is downloaded into memory and loaded by its content; a failure names the reason.
//   twbench load IN            load only (timing on stderr, nothing written)
//   twbench convert [-set KEY=VALUE]... IN... OUT
//                              load by content (suffix as fallback; ".psd" through the PSD
//                              reader), set parameters by name, save by OUT's suffix; several
//                              inputs make a PDF of one page each
//   twbench decode IN OUT.pam [SCALE]
//                              load, write the pixels as PAM (P7, RGB or RGB_ALPHA, MAXVAL 255);
//                              SCALE 1, 2, 4 or 8 asks a JPEG for a decode reduced that much
//   twbench resample IN W H FILTER OUT.pam
//                              resample to W x H (-1 keeps the ratio) and write as decode does
//   twbench fit IN W H FILTER OUT.pam
//                              the size that fits IN into W x H (-1: no limit that way), a JPEG
//                              decoded at the largest reduction that stays at or above it, then
//                              resampled to it, as the viewer and batch do
//   twbench render IN W H ZOOM FILTER OUT.pam
//                              draw IN centred into a black W x H buffer at ZOOM percent (or
//                              "fit"), blending its alpha, and write the buffer as decode does
//   twbench blur IN OUT.pam SIGMA
//                              Gaussian blur of the whole image, SIGMA in pixels
//   twbench rotate IN OUT.pam ANGLE QUALITY
//                              rotate by ANGLE degrees (counter-clockwise) with antialiasing:
//                              QUALITY 0 the shear rotator, 1 bilinear, 2 bicubic; black corners
//   twbench hsl IN OUT.pam HUE SATURATION LIGHTNESS
//                              hue in degrees, saturation and lightness in percent
//   twbench batch FOLDER OUTFOLDER [SIZE] [--text TEXT] [--watermark FILE]   (BatchVerb.cpp)
//   twbench saveopts IN QUALITY [OUT.ppm], twbench adjuststep IN              (SaveOptsVerb.cpp)
//   twbench sharpen IN OUT.pam VALUE
//                              the Sharpen / Blur dialog's value (-20..20) on the whole image
//   twbench thumbs FOLDER DBFILE [SIZEINDEX]
//                              FOLDER's thumbnails made into a fresh database (SIZEINDEX 0-4,
//                              default 4: 200 x 150) as the update thread makes them, then read
//                              back as the lookup reads them; both times on stdout
//   twbench photos FOLDER COUNT
//                              COUNT photo-like JPEGs of 8-14 MP, some turned by EXIF
//   twbench scan FOLDER [ORDER]
//                              the browser's scan of FOLDER (images, folders, no dot-names),
//                              sorted as the browser sorts by ORDER (0..9, default 0): one line
//                              per item, folders first: name, type, dimension, size and date,
//                              separated by tabs
//   twbench camera OUT.jpg     writes the viewer benchmark's input: a 4000 x 3000 photo-like
//                              JPEG (quality 90, 4:2:0) made from the generated image
//   twbench show FILE          the viewer as the program builds it (offscreen, a temporary
//                              profile, windowed viewer, monitor 1920 x 1080, smoothing on):
//                              ms to the first painted frame of FILE as a list selection shows
//                              it, ms from FlushDelayedImageUpdates to the final full-quality
//                              frame, ms to the painted frame of a copy of FILE after its
//                              preload; best and median of 5 rounds
//   twbench quicklaunch FILE   the quick full-screen launch of the benchmark build's tallowick on
//                              this display: spawn to the first painted frame of FILE against
//                              djpeg -scale 1/4 plus the start up to the application object;
//                              medians of 15 interleaved rounds and their ratio
// The image operations work on 24-bit colour (8-bit grey too for blur, 1-bit for rotate); other
// images are converted to 24 bits first.
// IN may be "generated" or "generated-alpha": a 6000 x 4000 photo-like image made in memory.
// FILTER: none, triangle, hermite, bell, bspline, lanczos3, mitchell, nearest, linear,
// fastlinear, bilinear, bicubic, projectbw, projectwb (none: nearest pixels).
//
// Exit status: 0 done, 1 the engine failed (reason on stderr), 2 bad usage. Timings go to
// stderr. In values, a backslash, CR and LF are written as \\, \r and \n.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include "app/Application.h"
#include "app/MainWin.h"
#include "app/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "editing/SharpBlur.h"

#include "controls/FolderScan.h"
#include "controls/ListSort.h"
#include "formats/psd/GraphicX.h"
#include "imagecore/ExtIOPlugin.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageCoreInit.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBlur.h"
#include "imagecore/PxSaveStream.h"
#include "imagecore/Resample.h"
#include "platform/base/AppPaths.h"
#include "platform/base/Exceptions.h"
#include "platform/HttpGet.h"
#include "platform/Platform.h"
#include "platform/base/FileStream.h"
#include "platform/base/Timer.h"
#include "viewer/VideoLoaders.h"

#include "PhotoImage.h"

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
                     "       twbench load IN\n"
                     "       twbench convert [-set KEY=VALUE]... IN... OUT\n"
                     "       twbench decode IN OUT.pam [SCALE]\n"
                     "       twbench raw FILE OUT.pam preview|half|full\n"
                     "       twbench resample IN W H FILTER OUT.pam\n"
                     "       twbench fit IN W H FILTER OUT.pam\n"
                     "       twbench render IN W H ZOOM FILTER OUT.pam\n"
                     "       twbench blur IN OUT.pam SIGMA\n"
                     "       twbench rotate IN OUT.pam ANGLE QUALITY\n"
                     "       twbench hsl IN OUT.pam HUE SATURATION LIGHTNESS\n"
                     "       twbench sharpen IN OUT.pam VALUE\n"
                     "       twbench scan FOLDER [ORDER]\n"
                     "       twbench thumbs FOLDER DBFILE [SIZEINDEX]\n"
                     "       twbench photos FOLDER COUNT\n"
                     "       twbench batch FOLDER OUTFOLDER [SIZE] [--text TEXT] [--watermark FILE]\n"
                     "       twbench saveopts IN QUALITY\n"
                     "       twbench adjuststep IN\n"
                     "       twbench rename [--engine] [--desc] FOLDER TEMPLATE PAIRS\n"
                     "       twbench slideshow FOLDER OUT W H [nothumbs]\n"
                     "       twbench contactsheet FOLDER OUT.pdf COLS ROWS\n"
                     "       twbench masks DIR\n"
                     "       twbench camera OUT.jpg\n"
                     "       twbench download SRC DST\n"
                     "       twbench show FILE\n"
                     "       twbench quicklaunch FILE"));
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

// An "http://" or "https://" address (any case): IN and FILE are then downloaded.
bool IsWebAddress(const QString &File) {
  THttpAddress A;
  return SplitHttpAddress(File, A) != THttpAddressKind::NotWeb;
}

// "cannot load FILE", with the reason of a failed download.
int LoadFailed(TImgIO &IO, const QString &File) {
  QString Reason = IO.LastWebError();
  if (Reason.isEmpty() && IsVideoFileName(File) && !IsWebAddress(File))
    Reason = QStringLiteral("no video frame the media reader can read");
  return Fail(QStringLiteral("cannot load %1%2").arg(File, Reason.isEmpty() ? QString() : QStringLiteral(": ") + Reason));
}

int Info(TImgIO &IO, const QString &File) {
  QElapsedTimer T;
  T.start();
  const bool Web = IsWebAddress(File);
  // An address is loaded whole: its parameters are those of the downloaded image.
  if (Web) {
    IO.LoadFromURL(File);
    if (IO.AbortFlag())
      return LoadFailed(IO, File);
  }
  const int Type = Web ? IO.IOParams()->FILETYPE : FindFileFormat(File, false);
  const TPxFileFormatEntry *E = FindFormatEntryByType(Type);
  Out(QStringLiteral("DETECTED=%1%2")
          .arg(Type)
          .arg(E ? QStringLiteral(" (") + E->FullName + QLatin1Char(')') : QString()));
  if (!Web)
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
  if (IsVideoFileName(File) && !IsWebAddress(File)) {
    // As the viewer: the still at frame count div 5, through the media reader.
    LoadVideoStill(IO, File);
    if (IO.WorkBitmap()->GetWidth() <= 1) {
      IO.WorkBitmap()->FreeImage(true);
      Timing("load", T);
      return false;
    }
    IO.SetAbortFlag(false);
  } else if (FileSuffix(File) == QLatin1String("psd")) {
    TFileStream S(File, fmOpenRead | fmShareDenyWrite);
    LoadPSDIntoPxBitmap(&S, IO.WorkBitmap());
    IO.SetAbortFlag(false);
  } else if (IsWebAddress(File)) {
    IO.LoadFromURL(File);
  } else {
    IO.LoadFromFileAuto(File);
  }
  Timing("load", T);
  return !IO.AbortFlag() && !IO.WorkBitmap()->IsEmpty();
}

bool LoadInput(TImgIO &IO, const QString &In);

// Arguments after "convert": "-set KEY=VALUE" pairs, the inputs ("generated" too), the output.
int Convert(TImgIO &IO, const QStringList &Args) {
  QStringList Sets, Inputs;
  for (int I = 1; I < Args.size() - 1; ++I) {
    if (Args[I] == QLatin1String("-set")) {
      if (I + 1 >= Args.size() - 1 || !Args[I + 1].contains(QLatin1Char('=')))
        return Usage();
      Sets << Args[++I];
    } else {
      Inputs << Args[I];
    }
  }
  const QString OutFile = Args.size() > 1 ? Args.last() : QString();
  const bool Pdf = OutFile.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
  if (Inputs.isEmpty() || (Inputs.size() > 1 && !Pdf))
    return Usage();
  auto ApplySets = [&IO, &Sets] {
    for (const QString &S : Sets)
      IO.IOParams()->SetProperty(S.section(QLatin1Char('='), 0, 0), S.section(QLatin1Char('='), 1));
  };
  if (Inputs.size() == 1) {
    if (!LoadInput(IO, Inputs[0]))
      return LoadFailed(IO, Inputs[0]);
    ApplySets();
    QElapsedTimer T;
    T.start();
    IO.SaveToFile(OutFile);
    Timing("save", T);
    return IO.AbortFlag() ? Fail(QStringLiteral("cannot save %1").arg(OutFile)) : 0;
  }
  IO.CreatePDFFile(OutFile);
  if (IO.AbortFlag())
    return Fail(QStringLiteral("cannot create %1").arg(OutFile));
  for (const QString &In : Inputs) {
    if (!LoadInput(IO, In)) {
      IO.AbortPDFFile();
      return LoadFailed(IO, In);
    }
    ApplySets();
    QElapsedTimer T;
    T.start();
    IO.SaveToPDF();
    Timing("page", T);
    if (IO.AbortFlag()) {
      IO.AbortPDFFile();
      return Fail(QStringLiteral("cannot add %1 to %2").arg(In, OutFile));
    }
  }
  QElapsedTimer T;
  T.start();
  IO.ClosePDFFile();
  Timing("write", T);
  return IO.AbortFlag() ? Fail(QStringLiteral("cannot save %1").arg(OutFile)) : 0;
}

// Writes a bitmap as PAM (any format is written as 24 bits).
int WritePam(TPxBitmap *B, const QString &OutFile) {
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

// SCALE 1, 2, 4, 8 as the reader's JPEG_SCALE.
bool ParseScale(const QString &Text, int &JpegScale) {
  static const int Denominators[] = {1, 2, 4, 8};
  for (int I = 0; I < 4; ++I)
    if (Text == QString::number(Denominators[I])) {
      JpegScale = I + 1;
      return true;
    }
  return false;
}

int Decode(TImgIO &IO, const QStringList &Args) {
  const QString &In = Args[1];
  const QString &OutFile = Args[2];
  int Scale = 1;
  if (Args.size() > 3 && !ParseScale(Args[3], Scale))
    return Usage();
  IO.IOParams()->JPEG_SCALE = Scale;
  if (!LoadInput(IO, In))
    return LoadFailed(IO, In);
  return WritePam(IO.WorkBitmap(), OutFile);
}

// A camera-RAW file through the RAW plug-in beside twbench: its embedded preview (decoded at
// full scale), or the image developed at half or full size. OUT.pam "/dev/null" writes nothing.
int Raw(TImgIO &IO, const QStringList &Args) {
  const QString &Mode = Args[3];
  if (Mode != QLatin1String("preview") && Mode != QLatin1String("half") && Mode != QLatin1String("full"))
    return Usage();
  const QString Plugin = ExeFolder() + QStringLiteral("zuvodede01.so");
  UnregisterFileFormat(ioRAW);
  if (AddExtIOPlugin(Plugin) == 0)
    return Fail(QStringLiteral("cannot load the RAW plug-in %1").arg(Plugin));
  TIOParamsVals *P = IO.IOParams();
  P->SetGetThumbnail(Mode == QLatin1String("preview"));
  P->RAW_HALFSIZE = Mode == QLatin1String("half");
  QElapsedTimer T;
  T.start();
  IO.LoadFromFileRAW(Args[1]);
  if (IO.AbortFlag() || IO.WorkBitmap()->IsEmpty() || IO.WorkBitmap()->GetWidth() <= 1)
    return Fail(Mode == QLatin1String("preview")
                    ? QStringLiteral("cannot load %1: no embedded preview the plug-in can read").arg(Args[1])
                    : QStringLiteral("cannot load %1: not a RAW file the plug-in can read").arg(Args[1]));
  Timing("load", T);
  if (Args[2] == QLatin1String("/dev/null"))
    return 0;
  return WritePam(IO.WorkBitmap(), Args[2]);
}

// IN: a file through the engine, or the generated image.
bool LoadInput(TImgIO &IO, const QString &In) {
  if (In == QLatin1String("generated") || In == QLatin1String("generated-alpha")) {
    QElapsedTimer T;
    T.start();
    MakePhotoImage(*IO.WorkBitmap(), 6000, 4000, In.endsWith(QLatin1String("alpha")));
    Timing("generate", T);
    return true;
  }
  return Load(IO, In);
}

bool ParseFilter(const QString &Name, TResampleFilter &Filter) {
  static const char *const Names[] = {"none",     "triangle", "hermite",   "bell",     "bspline",
                                      "lanczos3", "mitchell", "nearest",   "linear",   "fastlinear",
                                      "bilinear", "bicubic",  "projectbw", "projectwb"};
  for (int I = 0; I <= rfProjectWB; ++I)
    if (Name.compare(QLatin1String(Names[I]), Qt::CaseInsensitive) == 0) {
      Filter = static_cast<TResampleFilter>(I);
      return true;
    }
  return false;
}

bool ParseInt(const QString &Text, int &Value) {
  bool Ok = false;
  Value = Text.toInt(&Ok);
  return Ok;
}

// Resamples S to W x H with Filter (rfNone: nearest pixels) and writes the result.
int ResampleTo(TPxBitmap *S, int W, int H, TResampleFilter Filter, const QString &OutFile) {
  // The kernel and fast filters read 1-bit or 24-bit images; others are drawn as 24 bits.
  if (Filter != rfNone && S->GetPixelFormat() != px1Bit && S->GetPixelFormat() != pxRGB24)
    S->SetPixelFormat(pxRGB24);
  TPxBitmap D;
  const bool Mono = S->GetPixelFormat() == px1Bit;
  D.Allocate(W, H,
             Filter == rfNone                                           ? S->GetPixelFormat()
             : Mono && (Filter == rfProjectBW || Filter == rfProjectWB) ? px1Bit
                                                                        : pxRGB24);
  QElapsedTimer T;
  T.start();
  if (Filter == rfNone)
    StretchNearest(S, &D);
  else if (Mono)
    Resample1Bit(S, &D, Filter);
  else
    ResampleRGB24(S, &D, Filter);
  if (S->HasAlphaChannel()) {
    if (Filter == rfNone)
      StretchNearest(S->GetAlphaChannel(), D.GetAlphaChannel());
    else
      ResampleGray8(S->GetAlphaChannel(), D.GetAlphaChannel(), Filter);
  }
  Timing("resample", T);
  return WritePam(&D, OutFile);
}

// W x H as given, or with -1 for the side that keeps SW x SH's ratio.
void KeepRatio(int SW, int SH, int &W, int &H) {
  if (W == -1)
    W = std::max(1, static_cast<int>(int64_t(H) * SW / SH));
  if (H == -1)
    H = std::max(1, static_cast<int>(int64_t(W) * SH / SW));
}

// W H FILTER of resample and fit: false for bad values.
bool ParseSize(const QStringList &Args, int &W, int &H, TResampleFilter &Filter) {
  return ParseInt(Args[2], W) && ParseInt(Args[3], H) && ParseFilter(Args[4], Filter) && W != 0 && H != 0 &&
         W >= -1 && H >= -1 && !(W == -1 && H == -1);
}

int Resample(TImgIO &IO, const QStringList &Args) {
  int W = 0, H = 0;
  TResampleFilter Filter = rfNone;
  if (!ParseSize(Args, W, H, Filter))
    return Usage();
  if (!LoadInput(IO, Args[1]))
    return Fail(QStringLiteral("cannot load %1").arg(Args[1]));
  TPxBitmap *S = IO.WorkBitmap();
  KeepRatio(S->GetWidth(), S->GetHeight(), W, H);
  return ResampleTo(S, W, H, Filter, Args[5]);
}

int Fit(TImgIO &IO, const QStringList &Args) {
  int BoxW = 0, BoxH = 0;
  TResampleFilter Filter = rfNone;
  if (!ParseSize(Args, BoxW, BoxH, Filter))
    return Usage();
  QElapsedTimer T;
  T.start();
  IO.ParamsFromFile(Args[1]);
  Timing("params", T);
  TIOParamsVals &P = *IO.IOParams();
  const int SW = P.WIDTH, SH = P.HEIGHT;
  if (IO.AbortFlag() || SW <= 0 || SH <= 0)
    return Fail(QStringLiteral("cannot read the size of %1").arg(Args[1]));
  const double Zoom = BoxW == -1   ? double(BoxH) / SH
                      : BoxH == -1 ? double(BoxW) / SW
                                   : std::min(double(BoxW) / SW, double(BoxH) / SH);
  const int W = std::max(1, static_cast<int>(std::lround(SW * Zoom)));
  const int H = std::max(1, static_cast<int>(std::lround(SH * Zoom)));
  // The reader picks the largest reduction whose size stays at or above W x H.
  P.JPEG_SCALE = 0;
  P.WIDTH = W;
  P.HEIGHT = H;
  if (!Load(IO, Args[1]))
    return Fail(QStringLiteral("cannot load %1").arg(Args[1]));
  return ResampleTo(IO.WorkBitmap(), W, H, Filter, Args[5]);
}

int Render(TImgIO &IO, const QStringList &Args) {
  int W = 0, H = 0, Zoom = 0;
  TResampleFilter Filter = rfNone;
  const bool Fit = Args[4].compare(QLatin1String("fit"), Qt::CaseInsensitive) == 0;
  if (!ParseInt(Args[2], W) || !ParseInt(Args[3], H) || (!Fit && !ParseInt(Args[4], Zoom)) ||
      !ParseFilter(Args[5], Filter) || W < 1 || H < 1 || (!Fit && Zoom < 1))
    return Usage();
  if (!LoadInput(IO, Args[1]))
    return Fail(QStringLiteral("cannot load %1").arg(Args[1]));
  TPxBitmap *S = IO.WorkBitmap();
  const int SW = S->GetWidth(), SH = S->GetHeight();
  const double Z = Fit ? std::min(double(W) / SW, double(H) / SH) : Zoom / 100.0;
  // Only the visible part of the image, centred, as a view paints it.
  const int DXSrc = std::min(SW, std::max(1, static_cast<int>(std::ceil(W / Z))));
  const int DYSrc = std::min(SH, std::max(1, static_cast<int>(std::ceil(H / Z))));
  const int XSrc = (SW - DXSrc) / 2, YSrc = (SH - DYSrc) / 2;
  const int DXDst = std::max(1, static_cast<int>(std::lround(DXSrc * Z)));
  const int DYDst = std::max(1, static_cast<int>(std::lround(DYSrc * Z)));
  TPxBitmap Buffer;
  Buffer.Allocate(W, H, pxRGB24);
  QElapsedTimer T;
  T.start();
  TPxRowTable Rows;
  TPxLookup XL, YL;
  S->RenderToTPxBitmap(&Buffer, Rows, XL, YL, nullptr, (W - DXDst) / 2, (H - DYDst) / 2, DXDst, DYDst, XSrc,
                       YSrc, DXSrc, DYSrc, true, true, 255, Filter, true, 0);
  Timing("render", T);
  return WritePam(&Buffer, Args[6]);
}

bool ParseReal(const QString &Text, double &Value) {
  bool Ok = false;
  Value = Text.toDouble(&Ok); // "." as the decimal point whatever the locale
  return Ok && std::isfinite(Value);
}

// Loads IN for an image operation: formats outside Keep become 24-bit colour.
TPxBitmap *LoadForOperation(TImgIO &IO, const QString &In, std::initializer_list<TPxPixelFormatId> Keep) {
  if (!LoadInput(IO, In))
    return nullptr;
  TPxBitmap *B = IO.WorkBitmap();
  if (std::find(Keep.begin(), Keep.end(), B->GetPixelFormat()) == Keep.end())
    B->SetPixelFormat(pxRGB24);
  return B;
}

// blur IN OUT SIGMA, rotate IN OUT ANGLE QUALITY, hsl IN OUT HUE SATURATION LIGHTNESS,
// sharpen IN OUT VALUE.
int Operation(TImgIO &IO, const QStringList &Args) {
  const QString &Command = Args[0];
  double Real = 0;
  int Ints[3] = {};
  if (Command == QLatin1String("blur")) {
    if (!ParseReal(Args[3], Real) || Real <= 0)
      return Usage();
  } else if (Command == QLatin1String("rotate")) {
    if (!ParseReal(Args[3], Real) || !ParseInt(Args[4], Ints[0]) || Ints[0] < 0 || Ints[0] > 2)
      return Usage();
  } else if (Command == QLatin1String("sharpen")) {
    if (!ParseInt(Args[3], Ints[0]) || Ints[0] < -20 || Ints[0] > 20)
      return Usage();
  } else if (!ParseInt(Args[3], Ints[0]) || !ParseInt(Args[4], Ints[1]) || !ParseInt(Args[5], Ints[2])) {
    return Usage();
  }
  TPxBitmap *B = Command == QLatin1String("blur")     ? LoadForOperation(IO, Args[1], {px8Gray, pxRGB24})
                 : Command == QLatin1String("rotate") ? LoadForOperation(IO, Args[1], {px1Bit, pxRGB24})
                                                      : LoadForOperation(IO, Args[1], {pxRGB24});
  if (!B)
    return Fail(QStringLiteral("cannot load %1").arg(Args[1]));
  TImgProc Proc;
  Proc.SetAutoUndo(false);
  Proc.SetAttachedBitmap(B);
  QElapsedTimer T;
  T.start();
  if (Command == QLatin1String("blur"))
    BlurBitmap(B, nullptr, {}, Real);
  else if (Command == QLatin1String("rotate"))
    Proc.Rotate(Real, true, Ints[0], -1);
  else if (Command == QLatin1String("sharpen"))
    SharpBlurImage(Proc, Ints[0]);
  else
    Proc.HSLvar(Ints[0], Ints[1], Ints[2]);
  Timing(Command.toLatin1().constData(), T);
  return WritePam(B, Args[2]);
}

// The browser's scan: records, name keys, sort, texts; timing on stderr.
int Scan(const QStringList &Args) {
  int Order = 0;
  if (Args.size() == 3 && (!ParseInt(Args[2], Order) || Order < 0 || Order > 9))
    return Usage();
  QElapsedTimer T;
  T.start();
  TScanOptions O;
  const QStringList Ext = ExtensionFilterFor(0);
  O.Extensions = QSet<QString>(Ext.begin(), Ext.end());
  TScanResult R = EnumerateFolder(Args[1], O);
  if (R.Error != 0)
    return Fail(
        QStringLiteral("cannot read %1: %2").arg(Args[1], QString::fromLocal8Bit(std::strerror(R.Error))));
  QString Text;
  for (bool Folders : {true, false}) {
    std::vector<TMyMCThumbnail *> L;
    for (auto &P : Folders ? R.Folders : R.Files)
      L.push_back(P.get());
    if (TRecordCompare Compare = ScanCompareOf(Order, Folders, false))
      SortRecordPointers(L, Compare);
    for (const TMyMCThumbnail *P : L) {
      const TItemTexts X = ScanItemTexts(*P);
      Text += P->FileName + u'\t' + X.Type + u'\t' + X.Dimension + u'\t' + X.Size + u'\t' + X.Date + u'\n';
    }
  }
  std::fputs(Text.toUtf8().constData(), stdout);
  Timing("scan", T);
  return 0;
}

// The viewer benchmark's input, 4000 x 3000 at quality 90, chroma 4:2:0.
int Camera(const QString &OutFile) {
  TImgIO IO;
  MakePhotoImage(*IO.WorkBitmap(), 4000, 3000, false);
  IO.IOParams()->JPEG_QUALITY = 90;
  IO.IOParams()->JPEG_CROMASUBSAMPLING = 2;
  IO.SaveToFileJpeg(OutFile);
  return IO.AbortFlag() ? Fail(QStringLiteral("cannot save %1").arg(OutFile)) : 0;
}

double Ms(const QElapsedTimer &T) {
  return T.nsecsElapsed() / 1e6;
}

// Best and median of a round's figures.
QString BestAndMedian(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return QStringLiteral("best %1 ms, median %2 ms")
      .arg(QString::number(V.front(), 'f', 1), QString::number(V[V.size() / 2], 'f', 1));
}

// The viewer's three moments for FILE, measured in a main window built as the program does.
int ShowRounds(const QString &File, const QString &Work) {
  TMainWin Loader;
  Loader.ChooseSettingsFolder();
  Loader.LoadSettings();
  TProgramSettings &S = *Loader.ProgramSettings();
  S.LaunchMode = 0;
  S.StartUpFolder = QStringLiteral("0");
  S.SmoothView2 = true;
  S.SmoothBeforeShown = true;
  S.BestFitWhenOpen = 1;
  S.UseCacheForNextImage = true;
  S.PreviewMinimized = false;
  Loader.SaveSettings();

  TMainWin Win;
  Win.FormCreate({});
  Win.resize(1920, 1080);
  Win.show();
  Win.LoadingTimerTimer(Win.LoadingTimer);
  TMainFrame *Fr = Win.MainFrame();
  if (!Fr)
    return Fail(QStringLiteral("the main frame was not built"));
  Fr->MonitorSizeProvider = [] { return QSize(1920, 1080); };
  Fr->BntTreeClick(Fr->BntTree); // the windowed viewer
  QCoreApplication::processEvents();

  // What the list knows of the files: size, time, type and dimensions.
  const QString Second = Work + QStringLiteral("/second.jpg");
  QFile::remove(Second);
  if (!QFile::copy(File, Second))
    return Fail(QStringLiteral("cannot copy %1").arg(File));
  TImgIO Probe;
  Probe.ParamsFromFile(File);
  const TIOParamsVals &P = *Probe.IOParams();
  if (Probe.AbortFlag() || P.WIDTH <= 0)
    return Fail(QStringLiteral("cannot read %1").arg(File));
  const int Type = P.FILETYPE, W = P.WIDTH, H = P.HEIGHT;
  const int64_t Size = QFileInfo(File).size();
  const auto Paint = [Fr] { Fr->Img.viewport()->repaint(); };

  std::vector<double> First, Final, Next, Paints[3];
  for (int Round = 0; Round < 5; ++Round) {
    Fr->ClearNextImageCache();
    Fr->ForceReload = true;
    QElapsedTimer T;
    T.start();
    Fr->ShowImageFile(File, Size, W, H, 0, Type, false, Second, W, H, true, true, false, false);
    QElapsedTimer TP;
    TP.start();
    Paint();
    Paints[0].push_back(Ms(TP));
    First.push_back(Ms(T));
    const bool Reduced = Fr->ReducedFromWidth > 0;
    T.start();
    Fr->FlushDelayedImageUpdates(true);
    TP.start();
    Paint();
    Paints[1].push_back(Ms(TP));
    Final.push_back(Reduced ? Ms(T) : 0.0);
    // The preload starts (its 100 ms wait left out) and is read before the next step.
    Fr->CacheTimerTimer(Fr->CacheTimer);
    while (Fr->ImgCacheNext->ThreadsCount() > 0)
      QThread::msleep(1);
    T.start();
    Fr->ShowImageFile(Second, Size, W, H, 0, Type, false, QString(), 0, 0, true, true, false, false);
    TP.start();
    Paint();
    Paints[2].push_back(Ms(TP));
    Next.push_back(Ms(T));
    if (Round == 0)
      Out(QStringLiteral("shown %1 x %2, first stage %3 x %4%5")
              .arg(W)
              .arg(H)
              .arg(Fr->FullWidth)
              .arg(Fr->FullHeight)
              .arg(Reduced ? QStringLiteral(" (reduced)") : QString()));
  }
  Out(QStringLiteral("first frame: ") + BestAndMedian(First) + QStringLiteral("; its paint: ") +
      BestAndMedian(Paints[0]));
  Out(QStringLiteral("final frame after FlushDelayedImageUpdates: ") + BestAndMedian(Final) +
      QStringLiteral("; its paint: ") + BestAndMedian(Paints[1]));
  Out(QStringLiteral("next image after its preload: ") + BestAndMedian(Next) + QStringLiteral("; its paint: ") +
      BestAndMedian(Paints[2]));
  return 0;
}

// A profile of its own in temporary XDG folders, an offscreen application, the image core.
int Show(int argc, char **argv) {
  QTemporaryDir Home;
  if (!Home.isValid())
    return Fail(QStringLiteral("no temporary folder"));
  for (const char *Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    const QString Folder = Home.path() + u'/' + QLatin1String(Name);
    QDir().mkpath(Folder);
    qputenv(Name, QFile::encodeName(Folder));
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tallowick"));
  InitPlatform();
  InitImageCore();
  int Result = 1;
  try {
    Result = ShowRounds(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(), Home.path());
  } catch (const Exception &E) {
    Result = Fail(E.Message());
  } catch (const std::exception &E) {
    Result = Fail(QString::fromUtf8(E.what()));
  }
  FinalizeImageCore();
  return Result;
}

} // namespace

// ThumbsVerb.cpp
int Thumbs(const QStringList &Args);
int Photos(const QStringList &Args);
// BatchVerb.cpp
int Batch(int argc, char **argv);
// SaveOptsVerb.cpp
int SaveOpts(int argc, char **argv);
int AdjustStep(int argc, char **argv);
// SlideshowVerb.cpp
int Slideshow(const QStringList &Args);
// QuickLaunchVerb.cpp
int QuickLaunch(int argc, char **argv);
// RenameVerb.cpp
int Rename(int argc, char **argv);
// ContactSheetVerb.cpp
int ContactSheet(int argc, char **argv);
// DownloadVerb.cpp
int Download(const QStringList &Args);
// MasksVerb.cpp
int Masks(int argc, char **argv);

int main(int argc, char **argv) {
  if (argc >= 2 && std::strcmp(argv[1], "show") == 0)
    return argc == 3 ? Show(argc, argv) : Usage();
  if (argc >= 2 && std::strcmp(argv[1], "rename") == 0)
    return Rename(argc, argv);
  if (argc >= 2 && (std::strcmp(argv[1], "batch") == 0 || std::strcmp(argv[1], "saveopts") == 0 ||
                    std::strcmp(argv[1], "adjuststep") == 0)) {
    InitImageCore();
    const int R = std::strcmp(argv[1], "batch") == 0      ? Batch(argc, argv)
                  : std::strcmp(argv[1], "saveopts") == 0 ? SaveOpts(argc, argv)
                                                          : AdjustStep(argc, argv);
    FinalizeImageCore();
    return R == 2 ? Usage() : R;
  }
  if (argc >= 2 && std::strcmp(argv[1], "contactsheet") == 0) {
    const int R = ContactSheet(argc, argv);
    return R == 2 ? Usage() : R;
  }
  if (argc >= 2 && std::strcmp(argv[1], "masks") == 0) {
    const int R = Masks(argc, argv);
    return R == 2 ? Usage() : R;
  }
  if (argc >= 2 && std::strcmp(argv[1], "quicklaunch") == 0) {
    if (argc != 3)
      return Usage();
    InitImageCore();
    const int R = QuickLaunch(argc, argv);
    FinalizeImageCore();
    return R;
  }
  QCoreApplication App(argc, argv);
  const QStringList Args = App.arguments().mid(1);
  const QString Command = Args.value(0);
  if (!(((Command == QLatin1String("info") || Command == QLatin1String("load")) && Args.size() == 2) ||
        (Command == QLatin1String("convert") && Args.size() >= 3) ||
        (Command == QLatin1String("decode") && (Args.size() == 3 || Args.size() == 4)) ||
        (Command == QLatin1String("raw") && Args.size() == 4) ||
        ((Command == QLatin1String("resample") || Command == QLatin1String("fit")) && Args.size() == 6) ||
        (Command == QLatin1String("render") && Args.size() == 7) ||
        ((Command == QLatin1String("blur") || Command == QLatin1String("sharpen")) && Args.size() == 4) ||
        (Command == QLatin1String("rotate") && Args.size() == 5) ||
        (Command == QLatin1String("hsl") && Args.size() == 6) ||
        (Command == QLatin1String("scan") && (Args.size() == 2 || Args.size() == 3)) ||
        (Command == QLatin1String("camera") && Args.size() == 2) ||
        (Command == QLatin1String("download") && Args.size() == 3) ||
        (Command == QLatin1String("thumbs") && (Args.size() == 3 || Args.size() == 4)) ||
        (Command == QLatin1String("photos") && Args.size() == 3) ||
        (Command == QLatin1String("slideshow") && (Args.size() == 5 || Args.size() == 6))))
    return Usage();
  if (Command == QLatin1String("scan"))
    return Scan(Args);
  if (Command == QLatin1String("download")) {
    InitImageCore();
    const int R = Download(Args);
    FinalizeImageCore();
    return R;
  }
  if (Command == QLatin1String("thumbs") || Command == QLatin1String("photos") || Command == QLatin1String("slideshow")) {
    InitImageCore();
    const int R = Command == QLatin1String("thumbs")      ? Thumbs(Args)
                  : Command == QLatin1String("slideshow") ? Slideshow(Args)
                                                          : Photos(Args);
    FinalizeImageCore();
    return R;
  }
  InitImageCore();
  int Result = 1;
  try {
    TImgIO IO;
    if (Command == QLatin1String("info"))
      Result = Info(IO, Args[1]);
    else if (Command == QLatin1String("load"))
      Result = Load(IO, Args[1]) ? 0 : LoadFailed(IO, Args[1]);
    else if (Command == QLatin1String("camera"))
      Result = Camera(Args[1]);
    else if (Command == QLatin1String("raw"))
      Result = Raw(IO, Args);
    else if (Command == QLatin1String("convert"))
      Result = Convert(IO, Args);
    else if (Command == QLatin1String("resample"))
      Result = Resample(IO, Args);
    else if (Command == QLatin1String("fit"))
      Result = Fit(IO, Args);
    else if (Command == QLatin1String("render"))
      Result = Render(IO, Args);
    else if (Command == QLatin1String("blur") || Command == QLatin1String("rotate") ||
             Command == QLatin1String("hsl") || Command == QLatin1String("sharpen"))
      Result = Operation(IO, Args);
    else
      Result = Decode(IO, Args);
  } catch (const Exception &E) {
    Result = Fail(E.Message());
  } catch (const std::exception &E) {
    Result = Fail(QString::fromUtf8(E.what()));
  }
  FinalizeImageCore();
  return Result;
}
