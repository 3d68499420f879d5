// The slideshow program file: its bytes, its settings record, the build run and the reader.

#include <cstdlib>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "controls/SSExeFile.h"
#include "controls/SSExeReader.h"
#include "controls/SSExeSettings.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSaveStream.h"
#include "platform/base/Stream.h"
#include "slideshow/SSExeBuilder.h"
#include "thumbdb/engine/MiniDB.h"

using namespace twtest;

namespace {

// A W x H JPEG of a colour gradient; Orientation sets an EXIF orientation.
void WriteJpeg(const QString &File, int W, int H, int Orientation = 0) {
  // Red grows with X and green with Y, so neighbouring areas differ and a shifted or turned
  // picture would not look the same.
  TPxBitmap Bmp(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      *Bmp.GetPixelRGB24Address(X, Y) = {uint8_t(X * 255 / W), uint8_t(Y * 255 / H), 90};
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Bmp);
  TIOParamsVals &P = *IO.IOParams();
  P.JPEG_QUALITY = 90;
  // The orientation goes into the EXIF data alone; the pixels stay W x H, and turning them is left
  // to whoever reads the file.
  if (Orientation) {
    P.EXIF_HASEXIF = true;
    P.SetEXIFOrientation(Orientation);
  }
  IO.SaveToFileJpeg(File);
}

void WritePng(const QString &File, int W, int H) {
  QImage I(W, H, QImage::Format_ARGB32);
  I.fill(QColor(10, 200, 30, 128));
  // In a helper, ASSERT_TRUE ends the helper and not the calling test, which goes on with the
  // failure recorded.
  ASSERT_TRUE(I.save(File, "PNG"));
}

// Bytes that do not decode leave the image null, so the size comes back as 0 x 0 and the
// comparison fails.
QSize JpegSize(const QByteArray &Data) {
  QImage I;
  I.loadFromData(Data);
  return I.size();
}

// A job with a stand-alone folder per test. Dir must stay the first member, since Stub and Target
// are built from it, and it is also destroyed last.
struct Fixture {
  TempDir Dir;
  QString Stub = Dir.file("vadi.db");
  QString Target = Dir.file("out/show");
  TSSExeBuildJob Job;
  Fixture() {
    // The player is 9 + 1000 = 1009 bytes of plain text: the builder copies it and never has to
    // run it.
    WriteFile(Stub, QByteArray("#!player\n") + QByteArray(1000, 'p'));
    QDir().mkpath(Dir.file("out"));
    Job.StubFile = Stub;
    Job.Target = Target;
    // With resizing and the startup page off, JPEG and PNG files go in byte for byte and no cover
    // or thumbnails are made; tests switch on what they need.
    Job.Resize = false;
    Job.StartupPage = false;
  }
  QString Jpeg(const QString &Name, int W, int H, int Orientation = 0) {
    WriteJpeg(Dir.file(Name), W, H, Orientation);
    return Dir.file(Name);
  }
  // The builder is taken by value, so each call starts with a fresh one unless a test passes its
  // own.
  TSSExeBuildResult Build(TSSExeBuilder B = {}) { return B.Build(Job); }
};

} // namespace

TEST(SSExeFile, ThreeJpegsKeepTheirBytesBehindThePlayerWithTheTrailer) {
  Fixture F;
  F.Job.Images = {F.Jpeg("a.jpg", 40, 30), F.Jpeg("b.jpg", 30, 40), F.Jpeg("c.JPG", 20, 20)};
  const TSSExeBuildResult R = F.Build();
  ASSERT_EQ(R.Status, TSSExeBuildStatus::Ok) << R.Error.toStdString();
  const QByteArray Program = ReadFile(F.Target);
  const int64_t S = QFileInfo(F.Stub).size();
  EXPECT_EQ(Program.left(S), ReadFile(F.Stub));
  EXPECT_EQ(R.Size, Program.size());
  // The last eight bytes are two little-endian 32-bit numbers: the player's size, here 1009, and
  // that size plus SSExeMarker. The reader can thus find the database from the end and check that
  // the two agree.
  const QByteArray Trailer = Program.right(8);
  EXPECT_EQ(qFromLittleEndian<uint32_t>(Trailer.constData()), uint32_t(S));
  EXPECT_EQ(qFromLittleEndian<uint32_t>(Trailer.constData() + 4), uint32_t(S) + SSExeMarker);
  EXPECT_EQ(QFileInfo(F.Target).permissions() & QFileDevice::ExeOwner, QFileDevice::ExeOwner);

  TSSExeReader Reader(F.Target);
  EXPECT_EQ(Reader.Layout().StubSize, S);
  // Player, database and trailer fill the program exactly, with no padding between them.
  EXPECT_EQ(S + Reader.Layout().DatabaseSize + 8, Program.size());
  EXPECT_TRUE(Reader.Cover().isEmpty());
  ASSERT_EQ(Reader.Images().size(), 3u);
  const QStringList Names = {"a.jpg", "b.jpg", "c.JPG"};
  for (int I = 0; I < 3; ++I) {
    EXPECT_EQ(Reader.Images()[I].FileName, Names[I]);
    EXPECT_EQ(Reader.ImageData(I), ReadFile(F.Job.Images[I]));
  }
  EXPECT_TRUE(Reader.Thumbs().empty());
  EXPECT_TRUE(Reader.Musics().empty());
}

