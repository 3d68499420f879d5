// One file through the converter on temporary folders: formats, EXIF, multi-page input, alpha,
// the overwrite answers, failing saves and the file date.

#include <gtest/gtest.h>

#include <cerrno>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "ConvertFixture.h"
#include "MainWinTestUtils.h"
#include "TestUtils.h"
#include "settings/IOParas.h"
#include "settings/OptionsInfo.h"
#include "batch/BatchConvertDialog.h"
#include "batch/ConvertChain.h"
#include "batch/ConvertFile.h"
#include "batch/ConvertRowsModel.h"
#include "formats/exif/ImgData.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSaveStream.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"

using namespace twtest;

namespace {

// Drives TBatchConverter over real image files and checks each outcome from two sides: what lies
// on disk afterwards and what the converter reported through its callbacks. A test writes its
// sources into In, adjusts the settings, takes a TConvertChoices from Choices, converts into Out
// and reads the result back, often with Load. The reports normally land in Rec, while the
// overwrite test uses the callbacks of the real progress dialog. Settings are shared by pointer,
// so a test changes them before it builds the converter that is to use them.
struct TLoaded {
  int Type = 0, Width = 0, Height = 0;
  bool Alpha = false, Exif = false;
  QString Make;
};

// A load that aborts gives the default TLoaded with type 0 and size 0 x 0, so a missing or broken
// output shows up as a wrong size in the caller's check.
TLoaded Load(const QString &File) {
  TPxBitmap Bmp;
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Bmp);
  IO.LoadFromFileAuto(File);
  TLoaded L;
  if (!IO.AbortFlag()) {
    const TIOParamsVals &P = *IO.IOParams();
    // The values are matched to the members of TLoaded by position, so a member added or moved
    // there needs the same change here.
    L = {P.FILETYPE, Bmp.GetWidth(), Bmp.GetHeight(), Bmp.HasAlphaChannel(), P.EXIF_HASEXIF, P.EXIF_MAKE};
  }
  // The bitmap is a local of this function, so IO is made to let go of it before the two are
  // destroyed.
  IO.SetAttachedPxBitmap(nullptr);
  return L;
}

// GoogleTest builds a new fixture for each test, so both folders and the recorder start empty.
// Within one test the recorder keeps collecting across several converters.
class ConvertFileTest : public ::testing::Test {
protected:
  void SetUp() override { Settings = NewSettings(); }
  // AskBeforeOverwrite stays at its default here, and tests that must replace a file without a
  // question switch it off themselves. C.Settings is a plain pointer to the fixture's object,
  // which outlives the converters built in the test bodies.
  TConvertChoices Choices(int Format) {
    TConvertChoices C;
    C.OutputFormat = Format;
    C.OutputFolder = Out.path();
    C.Settings = Settings.get();
    C.KeepDate = false;
    return C;
  }
  std::unique_ptr<TResizerSettings> Settings;
  TempDir In, Out;
  TConvertRecorder Rec;
};

} // namespace

TEST_F(ConvertFileTest, PngToJpegAndRowSizes) {
  WriteImage(In.file("a.png"), 30, 20);
  TBatchConverter Conv(Choices(bofJPEG), Rec.Callbacks());
  EXPECT_TRUE(Conv.ConvertFile(In.file("a.png"), Out.file("a.jpg")));
  const TLoaded L = Load(Out.file("a.jpg"));
  EXPECT_EQ(L.Type, ioJPEG);
  EXPECT_EQ(L.Width, 30);
  // This has to be an ASSERT, because the next line takes element 0 and must not run on an empty
  // list.
  ASSERT_EQ(Rec.Rows.size(), 1u);
  const TRecordedRow &R = Rec.Rows[0];
  EXPECT_EQ(R.Kind, crkConverted);
  EXPECT_EQ(R.Status, "OK");
  EXPECT_EQ(R.Target, Out.file("a.jpg"));
  EXPECT_EQ(R.NewSize, GetFileSize64(Out.file("a.jpg")));
  EXPECT_EQ(R.OldSize, GetFileSize64(In.file("a.png")));
  EXPECT_EQ(Rec.Started, QStringList{In.file("a.png")});
}

