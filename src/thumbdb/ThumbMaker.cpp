/*
 * Makes one thumbnail at a time in ThumbWorkBitmap and turns that bitmap into JPEG bytes. The load
 * engine, the save engine and the processor are all attached to this one bitmap, so the steps must
 * run in order: free, load, scale, then SaveJpeg. A folder picture repeats the load and scaling
 * for each sample, collects the samples in a separate picture and puts that into the work bitmap
 * last. The next make overwrites the result, so a caller copies or encodes it first.
 */
#include "ThumbMaker.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "controls/FolderScan.h"
#include "controls/Placeholders.h"
#include "controls/ThumbPictures.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Stream.h"
#include "formats/media/VideoLoaders.h"

namespace {

constexpr TColor UpperMargin = 0x0094F3FC; // RGB(252, 243, 148)
constexpr TColor LowerMargin = 0x007DDDFB; // RGB(251, 221, 125)

} // namespace

// Cells run upper left, upper right, lower left, lower right; DrawFolderSamples takes the first
// two as the upper row. Every cell is 4:3, as ScaleDown expects. At width 120 the last cell starts
// at (64, 48) and ends at (112, 84), inside the 120 x 90 picture.
TFolderSampleCells FolderSampleCellsOf(int ThumbnailWidth) {
  switch (ThumbnailWidth) {
  case 60:
    return {24, 18, {{4, 3}, {32, 3}, {4, 23}, {32, 23}}};
  case 80:
    return {32, 24, {{6, 5}, {42, 5}, {6, 31}, {42, 31}}};
  case 160:
    return {64, 48, {{13, 10}, {82, 10}, {13, 63}, {82, 63}}};
  case 200:
    return {84, 63, {{11, 10}, {104, 10}, {11, 78}, {104, 78}}};
  default:
    return {48, 36, {{8, 8}, {64, 8}, {8, 48}, {64, 48}}};
  }
}

// The number comes from the position in the list, so the order of both lists is fixed: .NEF gives
// 21, .X3F 31, .AVI 50 and .MOV 54. LoadForThumbnail tests these ranges, and the numbers are
// stored in the cache rows.
int SpecialImageTypeOfExtension(const QString &UpperExt) {
  static const QStringList Raw = {".NEF", ".CR2", ".ORF", ".RAF", ".DNG", ".MRW",
                                  ".PEF", ".SRF", ".ARW", ".RW2", ".X3F"};
  static const QStringList Video = {".AVI", ".MPEG", ".MPG", ".WMV", ".MOV"};
  if (UpperExt == QLatin1String(".PSD"))
    return 19;
  if (UpperExt == QLatin1String(".CRW"))
    return 20;
  if (const qsizetype I = Raw.indexOf(UpperExt); I >= 0)
    return 21 + static_cast<int>(I);
  if (const qsizetype I = Video.indexOf(UpperExt); I >= 0)
    return 50 + static_cast<int>(I);
  return 0;
}

TThumbMaker::TThumbMaker()
    : ThumbWorkBitmap(std::make_unique<TPxBitmap>()), ThumbLoadIO(std::make_unique<TImgIO>()),
      ThumbSaveIO(std::make_unique<TImgIO>()), ThumbWorkProc(std::make_unique<TImgProc>()) {
  WaitUnlocked = [](const QString &Path) { WaitForFileUnlocked(Path, true); };
  ThumbLoadIO->SetAttachedPxBitmap(ThumbWorkBitmap.get());
  ThumbSaveIO->SetAttachedPxBitmap(ThumbWorkBitmap.get());
  ThumbLoadIO->IOParams()->JPEG_QUALITY = 80;
  TIOParamsVals *S = ThumbSaveIO->IOParams();
  S->JPEG_QUALITY = 80;
  S->JPEG_CROMASUBSAMPLING = 2;
  S->JPEG_OPTIMALHUFFMAN = false;
  S->JPEG_PROGRESSIVE = false;
  ThumbWorkProc->SetAttachedBitmap(ThumbWorkBitmap.get());
  ThumbWorkProc->SetAutoUndo(false);
}

