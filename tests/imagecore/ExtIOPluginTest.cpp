// The format plug-in host against the fake plug-ins built beside the suite (tests/plugins).

#include "formats/plugins/ExtIOPlugin.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "RawTestUtils.h"
#include "TestUtils.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

namespace {

QString FakePlugin(const char *Name) {
  return QCoreApplication::applicationDirPath() + "/testplugins/tw_fake_" + Name + ".so";
}

class ExtIOPluginTest : public ::testing::Test {
protected:
  void TearDown() override { UnloadExtIOPlugins(); }

  // One read through the host: Params' FILETYPE is the plug-in's, RAW_CAMERA the command.
  bool Read(int Type, const char *Command, TPxBitmap &B, TIOParamsVals &P, bool ParamsOnly = false,
            const QByteArray &Content = "FAKE") {
    TMemoryStream S;
    S.WriteBuffer(Content.constData(), Content.size());
    S.SetPosition(0);
    P.FILETYPE = Type;
    P.RAW_CAMERA = QString::fromLatin1(Command);
    std::atomic<bool> Abort{false};
    TIOProgressState Progress;
    Progress.Aborting = &Abort;
    ExtIOPluginRead(&S, &B, P, ParamsOnly, Progress);
    return !Abort;
  }
};

// The fake plug-in's row bytes: byte I of a Row-byte row Y is (I * 7 + Y * 13) & 255 counted
// over the whole buffer.
uint8_t Pattern(int64_t I, int64_t Row) {
  return uint8_t((I * 7 + I / Row * 13) & 0xFF);
}

} // namespace

TEST_F(ExtIOPluginTest, LibraryMissingAnExportRegistersNothing) {
  const int Before = FormatRegistryCount();
  EXPECT_EQ(AddExtIOPlugin(FakePlugin("missing")), 0);
  EXPECT_EQ(ExtIOPluginCount(), 0);
  EXPECT_EQ(FormatRegistryCount(), Before);
  EXPECT_EQ(AddExtIOPlugin(FakePlugin("no-such-file")), 0);
}

TEST_F(ExtIOPluginTest, ThreeFormatsGetConsecutiveTypes) {
  EXPECT_EQ(AddExtIOPlugin(FakePlugin("three")), 4098);
  ASSERT_EQ(ExtIOPluginCount(), 3);
  for (int I = 0; I < 3; ++I) {
    const TPxFileFormatEntry *E = FindFormatEntryByType(4096 + I);
    ASSERT_NE(E, nullptr);
    EXPECT_EQ(E->FullName, QStringLiteral("Fake format %1").arg(I));
    EXPECT_TRUE(E->ReadFunction && E->WriteFunction && E->TestFunction);
    EXPECT_FALSE(E->Internal);
    EXPECT_EQ(FindExtIOPlugin(4096 + I)->FormatIndex, I);
    // Not thread-safe: each entry has its lock.
    EXPECT_TRUE(FindExtIOPlugin(4096 + I)->Lock);
  }
  EXPECT_EQ(FindFormatEntryByExt("fkb")->FileType, 4097);
  // A second library continues the numbering.
  EXPECT_EQ(AddExtIOPlugin(FakePlugin("plain")), 4099);
  UnloadExtIOPlugins();
  EXPECT_EQ(FindFormatEntryByType(4096), nullptr);
  EXPECT_EQ(FindFormatEntryByExt("fka"), nullptr);
}