TEST_F(ConvertFileTest, JpegToJpegKeepsOrDropsExif) {
  WriteImage(In.file("cam.jpg"), 24, 16, true);
  for (const bool Keep : {true, false}) {
    // The option is changed in the shared settings between rounds, and each round builds its own
    // converter after the change.
    Settings->IOPara()->JPEGKeepEXIF = Keep;
    TBatchConverter Conv(Choices(bofJPEG), Rec.Callbacks());
    const QString Target = Out.file(Keep ? "kept.jpg" : "dropped.jpg");
    EXPECT_TRUE(Conv.ConvertFile(In.file("cam.jpg"), Target));
    const TLoaded L = Load(Target);
    EXPECT_EQ(L.Exif, Keep);
    EXPECT_EQ(L.Make, Keep ? "Tallow Camera" : "");
  }
}

TEST_F(ConvertFileTest, ThreePageTiffToPngsAndToOneTiff) {
  WriteTiffPages(In.file("pages.tif"), 3);
  {
    TBatchConverter Conv(Choices(bofPNG), Rec.Callbacks());
    EXPECT_TRUE(Conv.ConvertFile(In.file("pages.tif"), Out.file("name.png")));
    // The first page gets the requested name unchanged; later pages add their number, counted from
    // 2, before the extension.
    EXPECT_EQ(FilesIn(Out.path()), (QStringList{"name.png", "name_(2).png", "name_(3).png"}));
    // WriteTiffPages makes its pages 10, 11 and 12 pixels wide, so a width of 12 proves that the
    // third file holds the third page and not a repeat of the first.
    EXPECT_EQ(Load(Out.file("name_(3).png")).Width, 12);
    ASSERT_EQ(Rec.Rows.size(), 1u);
    // A source with several pages still yields one row. It names the first file with the page
    // count behind it, and its size is the sum over the three files.
    EXPECT_EQ(Rec.Rows[0].Target, Out.file("name.png") + " [3P]");
    EXPECT_EQ(Rec.Rows[0].NewSize, GetFileSize64(Out.file("name.png")) + GetFileSize64(Out.file("name_(2).png")) +
                                       GetFileSize64(Out.file("name_(3).png")));
  }
  {
    // The recorder still holds the row of the PNG run, so the row of this converter is the one at
    // index 1.
    TBatchConverter Conv(Choices(bofTIFF), Rec.Callbacks());
    EXPECT_TRUE(Conv.ConvertFile(In.file("pages.tif"), Out.file("all.tif")));
    EXPECT_EQ(TIFFPageCountOfFile(Out.file("all.tif")), 3);
    EXPECT_FALSE(FilesIn(Out.path()).join(',').contains("tallowick")); // no temporary file left
    ASSERT_EQ(Rec.Rows.size(), 2u);
    EXPECT_EQ(Rec.Rows[1].NewSize, GetFileSize64(Out.file("all.tif"))); // counted once
  }
}

TEST_F(ConvertFileTest, TargaAlphaIsDroppedAndPngAlphaKept) {
  WriteTargaWithAlpha(In.file("t.tga"), 8, 8);
  WriteImage(In.file("p.png"), 8, 8, false, true);
  // Makes sure that the reader does report alpha for this Targa file. Without it, the later check
  // for missing alpha could pass although nothing had been dropped.
  ASSERT_TRUE(Load(In.file("t.tga")).Alpha);
  TBatchConverter Conv(Choices(bofPNG), Rec.Callbacks());
  EXPECT_TRUE(Conv.ConvertFile(In.file("t.tga"), Out.file("t.png")));
  EXPECT_TRUE(Conv.ConvertFile(In.file("p.png"), Out.file("p.png")));
  EXPECT_FALSE(Load(Out.file("t.png")).Alpha);
  EXPECT_TRUE(Load(Out.file("p.png")).Alpha);
}

