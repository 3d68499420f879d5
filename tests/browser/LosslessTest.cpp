// Lossless JPEG turns, crop, DPI and metadata removal through the real jpegtran, and the
// tool's failures through fake ones.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "BrowserFixture.h"
#include "LosslessFixture.h"
#include "browser/FileCommands.h"
#include "app/JpegFileRoutines.h"
#include "settings/ProgramSettings.h"
#include "browser/ChangeTimestamp.h"
#include "browser/MessageWithNoMorebox.h"
#include "formats/exif/ImgData.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxExifOrientation.h"
#include "platform/Messager.h"
#include "platform/ModalForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace browsertest;
using namespace losslesstest;

namespace {

// The orientation whose display turn is what the letter does.
int TurnOfLetter(const QString &Letter) {
  // Any letter other than H, V and L falls through to 6, so "R" is the default and a mistyped
  // letter would pass for a right turn.
  return Letter == "H" ? 2 : Letter == "V" ? 4 : Letter == "L" ? 8 : 6;
}

// Every entry of the folder but the named files: no temporary file may stay behind.
QStringList Leftovers(const QString &Folder, const QStringList &Expected) {
  // Hidden and system entries are asked for too, because a temporary file with a leading dot would
  // otherwise go unnoticed. Names are compared exactly, and an expected file that is absent is not
  // reported.
  QStringList L = QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString &E : Expected)
    L.removeAll(E);
  return L;
}

// Runs the browser with the rotate question switched off, so a turn goes straight to the tool. A
// test that needs the question switches it on again itself.
class LosslessTest : public TBrowserTest {
protected:
  void SetUp() override {
    TBrowserTest::SetUp();
    Start([](TProgramSettings &S) { S.ConfirmOnLosslessRotate = false; });
  }
  QString Jpeg(const QString &Name, const TJpegShape &Shape = {}) {
    const QString F = Dir.file(Name);
    MakeBlockJpeg(F, Shape);
    return F;
  }
  // Name written with Bytes and turned right as Rotate does: the file's path; Messages holds
  // what the turn said.
  QString TurnWritten(const char *Name, const QByteArray &Bytes) {
    const QString F = Dir.file(Name);
    {
      // The inner block closes the file before the turn starts. Without it the bytes could still
      // sit in the buffer while the tool reads the path.
      QFile Out(F);
      EXPECT_TRUE(Out.open(QIODevice::WriteOnly));
      Out.write(Bytes);
    }
    // Cleared after the write and before the turn, so callers can count the messages of this one
    // turn.
    Messages.clear();
    TImgView Scratch;
    Fr->Rooms().Files().RotateFileAndSave(F, "R", &Scratch);
    return F;
  }
};

// Walks 2 x 8 x 4 = 64 cases. With AutoOrientation on, the expected picture is the stored one
// turned by its EXIF orientation and then by the letter: orientation 6 with "R" gives two right
// turns, 180 degrees. With it off, the tag is ignored and only the letter counts.
TEST_F(LosslessTest, TurnsGiveWhatWasShownTurned) {
  TImgView Scratch;
  for (bool Auto : {true, false})
    for (int O = 1; O <= 8; ++O)
      for (const QString Letter : {"H", "V", "L", "R"}) {
        SCOPED_TRACE(QString("auto %1, orientation %2, %3").arg(Auto).arg(O).arg(Letter).toStdString());
        Settings().AutoOrientation = Auto;
        const QString F = Jpeg("turn.jpg", Oriented(O));
        auto Expected = DecodeStored(F);
        if (Auto)
          ApplyExifOrientation(Expected.get(), O);
        ApplyExifOrientation(Expected.get(), TurnOfLetter(Letter));
        const TFileStamp Before = SetKnownStamp(F);
        Fr->Rooms().Files().RotateFileAndSave(F, Letter, &Scratch);
        auto Result = DecodeStored(F);
        // The comparison is made on decoded pixels with a small tolerance, since turned blocks
        // need not decode to exactly the same rounded values.
        EXPECT_LE(MaxDifference(*Expected, *Result), 6);
        // The turn is now in the pixels, so the tag must say 1 whatever it was before; a kept tag
        // would make a viewer turn the picture a second time.
        EXPECT_EQ(ExifOrientationOf(F), 1);
        const TFileStamp After = ReadFileStamp(F);
        // The file's time moves on by exactly 2.592 s. Both fields are joined into nanoseconds
        // because the fraction can carry: from .5 s the seconds grow by 3 and the fraction becomes
        // .092, and 3000000000 + 92000000 - 500000000 is again 2592000000.
        EXPECT_EQ((After.Sec - Before.Sec) * 1000000000LL + After.NSec - Before.NSec, 2592000000LL);
      }
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
  EXPECT_TRUE(Leftovers(Dir.path(), {"turn.jpg"}).isEmpty());
}