TThumbMaker::~TThumbMaker() {
  ThumbLoadIO->SetAttachedPxBitmap(nullptr);
  ThumbSaveIO->SetAttachedPxBitmap(nullptr);
  ThumbWorkProc->SetAttachedBitmap(nullptr);
}

// Picks the reader by extension first and by file content only for the remaining files. Made may
// be null and is filled only after a successful read. Readers may throw; the callers catch that.
int TThumbMaker::LoadForThumbnail(const QString &Path, int WantWidth, int WantHeight, bool EmbeddedThumbnails,
                                  TMadeThumb *Made) {
  TPxBitmap *B = ThumbWorkBitmap.get();
  const int Special = SpecialImageTypeOfExtension(UpperExtension(QFileInfo(Path).fileName()));
  if (Special == 19) {
    int W = 0, H = 0;
    if (LoadPSD && LoadPSD(Path, ThumbLoadIO.get(), W, H)) {
      if (B->HasAlphaChannel())
        FlattenAlphaOnColor(B, clWhite); // as the viewer shows it
      if (Made)
        *Made = {W, H, 19, 0};
      return 19;
    }
    return 0;
  }
  if (Special >= 20 && Special <= 31) {
    // Camera RAW: the embedded preview, else the image developed at half size.
    int W = 0, H = 0;
    if (!LoadRawIntoIO(Path, ThumbLoadIO.get(), RawOptions, W, H) || B->GetWidth() <= 1)
      return 0;
    if (Made)
      *Made = {W, H, Special, 0};
    return Special;
  }
  if (Special >= 50) {
    // A still of AVI, MPEG, MPG and WMV files; MOV files and unreadable videos the placeholder.
    int W = 0, H = 0;
    if (!LoadVideoThumbnailIO(Path, *ThumbLoadIO, Special == 54, VideoThumbnail, ThumbnailWidth, ThumbnailHeight, W, H))
      return 0;
    if (Made)
      *Made = {W, H, Special, 0};
    return Special;
  }
  // Stops a number outside the ranges above from reaching the general reader: a twelfth entry in
  // the Raw list would get 32 and end here until the range is widened.
  if (Special != 0)
    return 0; // no reader for other special types
  TIOParamsVals *P = ThumbLoadIO->IOParams();
  int Type = FindFileFormat(Path, false);
  P->JPEG_ENABLEADJUSTORIENTATION = AutoOrientation;
  P->TIFF_AUTOORIENT = AutoOrientation;
  P->JPEG_SCALE = 0;
  P->JPEG_DCTMETHOD = 1;
  // WIDTH and HEIGHT work both ways: the wanted size goes in here, and after the load they give
  // the image's size for types other than JPEG. The engine is reused, so they are set again for
  // each file.
  P->WIDTH = WantWidth;
  P->HEIGHT = WantHeight;
  P->SetImageIndex(0);
  // MakeThumbnail passes false, which keeps embedded thumbnails off for JPEG and TIFF; folder
  // samples pass true and allow them for every type.
  P->SetGetThumbnail(EmbeddedThumbnails || (Type != ioJPEG && Type != ioTIFF));
  ThumbLoadIO->SetAbortFlag(false);
  if (Type > 0) {
    ThumbLoadIO->LoadFromFileFormat(Path, Type);
    // The empty test works only because the callers free the bitmap before loading; otherwise the
    // previous file's picture would pass as this one.
    if (ThumbLoadIO->AbortFlag() || B->IsEmpty())
      return 0;
  } else {
    // Starts from a 1 x 1 bitmap so that a load which leaves it alone is recognised by its width.
    B->Allocate(1, 1, pxRGB24);
    ThumbLoadIO->LoadFromFileAuto(Path);
    if (ThumbLoadIO->AbortFlag() || B->GetWidth() <= 1)
      return 0;
    Type = P->FILETYPE;
  }
  if (Made) {
    // DCX shares its number with the browser's PSD type: its pages are PCX images.
    Made->ImageType = Type == ioDCX ? ioPCX : Type;
    Made->Width = Type == ioJPEG ? P->JPEG_FILEWIDTH : P->WIDTH;
    Made->Height = Type == ioJPEG ? P->JPEG_FILEHEIGHT : P->HEIGHT;
    const int Count = Type == ioTIFF ? P->TIFF_IMAGECOUNT : (Type == ioGIF ? P->GIF_IMAGECOUNT : 0);
    // A single image counts as 0 pages: a TIFF with one image gives 0, one with three gives 3.
    Made->Pages = Count >= 2 ? Count : 0;
    // The reader turned the picture by its EXIF orientation: the reported size follows.
    if ((B->GetWidth() < B->GetHeight()) != (Made->Width < Made->Height))
      std::swap(Made->Width, Made->Height);
  }
  if (B->HasAlphaChannel()) {
    if (Type == ioBMP || Type == ioTGA)
      B->RemoveAlphaChannel();
    else
      FlattenAlphaOnColor(B, clWhite);
  }
  return Type;
}

