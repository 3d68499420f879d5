/*
 * Turns a list of picture files into a PDF, a TIFF, an animated GIF or one joined strip. All four
 * outputs draw their pages from ForEachPage, which loads each page, notes the unreadable ones and
 * hands the rest to a callback that shapes and stores them. The PDF writer keeps one file open
 * throughout, while TIFF and GIF share WriteGrowingFile, which appends to a temporary file and
 * swaps it in at the end. A write failure stops the walk, but a cancel does not count as one: the
 * file writers keep the pages finished so far, and only the strip is discarded.
 */
#include "tools/multipage/MultipageWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryFile>

#include "formats/tiff/tiffilt.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PdfPage.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/FileReplace.h"
#include "tools/common/PxImageBridge.h"

namespace {

// Under the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundNearest(double V) {
  return int(std::nearbyint(V));
}

// Callers may pass a side that rounded to 0: a 10000 x 10 picture scaled to width 400 has a height
// of 0.4, which is raised to 1 here.
void Resample(TPxBitmap &Bitmap, int Width, int Height) {
  if (Width == Bitmap.GetWidth() && Height == Bitmap.GetHeight())
    return;
  TImgProc Proc;
  Proc.SetAutoUndo(false);
  Proc.SetAttachedBitmap(&Bitmap);
  Proc.Resample(std::max(Width, 1), std::max(Height, 1), rfLanczos3);
}

uint8_t Subsampling(int Setting) {
  return Setting == 0 ? 0 : Setting == 1 ? 1 : 2;
}

// Reads errno, so it must be called right after the failing step, before another call can change
// the value.
QString SystemReason() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

const char *const NoPageRead = "none of the pictures could be read";
const char *const NumberFailed = "the pages could not be numbered in the file";

// A file built next to its target and renamed over it when complete; removed otherwise.
class TTargetBuild {
public:
  explicit TTargetBuild(const QString &Target) : FTarget(Target) {
    const QFileInfo Info(Target);
    // Placing the file in the target's own folder keeps both on one file system, so it can be
    // renamed over the target. The suffix is carried over as well.
    FTemp.setFileTemplate(Info.absolutePath() + QStringLiteral("/.tw-build-XXXXXX.") + Info.suffix());
    if (FTemp.open()) {
      FPath = FTemp.fileName();
      // Closing keeps the file on disk, so the image code can open it by its path.
      FTemp.close();
    } else {
      Why = SystemReason();
    }
  }
  bool IsOpen() const { return !FPath.isEmpty(); }
  const QString &Path() const { return FPath; }
  QString Why; // the system's reason when the file could not be made or renamed
  bool Commit() {
    if (FPath.isEmpty())
      return false;
    if (!ReplaceFileWithTemp(FPath, FTarget)) {
      Why = SystemReason();
      return false;
    }
    // Automatic removal stays on until the replacement has succeeded, so every earlier exit
    // deletes the partial file along with this object.
    FTemp.setAutoRemove(false);
    return true;
  }

private:
  QString FTarget;
  QString FPath;
  QTemporaryFile FTemp;
};

// Walks every page of the entries; Write returns false to stop (a failure). A page that cannot
// be read is left out and named in LeftOut with its reason.
template <class F>
bool ForEachPage(const std::vector<TMultipageEntry> &Entries, const TMultipageOptions &Options,
                 const TMultipageHooks &Hooks, bool &Cancelled, QStringList &LeftOut, F Write) {
  if (Hooks.Progress)
    Hooks.Progress(0);
  const int Count = int(Entries.size());
  for (int E = 0; E < Count && !Cancelled; ++E) {
    const TMultipageEntry &Entry = Entries[size_t(E)];
    const QString Name = QFileInfo(Entry.FileName).fileName();
    const int Pages = std::max(Entry.PageCount, 1);
    // A missing file gets one line for the whole entry instead of one per page.
    if (!QFileInfo(Entry.FileName).isFile())
      LeftOut << Name + QStringLiteral(": ") + LoadFailReason(nullptr, Entry.FileName);
    else
      for (int Page = 1; Page <= Pages; ++Page) {
        TPxBitmap B;
        TPageDpi Dpi;
        QString Why;
        const bool Loaded = Hooks.Load
                                ? Hooks.Load(Entry.FileName, Page, B, Dpi, Why)
                                : LoadMultipagePage(Entry.FileName, Page, Options.AutoOrientation, B, &Dpi, &Why);
        if (!Loaded || B.IsEmpty()) {
          // A loader may fail without giving a reason, as the window's hook can, so one is worked
          // out from the file.
          if (Why.isEmpty())
            Why = LoadFailReason(nullptr, Entry.FileName);
          // The page is named only for files with several pages, as in "scan.tif, page 3: "
          // followed by the reason.
          LeftOut << Name + (Pages > 1 ? QStringLiteral(", page %1").arg(Page) : QString()) + QStringLiteral(": ") +
                         Why;
          continue;
        }
        if (!Write(B, Dpi))
          return false;
      }
    // Progress moves per entry, not per page: after the second of three entries it is 2 * 100 / 3
    // = 66.
    if (Hooks.Progress)
      Hooks.Progress((E + 1) * 100 / std::max(Count, 1));
    // Asked after the progress call, since that is where the window handles events and a cancel
    // click arrives. The check sits between entries, so a file with many pages is finished before
    // the walk stops.
    Cancelled = Hooks.Cancelled && Hooks.Cancelled();
  }
  if (Hooks.Progress)
    Hooks.Progress(100);
  return true;
}

} // namespace