TEST(SSExeFile, StoredNamesAndSizesFollowTheResizeChoice) {
  Fixture F;
  WritePng(F.Dir.file("p.png"), 30, 20);
  // The file holds JPEG data under a RAW suffix, so it is the name that makes the builder encode
  // it again.
  F.Job.Images = {F.Jpeg("raw.NEF", 64, 48), F.Dir.file("p.png")};
  ASSERT_EQ(F.Build().Status, TSSExeBuildStatus::Ok);
  {
    TSSExeReader Reader(F.Target);
    ASSERT_EQ(Reader.Images().size(), 2u);
    EXPECT_EQ(Reader.Images()[0].FileName, "raw.jpg"); // camera RAW is always re-encoded
    EXPECT_TRUE(Reader.ImageData(0).startsWith("\xFF\xD8"));
    EXPECT_EQ(Reader.Images()[1].FileName, "p.png");
    EXPECT_EQ(Reader.ImageData(1), ReadFile(F.Dir.file("p.png")));
  }
  // Resizing to 80 x 60: landscape to the box, portrait by height, small kept but made JPEG.
  struct Case {
    // The box is 80 x 60. 400 x 300 shrinks by 0.2 to 80 x 60; 300 x 400 is bound by its height,
    // 60 / 400 = 0.15, giving 45 x 60; 64 x 48 fits already and is not enlarged.
    int W, H;
    QSize Stored;
  } Cases[] = {{400, 300, {80, 60}}, {300, 400, {45, 60}}, {64, 48, {64, 48}}};
  F.Job.Images.clear();
  for (const Case &C : Cases)
    F.Job.Images << F.Jpeg(QStringLiteral("r%1.jpg").arg(C.W), C.W, C.H);
  // Small enough to keep its size, yet with resizing on it is stored as JPEG and its name changes
  // to match.
  WritePng(F.Dir.file("q.png"), 64, 48);
  F.Job.Images << F.Dir.file("q.png");
  F.Job.Resize = true;
  F.Job.Width = 80;
  F.Job.Height = 60;
  F.Job.Quality = 150; // limited to 100
  ASSERT_EQ(F.Build().Status, TSSExeBuildStatus::Ok);
  TSSExeReader Reader(F.Target);
  ASSERT_EQ(Reader.Images().size(), 4u);
  for (int I = 0; I < 3; ++I)
    EXPECT_EQ(JpegSize(Reader.ImageData(I)), Cases[I].Stored) << I;
  EXPECT_EQ(Reader.Images()[3].FileName, "q.jpg");
  EXPECT_EQ(JpegSize(Reader.ImageData(3)), QSize(64, 48));
}

