// TImgIO's video frames (through the platform's media reader) and metafile import (through the
// platform's metafile class), queued on I/O threads in asynchronous mode.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <QImage>
#include <QPainter>

#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/ImgIO_p.h"
#include "imagecore/PxBitmap.h"
#include "platform/Graphics.h"
#include "platform/MediaReader.h"
#include "platform/Metafile.h"

namespace {

// Bits per pixel of a frame as a device-independent bitmap would give them.
int FrameBitCount(const QImage &Image) {
  switch (Image.format()) {
  case QImage::Format_Mono:
  case QImage::Format_MonoLSB: return 1;
  case QImage::Format_Indexed8:
  case QImage::Format_Grayscale8: return 8;
  case QImage::Format_RGB555: return 15;
  case QImage::Format_RGB16: return 16;
  case QImage::Format_RGB888:
  case QImage::Format_BGR888: return 24;
  default: return 32;
  }
}

// Copies a QImage into a pxRGB24 bitmap of its size.
void CopyImageTo24(const QImage &Image, TPxBitmap *Bitmap) {
  // BGR888 stores blue, green, red in that byte order, the same layout that ImportMetafile writes
  // into a pxRGB24 row by hand.
  const QImage B = Image.convertToFormat(QImage::Format_BGR888);
  Bitmap->Allocate(B.width(), B.height(), pxRGB24);
  // Rows are copied one at a time because the two images may pad their rows differently; only the
  // Width * 3 pixel bytes are moved.
  for (int Y = 0; Y < B.height(); ++Y)
    std::memcpy(Bitmap->GetScanline(Y), B.constScanLine(Y), size_t(B.width()) * 3);
}

// Longest side in pixels that MetafileImportSize lets through; larger pictures are scaled down to
// it.
constexpr int MetafileMaxSide = 16000;
// Keeps the drawing buffer small: at 16000 x 16000 a band takes 16000 * 256 * 4 = 16,384,000
// bytes, where the whole picture would take 1,024,000,000.
constexpr int BandRows = 256;
const QRgb KeyColor = qRgb(3, 2, 1);

// Draws the metafile at Width x Height one band of rows at a time over Fill; Row gets each
// finished row (y, pixels as 0xAARRGGBB).
template <typename RowFn>
void RenderBands(const TMetafile &M, int Width, int Height, QRgb Fill, bool Antialias, RowFn Row) {
  QImage Band(Width, std::min(BandRows, Height), QImage::Format_RGB32);
  // With Height 600 the bands start at rows 0, 256 and 512; a picture lower than 256 rows gets a
  // single band of its own height.
  for (int Y0 = 0; Y0 < Height; Y0 += Band.height()) {
    // The same band image is reused, so without a refill the previous band's drawing would show
    // through.
    Band.fill(Fill);
    {
      // The inner scope ends the painter before the rows below are read from the image it paints
      // on.
      QPainter P(&Band);
      P.setRenderHint(QPainter::Antialiasing, Antialias);
      P.setRenderHint(QPainter::SmoothPixmapTransform, Antialias);
      // The whole picture is drawn for each band, shifted up by Y0, and the band's edges cut off
      // the rest. Scaling is therefore the same in each band and no seams arise.
      P.translate(0, -Y0);
      M.Draw(P, QRectF(0, 0, Width, Height));
    }
    // The last band may be only partly used: with Height 600 it delivers rows 512 to 599 from band
    // rows 0 to 87.
    for (int Y = Y0; Y < std::min(Height, Y0 + Band.height()); ++Y)
      Row(Y, reinterpret_cast<const QRgb *>(Band.constScanLine(Y - Y0)));
  }
}

} // namespace