// There is no orientation tag to reset here, and the turn must not create an EXIF block just to
// hold one.
TEST_F(LosslessTest, TurnAddsNoExifToAFileWithout) {
  TImgView Scratch;
  const QString F = Jpeg("plain.jpg");
  auto Expected = DecodeStored(F);
  ApplyExifOrientation(Expected.get(), 6);
  Fr->Rooms().Files().RotateFileAndSave(F, "R", &Scratch);
  EXPECT_LE(MaxDifference(*Expected, *DecodeStored(F)), 6);
  TimgData D;
  ReadFileMetadata(D, F);
  EXPECT_FALSE(D.HasExif());
}

// Each input is refused for its own reason: no bytes at all, bytes that are no picture, and an
// extension that is not rotated whatever the content. The reason is the second line of the one
// message.
TEST_F(LosslessTest, RefusedTurnSaysWhyAndLeavesTheFile) {
  const struct {
    const char *Name;
    QByteArray Bytes;
    const char *Why;
  } Cases[] = {
      {"empty.jpg", QByteArray(), "the file is empty"},
      {"notes.jpg", "These are notes, not a picture.\n", "the file cannot be read as a picture"},
      {"raw.nef", "raw sensor data", "camera RAW, Photoshop and video files are not rotated"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString F = TurnWritten(C.Name, C.Bytes);
    // These size checks are ASSERTs because the lines below index into the lists; going on with a
    // short list would read past its end.
    ASSERT_EQ(Messages.size(), 1);
    const QStringList Lines = Messages[0].split(u'\n');
    ASSERT_EQ(Lines.size(), 2) << Messages[0].toStdString();
    EXPECT_EQ(Lines[0], "File: " + F + " cannot be rotated.");
    EXPECT_EQ(Lines[1], C.Why);
    EXPECT_EQ(ReadAll(F), C.Bytes);
  }
}

// A JPEG cut short or with broken picture data is refused by the tool: the message names the
// damage, not the read-only guess, and the file stays as it was.
TEST_F(LosslessTest, DamagedJpegTurnSaysItIsDamaged) {
  // A larger picture than the default gives the scan enough data to be damaged well away from its
  // ends.
  TJpegShape Shape;
  Shape.Width = 256;
  Shape.Height = 192;
  const QByteArray Whole = ReadAll(Jpeg("whole.jpg", Shape));
  // FF DA is the marker that starts the scan; everything before it is headers, which both damaged
  // copies keep whole.
  const int Scan = Whole.indexOf(QByteArray("\xFF\xDA", 2));
  ASSERT_GT(Scan, 0);
  // Halfway between the scan marker and the end of the file: with the marker at 600 in 5000 bytes
  // this is 600 + 4400 / 2 = 2800.
  const int Middle = Scan + (Whole.size() - Scan) / 2;
  QByteArray Broken = Whole;
  // Eight bytes replace eight, so the length stays and only the content is wrong: a restart marker
  // (FF D5) and zeros amid the picture data. The explicit length is needed because the literal
  // contains zero bytes.
  Broken.replace(Middle, 8, QByteArray("\xFF\xD5\0\0\0\0\0\0", 8));
  const struct {
    const char *Name;
    QByteArray Bytes;
    const char *Why;
  } Cases[] = {
      {"cut.jpg", Whole.left(Middle), "The file is damaged: the file ends early."},
      {"broken.jpg", Broken, "The file is damaged: the picture data is damaged."},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString F = TurnWritten(C.Name, C.Bytes);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], "Cannot update the image: " + F + "\n" + C.Why);
    EXPECT_EQ(ReadAll(F), C.Bytes);
    // The list names all three files from the first pass on; a name that does not exist yet is
    // harmless there.
    EXPECT_TRUE(Leftovers(Dir.path(), {"whole.jpg", "cut.jpg", "broken.jpg"}).isEmpty());
  }
}