TEST_F(ExtIOPluginTest, OrdinaryImagesAndTheirChecks) {
  const int T = AddExtIOPlugin(FakePlugin("plain"));
  ASSERT_EQ(T, 4096);
  struct {
    const char *Command;
    bool Native, Ok;
    TPxPixelFormatId Format;
    int W, H, Bits, Samples;
  } Cases[] = {
      {"w=4 h=3 fmt=5", false, true, pxRGB24, 4, 3, 8, 3},
      {"w=5 h=2 fmt=4", false, true, pxRGB24, 5, 2, 16, 1},
      {"w=5 h=2 fmt=4", true, true, px16Gray, 5, 2, 16, 1},
      {"w=9 h=2 fmt=1", false, true, px1Bit, 9, 2, 1, 1},
      {"w=3 h=2 fmt=8", false, true, pxRGB24, 3, 2, 16, 3},
      // Refused before anything is copied: above the pixel limit, unknown format, no buffer, a
      // buffer shorter than the rows, a failed read.
      {"w=100000 h=100000 fmt=5", false, false, pxRGB24, 2, 2, -1, -1},
      {"w=4 h=3 fmt=9", false, false, pxRGB24, 2, 2, -1, -1},
      {"w=4 h=3 fmt=0", false, false, pxRGB24, 2, 2, -1, -1},
      {"w=4 h=3 fmt=5 nobuf", false, false, pxRGB24, 2, 2, 8, 3},
      {"w=4 h=3 fmt=5 short", false, false, pxRGB24, 2, 2, 8, 3},
      {"w=4 h=3 fmt=5 fail", false, false, pxRGB24, 2, 2, 8, 3},
      {"w=-4 h=3 fmt=5", false, false, pxRGB24, 2, 2, -1, -1},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Command);
    TPxBitmap B;
    B.Allocate(2, 2, pxRGB24);
    TIOParamsVals P;
    P.NativePixelFormat = C.Native;
    EXPECT_EQ(Read(T, C.Command, B, P), C.Ok);
    EXPECT_EQ(B.GetPixelFormat(), C.Format);
    EXPECT_EQ(B.GetWidth(), C.W);
    EXPECT_EQ(B.GetHeight(), C.H);
    // -1: the parameters are left as they were.
    EXPECT_EQ(P.BITSPERSAMPLE, C.Bits < 0 ? TIOParamsVals().BITSPERSAMPLE : C.Bits);
    EXPECT_EQ(P.SAMPLESPERPIXEL, C.Samples < 0 ? TIOParamsVals().SAMPLESPERPIXEL : C.Samples);
  }
  // 24-bit rows arrive red first and are stored blue first.
  TPxBitmap B;
  TIOParamsVals P;
  ASSERT_TRUE(Read(T, "w=4 h=3 fmt=5", B, P));
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 4; ++X) {
      const uint8_t *Px = B.GetScanline(Y) + 3 * X;
      const int64_t I = Y * 12 + 3 * X;
      EXPECT_EQ(Px[0], Pattern(I + 2, 12));
      EXPECT_EQ(Px[1], Pattern(I + 1, 12));
      EXPECT_EQ(Px[2], Pattern(I, 12));
    }
  // 1-bit rows are copied as they are, ceil(9 / 8) bytes each.
  ASSERT_TRUE(Read(T, "w=9 h=2 fmt=1", B, P));
  EXPECT_EQ(B.GetScanline(1)[0], Pattern(2, 2));
  EXPECT_EQ(B.GetScanline(1)[1], Pattern(3, 2));
}

TEST_F(ExtIOPluginTest, ParamsOnlyFillsSizesAndLeavesTheBitmap) {
  const int T = AddExtIOPlugin(FakePlugin("plain"));
  TPxBitmap B;
  B.Allocate(2, 2, px8Gray);
  TIOParamsVals P;
  ASSERT_TRUE(Read(T, "w=7 h=6 fmt=8", B, P, true));
  EXPECT_EQ(P.WIDTH, 7);
  EXPECT_EQ(P.HEIGHT, 6);
  EXPECT_EQ(P.BITSPERSAMPLE, 16);
  EXPECT_EQ(P.SAMPLESPERPIXEL, 3);
  EXPECT_EQ(B.GetWidth(), 2);
  EXPECT_EQ(B.GetPixelFormat(), px8Gray);
}