// Works out the import size in pixels. A negative side is derived from the other one by the
// metafile's proportions, and two negative sides keep the metafile's own size. The outputs are
// written only when the result is true.
bool MetafileImportSize(int MetaWidth, int MetaHeight, int Width, int Height, int &OutWidth, int &OutHeight) {
  int64_t W = MetaWidth, H = MetaHeight;
  if (Width >= 0 && Height >= 0) {
    W = Width;
    H = Height;
  } else if (Width < 0 && Height >= 0) {
    if (MetaHeight <= 0)
      return false;
    H = Height;
    // A 400 x 300 metafile asked for at Height 150 gets 150 * 400 / 300 = 200 columns. The product
    // is taken in 64 bits because it can exceed an int.
    W = int64_t(Height) * MetaWidth / MetaHeight;
  } else if (Height < 0 && Width >= 0) {
    if (MetaWidth <= 0)
      return false;
    W = Width;
    H = int64_t(Width) * MetaHeight / MetaWidth;
  }
  // Also catches a derived side that the integer division cut to zero: a 1 x 1000 metafile at
  // Height 500 gives 500 * 1 / 1000 = 0.
  if (W <= 0 || H <= 0)
    return false;
  // Shrinks to the limit with the proportions kept: 32000 x 8000 becomes 16000 x 4000. The shorter
  // side must be computed first, since it needs the old value of the longer one, and it is held at
  // 1 or more for very thin pictures.
  if (W > MetafileMaxSide || H > MetafileMaxSide) {
    if (W >= H) {
      H = std::max<int64_t>(1, H * MetafileMaxSide / W);
      W = MetafileMaxSide;
    } else {
      W = std::max<int64_t>(1, W * MetafileMaxSide / H);
      H = MetafileMaxSide;
    }
  }
  OutWidth = int(W);
  OutHeight = int(H);
  return true;
}

// Opens a video for LoadFromAVI and returns its frame count, or 0 with FAbortFlag set when it
// can't be opened. The reader moves into FVideo only after a successful open, so a failure leaves
// no video behind.
int TImgIO::OpenAVIFile(const QString &FileName) {
  FAbortFlag = false;
  CloseAVIFile();
  FParams->AVI_FRAMECOUNT = 0;
  FParams->FILENAME = FileName;
  FParams->FILETYPE = 0;
  std::unique_ptr<TMediaReader> Reader = CreateMediaReader();
  if (Reader)
    Reader->MaxPixels = MaxImagePixels;
  if (!Reader || !Reader->Open(FileName)) {
    FAbortFlag = true;
    return 0;
  }
  const int Count = int(std::clamp<int64_t>(Reader->FrameCount(), 0, INT32_MAX));
  FVideo = std::move(Reader);
  FParams->AVI_FRAMECOUNT = Count;
  // The real delay is worked out by LoadFromAVI when it loads a frame.
  FParams->AVI_FRAMEDELAY = 0;
  return Count;
}

void TImgIO::CloseAVIFile() {
  WaitThreads(false); // a queued frame load may still use the video
  if (FVideo) {
    FVideo->Close();
    FVideo.reset();
  }
}

void TImgIO::LoadFromAVI(int Frame) {
  // When the call is queued this returns at once, and the lambda later enters the same method
  // again to do the work.
  if (QueueCall(ioshFrame, [this, Frame] { LoadFromAVI(Frame); }))
    return;
  FAbortFlag = false;
  if (!MakeConsistentBitmap()) {
    DoFinishWork();
    return;
  }
  TIOFinishGuard Guard(this);
  const int64_t Count = FVideo ? FVideo->FrameCount() : 0;
  // With no open video, or a frame number outside 0 to Count - 1, the bitmap and parameters stay
  // as they were and FAbortFlag stays false.
  if (FVideo && Frame >= 0 && Frame < Count) {
    const QImage Image = FVideo->Frame(Frame);
    if (Image.isNull() || !ImageSizeAllowed(Image.width(), Image.height())) {
      FAbortFlag = true;
    } else {
      TIOParamsVals &P = *FParams;
      P.AVI_FRAMECOUNT = int(std::min<int64_t>(Count, INT32_MAX));
      const int64_t Rate = FVideo->TimeRate();
      // Milliseconds per frame: scale 1001 and rate 30000 give 33.37, stored as 33. The clamp
      // comes before the cast because converting a double beyond the int range is undefined.
      P.AVI_FRAMEDELAY =
          Rate > 0 ? int(std::clamp(std::nearbyint(1000.0 * double(FVideo->TimeScale()) / double(Rate)), 0.0,
                                    double(INT32_MAX)))
                   : 0;
      StoreVideoFrame(Image);
    }
  }
  DoFinishWork();
}