TEST_F(ConvertFileTest, MissingUnknownRawAndCorruptSources) {
  ASSERT_TRUE(WriteFile(In.file("notes.txt"), "not an image at all"));
  ASSERT_TRUE(WriteFile(In.file("shot.nef"), "raw"));
  // The explicit start bytes are those of a JPEG, so this file is recognised and fails in the
  // reader, unlike notes.txt, whose format stays unknown. The length 4 sets the size without
  // relying on a terminator.
  ASSERT_TRUE(WriteFile(In.file("broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(40, 'x')));
  TBatchConverter Conv(Choices(bofPNG), Rec.Callbacks());
  // The return value does not tell success. It is false for a missing file and for an unknown
  // format, but true for a recognised file that cannot be read; the row's kind and status carry
  // the real outcome.
  EXPECT_FALSE(Conv.ConvertFile(In.file("gone.png"), Out.file("gone.png")));
  EXPECT_FALSE(Conv.ConvertFile(In.file("notes.txt"), Out.file("notes.png")));
  // A RAW file the plug-in cannot read fails like any corrupt file.
  EXPECT_TRUE(Conv.ConvertFile(In.file("shot.nef"), Out.file("shot.png")));
  EXPECT_TRUE(Conv.ConvertFile(In.file("broken.jpg"), Out.file("broken.png")));
  ASSERT_EQ(Rec.Rows.size(), 4u);
  // A corrupt file's row gives the reader's reason after "Failed".
  const std::pair<int, QString> Expected[] = {
      {crkMissing, "Not Exist"}, {crkUnknownFormat, "Unknown format"}, {crkSkipped, "Failed: the file cannot be read"},
      {crkSkipped, "Failed: "}};
  for (int I = 0; I < 4; ++I) {
    EXPECT_EQ(Rec.Rows[I].Kind, Expected[I].first) << I;
    // The wording of the JPEG reader is not fixed here. "Failed: " has 8 characters, so a size
    // above 10 demands at least 3 characters of reason behind it.
    if (I == 3)
      EXPECT_TRUE(Rec.Rows[I].Status.startsWith(Expected[I].second) && Rec.Rows[I].Status.size() > 10)
          << Rec.Rows[I].Status.toStdString();
    else
      EXPECT_EQ(Rec.Rows[I].Status, Expected[I].second) << I;
  }
  // Four sources fail but two messages are shown, so a failure can be reported by its row alone.
  EXPECT_EQ(Rec.Errors.size(), 2);
  EXPECT_TRUE(FilesIn(Out.path()).isEmpty());
}

// The five answers as the progress dialog asks them, through the message box hook.
TEST_F(ConvertFileTest, OverwriteAnswersThroughTheMessageBox) {
  for (const char *Name : {"1.png", "2.png", "3.png"}) {
    WriteImage(In.file(Name), 6, 6);
    ASSERT_TRUE(WriteFile(Out.file(Name), "old"));
  }
  // One answer with its expected outcome. An answer for all files is asked for once and then
  // applied to the rest, so Questions is 1 while Kinds still has three entries. Cancel leaves a
  // single row, although the loop below goes on calling ConvertFile for the other two files.
  struct TCase {
    int Answer;
    std::vector<int> Kinds; // rows of 1.png, 2.png, 3.png
    int Questions;
    QStringList Replaced;
  } Cases[] = {
      {mrYes, {crkReplaced, crkReplaced, crkReplaced}, 3, {"1.png", "2.png", "3.png"}},
      {mrNo, {crkSkipped, crkSkipped, crkSkipped}, 3, {}},
      {mrYesToAll, {crkReplaced, crkReplaced, crkReplaced}, 1, {"1.png", "2.png", "3.png"}},
      {mrNoToAll, {crkSkipped, crkSkipped, crkSkipped}, 1, {}},
      {mrCancel, {crkCancelled}, 1, {}},
  };
  for (const TCase &T : Cases) {
    // The previous case may have replaced the targets, so each case puts the "old" content back
    // first.
    for (const char *Name : {"1.png", "2.png", "3.png"})
      ASSERT_TRUE(WriteFile(Out.file(Name), "old"));
    QStringList Asked;
    // The lambda refers to Asked and T, which live for one round of the loop, so the hook must be
    // removed before the round ends.
    TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons Buttons) {
      Asked << Msg;
      EXPECT_EQ(Buttons, MsgButtons({mbYes, mbNo, mbCancel, mbNoToAll, mbYesToAll}));
      return T.Answer;
    });
    // FileCount is set before FormShow, and both come before the converter uses the dialog's
    // callbacks.
    TBatchConvertDialog Dialog;
    Dialog.FileCount = 3;
    Dialog.FormShow();
    TBatchConverter Conv(Choices(bofPNG), Dialog.Callbacks());
    for (const char *Name : {"1.png", "2.png", "3.png"})
      Conv.ConvertFile(In.file(Name), Out.file(Name));
    TMessager::SetAnswerHook(nullptr);
    EXPECT_EQ(Asked.size(), T.Questions) << T.Answer;
    EXPECT_EQ(Asked.value(0), QString("\"%1\" already exists, overwrite?").arg(Out.file("1.png")));
    ASSERT_EQ(Dialog.Rows->rowCount(), int(T.Kinds.size())) << T.Answer;
    EXPECT_EQ(Conv.Cancelled, T.Answer == mrCancel);
    // Both sides are booleans: the content differs from "old" exactly when the name is in the
    // Replaced list.
    for (const char *Name : {"1.png", "2.png", "3.png"})
      EXPECT_EQ(ReadFile(Out.file(Name)) != "old", T.Replaced.contains(Name)) << Name << " " << T.Answer;
    // The row kind is the index into this array, so the order of the texts depends on the numeric
    // values of the crk constants. The empty entries belong to values that no case here expects.
    const QString Status[] = {"", "OK", "Replaced", "Skipped: the existing file is kept", "", "Canceled"};
    for (int I = 0; I < int(T.Kinds.size()); ++I)
      EXPECT_EQ(Dialog.Rows->Text(I, TConvertRowsModel::colInformation), Status[T.Kinds[I]]) << T.Answer;
  }
}

TEST_F(ConvertFileTest, SaveInSourceFolderAsksWithTheWarningAndRewritesInPlace) {
  WriteImage(In.file("same.png"), 9, 9);
  TConvertChoices C = Choices(bofPNG);
  // With this flag the bare name passed as the target ends up beside the source, although Choices
  // has set OutputFolder to Out.
  C.SaveInSourceFolder = true;
  Rec.Answers = {mrYes};
  TBatchConverter Conv(C, Rec.Callbacks());
  EXPECT_TRUE(Conv.ConvertFile(In.file("same.png"), "same.png"));
  ASSERT_EQ(Rec.Questions.size(), 1);
  EXPECT_TRUE(Rec.Questions[0].startsWith("Save in original folder!!!\n\n\""));
  // Source and target are the same file, so the picture must have been read before it was
  // replaced. The width of 9 shows that a readable image is still there.
  EXPECT_EQ(Load(In.file("same.png")).Width, 9);
  EXPECT_EQ(Rec.Rows.at(0).Kind, crkReplaced);
  EXPECT_EQ(FilesIn(In.path()), QStringList{"same.png"});
}

TEST_F(ConvertFileTest, FailedSaveKeepsTheOldTargetAndTheRunGoesOn) {
  WriteImage(In.file("a.png"), 8, 8);
  WriteImage(In.file("b.png"), 8, 8);
  ASSERT_TRUE(WriteFile(Out.file("a.bmp"), "old target"));
  TConvertChoices C = Choices(bofBMP);
  // Replacing is allowed without a question, so the old content of a.bmp can survive for one
  // reason: the failed save did not touch it.
  C.AskBeforeOverwrite = false;
  TBatchConverter Conv(C, Rec.Callbacks());
  // The fault is set through a static function and not on one converter, so it has to be cleared
  // before b.png is converted.
  TPxSaveStream::SetTestFault({TPxSaveFault::sfWrite, 1, ENOSPC});
  EXPECT_TRUE(Conv.ConvertFile(In.file("a.png"), Out.file("a.bmp")));
  TPxSaveStream::SetTestFault({});
  EXPECT_TRUE(Conv.ConvertFile(In.file("b.png"), Out.file("b.bmp")));
  EXPECT_EQ(ReadFile(Out.file("a.bmp")), "old target");
  // The exact list also rules out a partly written file left behind by the failed save.
  EXPECT_EQ(FilesIn(Out.path()), (QStringList{"a.bmp", "b.bmp"}));
  ASSERT_EQ(Rec.Rows.size(), 2u);
  EXPECT_EQ(Rec.Rows[0].Kind, crkSkipped);
  EXPECT_EQ(Rec.Rows[0].Status, "Failed: No space left on device");
  EXPECT_EQ(Rec.Rows[1].Kind, crkConverted);
  ASSERT_EQ(Rec.Errors.size(), 1);
  // The box names the system's reason as the row does.
  EXPECT_EQ(Rec.Errors[0],
            "Failed: No space left on device\n\n" + In.file("a.png") + " -> " + Out.file("a.bmp") + "\n");
}

// A source its reader refuses fails with the reader's reason in the row and the message.
TEST_F(ConvertFileTest, ARefusedSourceSaysWhy) {
  // The data contains zero bytes, so the length is given explicitly; without it the array would
  // end at the first zero.
  ASSERT_TRUE(WriteFile(In.file("big.tif"), QByteArray("II\x2B\0\x08\0\0\0\0\0\0\0\0\0\0\0", 16)));
  ASSERT_TRUE(WriteFile(In.file("deep.psd"), QByteArray("8BPS\0\1\0\0\0\0\0\0\0\3\0\0\0\2\0\0\0\2\0\x20\0\3", 26) +
                                                 QByteArray(40, '\0')));
  TConvertChoices C = Choices(bofBMP);
  C.AskBeforeOverwrite = false;
  TBatchConverter Conv(C, Rec.Callbacks());
  Conv.ConvertFile(In.file("big.tif"), Out.file("big.bmp"));
  Conv.ConvertFile(In.file("deep.psd"), Out.file("deep.bmp"));
  ASSERT_EQ(Rec.Rows.size(), 2u);
  EXPECT_EQ(Rec.Rows[0].Kind, crkSkipped);
  EXPECT_EQ(Rec.Rows[0].Status, "Failed: BigTIFF files are not supported");
  // The Photoshop reader's own words (here its colour manager's on 32-bit samples).
  EXPECT_TRUE(Rec.Rows[1].Status.startsWith("Failed: ") && Rec.Rows[1].Status.size() > 10)
      << Rec.Rows[1].Status.toStdString();
  ASSERT_EQ(Rec.Errors.size(), 2);
  EXPECT_TRUE(Rec.Errors[0].startsWith("Failed: BigTIFF files are not supported\n\n"));
  // A refused source must not leave an empty or partial target.
  EXPECT_EQ(FilesIn(Out.path()), QStringList{});
}

TEST_F(ConvertFileTest, FailedMultiPageTiffLeavesNothing) {
  WriteTiffPages(In.file("pages.tif"), 3);
  ASSERT_TRUE(WriteFile(Out.file("all.tif"), "old"));
  TConvertChoices C = Choices(bofTIFF);
  C.AskBeforeOverwrite = false;
  TBatchConverter Conv(C, Rec.Callbacks());
  // Here the fault hits the commit instead of a write. The old file must still be complete
  // afterwards, and no work file may remain beside it.
  TPxSaveStream::SetTestFault({TPxSaveFault::sfCommit, 1, EIO});
  Conv.ConvertFile(In.file("pages.tif"), Out.file("all.tif"));
  TPxSaveStream::SetTestFault({});
  EXPECT_EQ(ReadFile(Out.file("all.tif")), "old");
  EXPECT_EQ(FilesIn(Out.path()), QStringList{"all.tif"});
  EXPECT_EQ(Rec.Rows.at(0).Status, "Failed: Input/output error");
}

TEST_F(ConvertFileTest, KeepDateCopiesTheSourceTime) {
  WriteImage(In.file("a.png"), 8, 8);
  // A time far in the past cannot be equal to the moment of the conversion, so the round without
  // KeepDate cannot match by chance.
  const TDateTime Old = EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0);
  SetFileDateTime(In.file("a.png"), Old);
  for (const bool Keep : {true, false}) {
    TConvertChoices C = Choices(bofJPEG);
    C.KeepDate = Keep;
    TBatchConverter Conv(C, Rec.Callbacks());
    const QString Target = Out.file(Keep ? "kept.jpg" : "now.jpg");
    Conv.ConvertFile(In.file("a.png"), Target);
    // Compares the equality itself with Keep, so one line demands equal times in the first round
    // and different ones in the second.
    EXPECT_EQ(GetFileDateTime(Target) == GetFileDateTime(In.file("a.png")), Keep);
  }
}