TEST_F(ExtIOPluginTest, EmbeddedJpegScales) {
  const int T = AddExtIOPlugin(FakePlugin("plain"));
  const QByteArray Jpeg = rawtest::JpegBytes(64, 48);
  struct {
    bool PreviewStream, ParamsOnly;
    int Scale, Width, Height, FileWidth, FileHeight;
    int OutW, OutH, Used;
  } Cases[] = {
      // Without a preview stream: full size whatever is asked, also for a parameter read.
      {false, false, 0, 10, 10, 0, 0, 64, 48, 1},
      {false, true, 0, 10, 10, 0, 0, 64, 48, 1},
      // With one: a quarter, a half when the wanted size passes a quarter, full when the image
      // is at least half the JPEG, and full for a fixed scale.
      {true, false, 0, 10, 10, 0, 0, 16, 12, 4},
      {true, false, 0, 20, 20, 0, 0, 32, 24, 2},
      {true, false, 0, 13, 17, 0, 0, 32, 24, 2}, // portrait wish: the JPEG's sides exchanged
      {true, false, 0, 12, 16, 0, 0, 16, 12, 4}, // exactly a quarter: no half
      {true, false, 0, 10, 10, 32, 24, 64, 48, 1},
      {true, false, 1, 10, 10, 0, 0, 64, 48, 1},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.PreviewStream << C.ParamsOnly << " " << C.Width << "x" << C.Height);
    TPxBitmap B;
    TIOParamsVals P;
    TMemoryStream Preview;
    if (C.PreviewStream)
      P.RAW_PREVIEWSTREAM = &Preview;
    P.JPEG_SCALE = uint8_t(C.Scale);
    P.WIDTH = C.Width;
    P.HEIGHT = C.Height;
    P.JPEG_FILEWIDTH = C.FileWidth;
    P.JPEG_FILEHEIGHT = C.FileHeight;
    ASSERT_TRUE(Read(T, "jpeg", B, P, C.ParamsOnly, Jpeg));
    EXPECT_EQ(B.GetWidth(), C.OutW);
    EXPECT_EQ(B.GetHeight(), C.OutH);
    EXPECT_EQ(P.JPEG_SCALEUSED, C.Used);
    EXPECT_EQ(P.JPEG_FILEWIDTH, 64);
    EXPECT_EQ(P.JPEG_FILEHEIGHT, 48);
    if (C.PreviewStream) {
      // The caller's stream holds the JPEG, rewound.
      EXPECT_EQ(Preview.Size(), Jpeg.size());
      EXPECT_EQ(Preview.Position(), 0);
    }
  }
  // A JPEG under two bytes, or bytes that are no JPEG, fail.
  TPxBitmap B;
  TIOParamsVals P;
  EXPECT_FALSE(Read(T, "jpeg", B, P, false, "F"));
  EXPECT_FALSE(Read(T, "jpeg", B, P, false, QByteArray(300, 'x')));
}

TEST_F(ExtIOPluginTest, EmbeddedJpegExifMerge) {
  const int T = AddExtIOPlugin(FakePlugin("plain"));
  const QByteArray Jpeg = rawtest::JpegBytes(16, 16, [](TIOParamsVals &E) {
    E.EXIF_MAKE = "JpegMake";
    E.EXIF_FNUMBER = 2.8;
    E.EXIF_EXPOSURETIME = 0; // absent: never taken
    E.EXIF_FLASH = 1;
    E.EXIF_ISOSPEEDRATINGS[0] = 200;
    E.EXIF_FOCALLENGTH = 35;
    E.EXIF_METERINGMODE = 5;
    E.EXIF_EXPOSUREPROGRAM = 2;
    E.EXIF_EXPOSUREBIASVALUE = -1;
    E.EXIF_MAXAPERTUREVALUE = 3;
    E.EXIF_DATETIMEORIGINAL = "2020:01:02 03:04:05";
    E.EXIF_DATETIMEDIGITIZED = "2020:01:02 03:04:06";
    E.EXIF_SOFTWARE = "dcraw v9.28";
  });
  // Both have EXIF: the listed values come over, the rest stays the RAW file's.
  TPxBitmap B;
  TIOParamsVals P;
  P.EXIF_HASEXIF = true;
  P.EXIF_MAKE = "RawMake";
  P.EXIF_EXPOSURETIME = 0.01;
  P.EXIF_SOFTWARE = "Camera 1.0";
  ASSERT_TRUE(Read(T, "jpeg", B, P, false, Jpeg));
  EXPECT_EQ(P.EXIF_MAKE, "RawMake");
  EXPECT_DOUBLE_EQ(P.EXIF_FNUMBER, 2.8);
  EXPECT_DOUBLE_EQ(P.EXIF_EXPOSURETIME, 0.01);
  EXPECT_EQ(P.EXIF_FLASH, 1);
  EXPECT_EQ(P.EXIF_ISOSPEEDRATINGS[0], 200);
  EXPECT_DOUBLE_EQ(P.EXIF_FOCALLENGTH, 35);
  EXPECT_EQ(P.EXIF_METERINGMODE, 5);
  EXPECT_EQ(P.EXIF_EXPOSUREPROGRAM, 2);
  EXPECT_NEAR(P.EXIF_EXPOSUREBIASVALUE, -1, 1e-9);
  EXPECT_NEAR(P.EXIF_MAXAPERTUREVALUE, 3, 1e-9);
  EXPECT_EQ(P.EXIF_DATETIMEORIGINAL, "2020:01:02 03:04:05");
  EXPECT_EQ(P.EXIF_DATETIMEDIGITIZED, "2020:01:02 03:04:06");
  EXPECT_EQ(P.EXIF_SOFTWARE, "Camera 1.0");
  // Only the JPEG has EXIF: all of its parameters, the type kept, "DCRAW" software emptied.
  TIOParamsVals Q;
  ASSERT_TRUE(Read(T, "jpeg", B, Q, false, Jpeg));
  EXPECT_TRUE(Q.EXIF_HASEXIF);
  EXPECT_EQ(Q.EXIF_MAKE, "JpegMake");
  EXPECT_EQ(Q.FILETYPE, T);
  EXPECT_TRUE(Q.EXIF_SOFTWARE.isEmpty());
}