TEST(LosslessGeometry, CropRectangleIsAlignedToBlocks) {
  int W = 0, H = 0;
  // The example: 10 / 16 rounds to 1, the size stays.
  TRect R = MapCropRectToStored(TRect(10, 10, 109, 59), 640, 480, 1, W, H);
  // Rectangles are inclusive: 10 to 109 is 100 columns, so a start of 16 ends at 16 + 99 = 115,
  // and the 50 rows end at 16 + 49 = 65.
  EXPECT_EQ(AlignCropRect(R, W, H), TRect(16, 16, 115, 65));
  // 600 / 16 = 37.5 rounds to the even 38, but 608 + 39 would pass the right edge: the start is
  // truncated to 592; 8 / 16 = 0.5 rounds to the even 0.
  EXPECT_EQ(AlignCropRect(TRect(600, 8, 639, 40), 640, 480), TRect(592, 0, 631, 32));
  // Near the edge with nothing to spare the far edge is clipped.
  EXPECT_EQ(AlignCropRect(TRect(630, 0, 639, 9), 640, 480), TRect(624, 0, 633, 9));
  // Rows 5 and 7: transpose and transverse of a 64 x 48 display (stored 48 x 64).
  EXPECT_EQ(MapCropRectToStored(TRect(1, 2, 10, 20), 64, 48, 5, W, H), TRect(2, 1, 20, 10));
  // Transverse mirrors both axes as it swaps them: stored x is 47 - y, so rows 2 to 20 become 45
  // down to 27, and stored y is 63 - x, so columns 1 to 10 become 62 down to 53. The result is put
  // back in left-to-right order.
  EXPECT_EQ(MapCropRectToStored(TRect(1, 2, 10, 20), 64, 48, 7, W, H), TRect(27, 53, 45, 62));
  // W and H come back as the stored size, which for orientations 5 to 8 is the displayed size with
  // its sides swapped.
  EXPECT_EQ(W, 48);
  EXPECT_EQ(H, 64);
  // Halves go to the even block: 24 / 16 = 1.5 -> 2, 40 / 16 = 2.5 -> 2.
  EXPECT_EQ(AlignCropRect(TRect(24, 40, 33, 49), 640, 480), TRect(32, 32, 41, 41));
}