TEST_F(ConvertFileTest, ChainRunsOnlyWithAdvancedOptions) {
  WriteImage(In.file("big.png"), 400, 300);
  // The resize is set up once for both rounds, so the UseAdvancedOptions flag alone decides
  // whether it takes effect. 400 x 300 and 80 x 60 have the same ratio, so the fit gives exactly
  // 80.
  TOptionsInfo &O = *Settings->AdvancedOptions();
  O.UseResize = true;
  O.InPixel = true;
  O.resizeWidth = 80;
  O.resizeHeight = 60;
  O.PreserveAspectRatio = true;
  for (const bool Advanced : {true, false}) {
    TConvertChoices C = Choices(bofPNG);
    C.UseAdvancedOptions = Advanced;
    TBatchConverter Conv(C, Rec.Callbacks());
    const QString Target = Out.file(Advanced ? "small.png" : "same.png");
    Conv.ConvertFile(In.file("big.png"), Target);
    EXPECT_EQ(Load(Target).Width, Advanced ? 80 : 400);
    // SourceWidth is the width before the resize: 400 even when the output is 80 wide.
    EXPECT_EQ(Conv.SourceWidth, 400);
  }
}

TEST_F(ConvertFileTest, PreviewWritesOnlyTheStream) {
  WriteImage(In.file("a.png"), 20, 10);
  TBatchConverter Conv(Choices(bofPNG), Rec.Callbacks());
  TMemoryStream Stream;
  TPxBitmap Before;
  // Before receives the source picture and Stream the encoded result.
  EXPECT_TRUE(Conv.ConvertPreview(In.file("a.png"), &Before, &Stream));
  EXPECT_EQ(Before.GetWidth(), 20);
  // The PNG signature alone is 8 bytes long, so more than that must have been written.
  ASSERT_GT(Stream.Size(), 8);
  EXPECT_EQ(QByteArray(static_cast<const char *>(Stream.Memory()), 4), "\x89PNG");
  // A preview leaves no trace in the run's report: no row, and no file in the output folder.
  EXPECT_TRUE(Rec.Rows.empty());
  EXPECT_TRUE(FilesIn(Out.path()).isEmpty());
}