// Shared end of LoadFromAVI and LoadFromMediaFile. The bitmap becomes 24-bit whatever the frame
// was, while BITSPERSAMPLE and SAMPLESPERPIXEL describe the frame as the reader delivered it.
void TImgIO::StoreVideoFrame(const QImage &Image) {
  TIOParamsVals &P = *FParams;
  // An alpha channel left from an earlier picture does not belong to this frame.
  FWorkBitmap->RemoveAlphaChannel();
  CopyImageTo24(Image, FWorkBitmap);
  switch (FrameBitCount(Image)) {
  case 1: P.BITSPERSAMPLE = 1; P.SAMPLESPERPIXEL = 1; break;
  case 8: P.BITSPERSAMPLE = 8; P.SAMPLESPERPIXEL = 1; break;
  case 15: P.BITSPERSAMPLE = 5; P.SAMPLESPERPIXEL = 3; break;
  default: P.BITSPERSAMPLE = 8; P.SAMPLESPERPIXEL = 3; break;
  }
  P.DPIX = DefaultDPIX;
  P.DPIY = DefaultDPIY;
  P.WIDTH = Image.width();
  P.HEIGHT = Image.height();
  P.FreeColorMap();
  UpdateAttached();
}

int TImgIO::OpenMediaFile(const QString &FileName) {
  CloseMediaFile();
  // Set before anything can fail, so each early return below reports failure; it is cleared only
  // once a usable frame count is known.
  FAbortFlag = true;
  try {
    std::unique_ptr<TMediaReader> Reader = CreateMediaReader();
    if (!Reader)
      return 0;
    Reader->MaxPixels = MaxImagePixels;
    if (!Reader->Open(FileName))
      return 0;
    const QSize Size = Reader->FrameSize();
    if (!ImageSizeAllowed(Size.width(), Size.height())) {
      Reader->Close();
      return 0;
    }
    const int64_t Duration = Reader->Duration();
    FMedia = std::move(Reader);
    // Zero frames here make LoadFromMediaFile refuse each index if one of the returns below leaves
    // the file open.
    FMediaFrames = 0;
    FMediaFrameDelay = 0;
    FMediaSeekStep = 1;
    if (Duration <= 0)
      return 0; // stays open until the next close
    int64_t Count = FMedia->DurationFrames();
    if (Count == Duration) {
      // Not positioned by frame: by multiples of the average frame duration.
      const int64_t Average = FMedia->AverageFrameDuration();
      // Times are in units of 100 ns. A duration of 100,000,000 (10 s) with an average of 400,000
      // gives 250 frames and a seek step of 400,000.
      Count = Average > 0 ? Duration / Average : 0;
      FMediaSeekStep = std::max<int64_t>(Average, 1);
    }
    Count = std::clamp<int64_t>(Count, 0, INT32_MAX);
    if (Count == 0)
      return 0; // shorter than one frame: as an empty video
    FMediaFrames = int(Count);
    // Hundredths of a second per frame, unlike the milliseconds of AVI_FRAMEDELAY: 10 s over 250
    // frames gives 4.
    FMediaFrameDelay = double(Duration) / 10000000.0 / double(Count) * 100.0;
    FAbortFlag = false;
    TIOParamsVals &P = *FParams;
    P.MEDIAFILE_FRAMECOUNT = FMediaFrames;
    P.FILETYPE = 0;
    P.FILENAME = FileName;
    P.WIDTH = Size.width();
    P.HEIGHT = Size.height();
    return FMediaFrames;
  } catch (const std::exception &) {
    // The exception may come after FMedia was set, so the half-opened file is closed here.
    CloseMediaFile();
    FAbortFlag = true;
    return 0;
  }
}

void TImgIO::CloseMediaFile() {
  if (FMedia) {
    FMedia->Close();
    FMedia.reset();
  }
  FMediaFrames = 0;
}

void TImgIO::LoadFromMediaFile(int Frame) {
  if (!FMedia)
    return;
  FAbortFlag = false;
  if (!MakeConsistentBitmap()) {
    DoFinishWork();
    return;
  }
  TIOFinishGuard Guard(this);
  TIOParamsVals &P = *FParams;
  // The index is recorded before the range check, so it is set even when the frame can't be
  // loaded.
  P.SetImageIndex(Frame);
  QImage Image;
  // A step of 1 means the reader is asked by frame number, otherwise by time: frame 10 at step
  // 400,000 is read at 4,000,000. The 64-bit product matters, as frame 6000 would already overflow
  // an int. An index out of range leaves Image null and ends as an abort.
  if (Frame >= 0 && Frame < FMediaFrames)
    Image = FMediaSeekStep == 1 ? FMedia->Frame(Frame) : FMedia->FrameAtTime(int64_t(Frame) * FMediaSeekStep);
  if (Image.isNull() || !ImageSizeAllowed(Image.width(), Image.height())) {
    FAbortFlag = true;
  } else {
    P.MEDIAFILE_FRAMEDELAYTIME = int(std::lround(FMediaFrameDelay));
    StoreVideoFrame(Image);
  }
  DoFinishWork();
}