TEST(SSExeFile, ThumbnailsAndCoverWithTheInitialWindow) {
  Fixture F;
  F.Job.StartupPage = true;
  F.Job.ViewButton = true;
  F.Job.Style = 0;
  F.Job.Title = "  Trip  ";
  // The first picture also serves as the cover. Orientation 6 is a quarter turn, so turned.jpg,
  // saved as 60 x 40, has to be listed as 40 x 60.
  F.Job.Images = {F.Jpeg("w.jpg", 800, 600), F.Jpeg("t.jpg", 600, 800), F.Jpeg("s.jpg", 100, 80),
                  F.Jpeg("turned.jpg", 60, 40, 6)};
  ASSERT_EQ(F.Build().Status, TSSExeBuildStatus::Ok);
  TSSExeReader Reader(F.Target);
  EXPECT_EQ(Reader.Settings().SS_Caption.str(), "Trip");
  EXPECT_TRUE(Reader.Settings().SS_StartupPage);
  EXPECT_EQ(JpegSize(Reader.Cover()), QSize(240, 180));
  ASSERT_EQ(Reader.Thumbs().size(), 4u);
  const QSize Pictures[] = {{800, 600}, {600, 800}, {100, 80}, {40, 60}};
  // Thumbnails fit a box of 120 x 90 and are never enlarged: 600 x 800 scales by 90 / 800 to 67.5
  // x 90, while 100 x 80 stays as it is.
  const QSize Thumbs[] = {{120, 90}, {68, 90}, {100, 80}, {40, 60}};
  for (int I = 0; I < 4; ++I) {
    const TSSExeThumbEntry &T = Reader.Thumbs()[I];
    EXPECT_EQ(T.FileName, Reader.Images()[I].FileName);
    EXPECT_EQ(QSize(T.Width, T.Height), Pictures[I]) << I;
    EXPECT_EQ(T.ImageType, ioJPEG);
    // Size and dimensions describe the stored picture, not the thumbnail that the entry carries.
    EXPECT_EQ(T.Size, Reader.ImageData(I).size());
    const QSize Thumb = JpegSize(Reader.ThumbData(I));
    EXPECT_EQ(Thumb.height(), Thumbs[I].height()) << I;
    // A width such as 67.5 may round either way, hence the tolerance of one pixel.
    EXPECT_NEAR(Thumb.width(), Thumbs[I].width(), 1) << I;
  }
}

TEST(SSExeFile, MusicRecordsAndMode) {
  // SS_Music: none, one, several shuffled (choice 1 "All Songs Randomly"), several in order.
  EXPECT_EQ(TSSExeBuilder::MusicMode(0, 1), 0);
  // One file gives 1 whatever the choice is, as there is nothing to shuffle; from two files on,
  // choice 1 gives 2 and the other choices tried give 3.
  EXPECT_EQ(TSSExeBuilder::MusicMode(1, 1), 1);
  EXPECT_EQ(TSSExeBuilder::MusicMode(2, 1), 2);
  EXPECT_EQ(TSSExeBuilder::MusicMode(2, 0), 3);
  EXPECT_EQ(TSSExeBuilder::MusicMode(3, 4), 3);
  Fixture F;
  F.Job.Images = {F.Jpeg("a.jpg", 20, 20)};
  WriteFile(F.Dir.file("one.mp3"), "ID3 first");
  WriteFile(F.Dir.file("two.ogg"), "OggS second");
  // The missing file is dropped without failing the build, so two.ogg moves up to index 1 and the
  // mode is worked out from two files, not three.
  F.Job.Music = {F.Dir.file("one.mp3"), F.Dir.file("missing.mp3"), F.Dir.file("two.ogg")};
  TProgramSettings Settings;
  Settings.SS_Mp3FileNO = 1;
  // The show's options come from the settings of the same names, whatever their kind.
  Settings.SS_DelayTime = 7;
  Settings.SS_TextColor = 0x00102030;
  Settings.SS_TextStyle = fsItalic;
  Settings.SS_Text = QStringLiteral("$F Ü");
  Settings.SS_EffectList = AnsiString("3,5");
  Settings.MouseWheelFunction = 2;
  // The job holds a pointer, so Settings has to live until the build is done.
  F.Job.Settings = &Settings;
  ASSERT_EQ(F.Build().Status, TSSExeBuildStatus::Ok);
  TSSExeReader Reader(F.Target);
  const TSSExeSettings &Shown = Reader.Settings();
  EXPECT_EQ(Shown.SS_DelayTime, 7);
  EXPECT_EQ(Shown.SS_TextColor.Value, 0x00102030);
  EXPECT_EQ(Shown.SS_TextStyle, fsItalic);
  EXPECT_EQ(Shown.SS_Text, QStringLiteral("$F Ü"));
  EXPECT_EQ(Shown.SS_EffectList.str(), "3,5");
  EXPECT_EQ(Shown.MouseWheelFunction, 2);
  ASSERT_EQ(Reader.Musics().size(), 2u);
  EXPECT_EQ(Reader.Musics()[1].FileName, "two.ogg");
  EXPECT_EQ(Reader.MusicData(0), "ID3 first");
  EXPECT_EQ(Reader.Settings().SS_Music, 2); // two files there, "All Songs Randomly"
}

