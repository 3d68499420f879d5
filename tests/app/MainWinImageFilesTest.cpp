// The main window's image file routines: JPEG quality, dates for names, the EXIF version fix and
// JPEG saves that keep the source's EXIF, failed saves included.

#include <gtest/gtest.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "MainWinTestUtils.h"
#include "ShellTestUtils.h"
#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "controls/ImgView.h"
#include "imagecore/IOParamsVals.h"
#include "formats/ImageCoreInit.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSaveStream.h"

using namespace twtest;

namespace {

// Written by WriteJpeg and compared as text after a save, so it uses the EXIF form with colons in
// the date.
constexpr const char *Taken = "2010:01:02 03:04:05";

// A 40×20 JPEG at quality 80; with Exif it carries Make, DateTimeOriginal, Orientation 6 and
// a camera pixel size that differs from the stored one.
void WriteJpeg(const QString &File, bool Exif) {
  TPxBitmap Bmp(40, 20, pxRGB24);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Bmp);
  TIOParamsVals &P = *IO.IOParams();
  P.JPEG_QUALITY = 80;
  P.EXIF_HASEXIF = Exif;
  if (Exif) {
    P.EXIF_MAKE = "Tallow Camera";
    P.EXIF_DATETIMEORIGINAL = Taken;
    // Orientation 6 asks the viewer for a quarter turn clockwise, so this 40×20 picture loads as
    // 20×40 when orientation is applied.
    P.SetEXIFOrientation(6);
    // Sizes that cannot come from the 40×20 bitmap: if they are read back after a save, the tags
    // were copied and not updated.
    P.EXIF_EXIFIMAGEWIDTH = 1234;
    P.EXIF_EXIFIMAGEHEIGHT = 567;
    P.EXIF_EXIFVERSION = "0220";
  }
  IO.SaveToFileJpeg(File);
  // A failed ASSERT leaves just this helper; the calling test carries on.
  ASSERT_FALSE(IO.AbortFlag());
  // Bmp lives on the stack, so the engine gives it up before both are destroyed.
  IO.SetAttachedPxBitmap(nullptr);
}

void WritePng(const QString &File) {
  TPxBitmap Bmp(16, 8, pxRGB24);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Bmp);
  IO.SaveToFile(File);
  ASSERT_FALSE(IO.AbortFlag());
  IO.SetAttachedPxBitmap(nullptr);
}

// Every test starts here, so the image core is started before any image is made.
std::unique_ptr<TMainWin> Win(bool AutoOrientation = true) {
  InitImageCore();
  return CreateMainWin({}, [AutoOrientation](TProgramSettings &S) { S.AutoOrientation = AutoOrientation; });
}

// The file loaded into View the way the viewer does, turned by its orientation when Auto.
void Load(TImgView &View, const QString &File, bool Auto) {
  // Has to be set before loading, because the turn is made while the file is read.
  View.IO()->IOParams()->JPEG_ENABLEADJUSTORIENTATION = Auto;
  View.IO()->LoadFromFile(File);
  ASSERT_FALSE(View.IO()->AbortFlag());
}

struct TReadBack {
  bool HasExif = false;
  QString Make, DateTaken;
  int Orientation = 0, ExifWidth = 0, ExifHeight = 0, Width = 0, Height = 0, Type = 0;
};

// Reads the parameters of a saved file back through a fresh engine, so the values come from the
// disk and not from the view that was saved.
TReadBack ReadBack(const QString &File) {
  TImgIO IO;
  IO.ParamsFromFile(File);
  const TIOParamsVals &P = *IO.IOParams();
  // The values are matched to the fields of TReadBack by position. Several neighbours are plain
  // integers, so a swapped pair would still compile.
  return {P.EXIF_HASEXIF,       P.EXIF_MAKE,  P.EXIF_DATETIMEORIGINAL, P.EXIF_ORIENTATION, P.EXIF_EXIFIMAGEWIDTH,
          P.EXIF_EXIFIMAGEHEIGHT, P.JPEG_FILEWIDTH, P.JPEG_FILEHEIGHT,   P.FILETYPE};
}

// Keeps a save fault set for the length of a scope. The fault is static state of TPxSaveStream, so
// the destructor clears it even when an ASSERT returns early; otherwise later saves would fail
// too.
class TSaveFaultScope {
public:
  explicit TSaveFaultScope(const TPxSaveFault &Fault) { TPxSaveStream::SetTestFault(Fault); }
  ~TSaveFaultScope() { TPxSaveStream::SetTestFault({}); }
};

} // namespace