int GetFileImageCount(const QString &FileName) {
  try {
    const QString Suffix = FileSuffix(FileName);
    const TPxFileFormatEntry *E = Suffix.isEmpty() ? nullptr : FindFormatEntryByExt(Suffix);
    // The suffix alone picks the counter. Files with no suffix, an unknown one or a video one go
    // on to the media reader below.
    if (E && E->FileType != ioAVI) {
      switch (E->FileType) {
      case ioTIFF: return TIFFPageCountOfFile(FileName);
      case ioGIF: return GIFFrameCountOfFile(FileName);
      case ioICO: return ICOImageCountOfFile(FileName);
      case ioDCX: return DCXPageCountOfFile(FileName);
      // Other registered formats count as one picture without the file being opened.
      default: return 1;
      }
    }
    TImgIO IO;
    const int Count = IO.OpenMediaFile(FileName);
    IO.CloseMediaFile();
    return Count;
  } catch (const std::exception &) {
    return 0;
  }
}

void TImgIO::ImportMetafile(const QString &FileName, int Width, int Height, bool WithAlpha) {
  if (QueueCall(ioshMetafile,
                [this, FileName, Width, Height, WithAlpha] { ImportMetafile(FileName, Width, Height, WithAlpha); }))
    return;
  FAbortFlag = false;
  FLastError.clear();
  // Zero is refused as a size, while a negative value asks MetafileImportSize to derive that side.
  if (Width == 0 || Height == 0 || !MakeConsistentBitmap()) {
    DoFinishWork();
    return;
  }
  TIOFinishGuard Guard(this);
  FParams->ResetInfo();
  TMetafile M;
  int W = 0, H = 0;
  if (!M.LoadFromFile(FileName) || !MetafileImportSize(M.Width(), M.Height(), Width, Height, W, H)) {
    // Two failures meet here: an empty metafile passes on its own error text, and one that holds
    // data but yields no usable size gets the fixed text.
    FLastError = M.Empty() ? M.Error() : QStringLiteral("the metafile is empty");
    FAbortFlag = true;
    DoFinishWork();
    return;
  }
  FWorkBitmap->RemoveAlphaChannel();
  FWorkBitmap->Allocate(W, H, pxRGB24);
  const QColor Back = ToQColor(Background());
  // First pass: the colours, smoothed over the background, stored in blue, green, red order.
  RenderBands(M, W, H, Back.rgb(), true, [this, W](int Y, const QRgb *Px) {
    uint8_t *D = FWorkBitmap->GetScanline(Y);
    for (int X = 0; X < W; ++X, D += 3) {
      D[0] = uint8_t(qBlue(Px[X]));
      D[1] = uint8_t(qGreen(Px[X]));
      D[2] = uint8_t(qRed(Px[X]));
    }
  });
  TIOParamsVals &P = *FParams;
  P.FILENAME = FileName;
  P.FILETYPE = M.Enhanced() ? ioEMF : ioWMF;
  P.BITSPERSAMPLE = 8;
  P.SAMPLESPERPIXEL = 3;
  P.WIDTH = W;
  P.HEIGHT = H;
  P.DPIX = DefaultDPIX;
  P.DPIY = DefaultDPIY;
  P.FreeColorMap();
  SetViewDpi();
  if (WithAlpha) {
    // What the picture leaves in the key colour is transparent; drawn without antialiasing so
    // edges do not blend into the key.
    TPxBitmap *Alpha = FWorkBitmap->GetAlphaChannel();
    bool Full = true;
    RenderBands(M, W, H, KeyColor, false, [Alpha, W, &Full](int Y, const QRgb *Px) {
      uint8_t *A = Alpha->GetScanline(Y);
      for (int X = 0; X < W; ++X) {
        // The top byte is masked off so that only the colour is compared. A pixel is thus either
        // fully transparent or fully opaque.
        A[X] = (Px[X] & 0xFFFFFF) == (KeyColor & 0xFFFFFF) ? 0 : 255;
        Full = Full && A[X] == 255;
      }
    });
    // A single transparent pixel is enough to make Full false.
    Alpha->SetFull(Full);
  }
  UpdateAttached();
  DoFinishWork();
}