bool LoadMultipagePage(const QString &FileName, int Page, bool AutoOrientation, TPxBitmap &Bitmap,
                       TPageDpi *Dpi, QString *Why) {
  // Declared outside the try block so that Fail can still ask it for the reason after an
  // exception.
  TImgIO IO;
  auto Fail = [&] {
    if (Why)
      *Why = LoadFailReason(&IO, FileName);
    return false;
  };
  try {
    IO.SetAttachedPxBitmap(&Bitmap);
    TIOParamsVals *P = IO.IOParams();
    // The defaults come first, because setting them later would undo the page and orientation
    // choices below.
    P->SetDefaultParams();
    // Pages count from 1 and image indexes from 0, so page 3 is index 2; a page of 0 or less reads
    // the first image.
    P->SetImageIndex(std::max(Page, 1) - 1);
    P->JPEG_ENABLEADJUSTORIENTATION = AutoOrientation;
    P->TIFF_AUTOORIENT = AutoOrientation;
    IO.LoadFromFileAuto(FileName);
    if (IO.AbortFlag() || Bitmap.IsEmpty())
      return Fail();
    if (Dpi)
      *Dpi = {P->DPIX, P->DPIY};
    // Transparent areas are blended onto white before the channel is dropped; otherwise the
    // colours stored beneath them would show.
    if (Bitmap.HasAlphaChannel())
      FlattenAlphaOnColor(&Bitmap, clWhite);
    Bitmap.RemoveAlphaChannel();
    // Callers can rely on getting either 24-bit colour or 1-bit pixels.
    if (Bitmap.GetPixelFormat() != pxRGB24 && Bitmap.GetPixelFormat() != px1Bit)
      Bitmap.SetPixelFormat(pxRGB24);
    return true;
  } catch (...) {
    return Fail();
  }
}

// The shadow needs colour and alpha, so a 1-bit page comes out as 24-bit, already blended onto
// white.
void AddBuilderShadow(TPxBitmap &Bitmap) {
  if (Bitmap.GetPixelFormat() != pxRGB24)
    Bitmap.SetPixelFormat(pxRGB24);
  Bitmap.GetAlphaChannel();
  TImgProc Proc;
  Proc.SetAutoUndo(false);
  Proc.SetAttachedBitmap(&Bitmap);
  Proc.AddSoftShadow(3, 3, 3, true, clBlack, 95, false);
  FlattenAlphaOnColor(&Bitmap, clWhite);
  Bitmap.RemoveAlphaChannel();
}

// Scales the picture to fit the box while keeping its proportions, and enlarges small pictures
// too. The shadow is added last, so it is not scaled with the picture.
void PrepareMultipageImage(TPxBitmap &Bitmap, const TMultipageOptions &O) {
  if (O.Resize) {
    int W = std::max(O.ResizeWidth, 5), H = std::max(O.ResizeHeight, 5);
    // Takes the shadow's room off beforehand: a 640 x 480 box leaves 619 x 459 for the picture.
    if (O.Shadow) {
      W = std::max(W - 21, 5);
      H = std::max(H - 21, 5);
    }
    const int IW = Bitmap.GetWidth(), IH = Bitmap.GetHeight();
    // Turns the box to match the picture's orientation, so a portrait picture uses 640 x 480 as
    // 480 x 640.
    if ((IW >= IH && W < H) || (IH > IW && W >= H))
      std::swap(W, H);
    // Compares the proportions by cross-multiplying in 64 bits, without rounding or overflow. A
    // 3000 x 2000 picture in a 640 x 480 box is limited by width and becomes 640 x 427; a 2000 x
    // 3000 one in the turned box becomes 427 x 640.
    if (int64_t(IW) * H < int64_t(IH) * W)
      Resample(Bitmap, RoundNearest(double(IW) * H / IH), H);
    else
      Resample(Bitmap, W, RoundNearest(double(IH) * W / IW));
  }
  if (O.Shadow)
    AddBuilderShadow(Bitmap);
}