// A JPEG shrunk by a fit is read at a reduced scale but ends at the size of the full-size fit.
TEST_F(ConvertFileTest, ReducedJpegReadKeepsTheFullSizeTarget) {
  WriteImage(In.file("wide.jpg"), 403, 301);
  TOptionsInfo &O = *Settings->AdvancedOptions();
  O.UseResize = true;
  O.InPixel = true;
  O.resizeWidth = 100;
  O.resizeHeight = 100;
  O.PreserveAspectRatio = true;
  TConvertChoices C = Choices(bofPNG);
  C.UseAdvancedOptions = true;
  TBatchConverter Conv(C, Rec.Callbacks());
  EXPECT_TRUE(Conv.ConvertFile(In.file("wide.jpg"), Out.file("wide.png")));
  const TLoaded L = Load(Out.file("wide.png"));
  EXPECT_EQ(L.Width, 100);
  // The width sets the scale, 100 / 403, and the height follows from the full size: 301 * 100 /
  // 403 = 74.7, rounded to 75.
  EXPECT_EQ(L.Height, 75);
  // The converter must report the size of the file itself, not that of the reduced picture it
  // decoded.
  EXPECT_EQ(Conv.SourceWidth, 403);
  EXPECT_EQ(Conv.SourceHeight, 301);
}