TEST(SSExeFile, ProgramFileNameFromTitle) {
  // Each forbidden character becomes a space and the ends are trimmed: the colon and the blank
  // after it leave two spaces in "Trip  2024 05", and the question mark disappears at the end. A
  // title of nothing but such characters ends up empty.
  const std::pair<const char *, const char *> Cases[] = {
      {"Trip: 2024/05?", "Trip  2024 05"}, {"  <a>|b*  ", "a  b"}, {"%\"#`~\\", ""}, {"plain", "plain"}};
  for (const auto &[In, Out] : Cases)
    EXPECT_EQ(MakeProgramFileName(QString::fromUtf8(In)), QString::fromUtf8(Out)) << In;
}

TEST(SSExeSettings, StreamsEveryPropertyInOrderAndReadsBack) {
  TSSExeSettings S;
  S.SS_StartupPage = true;
  S.SS_Caption = "Title";
  S.SS_BColor = 0; // clBlack
  S.SS_DelayTime = 300;
  S.SS_TextColor = 0x00123456;
  S.SS_TextStyle = fsBold | fsUnderline;
  S.SS_TextX = -5;
  S.SS_EffectList = "1\n2";
  TMemoryStream M;
  S.WriteTo(&M);
  const QByteArray Bytes(static_cast<const char *>(M.Memory()), M.Size());
  // 4 bytes of signature, a length byte of 14, the 14 letters of the class name and a zero for the
  // empty component name make 20. The length is passed because the text ends in a zero byte.
  EXPECT_TRUE(Bytes.startsWith(QByteArray("TPF0\x0eTSSExeSettings\x00", 20)));
  // Booleans, integers, colours and sets always; empty texts never; Name and Tag never.
  const char *Order[] = {"SS_StartupPage", "SS_Caption", "SS_ViewButton", "SS_BColor", "SS_DelayTime",
                         "SS_Music", "SS_TextStyle", "SS_TextSize", "SS_EffectList", "FullBKColor",
                         "MouseWheelFunction"};
  qsizetype At = 0;
  for (const char *Name : Order) {
    // Names are stored behind a length byte; searching with it keeps a name from matching inside a
    // longer one. Starting at the previous hit makes the order count, and a missing name gives -1
    // and fails.
    const qsizetype Found = Bytes.indexOf(QByteArray(1, char(strlen(Name))) + Name, At);
    EXPECT_GT(Found, At) << Name;
    At = Found;
  }
  for (const char *Absent : {"SS_Description", "SS_Text\x05", "SS_TextFont", "Tag"})
    EXPECT_EQ(Bytes.indexOf(Absent), -1) << Absent;
  // The literal is split because the c of clBlack would otherwise be read as part of the hex
  // escape. The second 7 is the length of the name.
  EXPECT_NE(Bytes.indexOf(QByteArray("SS_BColor\x07\x07" "clBlack")), -1);
  // Integers take the smallest type that holds them: 300 needs two bytes, low one first, 0x2c +
  // 0x01 * 256, while -5 fits in one.
  EXPECT_NE(Bytes.indexOf(QByteArray("SS_DelayTime\x03\x2c\x01", 15)), -1); // vaInt16 300
  EXPECT_NE(Bytes.indexOf(QByteArray("SS_TextX\x02\xfb", 10)), -1);           // vaInt8 -5
  // A set is a list of length-prefixed names closed by an empty one: 1 + 7 + 12 + 1 = 21 bytes.
  EXPECT_NE(Bytes.indexOf(QByteArray("\x0b\x06" "fsBold" "\x0b" "fsUnderline" "\x00", 21)), -1);

  // Writing left the position at the end, so the stream is rewound before reading.
  M.SetPosition(0);
  const auto Back = TSSExeSettings::ReadFrom(&M);
  EXPECT_TRUE(Back->SS_StartupPage);
  EXPECT_EQ(Back->SS_Caption.str(), "Title");
  EXPECT_EQ(Back->SS_DelayTime, 300);
  EXPECT_EQ(Back->SS_TextColor.Value, 0x00123456);
  EXPECT_EQ(Back->SS_TextStyle, fsBold | fsUnderline);
  EXPECT_EQ(Back->SS_TextX, -5);
  EXPECT_EQ(Back->SS_EffectList.str(), "1\n2");
  // propertyCount includes inherited properties, so the base class is subtracted. A property added
  // or lost changes the stored record and shows up here.
  EXPECT_EQ(TSSExeSettings::staticMetaObject.propertyCount() - TComponent::staticMetaObject.propertyCount(), 33);
}