// The extension plays no part: a JPEG named .png has a quality and a PNG named .jpg has none. The
// answer is -1 for other content, a missing file and a folder.
TEST(MainWinImageFiles, JpegQualityOnlyForFilesThatAreJpegByContent) {
  TempDir Dir;
  auto W = Win();
  WriteJpeg(Dir.file("a.jpg"), false);
  QFile::copy(Dir.file("a.jpg"), Dir.file("jpeg-named.png"));
  WritePng(Dir.file("b.png"));
  QFile::copy(Dir.file("b.png"), Dir.file("png-named.jpg"));
  QDir(Dir.path()).mkdir("folder.jpg");
  // JPEG does not store the quality setting, so it has to be estimated; 78 to 82 passes.
  EXPECT_NEAR(W->GetJpegFileQuality(Dir.file("a.jpg")), 80, 2);
  EXPECT_NEAR(W->GetJpegFileQuality(Dir.file("jpeg-named.png")), 80, 2);
  for (const char *Name : {"b.png", "png-named.jpg", "missing.jpg", "folder.jpg"}) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(W->GetJpegFileQuality(Dir.file(Name)), -1);
  }
}

TEST(MainWinImageFiles, ImageDateIsExifOnlyForJpgAndJpegNames) {
  TempDir Dir;
  auto W = Win();
  WriteJpeg(Dir.file("src.jpg"), true);
  WriteJpeg(Dir.file("plain.jpg"), false);
  const TDateTime Exif = W->GetExifDateTime(Dir.file("src.jpg"));
  // Guards the comparisons below, which would prove little if the EXIF date had not been read.
  ASSERT_GT(Exif, 0);
  for (const char *Name : {"a.JPE", "b.jpeg", "c.JPG", "d.tif"})
    QFile::copy(Dir.file("src.jpg"), Dir.file(Name));
  EXPECT_EQ(W->GetImageDateTime(Dir.file("b.jpeg")), Exif);
  EXPECT_EQ(W->GetImageDateTime(Dir.file("c.JPG")), Exif);
  for (const char *Name : {"a.JPE", "d.tif", "plain.jpg"}) {
    SCOPED_TRACE(Name);
    // a.JPE and d.tif hold the same bytes as src.jpg, EXIF date included, but their extensions
    // send them to the file date. plain.jpg has the right extension and no EXIF date, and ends up
    // there too.
    EXPECT_EQ(W->GetImageDateTime(Dir.file(Name)), GetFileDateTime(Dir.file(Name)));
    EXPECT_NE(W->GetImageDateTime(Dir.file(Name)), Exif);
  }
}

TEST(MainWinImageFiles, ExifVersionThatIsNotFourDigitsBecomes0210) {
  auto W = Win();
  const struct {
    bool HasExif;
    const char *Version, *Expected;
  } Cases[] = {{true, "0220", "0220"}, {true, "0231", "0231"}, {true, "2.21", "0210"}, {true, "02a0", "0210"},
               {true, "021", "0210"},  {true, "02200", "0210"}, {true, "", "0210"},    {true, "-022", "0210"},
               {false, "2.2", "2.2"}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Version);
    TImgIO IO;
    IO.IOParams()->EXIF_HASEXIF = C.HasExif;
    IO.IOParams()->EXIF_EXIFVERSION = C.Version;
    IO.IOParams()->EXIF_MAKE = "kept";
    // A version is kept when it is exactly four digits. "021" and "02200" have the wrong length,
    // "02a0" and "2.21" contain other characters, and "-022" would pass a mere number conversion.
    // Without EXIF the field is left alone, as "2.2" shows.
    W->FixExifVersion(&IO);
    EXPECT_EQ(IO.IOParams()->EXIF_EXIFVERSION, C.Expected);
    EXPECT_EQ(IO.IOParams()->EXIF_MAKE, "kept");
  }
}

// With Auto on, the 40×20 source loads as 20×40 and the rotation brings it back to 40×20. With
// Auto off it loads as 40×20 and the rotation makes it 20×40. The two runs therefore end with
// different sizes, and the saved tags must follow them.
TEST(MainWinImageFiles, KeepExifSavesTagsNewSizeAndOrientationByAutoOrientation) {
  for (const bool Auto : {true, false}) {
    SCOPED_TRACE(Auto);
    TempDir Dir;
    auto W = Win(Auto);
    const QString Src = Dir.file("src.jpg"), Out = Dir.file("out.jpg");
    WriteJpeg(Src, true);
    TImgView View;
    Load(View, Src, Auto);
    ASSERT_EQ(View.PxBitmap()->GetWidth(), Auto ? 20 : 40);
    View.Proc()->Rotate(90, false, 0, 0);
    const int Width = View.PxBitmap()->GetWidth(), Height = View.PxBitmap()->GetHeight();
    ASSERT_EQ(Width, Auto ? 40 : 20);
    TMessageRecorder Messages;
    ASSERT_TRUE(W->SaveJpegKeepExif(&View, Src, Out, true, true));
    EXPECT_TRUE(Messages.Texts.isEmpty());
    const TReadBack R = ReadBack(Out);
    EXPECT_TRUE(R.HasExif);
    EXPECT_EQ(R.Make, "Tallow Camera");
    EXPECT_EQ(R.DateTaken, Taken);
    // With Auto the turn is already in the pixels, so the tag must be 1 or a viewer would turn the
    // picture again. Without Auto the tag was never applied, so 6 remains.
    EXPECT_EQ(R.Orientation, Auto ? 1 : 6);
    EXPECT_EQ(R.Width, Width);
    EXPECT_EQ(R.Height, Height);
    // The EXIF size must be that of the rotated bitmap, not the 1234 by 567 of the source.
    EXPECT_EQ(R.ExifWidth, Width);
    EXPECT_EQ(R.ExifHeight, Height);
  }
}