void PrepareStripImage(TPxBitmap &Bitmap, const TMultipageOptions &O, int NumberSpace) {
  if (O.Resize) {
    int S = std::max(O.ResizeWidth, 5);
    // The limit keeps the size at 5 or more, since 26 - 21 is 5.
    if (O.Shadow && S > 25)
      S -= 21;
    // In a horizontal strip the number sits above the picture and counts towards the height: 480
    // with a shadow and 12 pixels of number space leaves 480 - 21 - 12 = 447. In a vertical strip
    // the size is a width, which the numbers don't use.
    if (!O.Vertical && NumberSpace > 0)
      S = std::max(5, S - NumberSpace);
    const int IW = Bitmap.GetWidth(), IH = Bitmap.GetHeight();
    if (O.Vertical && IW != S)
      Resample(Bitmap, S, RoundNearest(double(IH) * S / IW));
    else if (!O.Vertical && IH != S)
      Resample(Bitmap, RoundNearest(double(IW) * S / IH), S);
  }
  if (O.Shadow)
    AddBuilderShadow(Bitmap);
}

TMultipageResult WriteMultipageFile(const std::vector<TMultipageEntry> &Entries, const TMultipageOptions &Options,
                                    const QString &FileName, const TMultipageHooks &Hooks) {
  const QString Ext = QFileInfo(FileName).suffix().toUpper();
  if (Ext == u"PDF")
    return WriteMultipagePDF(Entries, Options, FileName, Hooks);
  if (Ext == u"GIF")
    return WriteMultipageGIF(Entries, Options, FileName, Hooks);
  // Any other extension, or none at all, ends up as TIFF.
  return WriteMultipageTIFF(Entries, Options, FileName, Hooks);
}

TMultipageResult WriteMultipagePDF(const std::vector<TMultipageEntry> &Entries, const TMultipageOptions &O,
                                   const QString &FileName, const TMultipageHooks &Hooks) {
  TMultipageResult R;
  TPxBitmap Out;
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Out);
  IO.CreatePDFFile(FileName);
  if (!IO.PDFFileOpen()) {
    R.Why = IO.LastError().isEmpty() ? SystemReason() : IO.LastError();
    return R;
  }
  const bool Ok = ForEachPage(Entries, O, Hooks, R.Cancelled, R.LeftOut, [&](TPxBitmap &B, const TPageDpi &) {
    PrepareMultipageImage(B, O);
    // The writer object stays attached to Out for the whole file, so each page is copied into it
    // rather than attached anew.
    Out.Assign(&B);
    TIOParamsVals *P = IO.IOParams();
    P->JPEG_CROMASUBSAMPLING = Subsampling(O.JPEGSubsampling);
    P->JPEG_OPTIMALHUFFMAN = O.JPEGHuffman;
    P->PDF_COMPRESSION = 4;
    P->JPEG_QUALITY = std::clamp(O.Quality, 10, 100);
    // Pages are laid out at 96 pixels per inch, whatever the image's resolution.
    P->PDF_PAPERWIDTH = PdfPagePoints(Out.GetWidth(), 96);
    P->PDF_PAPERHEIGHT = PdfPagePoints(Out.GetHeight(), 96);
    IO.SaveToPDF();
    if (IO.AbortFlag()) {
      R.Why = SaveFailReason(IO);
      return false;
    }
    ++R.Pages;
    return true;
  });
  // A file without pages is dropped like a failed one. The callback has already set the reason for
  // a failed write, so only the case of no readable page needs one here.
  if (!Ok || R.Pages == 0) {
    IO.AbortPDFFile();
    if (Ok && !R.Cancelled)
      R.Why = QString::fromUtf8(NoPageRead);
    R.Pages = 0;
    return R;
  }
  IO.ClosePDFFile();
  // Decided after closing, because that last step can fail too.
  R.Written = !IO.AbortFlag();
  if (!R.Written)
    R.Why = SaveFailReason(IO);
  return R;
}