TEST_F(ExtIOPluginTest, WritesThroughThePluginAndReportsItsFailure) {
  const int T = AddExtIOPlugin(FakePlugin("plain"));
  twtest::TempDir Dir;
  TPxBitmap B;
  B.Allocate(2, 1, pxRGB24);
  std::memcpy(B.GetScanline(0), "\x01\x02\x03\x04\x05\x06", 6);
  TImgIO IO;
  IO.SetAttachedPxBitmap(&B);
  IO.IOParams()->FILETYPE = T;
  IO.SaveToFile(Dir.file("a.fka"));
  EXPECT_FALSE(IO.AbortFlag());
  const QByteArray Out = twtest::ReadFile(Dir.file("a.fka"));
  ASSERT_EQ(Out.size(), 4 + 12 + 6);
  EXPECT_EQ(Out.left(4), "FAKE");
  EXPECT_EQ(Out.mid(16), QByteArray("\x03\x02\x01\x06\x05\x04", 6));
  // A failed write fails the save and leaves the old file.
  IO.IOParams()->RAW_CAMERA = "failwrite";
  IO.SaveToFile(Dir.file("a.fka"));
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(twtest::ReadFile(Dir.file("a.fka")), Out);
  IO.SetAttachedPxBitmap(nullptr);
}

TEST_F(ExtIOPluginTest, ContentTestAndLoadByExtension) {
  const int T = AddExtIOPlugin(FakePlugin("plain"));
  TMemoryStream S;
  S.WriteBuffer("FAKE", 4);
  S.SetPosition(0);
  EXPECT_TRUE(ExtIOPluginTry(&S, T));
  S.SetSize(0);
  S.WriteBuffer("JUNK", 4);
  S.SetPosition(0);
  EXPECT_FALSE(ExtIOPluginTry(&S, T));
  EXPECT_FALSE(ExtIOPluginTry(&S, 12345));
  twtest::TempDir Dir;
  ASSERT_TRUE(twtest::WriteFile(Dir.file("x.fka"), "FAKE"));
  TImgIO IO;
  IO.LoadFromFile(Dir.file("x.fka"));
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 4); // the fake's default size
  EXPECT_EQ(IO.IOParams()->FILETYPE, T);
  // Type 20 reads through the plug-in serving the suffix, else the one taking the content.
  ASSERT_TRUE(twtest::WriteFile(Dir.file("y.bin"), "FAKE"));
  IO.LoadFromFileRAW(Dir.file("y.bin"));
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 4);
}

TEST(ExtIOPluginNone, RawTypeWithoutPluginFails) {
  twtest::TempDir Dir;
  ASSERT_TRUE(twtest::WriteFile(Dir.file("x.crw"), "FAKE"));
  TImgIO IO;
  IO.LoadFromFileRAW(Dir.file("x.crw"));
  EXPECT_TRUE(IO.AbortFlag());
  TMemoryStream S;
  S.WriteBuffer("FAKE", 4);
  S.SetPosition(0);
  IO.SetAbortFlag(false);
  IO.LoadFromStreamRAW(&S);
  EXPECT_TRUE(IO.AbortFlag());
  IO.SetAbortFlag(false);
  IO.LoadFromFile(Dir.file("x.crw"));
  EXPECT_TRUE(IO.AbortFlag());
}

TEST_F(ExtIOPluginTest, UnsafePluginIsNeverEnteredTwiceAtOnce) {
  const int T = AddExtIOPlugin(FakePlugin("plain"));
  std::atomic<int> Overlaps{0};
  auto Work = [&] {
    for (int I = 0; I < 10; ++I) {
      TPxBitmap B;
      TIOParamsVals P;
      Read(T, "w=2 h=2 fmt=5", B, P);
      if (P.RAW_CAMERA == "overlap")
        ++Overlaps;
    }
  };
  std::vector<std::thread> Threads;
  for (int I = 0; I < 4; ++I)
    Threads.emplace_back(Work);
  for (auto &Th : Threads)
    Th.join();
  EXPECT_EQ(Overlaps, 0);
}