TEST(MainWinImageFiles, NoExifFromANonJpegSourceOrWithoutKeepExif) {
  TempDir Dir;
  auto W = Win();
  const QString Jpg = Dir.file("src.jpg"), Png = Dir.file("src.png");
  WriteJpeg(Jpg, true);
  WritePng(Png);
  // A view whose parameters carry EXIF, saved from a PNG source: no EXIF block.
  TImgView View;
  Load(View, Jpg, true);
  ASSERT_TRUE(View.IO()->IOParams()->EXIF_HASEXIF);
  // The view is the same in both saves. First the source is a PNG, which has no EXIF to keep; then
  // the source is a JPEG but KeepExif is off.
  ASSERT_TRUE(W->SaveJpegKeepExif(&View, Png, Dir.file("from-png.jpg"), true, true));
  ASSERT_TRUE(W->SaveJpegKeepExif(&View, Jpg, Dir.file("no-keep.jpg"), false, true));
  for (const char *Name : {"from-png.jpg", "no-keep.jpg"}) {
    SCOPED_TRACE(Name);
    const TReadBack R = ReadBack(Dir.file(Name));
    EXPECT_EQ(R.Type, 3);
    EXPECT_FALSE(R.HasExif);
    // The view was loaded with its orientation applied, so the width is 20 and not the 40 stored
    // in the source.
    EXPECT_EQ(R.Width, 20);
  }
  // A view without EXIF and KeepExif on writes a plain JPEG too.
  TImgView PngView;
  Load(PngView, Png, true);
  // Here the source has EXIF and KeepExif is on, so the missing EXIF in the view alone decides.
  ASSERT_TRUE(W->SaveJpegKeepExif(&PngView, Jpg, Dir.file("plain.jpg"), true, true));
  EXPECT_FALSE(ReadBack(Dir.file("plain.jpg")).HasExif);
  EXPECT_EQ(ReadBack(Dir.file("plain.jpg")).Width, 16);
}

// Each of the three save paths meets each of the three faults, nine rounds in all, each with a
// fresh folder and target.
TEST(MainWinImageFiles, FailedSavesLeaveTheTargetWholeAndNoTemporaryFile) {
  const struct {
    const char *Name;
    TPxSaveFault Fault;
  } Faults[] = {{"create refused", {TPxSaveFault::sfCreate, 1, EACCES}},
                {"disk full on first write", {TPxSaveFault::sfWrite, 1, ENOSPC}},
                {"commit refused", {TPxSaveFault::sfCommit, 1, EIO}}};
  // The EXIF path, the engine path without EXIF, and the view's own engine (no EXIF in view).
  const struct {
    const char *Name;
    bool KeepExif, ViewExif;
  } Paths[] = {{"exif", true, true}, {"engine", false, true}, {"own engine", true, false}};
  auto W = Win();
  for (const auto &P : Paths) {
    for (const auto &F : Faults) {
      SCOPED_TRACE(std::string(P.Name) + ", " + F.Name);
      TempDir Dir;
      const QString Src = Dir.file("src.jpg"), Target = Dir.file("target.jpg");
      WriteJpeg(Src, true);
      ASSERT_TRUE(WriteFile(Target, "precious bytes"));
      TImgView View;
      Load(View, Src, true);
      // Changed after loading, since the load sets it from the file; this is what selects the path
      // through the view's own engine.
      View.IO()->IOParams()->EXIF_HASEXIF = P.ViewExif;
      TMessageRecorder Messages;
      {
        // The inner scope clears the fault before the results are checked.
        TSaveFaultScope Scope(F.Fault);
        EXPECT_FALSE(W->SaveJpegKeepExif(&View, Src, Target, P.KeepExif, true));
      }
      EXPECT_EQ(ReadFile(Target), "precious bytes");
      // Hidden files are listed too, so a leftover temporary file would show up whatever its name.
      EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                QStringList({"src.jpg", "target.jpg"}));
      ASSERT_EQ(Messages.Texts.size(), 1);
      // Only the start is compared; what follows the line break may differ between faults.
      EXPECT_TRUE(Messages.Texts[0].startsWith("Failed to save the file, it may be read-only or used by another program.\n"))
          << Messages.Texts[0].toStdString();
      EXPECT_EQ(Messages.Types[0], mtError);
      EXPECT_EQ(Messages.ButtonSets[0], mbOKOnly);
      // Without ShowError nothing is shown.
      TSaveFaultScope Again(F.Fault);
      EXPECT_FALSE(W->SaveJpegKeepExif(&View, Src, Target, P.KeepExif, false));
      // The count is still the one message of the first save, so the second failure was reported
      // by its return value alone.
      EXPECT_EQ(Messages.Texts.size(), 1);
    }
  }
}