namespace {

// TIFF and GIF grow page by page in a temporary file that replaces the target only when every
// page was written. Shape readies each page's pixels, Params sets its parameters over the defaults
// and the page's resolution.
template <class FShape, class FParams>
TMultipageResult WriteGrowingFile(const std::vector<TMultipageEntry> &Entries, const TMultipageOptions &O,
                                  const QString &FileName, const TMultipageHooks &Hooks,
                                  void (TImgIO::*Save)(const QString &), int (TImgIO::*Insert)(const QString &),
                                  FShape Shape, FParams Params) {
  TMultipageResult R;
  TTargetBuild Build(FileName);
  if (!Build.IsOpen()) {
    R.Why = Build.Why;
    return R;
  }
  bool Ok = ForEachPage(Entries, O, Hooks, R.Cancelled, R.LeftOut, [&](TPxBitmap &B, const TPageDpi &Dpi) {
    // The number of pages written so far doubles as the zero-based index of this page.
    Shape(B, R.Pages);
    TImgIO IO;
    IO.SetAttachedPxBitmap(&B);
    TIOParamsVals *P = IO.IOParams();
    P->SetDefaultParams();
    // Without a usable resolution from the source, the default one stays.
    if (Dpi.X > 0 && Dpi.Y > 0) {
      P->SetDpiX(Dpi.X);
      P->SetDpiY(Dpi.Y);
    }
    Params(*P);
    P->SetImageIndex(R.Pages);
    try {
      // The first page creates the file's content and later ones are inserted after it. An insert
      // that returns 0 or less, or an exception, is turned into the abort flag, so the single
      // check below covers every failure.
      if (R.Pages == 0)
        (IO.*Save)(Build.Path());
      else if ((IO.*Insert)(Build.Path()) <= 0)
        IO.SetAbortFlag(true);
    } catch (...) {
      IO.SetAbortFlag(true);
    }
    if (IO.AbortFlag()) {
      R.Why = SaveFailReason(IO);
      return false;
    }
    ++R.Pages;
    return true;
  });
  // A TIFF page learns the page count only when the last one is in.
  if (Ok && R.Pages > 1 && Save == &TImgIO::SaveToFileTIFF && !NumberTIFFFilePages(Build.Path())) {
    R.Why = QString::fromUtf8(NumberFailed);
    Ok = false;
  }
  // The commit comes last in the chain, so the target is touched only when all the earlier
  // conditions hold.
  R.Written = Ok && R.Pages > 0 && Build.Commit();
  if (!R.Written && R.Why.isEmpty())
    R.Why = R.Pages == 0 ? QString::fromUtf8(NoPageRead) : Build.Why;
  if (!R.Written)
    R.Pages = 0;
  return R;
}

} // namespace

TMultipageResult WriteMultipageTIFF(const std::vector<TMultipageEntry> &Entries, const TMultipageOptions &O,
                                    const QString &FileName, const TMultipageHooks &Hooks) {
  // Indexed by the position in the window's compression list: position 1 gives 5 and position 2
  // gives 7. A position outside 0 to 6 falls back to 0.
  static const uint8_t Codes[] = {0, 5, 7, 8, 2, 3, 4};
  return WriteGrowingFile(
      Entries, O, FileName, Hooks, &TImgIO::SaveToFileTIFF, &TImgIO::InsertToFileTIFF,
      [&](TPxBitmap &B, int) { PrepareMultipageImage(B, O); },
      [&](TIOParamsVals &P) {
        P.TIFF_COMPRESSION = O.Compression >= 0 && O.Compression <= 6 ? Codes[O.Compression] : 0;
        P.JPEG_CROMASUBSAMPLING = Subsampling(O.JPEGSubsampling);
        P.JPEG_OPTIMALHUFFMAN = O.JPEGHuffman;
        // JPEG pages are set to three samples of 8 bits, including those that were loaded as
        // 1-bit.
        if (O.Compression == 2) {
          P.BITSPERSAMPLE = 8;
          P.SAMPLESPERPIXEL = 3;
          P.TIFF_JPEGQUALITY = std::clamp(O.Quality, 10, 100);
        }
      });
}