// The lossless paper crop reads the paper size as the crop rectangle does: "," or "." as the
// decimal separator; the output's resolution is the crop's width over the paper's.
TEST_F(ConvertFileTest, LosslessPaperCropTakesEitherDecimalSeparator) {
  auto Win = StartMainWin();
  ASSERT_TRUE(Win->MainFrame());
  WriteImage(In.file("a.jpg"), 600, 400);
  TOptionsInfo &O = *Settings->AdvancedOptions();
  // Everything except the crop is switched off, so the lossless crop is the one operation under
  // test.
  O.UseResize = O.UseRotate = O.UseCanvasResize = O.UseEffects = O.UseText = O.UseWatermark = false;
  O.UseColorDepth = O.UseBorder = O.UseDPI = O.CropUseXY = false;
  O.UseCrop = O.CropLossless = true;
  O.CropMethod = 1;
  O.CropUnit = 0;
  O.CropPH = QStringLiteral("5");
  for (const char *Width : {"7.5", "7,5"}) {
    O.CropPW = QString::fromLatin1(Width);
    TConvertChoices C = Choices(bofJPEG);
    C.UseAdvancedOptions = true;
    TBatchConverter Conv(C, Rec.Callbacks());
    ASSERT_TRUE(Conv.CanCropLossless()) << Width;
    // Width[1] is the separator character, so the comma writes crop1.jpg and the dot crop2.jpg,
    // and neither round meets the other's file.
    const QString Target = Out.file(QStringLiteral("crop%1.jpg").arg(Width[1] == ',' ? 1 : 2));
    ASSERT_TRUE(Conv.ConvertFile(In.file("a.jpg"), Target)) << Width;
    TImgIO IO;
    IO.ParamsFromFile(Target);
    // The paper ratio 7.5 : 5 equals the picture's 600 : 400, so the whole picture is kept: 600 /
    // 7.5 = 80 across and 400 / 5 = 80 down.
    EXPECT_EQ(IO.IOParams()->DPIX, 80) << Width;
    EXPECT_EQ(IO.IOParams()->DPIY, 80) << Width;
  }
}