// The expected crop is cut from the displayed picture, while the tool cuts the stored one. The two
// agree only if the rectangle is mapped back through the orientation correctly.
TEST_F(LosslessTest, CropTakesTheShownRectangleInEveryOrientation) {
  for (int O = 1; O <= 8; ++O) {
    SCOPED_TRACE(O);
    const QString F = Jpeg("src.jpg", Oriented(O)), T = Dir.file("crop.jpg");
    const bool Swapped = O >= 5;
    const int W = Swapped ? 48 : 64, H = Swapped ? 64 : 48;
    // Not symmetric in either direction, so a mirrored mapping shows.
    const TRect Shown = Swapped ? TRect(16, 0, 47, 31) : TRect(0, 16, 31, 47);
    auto Displayed = DecodeStored(F);
    ApplyExifOrientation(Displayed.get(), O);
    // Both sides of the picture and all edges of the rectangle lie on multiples of 16, so the
    // mapped rectangle is aligned in every orientation. Otherwise the crop would be moved to a
    // block edge and not match this one.
    auto Expected = CropOf(*Displayed, Shown.Left, Shown.Top, Shown.Right, Shown.Bottom);
    const TFileStamp Before = SetKnownStamp(F);
    // The displayed size is passed height first, then width.
    ASSERT_TRUE(Fr->Rooms().Files().LosslessCropJPEG(F, T, false, true, 0, 0, O, H, W, Shown.Left, Shown.Top, Shown.Right,
                                     Shown.Bottom));
    auto Result = DecodeStored(T);
    // The crop is turned by the tag read from its own file, so pixels and tag are checked
    // together: a wrong tag shows as a wrong picture.
    ApplyExifOrientation(Result.get(), ExifOrientationOf(T));
    EXPECT_LE(MaxDifference(*Expected, *Result), 6);
    const TFileStamp After = ReadFileStamp(T);
    EXPECT_EQ((After.Sec - Before.Sec) * 1000000000LL + After.NSec - Before.NSec, 2592000000LL);
    // Removed so that the next orientation cannot pass on the crop left by this one.
    QFile::remove(T);
  }
}

TEST_F(LosslessTest, CropWritesTheDpiOfThePaperSize) {
  const QString F = Jpeg("src.jpg"), T = Dir.file("crop.jpg");
  const QString E = Jpeg("exif.jpg", Oriented(6)), TE = Dir.file("cropexif.jpg");
  // 32 stored columns over 0.5 inch: 64 dpi (orientation 6 divides by the paper height).
  ASSERT_TRUE(Fr->Rooms().Files().LosslessCropJPEG(F, T, false, false, 2.0, 0.5, 1, 48, 64, 0, 0, 31, 15));
  // Paper sizes also come height first. The shown part is 16 x 32, stored as 32 x 16, so its 32
  // columns run along the paper height: 32 / 0.5 = 64. Dividing by the other side would give 32 /
  // 2 = 16.
  ASSERT_TRUE(Fr->Rooms().Files().LosslessCropJPEG(E, TE, false, false, 0.5, 2.0, 6, 64, 48, 0, 0, 15, 31));
  for (const QString &Out : {T, TE}) {
    TImgIO IO;
    IO.ParamsFromFile(Out);
    EXPECT_EQ(IO.IOParams()->DPIX, 64) << Out.toStdString();
    EXPECT_EQ(IO.IOParams()->DPIY, 64) << Out.toStdString();
  }
  // A crop does not turn the pixels, so the orientation tag has to stay.
  EXPECT_EQ(ExifOrientationOf(TE), 6);
}