TMultipageResult WriteMultipageGIF(const std::vector<TMultipageEntry> &Entries, const TMultipageOptions &O,
                                   const QString &FileName, const TMultipageHooks &Hooks) {
  // Set by the first frame and read by the later ones, so they live outside the callback.
  int W0 = 0, H0 = 0;
  return WriteGrowingFile(
      Entries, O, FileName, Hooks, &TImgIO::SaveToFileGIF, &TImgIO::InsertToFileGIF,
      [&](TPxBitmap &B, int Pages) {
        PrepareMultipageImage(B, O);
        if (B.GetPixelFormat() != pxRGB24)
          B.SetPixelFormat(pxRGB24);
        // Every frame takes the first one's size: scaled to fit, then centred on white.
        if (Pages == 0) {
          W0 = B.GetWidth();
          H0 = B.GetHeight();
        } else if (B.GetWidth() != W0 || B.GetHeight() != H0) {
          const int W = B.GetWidth(), H = B.GetHeight();
          // With a first frame of 640 x 480, a 400 x 600 picture is scaled to 320 x 480, leaving
          // 160 white pixels on each side.
          if (int64_t(W) * H0 < int64_t(W0) * H)
            Resample(B, std::max(RoundNearest(double(W) * H0 / H), 1), H0);
          else
            Resample(B, W0, std::max(RoundNearest(double(H) * W0 / W), 1));
          B.ResizeCanvas(W0, H0, double(0xFFFFFF), 255, 1, 1);
        }
      },
      [&](TIOParamsVals &P) {
        P.GIF_XPOS = P.GIF_YPOS = 0;
        P.GIF_DISPOSAL = 0;
        P.GIF_RATIO = GifRatioTrigger;
        P.GIF_DELAYTIME = O.Interval;
        P.GIF_BACKGROUND = TPxPixelBGR24{255, 255, 255};
      });
}

bool BuildStrip(const std::vector<TMultipageEntry> &Entries, const TMultipageOptions &O, TPxBitmap &Result,
                const TMultipageHooks &Hooks, QStringList *LeftOut) {
  QStringList Unread;
  QImage Strip;
  // S is the position along the strip where the next picture starts. N counts only the pictures
  // that were placed, so the printed numbers have no gaps when a file is left out.
  int S = 0, N = 0;
  bool Cancelled = false;
  QFont Font(QStringLiteral("Tahoma"));
  Font.setPixelSize(13); // 10 points at 96 pixels per inch
  Font.setBold(true);
  ForEachPage(Entries, O, Hooks, Cancelled, Unread, [&](TPxBitmap &B, const TPageDpi &) {
    ++N;
    const int Space = !O.Numbers ? 0 : !O.Shadow ? 21 : O.Vertical ? 16 : 12;
    PrepareStripImage(B, O, Space);
    const QImage Part = PxToQImage(B);
    const int Tw = Part.width(), Th = Part.height();
    // From the second picture on, 7 pixels are cut from the leading edge when shadows are used.
    // Two parts 100 wide give 100 + 100 - 7 = 193, and S moves from 100 to 193 in step with the
    // width.
    const int Overlap = S > 0 && O.Shadow && Tw > 6 ? 7 : 0;
    const int Before = S;
    const int Width = O.Vertical ? std::max(Strip.width(), Tw) : Strip.width() + Tw - Overlap;
    const int Height = O.Vertical ? Strip.height() + Th + Space - Overlap : std::max(Strip.height(), Th + Space);
    QImage Grown(Width, Height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; the white also fills the space beside smaller pictures
    // and behind the numbers.
    Grown.fill(Qt::white);
    QPainter P(&Grown);
    if (!Strip.isNull())
      P.drawImage(0, 0, Strip);
    if (O.Vertical) {
      P.drawImage(QPoint(0, S + Space), Part, QRect(0, Overlap, Tw, Th - Overlap));
      S += Th + Space - Overlap;
    } else {
      P.drawImage(QPoint(S, Space), Part, QRect(Overlap, 0, Tw - Overlap, Th));
      S += Tw - Overlap;
    }
    if (O.Numbers) {
      QPoint At;
      if (!O.Vertical)
        At = O.Shadow ? QPoint(Before + (N == 1 ? 9 : 3), 3) : QPoint(Before, 3);
      else
        At = O.Shadow ? QPoint(10, Before + (N == 1 ? 7 : 0)) : QPoint(2, Before + 4);
      P.setFont(Font);
      P.setPen(Qt::black);
      P.setRenderHint(QPainter::TextAntialiasing, true);
      // The rectangle reaches past the image on purpose of size alone, so the text is bounded by
      // the image edge and not by the rectangle.
      P.drawText(QRect(At, QSize(Width, Height)), Qt::AlignLeft | Qt::AlignTop, QString::number(N) + u'.');
    }
    // The painter has to let go of the image before it is moved into Strip.
    P.end();
    Strip = std::move(Grown);
    return true;
  });
  // Filled in before the checks below, so the caller learns the reasons even when no strip was
  // made.
  if (LeftOut)
    *LeftOut = Unread;
  if (Cancelled || Strip.isNull()) {
    Result.FreeImage(true);
    return false;
  }
  QImageToPx(Strip, Result, false);
  return true;
}
