// twbench-image: twbench's verbs on images alone (info, load, convert, decode, raw, resample,
// fit, render, blur, rotate, hsl, sharpen, camera), started by the twbench launcher; it links
// only what the image engine needs. The verbs are described in AppVerbs.cpp.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "editing/SharpBlur.h"
#include "formats/psd/GraphicX.h"
#include "formats/plugins/ExtIOPlugin.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "formats/jpeg/jpegfilt.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxBlur.h"
#include "imagecore/Resample.h"
#include "platform/HttpGet.h"
#include "platform/base/AppPaths.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileStream.h"
#include "formats/media/VideoLoaders.h"

#include "BenchCommon.h"
#include "PhotoImage.h"

using namespace twb;

namespace {


QString Escaped(QString V) {
  V.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  V.replace(QLatin1Char('\r'), QLatin1String("\\r"));
  V.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  return V;
}

// An "http://" or "https://" address (any case): IN and FILE are then downloaded.
bool IsWebAddress(const QString &File) {
  THttpAddress A;
  return SplitHttpAddress(File, A) != THttpAddressKind::NotWeb;
}

// A Photoshop file by its suffix or, under any other name, by its signature: it is read outside
// the engine's registry, whose content tests would take it for another type.
bool IsPsdFile(const QString &File) {
  if (FileSuffix(File) == QLatin1String("psd"))
    return true;
  try {
    TFileStream S(File, fmOpenRead | fmShareDenyWrite);
    TPSDGraphic G;
    return G.CanLoad(&S);
  } catch (const std::exception &) {
    return false;
  }
}

// "cannot load FILE: REASON", the reason as the reader or the download gave it.
int LoadFailed(TImgIO &IO, const QString &File) {
  QString Reason = IO.LastWebError();
  if (Reason.isEmpty())
    Reason = IO.LastError();
  if (Reason.isEmpty() && IsVideoFileName(File) && !IsWebAddress(File))
    Reason = QStringLiteral("no video frame the media reader can read");
  return Fail(QStringLiteral("cannot load %1%2").arg(File, Reason.isEmpty() ? QString() : QStringLiteral(": ") + Reason));
}

// The parameter lines of info; TypeText, when given, names the type in place of the engine's
// name of FILETYPE.
void OutParams(TIOParamsVals &P, const QString &TypeText = QString()) {
  for (const QString &Key : TIOParamsVals::PropertyNames())
    Out(Key + QLatin1Char('=') +
        Escaped(Key == QLatin1String("FILETYPESTR") && !TypeText.isEmpty() ? TypeText : P.GetProperty(Key)));
  for (int I = 0; I < P.COLORMAPCOUNT && P.ColorMap(); ++I) {
    const QString Key = QStringLiteral("COLORMAPITEM%1").arg(I);
    Out(Key + QLatin1Char('=') + P.GetProperty(Key));
  }
}

// A Photoshop file, outside the engine's registry: the header's figures, under the type number
// the viewer gives it.
int PsdInfo(TImgIO &IO, const QString &File) {
  QElapsedTimer T;
  T.start();
  TPSDGraphic G;
  try {
    TFileStream S(File, fmOpenRead | fmShareDenyWrite);
    if (!G.ReadImageProperties(&S, 0))
      return Fail(QStringLiteral("cannot read the parameters of %1: not a Photoshop file").arg(File));
  } catch (const std::exception &) {
    return Fail(QStringLiteral("cannot read the parameters of %1").arg(File));
  }
  const TImageProperties &Pr = G.ImageProperties();
  Out(QStringLiteral("DETECTED=19 (PSD)"));
  TIOParamsVals &P = *IO.IOParams();
  P.FILETYPE = 19;
  P.WIDTH = Pr.Width;
  P.HEIGHT = Pr.Height;
  P.BITSPERSAMPLE = Pr.BitsPerSample;
  P.SAMPLESPERPIXEL = Pr.SamplesPerPixel;
  Timing("params", T);
  // 19 is the viewer's Photoshop type, which the engine's numbers give to DCX.
  OutParams(P, QStringLiteral("Photoshop (PSD)"));
  return 0;
}

int Info(TImgIO &IO, const QString &File) {
  QElapsedTimer T;
  T.start();
  const bool Web = IsWebAddress(File);
  if (!Web && IsPsdFile(File))
    return PsdInfo(IO, File);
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
  OutParams(*IO.IOParams());
  if (!IO.AbortFlag())
    return 0;
  const QString Why = IO.LastError();
  return Fail(QStringLiteral("cannot read the parameters of %1%2").arg(File, Why.isEmpty() ? QString() : QStringLiteral(": ") + Why));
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
  } else if (IsPsdFile(File)) {
    try {
      TFileStream S(File, fmOpenRead | fmShareDenyWrite);
      LoadPSDIntoPxBitmap(&S, IO.WorkBitmap());
      IO.SetLastError(QString());
      IO.SetAbortFlag(false);
    } catch (const Exception &E) {
      IO.WorkBitmap()->FreeImage(true);
      IO.SetLastError(E.Message());
      IO.SetAbortFlag(true);
    }
  } else if (IsWebAddress(File)) {
    IO.LoadFromURL(File);
  } else {
    // TIFF pages turned by their Orientation tag, as the viewer shows them.
    IO.IOParams()->TIFF_AUTOORIENT = true;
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
  // Written as the peer tools write theirs: straight to the file, without a sync to disk.
  QFile S(OutFile);
  if (!S.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return Fail(QStringLiteral("cannot write %1").arg(OutFile));
  const QByteArray Header =
      QStringLiteral("P7\nWIDTH %1\nHEIGHT %2\nDEPTH %3\nMAXVAL 255\nTUPLTYPE %4\nENDHDR\n")
          .arg(W)
          .arg(H)
          .arg(Alpha ? 4 : 3)
          .arg(Alpha ? QStringLiteral("RGB_ALPHA") : QStringLiteral("RGB"))
          .toLatin1();
  bool Ok = S.write(Header) == Header.size();
  // Rows go out in blocks of about 4 MB.
  const qsizetype RowBytes = qsizetype(W) * (Alpha ? 4 : 3);
  const int BlockRows = int(std::max<qsizetype>(1, (qsizetype(4) << 20) / std::max<qsizetype>(RowBytes, 1)));
  QByteArray Block(RowBytes * std::min(BlockRows, std::max(H, 1)), Qt::Uninitialized);
  TPxBitmap *A = Alpha ? B->GetAlphaChannel() : nullptr;
  for (int Y0 = 0; Ok && Y0 < H; Y0 += BlockRows) {
    const int Rows = std::min(BlockRows, H - Y0);
    char *D = Block.data();
    for (int Y = Y0; Y < Y0 + Rows; ++Y) {
      const uint8_t *Px = B->GetScanline(Y);
      for (int X = 0; X < W; ++X) {
        *D++ = char(Px[3 * X + 2]);
        *D++ = char(Px[3 * X + 1]);
        *D++ = char(Px[3 * X]);
        if (A)
          *D++ = char(A->GetPixel8(X, Y));
      }
    }
    Ok = S.write(Block.constData(), RowBytes * Rows) == RowBytes * Rows;
  }
  if (!Ok || !S.flush()) {
    S.close();
    S.remove();
    return Fail(QStringLiteral("cannot write %1").arg(OutFile));
  }
  S.close();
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
    return LoadFailed(IO, Args[1]);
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
    return LoadFailed(IO, Args[1]);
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
    return LoadFailed(IO, Args[1]);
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
    return LoadFailed(IO, Args[1]);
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

// The viewer benchmark's input, 4000 x 3000 at quality 90, chroma 4:2:0.
int Camera(const QString &OutFile) {
  TImgIO IO;
  MakePhotoImage(*IO.WorkBitmap(), 4000, 3000, false);
  IO.IOParams()->JPEG_QUALITY = 90;
  IO.IOParams()->JPEG_CROMASUBSAMPLING = 2;
  IO.SaveToFileJpeg(OutFile);
  return IO.AbortFlag() ? Fail(QStringLiteral("cannot save %1").arg(OutFile)) : 0;
}

} // namespace

int main(int argc, char **argv) {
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
        (Command == QLatin1String("camera") && Args.size() == 2)))
    return Usage();
  return RunInImageCore([&] {
    TImgIO IO;
    if (Command == QLatin1String("info"))
      return Info(IO, Args[1]);
    if (Command == QLatin1String("load")) {
      if (!Load(IO, Args[1]))
        return LoadFailed(IO, Args[1]);
      // A damaged JPEG loads what could be read, and says why it is not whole.
      const TIOParamsVals *P = IO.IOParams();
      const QString Why = P->FILETYPE == ioJPEG && P->JPEG_WARNINGCOUNT > 0 ? JpegDamageReason(P->JPEG_WARNINGCODE)
                                                                            : QString();
      if (!Why.isEmpty())
        Out(QStringLiteral("%1 is damaged: %2; the part that could be read is loaded").arg(Args[1], Why));
      return 0;
    }
    if (Command == QLatin1String("camera"))
      return Camera(Args[1]);
    if (Command == QLatin1String("raw"))
      return Raw(IO, Args);
    if (Command == QLatin1String("convert"))
      return Convert(IO, Args);
    if (Command == QLatin1String("resample"))
      return Resample(IO, Args);
    if (Command == QLatin1String("fit"))
      return Fit(IO, Args);
    if (Command == QLatin1String("render"))
      return Render(IO, Args);
    if (Command == QLatin1String("blur") || Command == QLatin1String("rotate") ||
        Command == QLatin1String("hsl") || Command == QLatin1String("sharpen"))
      return Operation(IO, Args);
    return Decode(IO, Args);
  });
}