TEST_F(LosslessTest, FailingToolLeavesTheFileWhole) {
  // Covers a plain error exit, a success exit with junk as output, and a death halfway through
  // writing. The scripts find the output path as the argument after -outfile. The killed one
  // writes FF D8 FF, the start of a genuine JPEG, so looking at the first bytes alone would not
  // reveal the failure.
  const struct {
    const char *Name;
    const char *Body;
  } Tools[] = {
      {"exit1", "exit 1"},
      {"garbage", "while [ $# -gt 0 ]; do [ \"$1\" = -outfile ] && out=$2; shift; done\n"
                  "printf 'not a jpeg' > \"$out\"\nexit 0"},
      {"killed", "while [ $# -gt 0 ]; do [ \"$1\" = -outfile ] && out=$2; shift; done\n"
                 "printf '\\377\\330\\377' > \"$out\"\nkill -9 $$"},
  };
  // The scripts live in a folder of their own, so they do not count as leftovers in the picture
  // folder.
  twtest::TempDir ToolDir;
  TImgView Scratch;
  for (const auto &Tool : Tools) {
    SCOPED_TRACE(Tool.Name);
    Fr->Rooms().Files().SetLosslessTool(MakeScript(ToolDir.path(), Tool.Name, Tool.Body));
    // old.jpg is the target of the crop and exists already, so a failed crop must not have emptied
    // or replaced it.
    const QString F = Jpeg("f.jpg", Oriented(6)), Old = Jpeg("old.jpg");
    const TFileStamp Before = SetKnownStamp(F);
    const QByteArray Bytes = ReadAll(F), OldBytes = ReadAll(Old);
    Messages.clear();
    // Turn, crop and metadata removal run one after another on the same file, and its bytes and
    // time are compared after the last, so damage by any of them shows.
    Fr->Rooms().Files().RotateFileAndSave(F, "H", &Scratch);
    EXPECT_FALSE(Fr->Rooms().Files().LosslessCropJPEG(F, Old, false, true, 1, 1, 1, 48, 64, 0, 0, 31, 31));
    EXPECT_EQ(Fr->Rooms().Files().RemoveJpegMetadataFromFile(F), -999999);
    EXPECT_EQ(ReadAll(F), Bytes);
    EXPECT_EQ(ReadAll(Old), OldBytes);
    const TFileStamp After = ReadFileStamp(F);
    EXPECT_EQ(After.Sec, Before.Sec);
    EXPECT_EQ(After.NSec, Before.NSec);
    // Three operations failed but only one message is shown; the crop and the removal also tell of
    // their failure by false and -999999.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Cannot update the image: " + F));
    EXPECT_TRUE(Leftovers(Dir.path(), {"f.jpg", "old.jpg"}).isEmpty());
  }
}

TEST_F(LosslessTest, SelectionIsTurnedAfterTheQuestion) {
  const QString A = Jpeg("a.jpg"), B = Jpeg("b.jpg", Oriented(3));
  Open();
  Settings().ConfirmOnLosslessRotate = true;
  Select({"a.jpg", "b.jpg"});
  bool Yes = false;
  QStringList Asked;
  // The callback captures Yes by reference, so one handler serves both rounds: it leaves the box
  // at Cancel first and presses OK once Yes is set.
  twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
    auto *Box = qobject_cast<TMessageWithNoMorebox *>(D);
    ASSERT_TRUE(Box);
    Asked << Box->Question->text();
    if (Yes)
      Box->BntOKClick();
  });
  const QByteArray Before = ReadAll(A);
  Fr->Rooms().Files().LosslessTransformSelected("V", 0);
  EXPECT_EQ(ReadAll(A), Before);
  // Two files are selected but the question is asked once, for the whole selection.
  EXPECT_EQ(Asked, QStringList{"This process will modify the original file(s).\r\nDo you want to continue?"});

  Yes = true;
  Settings().AutoOrientation = true;
  auto ExpectedB = DecodeStored(B);
  // b.jpg is shown upside down by its orientation 3, so the expected result is that half turn
  // followed by the vertical flip.
  ApplyExifOrientation(ExpectedB.get(), 3);
  ApplyExifOrientation(ExpectedB.get(), 4);
  Fr->Rooms().Files().LosslessTransformSelected("V", 0);
  EXPECT_NE(ReadAll(A), Before);
  EXPECT_LE(MaxDifference(*ExpectedB, *DecodeStored(B)), 6);
  // The busy flag and the disabled controls must be released after the run, or the browser would
  // stay locked.
  EXPECT_FALSE(Fr->FImageBusy);
  EXPECT_TRUE(Fr->ControlsEnabled);

  // Without the tool the command does nothing, silently.
  Fr->Rooms().Files().SetLosslessTool(Dir.file("missing-tool"));
  Messages.clear();
  const QByteArray Now = ReadAll(A);
  Fr->Rooms().Files().LosslessTransformSelected("V", 0);
  EXPECT_EQ(ReadAll(A), Now);
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(LosslessTest, AutoRotateTurnsOnlyFilesThatNeedIt) {
  const QString Upright = Jpeg("a.jpg", Oriented(1)), Six = Jpeg("b.jpg", Oriented(6));
  MakePngs(Dir.path(), {"c.png"});
  Open();
  Select({"a.jpg", "c.png"});
  // Neither an upright JPEG nor a PNG needs turning, so the command ends with its one message.
  Fr->Rooms().Files().RotatebasedonEXIFOrientation1Click();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages[0], "Based on EXIF orientation tag, no selected image needs JPEG Lossless Auto-Rotation.");

  Select({"a.jpg", "b.jpg", "c.png"});
  auto Expected = DecodeStored(Six);
  ApplyExifOrientation(Expected.get(), 6);
  const QByteArray UprightBytes = ReadAll(Upright);
  Messages.clear();
  Fr->Rooms().Files().RotatebasedonEXIFOrientation1Click();
  EXPECT_EQ(Messages, QStringList());
  EXPECT_LE(MaxDifference(*Expected, *DecodeStored(Six)), 6);
  EXPECT_EQ(ExifOrientationOf(Six), 1);
  // The upright file was in the selection too; equal bytes show that it was skipped, not rewritten
  // with the same picture.
  EXPECT_EQ(ReadAll(Upright), UprightBytes);
}