// Never enlarges. The side to fit is chosen against a fixed 4:3 shape, so Width x Height must be
// 4:3 too. For 120 x 90, a 3000 x 4000 picture (9000 < 16000) is fitted by height 90, a 4000 x
// 3000 one (12000 = 12000) by width 120.
void TThumbMaker::ScaleDown(int Width, int Height) {
  TPxBitmap *B = ThumbWorkBitmap.get();
  const int W = B->GetWidth(), H = B->GetHeight();
  if (W < 1 || H < 1 || (W <= Width && H <= Height))
    return;
  // Large pictures take the faster filter, starting at exactly 800 x 600 pixels. The 64-bit
  // products keep huge dimensions from overflowing int.
  const TResampleFilter Filter = int64_t(W) * H >= 480000 ? rfFastLinear : rfLanczos3;
  if (int64_t(W) * 3 < int64_t(H) * 4)
    ThumbWorkProc->Resample(-1, Height, Filter);
  else
    ThumbWorkProc->Resample(Width, -1, Filter);
}

TMadeThumb TThumbMaker::MakeThumbnail(const QString &Path) {
  TMadeThumb Made;
  try {
    if (WaitUnlocked)
      WaitUnlocked(Path);
    ThumbWorkBitmap->FreeImage(true);
    if (LoadForThumbnail(Path, ThumbnailWidth, ThumbnailHeight, false, &Made) == 0)
      Made = TMadeThumb();
  } catch (...) {
    Made = TMadeThumb();
  }
  // A separate try block, so that a load that threw still gets the bad-image picture. The all-zero
  // Made also tells the caller not to store the row.
  try {
    if (Made.ImageType == 0 && Made.Width == 0 && Made.Height == 0)
      ThumbWorkBitmap->Assign(MakeBadImagePicture().get());
    ScaleDown(ThumbnailWidth, ThumbnailHeight);
  } catch (...) {
  }
  ThumbLoadIO->IOParams()->JPEG_COLORSPACE = 2;
  return Made;
}