// The resolution of a lossless crop goes into the crop's own EXIF block: its thumbnail is made
// from the part kept (the source's block would bring back the uncropped one).
TEST_F(ConvertFileTest, LosslessCropWithResolutionKeepsTheCropsThumbnail) {
  if (QStandardPaths::findExecutable("exiftool").isEmpty())
    GTEST_SKIP() << "exiftool puts the thumbnail in";
  auto Win = StartMainWin();
  ASSERT_TRUE(Win->MainFrame());
  WriteImage(In.file("a.jpg"), 600, 400);
  WriteImage(In.file("thumb.jpg"), 160, 120);
  QProcess Tool;
  // The "<=" form makes exiftool take the tag's value from the content of the named file. With
  // -overwrite_original it leaves no backup copy in the folder.
  Tool.start("exiftool",
             {"-q", "-overwrite_original", "-ThumbnailImage<=" + In.file("thumb.jpg"), In.file("a.jpg")});
  // The wait is limited to 30000 milliseconds, so a hanging tool fails the test instead of
  // blocking the run.
  ASSERT_TRUE(Tool.waitForFinished(30000) && Tool.exitCode() == 0)
      << Tool.readAllStandardError().toStdString();
  TOptionsInfo &O = *Settings->AdvancedOptions();
  O.UseResize = O.UseRotate = O.UseCanvasResize = O.UseEffects = O.UseText = O.UseWatermark = false;
  O.UseColorDepth = O.UseBorder = O.CropUseXY = false;
  // Unlike the paper crop test, this one also sets a resolution; CanCropLossless is still expected
  // to agree to it.
  O.UseCrop = O.CropLossless = O.UseDPI = true;
  O.CropMethod = 0;
  O.CropW = 300;
  O.CropH = 200;
  O.DPIX = O.DPIY = 200;
  TConvertChoices C = Choices(bofJPEG);
  C.UseAdvancedOptions = true;
  TBatchConverter Conv(C, Rec.Callbacks());
  ASSERT_TRUE(Conv.CanCropLossless());
  ASSERT_TRUE(Conv.ConvertFile(In.file("a.jpg"), Out.file("a.jpg")));
  TImgIO Probe;
  Probe.ParamsFromFile(Out.file("a.jpg"));
  EXPECT_EQ(Probe.IOParams()->DPIX, 200);
  TimgData D;
  ASSERT_TRUE(D.ReadFromFile(Out.file("a.jpg")));
  // The thumbnail is kept in a named variable because LoadFromBuffer gets a bare pointer into its
  // bytes.
  const QByteArray Thumbnail = D.ExifThumbnail();
  TPxBitmap Small;
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Small);
  IO.LoadFromBuffer(Thumbnail.constData(), Thumbnail.size(), ioJPEG);
  IO.SetAttachedPxBitmap(nullptr);
  EXPECT_EQ(Small.GetWidth(), 160); // the crop's 3:2, not the source's 4:3
  // The kept part is 300 x 200, so a thumbnail 160 wide is 160 * 200 / 300 = 106.7, rounded to
  // 107, high. The thumbnail put into the source was 120 high, so a copied one would be noticed.
  EXPECT_EQ(Small.GetHeight(), 107);
}