TEST_F(LosslessTest, DpiIsWrittenAndTheTimeKeptExactly) {
  const QString Jfif = Jpeg("jfif.jpg"), Exif = Jpeg("exif.jpg", Oriented(1));
  MakePngs(Dir.path(), {"p.png"});
  const QString Png = Dir.file("p.png");
  TImgView View;
  // A JPEG without EXIF, one with EXIF and a PNG keep their resolution in different places, so
  // each is written and read back.
  for (const QString &F : {Jfif, Exif, Png}) {
    SCOPED_TRACE(F.toStdString());
    const TFileStamp Before = SetKnownStamp(F);
    // One view serves all three files, so it is loaded with the current file's parameters before
    // the write.
    View.IO()->ParamsFromFile(F);
    Fr->Rooms().Files().WriteFileDPI(F, 240, 120, &View);
    TImgIO IO;
    IO.ParamsFromFile(F);
    // The two values differ, so swapped axes would be noticed.
    EXPECT_EQ(IO.IOParams()->DPIX, 240);
    EXPECT_EQ(IO.IOParams()->DPIY, 120);
    const TFileStamp After = ReadFileStamp(F);
    EXPECT_EQ(After.Sec, Before.Sec);
    EXPECT_EQ(After.NSec, Before.NSec);
    // Below 10 is ignored.
    const QByteArray Bytes = ReadAll(F);
    // One value under the limit is enough to drop the whole write, although 300 would be
    // acceptable.
    Fr->Rooms().Files().WriteFileDPI(F, 9, 300, &View);
    EXPECT_EQ(ReadAll(F), Bytes);
  }
  EXPECT_TRUE(Messages.isEmpty());
  EXPECT_FALSE(Fr->FImageBusy);
}

TEST(JfifDensity, OnlyTheHeaderRightAfterSoiIsPatched) {
  // The length is given because the header contains zero bytes, which would end a plain string
  // early.
  const QByteArray Jfif("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x48\x00\x48\x00\x00", 20);
  QByteArray P = Jfif;
  ASSERT_TRUE(PatchJfifDensity(P, 300, 70000));
  // Byte 13 is the unit, now 1 for dots per inch, followed by the two densities, high byte first.
  // 300 is 01 2C, and 70000 does not fit in 16 bits and is held at 65535, FF FF.
  EXPECT_EQ(P.mid(13, 5), QByteArray("\x01\x01\x2C\xFF\xFF", 5));
  EXPECT_EQ(P.left(13), Jfif.left(13));
  P = Jfif;
  ASSERT_TRUE(PatchJfifDensity(P, 0, -5));
  // Zero and negative values are raised to 1, the smallest density written.
  EXPECT_EQ(P.mid(13, 5), QByteArray("\x01\x00\x01\x00\x01", 5));
  // The last entry is cut to 17 bytes, so the low byte of the second density, at offset 17, is
  // missing and a write there would pass the end.
  const QByteArray Refused[] = {
      // "JFIF\0" inside an EXIF segment.
      QByteArray("\xFF\xD8\xFF\xE1\x00\x20JFIF\x00\x01\x01\x00\x00\x48\x00\x48\x00\x00", 20),
      // An APP0 too short to hold the densities.
      QByteArray("\xFF\xD8\xFF\xE0\x00\x0FJFIF\x00\x01\x01\x00\x00\x48\x00\x48\x00\x00", 20),
      // Not right after SOI.
      QByteArray("\xFF\xD8\xFF\xFE\x00\x02\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x48\x00\x48", 22),
      Jfif.left(17),
  };
  for (const QByteArray &R : Refused) {
    QByteArray Q = R;
    EXPECT_FALSE(PatchJfifDensity(Q, 300, 300));
    // A refusal must leave the buffer untouched, with no half-written density.
    EXPECT_EQ(Q, R);
  }
}