void TThumbMaker::MakeFolderThumbnail(const QString &FolderPath) {
  QStringList Files;
  const QString Folder = AddTrailingBackslash(FolderPath);
  if (DIR *D = ::opendir(QFile::encodeName(Folder).constData())) {
    // Takes the first four matches in directory order, unsorted, and then stops reading. A chosen
    // file that later fails to load is not replaced by a fifth.
    while (Files.size() < 4) {
      const dirent *E = ::readdir(D);
      if (!E)
        break;
      const QByteArray Raw(E->d_name);
      if (Raw == "." || Raw == ".." || (!ShowHiddenFiles && Raw.startsWith('.')))
        continue;
      const QString Name = QFile::decodeName(Raw);
      if (QFile::encodeName(Name) != Raw)
        continue; // a name that does not round-trip cannot be opened by it
      struct stat St {};
      // stat follows symbolic links, so a link to a regular file can be a sample.
      if (::stat(QFile::encodeName(Folder + Name).constData(), &St) != 0 || !S_ISREG(St.st_mode))
        continue;
      if (Extensions.contains(UpperExtension(Name)))
        Files << Folder + Name;
    }
    ::closedir(D);
  }
  if (!FPlaceholder || FPlaceholderWidth != ThumbnailWidth) {
    FPlaceholder = ScalePlaceholderPicture(ThumbnailWidth);
    FPlaceholderWidth = ThumbnailWidth;
  }
  // The samples are collected here because loading each one overwrites ThumbWorkBitmap.
  TPxBitmap Picture;
  Picture.Assign(FPlaceholder.get());
  Picture.SetLocation(pxInMemory);
  try {
    if (!Files.isEmpty())
      DrawFolderSamples(Files, Picture);
  } catch (...) {
  }
  ThumbWorkBitmap->Assign(&Picture);
  ThumbLoadIO->IOParams()->JPEG_COLORSPACE = 2;
}

// Position advances only after a sample is drawn, so a failing file leaves no gap: if the second
// of three fails, the third takes the second cell.
void TThumbMaker::DrawFolderSamples(const QStringList &Files, TPxBitmap &Picture) {
  const TFolderSampleCells Cells = FolderSampleCellsOf(ThumbnailWidth);
  int Position = 0;
  for (const QString &File : Files) {
    if (Position >= 4)
      break;
    try {
      if (WaitUnlocked)
        WaitUnlocked(File);
      ThumbWorkBitmap->FreeImage(true);
      if (LoadForThumbnail(File, Cells.Width, Cells.Height, true, nullptr) == 0 || ThumbWorkBitmap->IsEmpty())
        continue;
      ScaleDown(Cells.Width, Cells.Height);
      // The margins are coloured, so a gray sample has to become 24-bit before it is padded.
      if (ThumbWorkBitmap->GetPixelFormat() != pxRGB24)
        ThumbWorkBitmap->SetPixelFormat(pxRGB24);
      ThumbWorkProc->SetBackground(Position < 2 ? UpperMargin : LowerMargin);
      // Pads the sample to the full cell, so that the copy below covers it whole. A 3:4 portrait
      // in a 48 x 36 cell is 27 x 36 and gets 21 columns of margin.
      ThumbWorkProc->ImageResize(Cells.Width, Cells.Height, 1, 1);
      const QPoint At = Cells.Pos[Position];
      ThumbWorkBitmap->CopyRectTo(&Picture, 0, 0, At.x(), At.y(), Cells.Width, Cells.Height);
      ++Position;
    } catch (...) {
    }
  }
}

// Converts the work bitmap in place, so a caller that wants the unconverted picture copies it
// first. Gray pictures stay gray.
QByteArray TThumbMaker::SaveJpeg() {
  try {
    TPxBitmap *B = ThumbWorkBitmap.get();
    if (B->IsEmpty())
      return {};
    if (B->GetPixelFormat() != pxRGB24 && B->GetPixelFormat() != px8Gray)
      B->SetPixelFormat(pxRGB24);
    if (B->HasAlphaChannel())
      B->RemoveAlphaChannel();
    TMemoryStream S;
    ThumbSaveIO->SaveToStreamJpeg(&S);
    // A failed save can show as the abort flag or as an empty stream instead of an exception; all
    // three give an empty result, which is not stored.
    if (ThumbSaveIO->AbortFlag() || S.Size() <= 0)
      return {};
    return QByteArray(static_cast<const char *>(S.Memory()), static_cast<qsizetype>(S.Size()));
  } catch (...) {
    return {};
  }
}

bool TThumbMaker::LoadJpegBlob(const QByteArray &Jpeg, TPxBitmap &Target) {
  return TThumbPictures::DecodeJpeg(Jpeg, Target);
}