TEST(SSExeBuild, CancelAndFailedWriteKeepTheOldTargetAndLeaveNothing) {
  Fixture F;
  F.Job.Images = {F.Jpeg("a.jpg", 20, 20), F.Jpeg("b.jpg", 20, 20), F.Jpeg("c.jpg", 20, 20)};
  WriteFile(F.Target, "old program");
  const QString Temp = QDir::tempPath();
  // Taken after the fixture has made its own files, so any later difference is something a build
  // left behind.
  const QStringList Before = QDir(Temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

  TSSExeBuilder Cancel;
  int Steps = 0;
  Cancel.OnStep = [&](int64_t) { ++Steps; };
  // The third step has finished b.jpg, so the build stops with c.jpg still to come and the target
  // not yet replaced.
  Cancel.OnCheckCancel = [&] { return Steps >= 3; }; // settings, a.jpg, b.jpg
  EXPECT_EQ(Cancel.Build(F.Job).Status, TSSExeBuildStatus::Cancelled);
  EXPECT_EQ(ReadFile(F.Target), "old program");

  for (int WriteNo : {1, 2, 3}) { // player, database, trailer
    // The fault is static and reaches every save stream, so it is cleared right after the build,
    // before any check can end the round.
    TPxSaveStream::SetTestFault({TPxSaveFault::sfWrite, WriteNo, 28});
    const TSSExeBuildResult R = F.Build();
    TPxSaveStream::SetTestFault({});
    EXPECT_EQ(R.Status, TSSExeBuildStatus::Failed) << WriteNo;
    EXPECT_EQ(ReadFile(F.Target), "old program");
  }
  EXPECT_EQ(QDir(Temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), Before);
  // Hidden files are listed too, as a half-written file next to the target might bear a dotted
  // name.
  EXPECT_EQ(QDir(F.Dir.file("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"show"});

  // A missing player has a status of its own, apart from a write that failed.
  F.Job.StubFile = F.Dir.file("nothing.db");
  EXPECT_EQ(F.Build().Status, TSSExeBuildStatus::NoStub);
}

TEST(SSExeBuild, UnreadableImagesAreLeftOutAndNamed) {
  Fixture F;
  // Begins like a JPEG but holds no picture, unlike words.jpg, which fails at its first bytes.
  WriteFile(F.Dir.file("broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really", 16));
  WriteFile(F.Dir.file("empty.jpg"), QByteArray());
  WriteFile(F.Dir.file("words.jpg"), QByteArray("just some words\n"));
  F.Job.Resize = true;
  // Six files go in: two are good, three are named as left out and gone.jpg is passed over without
  // a word.
  F.Job.Images = {F.Jpeg("a.jpg", 20, 20), F.Dir.file("broken.jpg"), F.Dir.file("gone.jpg"),
                  F.Dir.file("empty.jpg"), F.Dir.file("words.jpg"), F.Jpeg("b.jpg", 20, 20)};
  const TSSExeBuildResult R = F.Build();
  ASSERT_EQ(R.Status, TSSExeBuildStatus::Ok);
  // The missing file is no failure to read; each other one is named with its reason.
  ASSERT_EQ(R.LeftOut.size(), 3) << R.LeftOut.join(u'|').toStdString();
  // The list keeps the order of the job's images.
  EXPECT_TRUE(R.LeftOut[0].startsWith(QLatin1String("broken.jpg: ")));
  EXPECT_EQ(R.LeftOut[1], QStringLiteral("empty.jpg: the file is empty"));
  EXPECT_TRUE(R.LeftOut[2].startsWith(QLatin1String("words.jpg: ")));
  for (const QString &L : R.LeftOut)
    EXPECT_GT(L.mid(L.indexOf(u':') + 1).trimmed().size(), 3) << L.toStdString();
  TSSExeReader Reader(F.Target);
  ASSERT_EQ(Reader.Images().size(), 2u);
  // Pictures left out leave no gap: b.jpg, sixth in the job, is second in the program.
  EXPECT_EQ(Reader.Images()[1].FileName, "b.jpg");
}

TEST(SSExeReader, DamagedProgramsGiveAClearError) {
  Fixture F;
  F.Job.Images = {F.Jpeg("a.jpg", 20, 20)};
  ASSERT_EQ(F.Build().Status, TSSExeBuildStatus::Ok);
  const QByteArray Good = ReadFile(F.Target);
  const int S = QFileInfo(F.Stub).size();
  // Overwrites bytes in place, so the file keeps its length and the damage is confined to the spot
  // named.
  auto Patched = [&](int At, QByteArray With) {
    QByteArray B = Good;
    B.replace(At, With.size(), With);
    return B;
  };
  QByteArray Zeroed = Good;
  // Wipes the database but leaves player and trailer whole, so the error has to come from reading
  // the database.
  Zeroed.replace(S, Good.size() - S - 8, QByteArray(Good.size() - S - 8, '\0'));
  // "cut" shifts the last eight bytes by one, "past end" is a well-formed trailer whose player
  // size lies beyond the file, and "empty" is too short to hold a trailer at all.
  const std::pair<const char *, QByteArray> Cases[] = {
      {"cut", Good.left(Good.size() - 1)},
      {"marker", Patched(Good.size() - 4, "XXXX")},
      {"past end", Patched(Good.size() - 8, MakeSSExeTrailer(Good.size() + 10))},
      {"zeroed", Zeroed},
      {"bare player", ReadFile(F.Stub)},
      {"empty", QByteArray()},
  };
  for (const auto &[Name, Bytes] : Cases) {
    const QString File = F.Dir.file(QStringLiteral("bad-%1").arg(QString::fromLatin1(Name)));
    WriteFile(File, Bytes);
    try {
      // Opening must throw by itself; an exception of another type would escape the handler below
      // and fail the test.
      TSSExeReader Reader(File);
      ADD_FAILURE() << Name << " opened";
    } catch (const ESSExeError &E) {
      EXPECT_FALSE(E.Message().isEmpty()) << Name;
    }
  }
}

TEST(SSExeCover, StyleWhitensWhereTheMaskIsDark) {
  TempDir Dir;
  WriteJpeg(Dir.file("p.jpg"), 160, 120);
  // Style 1's mask: white on the left half, black on the right.
  QImage Mask(100, 100, QImage::Format_RGB32);
  Mask.fill(Qt::black);
  for (int Y = 0; Y < 100; ++Y)
    for (int X = 0; X < 50; ++X)
      Mask.setPixel(X, Y, qRgb(255, 255, 255));
  // Style 1 looks for this file name in the folder passed to MakeCoverPicture. The mask is square
  // and the cover is not, so it gets stretched: its edge at column 50 of 100 falls at 120 of 240.
  ASSERT_TRUE(Mask.save(Dir.file("Mask79.jpg"), "JPEG", 100));
  TPxBitmap Plain, Styled, NoMask;
  // The cover fills its box even from a smaller picture: 160 x 120 grows by 1.5 to 240 x 180.
  ASSERT_TRUE(MakeCoverPicture(Dir.file("p.jpg"), 240, 180, 0, Dir.path(), false, Plain));
  ASSERT_TRUE(MakeCoverPicture(Dir.file("p.jpg"), 240, 180, 1, Dir.path(), false, Styled));
  ASSERT_TRUE(MakeCoverPicture(Dir.file("p.jpg"), 240, 180, 2, Dir.path(), false, NoMask)); // Mask31.jpg missing
  EXPECT_EQ(Plain.GetWidth(), 240);
  EXPECT_EQ(Plain.GetHeight(), 180);
  // The mask is saved as JPEG, so its white and black may be slightly off; three levels per
  // channel are allowed.
  const auto Same = [](TPxPixelBGR24 A, TPxPixelBGR24 B) {
    return std::abs(A.r - B.r) <= 3 && std::abs(A.g - B.g) <= 3 && std::abs(A.b - B.b) <= 3;
  };
  // Columns 20 and 220 lie 100 pixels either side of the mask's edge, well away from any blur
  // there.
  EXPECT_TRUE(Same(Styled.GetPixelRGB24(20, 90), Plain.GetPixelRGB24(20, 90)));
  EXPECT_TRUE(Same(Styled.GetPixelRGB24(220, 90), TPxPixelBGR24{255, 255, 255}));
  // Shows that the picture is not white there already, without which the check above would prove
  // nothing.
  EXPECT_FALSE(Same(Plain.GetPixelRGB24(220, 90), TPxPixelBGR24{255, 255, 255}));
  // Without its mask file the style is dropped and the picture comes out unchanged, to the exact
  // pixel.
  for (int X : {20, 220})
    EXPECT_EQ(NoMask.GetPixelRGB24(X, 90), Plain.GetPixelRGB24(X, 90));
  EXPECT_EQ(CoverMaskFile("/m", 7), "/m/Mask03.jpg");
  // Style 0 has no mask, so there is no file name to build.
  EXPECT_EQ(CoverMaskFile("/m", 0), "");
}