// The last argument decides whether the failure is told; in both cases the missing file must not
// be created.
TEST_F(LosslessTest, JfifWriterReportsAMissingFileWhenAsked) {
  Win->WriteJfifDpi(Dir.file("none.jpg"), 100, 100, false);
  EXPECT_TRUE(Messages.isEmpty());
  Win->WriteJfifDpi(Dir.file("none.jpg"), 100, 100, true);
  EXPECT_EQ(Messages, QStringList{"Failed to save the file, it may be read-only or used by another program."});
  EXPECT_FALSE(QFileInfo::exists(Dir.file("none.jpg")));
}

TEST_F(LosslessTest, MetadataRemovalCountsWhatItStripped) {
  const QString Rich = Jpeg("rich.jpg", TJpegShape{64, 48, 1, "2020:05:06 07:08:09", "a comment"});
  const QString Plain = Jpeg("plain.jpg");
  Open();
  // The dialog's OK stays off until the box is ticked.
  twtest::TModalForms Forms(mrOk, [](QDialog *D) {
    auto *T = qobject_cast<TChangeTimestamp *>(D);
    ASSERT_TRUE(T);
    // Called by hand so that the dialog is in its opening state before the button is checked.
    T->FormShow();
    EXPECT_FALSE(T->BntOK->isEnabled());
    T->ChkRemoveAll->click();
    EXPECT_TRUE(T->BntOK->isEnabled());
    T->BntOK->click();
  });
  // Nothing selected: the summary all the same.
  Fr->ListView->ClearSelection();
  Fr->Rooms().Files().AskRemoveJpegMetadata();
  EXPECT_EQ(Messages, QStringList{"\r0 file(s) processed. 0 byte(s) saved."});

  Select({"rich.jpg", "plain.jpg"});
  const TFileStamp Before = SetKnownStamp(Rich);
  const qint64 OldSize = QFileInfo(Rich).size();
  const QByteArray PlainBytes = ReadAll(Plain);
  Messages.clear();
  Fr->Rooms().Files().AskRemoveJpegMetadata();
  // The expected number comes from the real file sizes, so the summary must report the true
  // difference.
  const qint64 Saved = OldSize - QFileInfo(Rich).size();
  EXPECT_GT(Saved, 0);
  // Two files were selected but one is counted: the plain one had nothing to strip and keeps its
  // bytes.
  EXPECT_EQ(Messages, QStringList{QString("\r1 file(s) processed. %1 byte(s) saved.").arg(Saved)});
  TimgData D;
  ReadFileMetadata(D, Rich);
  EXPECT_FALSE(D.HasMetadata());
  EXPECT_EQ(ReadAll(Plain), PlainBytes);
  const TFileStamp After = ReadFileStamp(Rich);
  // Unlike a turn, which moves the time on, stripping metadata keeps it to the nanosecond.
  EXPECT_EQ(After.Sec, Before.Sec);
  EXPECT_EQ(After.NSec, Before.NSec);
}

} // namespace
