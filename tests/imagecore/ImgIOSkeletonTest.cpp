// The per-format methods on their shared skeleton, with fake codecs: what every load and save
// does around the reader or writer.

#include <functional>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "IOTestUtils.h"
#include "TestUtils.h"
#include "formats/exif/ExifBlock.h"
#include "imagecore/ImgIO.h"

namespace {

// Fake codecs stand in the built-in slots, so what the tests see around the reader or writer is
// the engine's own work. Scope is declared first and thus exists before SetUp replaces the slots.
// Log collects what the writers were given, and Finishes counts finish events.
class ImgIOSkeleton : public ::testing::Test {
protected:
  void SetUp() override {
    InstallFakeCodecs(Log);
    IO.OnFinishWork = [this](QObject *) { ++Finishes; };
  }
  QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files); }
  // Grey is the usual starting image because the savers differ on it: some convert it to 24 bits
  // and others keep it.
  void Gray(int W = 4, int H = 3) { IO.WorkBitmap()->Allocate(W, H, px8Gray); }

  TCodecScope Scope;
  TCodecLog Log;
  TImgIO IO;
  twtest::TempDir Dir;
  int Finishes = 0;
};

} // namespace

TEST_F(ImgIOSkeleton, LoadSteps) {
  twtest::WriteFile(Dir.file("a.png"), "whatever");
  // Leftovers of an earlier image; if the load did not reset them, the next save would write them
  // into the wrong file.
  IO.IOParams()->IPTC_DATASETS.AddItem(2, 5, 1, "x");
  IO.IOParams()->JPEG_MARKERS.AddMarker(0xFE, "c", 1);
  IO.LoadFromFilePNG(Dir.file("a.png"));
  // A reference to the engine's live parameters, so the checks after the second load see its
  // values as well.
  TIOParamsVals &P = *IO.IOParams();
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(P.FILENAME, Dir.file("a.png"));
  EXPECT_EQ(P.FILETYPE, ioPNG);
  EXPECT_EQ(P.DPIX, 300); // 0 and 1 from the reader: the default
  EXPECT_EQ(P.DPIY, 300);
  EXPECT_EQ(P.IPTC_DATASETS.GetCount(), 0); // reset before reading
  EXPECT_EQ(P.JPEG_MARKERS.GetCount(), 0);
  ASSERT_TRUE(IO.WorkBitmap()->HasAlphaChannel()); // the mask became the alpha channel
  EXPECT_EQ(IO.WorkBitmap()->GetAlpha(0, 0), 7);
  // Only the pixel at 0,0 got the mask's 7; its neighbour stays opaque at 255.
  EXPECT_EQ(IO.WorkBitmap()->GetAlpha(1, 0), 255);
  EXPECT_EQ(Finishes, 1);

  // Formats without transparency ignore a mask; stream loads clear FILENAME.
  TMemoryStream S;
  S.WriteBuffer("data", 4);
  S.SetPosition(0);
  // The bitmap still has the alpha channel from the PNG load, so its absence below shows that the
  // JPEG load replaced it.
  IO.LoadFromStreamJpeg(&S);
  EXPECT_FALSE(IO.WorkBitmap()->HasAlphaChannel());
  EXPECT_TRUE(P.FILENAME.isEmpty());
  EXPECT_EQ(P.FILETYPE, ioJPEG);
}

TEST_F(ImgIOSkeleton, ViewDpiFollowsTheTable) {
  TStubView View;
  View.Px = std::make_unique<TPxBitmap>();
  IO.SetAttachedImg(&View);
  twtest::WriteFile(Dir.file("a.ico"), "x");
  // 1 serves as a marker: a load that passes its resolution on turns it into the default 300, and
  // one that does not leaves it.
  View.Dx = 1;
  IO.LoadFromFileICO(Dir.file("a.ico"));
  EXPECT_EQ(View.Dx, 300);
  TMemoryStream S;
  S.WriteBuffer("x", 1);
  // The icon loaders differ here: the file version above updates the view's resolution, the stream
  // version does not.
  for (auto Load : {&TImgIO::LoadFromStreamICO, &TImgIO::LoadFromStreamPXM, &TImgIO::LoadFromStreamWBMP}) {
    View.Dx = 1;
    // The one-byte stream is shared by the loads, so each has to start again at its beginning.
    S.SetPosition(0);
    (IO.*Load)(&S);
    EXPECT_EQ(View.Dx, 1);
  }
  View.Dx = 1;
  S.SetPosition(0);
  IO.LoadFromStreamBMP(&S);
  EXPECT_EQ(View.Dx, 300);
  IO.SetAttachedImg(nullptr);
}

TEST_F(ImgIOSkeleton, MissingFilesAndThrowingReaders) {
  // Both kinds of file loader: the open failure passes after AbortFlag and the finish.
  const std::vector<std::function<void(const QString &)>> Loaders = {
      [&](const QString &N) { IO.LoadFromFileTIFF(N); }, [&](const QString &N) { IO.LoadFromFileGIF(N); },
      [&](const QString &N) { IO.LoadFromFileBMP(N); }, [&](const QString &N) { IO.LoadFromFileJpeg(N); },
      [&](const QString &N) { IO.LoadFromFilePNG(N); }};
  for (const auto &Load : Loaders) {
    IO.SetAbortFlag(false);
    Finishes = 0;
    // The exception reaches the caller, but the flag is set and the finish event fired first, so a
    // caller that tracks work by events is not left waiting.
    EXPECT_THROW(Load(Dir.file("missing")), EFOpenError);
    EXPECT_TRUE(IO.AbortFlag());
    EXPECT_EQ(Finishes, 1);
  }
  IO.SetAbortFlag(false);
  // The same open failure through the general loader ends in AbortFlag without an exception.
  IO.LoadFromFile(Dir.file("missing.tif"));
  EXPECT_TRUE(IO.AbortFlag());

  TIOBuiltinCodec Broken;
  Broken.Read = [](TStream *, TPxBitmap *, TIOParamsVals &, TIOProgressState &, TIOReadRequest &) -> int {
    throw EReadError("corrupt");
  };
  SetBuiltinCodec(ioTGA, Broken);
  twtest::WriteFile(Dir.file("b.tga"), "x");
  Finishes = 0;
  // A failure inside the reader follows the same path as a failed open: flag, one finish event,
  // then the exception.
  EXPECT_THROW(IO.LoadFromFileTGA(Dir.file("b.tga")), EReadError);
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(Finishes, 1);
  IO.SetAbortFlag(false);
  IO.LoadFromFile(Dir.file("b.tga"));
  EXPECT_TRUE(IO.AbortFlag());
}

TEST_F(ImgIOSkeleton, PixelFormatRulePerSaver) {
  // Grey goes to 24 bits for JPEG, PCX, TGA, ICO, both JPEG 2000 types, WBMP, PS and PDF, while
  // TIFF, GIF, BMP, PNG and DCX keep what they get. PCX and DCX thus differ, although both are PCX
  // images. The one-bit row shows that even a converting saver leaves such images alone.
  struct {
    void (TImgIO::*Save)(TStream *);
    TPxPixelFormatId From, After;
  } Cases[] = {
      {&TImgIO::SaveToStreamJpeg, px8Gray, pxRGB24},  {&TImgIO::SaveToStreamPCX, px8Palette, pxRGB24},
      {&TImgIO::SaveToStreamTGA, px8Gray, pxRGB24},   {&TImgIO::SaveToStreamICO, px8Gray, pxRGB24},
      {&TImgIO::SaveToStreamJP2, px8Gray, pxRGB24},   {&TImgIO::SaveToStreamJ2K, px8Gray, pxRGB24},
      {&TImgIO::SaveToStreamWBMP, px8Gray, pxRGB24},  {&TImgIO::SaveToStreamPS, px8Gray, pxRGB24},
      {&TImgIO::SaveToStreamPDF, px8Gray, pxRGB24},   {&TImgIO::SaveToStreamPXM, pxRGB48, pxRGB24},
      {&TImgIO::SaveToStreamJpeg, px1Bit, px1Bit},    {&TImgIO::SaveToStreamTIFF, px8Palette, px8Palette},
      {&TImgIO::SaveToStreamGIF, px8Gray, px8Gray},   {&TImgIO::SaveToStreamBMP, px8Gray, px8Gray},
      {&TImgIO::SaveToStreamPNG, px16Gray, px16Gray}, {&TImgIO::SaveToStreamDCX, px8Gray, px8Gray},
  };
  for (const auto &C : Cases) {
    IO.WorkBitmap()->Allocate(4, 3, C.From);
    TMemoryStream S;
    (IO.*C.Save)(&S);
    // The work bitmap and the format the writer saw are both checked, so converting a temporary
    // copy would fail.
    EXPECT_EQ(IO.WorkBitmap()->GetPixelFormat(), C.After) << int(C.From);
    EXPECT_EQ(Log.WriteFormats.back(), C.After);
  }
  // PNM files keep 48 bits, PNM streams do not; grey goes to 24 bits in both.
  IO.WorkBitmap()->Allocate(4, 3, pxRGB48);
  IO.SaveToFilePXM(Dir.file("a.ppm"));
  // The file saver keeps 48 bits, while the stream saver in the table above brought them down to
  // 24.
  EXPECT_EQ(IO.WorkBitmap()->GetPixelFormat(), pxRGB48);
  Gray();
  IO.SaveToFilePXM(Dir.file("b.pgm"));
  EXPECT_EQ(IO.WorkBitmap()->GetPixelFormat(), pxRGB24);
}

TEST_F(ImgIOSkeleton, StreamHeaderBlocks) {
  IO.SetStreamHeaders(true);
  Gray();
  for (auto [Save, Sig] :
       {std::pair{&TImgIO::SaveToStreamJpeg, "JFIF"}, std::pair{&TImgIO::SaveToStreamTIFF, "TIFF"},
        std::pair{&TImgIO::SaveToStreamPCX, "PCX2"}}) {
    TMemoryStream S;
    // Bytes ahead of the block show that the length is patched relative to where the block starts,
    // here at 3, and not at the start of the stream.
    S.WriteBuffer("pre", 3);
    (IO.*Save)(&S);
    const QByteArray B(static_cast<const char *>(S.Memory()), int(S.Size()));
    // The block is 12 bytes: four of signature, four zero, then the data length with the low byte
    // first. "image-bytes" has 11 bytes, hence 0x0B; the block itself is not counted.
    EXPECT_EQ(B, QByteArray("pre") + Sig + QByteArray("\0\0\0\0\x0B\0\0\0", 8) + "image-bytes") << Sig;
  }
  // An aborted write: JPEG and TIFF patch the block anyway, PCX leaves the placeholder.
  TIOBuiltinCodec Aborting = FakeCodec(ioPCX, Log);
  Aborting.Write = [](TStream *S, TPxBitmap *, TIOParamsVals &, TIOProgressState &Pr,
                      const TIOWriteRequest &) {
    // Three bytes go out before the abort, so a patched block has a length of 3 to show and an
    // unpatched one stays zero.
    S->WriteBuffer("abc", 3);
    Pr.Abort();
  };
  SetBuiltinCodec(ioPCX, Aborting);
  SetBuiltinCodec(ioJPEG, Aborting);
  TMemoryStream P, J;
  IO.SaveToStreamPCX(&P);
  EXPECT_TRUE(IO.AbortFlag());
  // The twelve zeros are the placeholder that reserves room for the block, because the data length
  // is not known until the writer is done.
  EXPECT_EQ(QByteArray(static_cast<const char *>(P.Memory()), 12), QByteArray(12, '\0'));
  IO.SaveToStreamJpeg(&J);
  EXPECT_EQ(QByteArray(static_cast<const char *>(J.Memory()), 12), QByteArray("JFIF\0\0\0\0\x03\0\0\0", 12));
  // Without StreamHeaders no block.
  IO.SetStreamHeaders(false);
  TMemoryStream N;
  IO.SaveToStreamTIFF(&N);
  // Just the 11 bytes of "image-bytes", with nothing in front.
  EXPECT_EQ(N.Size(), 11);
}

TEST_F(ImgIOSkeleton, StreamHeaderBlocksOnLoad) {
  // -1 cannot be a real position or length, so it marks a reader that has not run.
  int64_t SeenAt = -1, SeenLength = -1;
  TIOBuiltinCodec Reader = FakeCodec(ioJPEG, Log);
  Reader.Read = [&](TStream *S, TPxBitmap *, TIOParamsVals &, TIOProgressState &, TIOReadRequest &R) {
    SeenAt = S->Position();
    SeenLength = R.DataLength;
    char C;
    // The reader takes one byte and leaves the rest, so the end position checked below has to be
    // set by the loader from the block's length.
    S->Read(&C, 1);
    return 0;
  };
  for (int T : {ioJPEG, ioTIFF, ioPCX})
    SetBuiltinCodec(T, Reader);
  auto Stream = [](const QByteArray &B) {
    auto S = std::make_unique<TMemoryStream>();
    S->WriteBuffer(B.constData(), B.size());
    S->SetPosition(0);
    return S;
  };
  // A "JFIF" block is honoured whatever StreamHeaders says; the stream ends after its data.
  auto S = Stream(QByteArray("JFIF\0\0\0\0\x04\0\0\0", 12) + "jpegNEXT");
  IO.LoadFromStreamJpeg(S.get());
  EXPECT_EQ(SeenAt, 12);
  // 12 for the block plus 4 for "jpeg": the stream stands at "NEXT", so the caller can go on
  // reading what follows the image.
  EXPECT_EQ(S->Position(), 16);
  S = Stream("plain jpeg");
  IO.LoadFromStreamJpeg(S.get());
  // Without a block the reader starts where the stream stood, so looking for the signature must
  // not use up data.
  EXPECT_EQ(SeenAt, 0);

  IO.SetStreamHeaders(true);
  S = Stream(QByteArray("TIFF\0\0\0\0\x02\0\0\0", 12) + "ttNEXT");
  IO.LoadFromStreamTIFF(S.get());
  EXPECT_FALSE(IO.AbortFlag());
  // 12 + 2: the length in the block decides where the image ends, however little the reader
  // consumed.
  EXPECT_EQ(S->Position(), 14);
  S = Stream(QByteArray("JUNK\0\0\0\0\x02\0\0\0", 12) + "tt");
  // Put back to the marker, so the check below shows that the wrong signature was refused before
  // the reader ran.
  SeenAt = -1;
  IO.LoadFromStreamTIFF(S.get());
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(SeenAt, -1);
  // A block length past the end of the stream is refused.
  S = Stream(QByteArray("TIFF\0\0\0\0\xFF\0\0\0", 12) + "tt");
  // The block claims 0xFF = 255 bytes while 2 follow it.
  IO.LoadFromStreamTIFF(S.get());
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(SeenAt, -1);
  S = Stream(QByteArray("PCX2\0\0\0\0\x03\0\0\0", 12) + "pcxNEXT");
  IO.LoadFromStreamPCX(S.get());
  EXPECT_EQ(SeenAt, 12);
  // The PCX reader is told the length from the block, 3, so it need not take the end of the stream
  // for the end of the image.
  EXPECT_EQ(SeenLength, 3);
  EXPECT_EQ(S->Position(), 15);
  S = Stream(QByteArray("PCX\0", 4) + "old pcx data");
  IO.LoadFromStreamPCX(S.get());
  // This older block is the four signature bytes alone, so the reader starts at 4.
  EXPECT_EQ(SeenAt, 4);
  // It states no length, so the whole stream size is handed over: 4 + 12 = 16.
  EXPECT_EQ(SeenLength, S->Size());
  S = Stream("ZZZZ and more");
  IO.LoadFromStreamPCX(S.get());
  // With StreamHeaders on, data that starts with neither PCX signature is refused and not tried as
  // a plain image.
  EXPECT_TRUE(IO.AbortFlag());
}

TEST_F(ImgIOSkeleton, ExifNormalisationOnFileSaves) {
  Gray(6, 5);
  TIOParamsVals &P = *IO.IOParams();
  // A three-digit version gets a trailing zero, a good one stays, and one that is too low or not a
  // number becomes "0210". The last row shows that nothing is changed when the image has no EXIF.
  struct {
    const char *Version;
    bool HasExif;
    const char *Expected;
  } Versions[] = {{"021", true, "0210"},
                  {"0220", true, "0220"},
                  {"0009", true, "0210"},
                  {"abcd", true, "0210"},
                  {"021", false, "021"}};
  for (const auto &V : Versions) {
    P.EXIF_HASEXIF = V.HasExif;
    P.EXIF_EXIFVERSION = V.Version;
    IO.SaveToFileTIFF(Dir.file("n.tif"));
    EXPECT_EQ(P.EXIF_EXIFVERSION, V.Expected) << V.Version;
  }
  // Orientations run from 1 to 8; a value outside, such as 0 or 9, becomes 1, and 5 is kept.
  for (auto [In, Out] : {std::pair{0, 1}, std::pair{9, 1}, std::pair{5, 5}}) {
    P.SetEXIFOrientation(In);
    IO.SaveToFileJpeg(Dir.file("n.jpg"));
    EXPECT_EQ(P.EXIF_ORIENTATION, Out);
    // The TIFF field is set along with the EXIF one, so the two cannot disagree in the saved file.
    EXPECT_EQ(P.TIFF_ORIENTATION, Out);
  }
  P.EXIF_XRESOLUTION = 0;
  // Negative on purpose: it counts as missing, just like the 0 above.
  P.EXIF_YRESOLUTION = -3;
  P.EXIF_RESOLUTIONUNIT = 0;
  P.DPIX = P.DPIY = 300;
  IO.SaveToFileJpeg(Dir.file("n.jpg"));
  // Missing EXIF resolutions come from the image's own, which stays.
  EXPECT_EQ(P.EXIF_XRESOLUTION, 300);
  EXPECT_EQ(P.DPIX, 300);
  EXPECT_EQ(P.DPIY, 300);
  EXPECT_EQ(P.EXIF_RESOLUTIONUNIT, 2);
  // The size fields take the bitmap's real 6 x 5, whatever they held before.
  EXPECT_EQ(P.EXIF_EXIFIMAGEWIDTH, 6);
  EXPECT_EQ(P.EXIF_EXIFIMAGEHEIGHT, 5);
  // Stream saves leave the fields alone.
  P.SetEXIFOrientation(0);
  TMemoryStream S;
  IO.SaveToStreamJpeg(&S);
  EXPECT_EQ(P.EXIF_ORIENTATION, 0);
}

TEST_F(ImgIOSkeleton, MarkerUpdate) {
  Gray();
  TIOParamsVals &P = *IO.IOParams();
  TPxMarkerList &M = P.JPEG_MARKERS;
  // The 29 bytes include the zero that ends the prefix, which belongs to the signature of such a
  // segment.
  const QByteArray Xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x/>";
  M.AddMarker(0xE1, Xmp.constData(), Xmp.size());
  // XMP and EXIF share the marker type 0xE1, so the save has to look at the content to find the
  // one to replace.
  M.AddMarker(0xE1, "Exif\0\0old", 9);
  M.AddMarker(0xFE, "comment", 7);
  P.EXIF_HASEXIF = true;
  P.EXIF_MAKE = "NewMake";
  P.IPTC_DATASETS.AddItem(2, 120, 7, "caption");
  TMemoryStream S;
  IO.SaveToStreamJpeg(&S);
  // The old EXIF was replaced where it stood and one marker was appended for IPTC: XMP, EXIF,
  // comment, 0xED.
  ASSERT_EQ(M.GetCount(), 4);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(M.GetMarkerData(0)), M.GetMarkerLength(0)), Xmp);
  const QByteArray Exif(reinterpret_cast<const char *>(M.GetMarkerData(1)), M.GetMarkerLength(1));
  TIOParamsVals R;
  // Parsing the segment back proves that it was built anew from the fields and is not the "old"
  // bytes.
  ASSERT_TRUE(ReadExifFromApp1(Exif.constData(), Exif.size(), R));
  EXPECT_EQ(R.EXIF_MAKE, "NewMake");
  EXPECT_EQ(M.GetMarkerType(3), 0xED);
  EXPECT_TRUE(QByteArray(reinterpret_cast<const char *>(M.GetMarkerData(3)), 13) == "Photoshop 3.0");

  // Cleared IPTC removes the APP13; an APP1 that is not EXIF is followed by a new EXIF one.
  P.IPTC_DATASETS.Clear();
  // Takes out the EXIF segment and leaves the XMP one as the sole marker of type 0xE1.
  M.DeleteMarker(1);
  IO.SaveToStreamJpeg(&S);
  EXPECT_EQ(M.IndexOfType(0xED), -1);
  EXPECT_EQ(M.GetMarkerType(0), 0xE1);
  // The new EXIF segment comes after XMP and the comment, so XMP was not mistaken for EXIF and
  // overwritten.
  EXPECT_EQ(M.GetMarkerType(2), 0xE1);
  // IPTC read from the file and not changed stays as the file had it.
  M.Clear();
  P.EXIF_HASEXIF = false;
  M.AddMarker(0xED, "file's own", 10);
  // Data loaded from a buffer does not count as changed, unlike items put in with AddItem, so the
  // save has no reason to rebuild the segment.
  P.IPTC_DATASETS.LoadFromBuffer("\x1C\x02\x05\x00\x01x", 6);
  IO.SaveToStreamJpeg(&S);
  // The ten bytes of "file's own"; a rebuilt segment would have another length.
  EXPECT_EQ(M.GetMarkerLength(0), 10);
}

TEST_F(ImgIOSkeleton, BlocksASegmentCannotHoldFailTheSave) {
  Gray();
  twtest::WriteFile(Dir.file("keep.jpg"), "the old file");
  // A JPEG segment states its length in 16 bits, so it cannot exceed 65535 bytes; 70000 does not
  // fit.
  const QByteArray Big(70000, 'i');
  IO.IOParams()->IPTC_DATASETS.AddItem(2, 120, Big.size(), Big.constData());
  IO.SaveToFileJpeg(Dir.file("keep.jpg"));
  EXPECT_TRUE(IO.AbortFlag());
  // The blocks are built before the writer is called, so the save stops with the old file still
  // untouched.
  EXPECT_TRUE(Log.Writes.empty());
  EXPECT_EQ(twtest::ReadFile(Dir.file("keep.jpg")), "the old file");
  EXPECT_EQ(Files(), QStringList{"keep.jpg"});
}

TEST_F(ImgIOSkeleton, FailedSavesLeaveTheTargetWhole) {
  Gray();
  const QString Target = Dir.file("t.bmp");
  twtest::WriteFile(Target, "old bytes");
  // The group may read but not write, a set of rights that a freshly created file would not
  // necessarily get.
  QFile::setPermissions(Target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
  TIOBuiltinCodec C = FakeCodec(ioBMP, Log);
  C.Write = [](TStream *S, TPxBitmap *, TIOParamsVals &, TIOProgressState &Pr, const TIOWriteRequest &) {
    S->WriteBuffer("partial", 7);
    Pr.Abort();
  };
  SetBuiltinCodec(ioBMP, C);
  IO.SaveToFileBMP(Target);
  EXPECT_TRUE(IO.AbortFlag());
  // The "partial" bytes went somewhere other than the target, which is replaced only after a write
  // that succeeded.
  EXPECT_EQ(twtest::ReadFile(Target), "old bytes");
  EXPECT_EQ(Files(), QStringList{"t.bmp"});
  C.Write = [](TStream *S, TPxBitmap *, TIOParamsVals &, TIOProgressState &, const TIOWriteRequest &) {
    S->WriteBuffer("partial", 7);
    throw EWriteError("disk full");
  };
  SetBuiltinCodec(ioBMP, C);
  Finishes = 0;
  // An abort ends the save quietly, while a writer's exception is passed on; the clean-up of the
  // unfinished file has to work on both paths.
  EXPECT_THROW(IO.SaveToFileBMP(Target), EWriteError);
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(Finishes, 1);
  EXPECT_EQ(twtest::ReadFile(Target), "old bytes");
  EXPECT_EQ(Files(), QStringList{"t.bmp"});
  // A good save replaces the file and keeps its permissions.
  SetBuiltinCodec(ioBMP, FakeCodec(ioBMP, Log));
  IO.SaveToFile(Target);
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(twtest::ReadFile(Target), "image-bytes");
  // Qt reports the rights of the current user next to those of the owner, so the two User flags
  // appear although they were not set above.
  EXPECT_EQ(QFile::permissions(Target), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadUser |
                                            QFileDevice::WriteUser);
  // A folder that takes no files: the save fails before any byte is written.
  EXPECT_THROW(IO.SaveToFileBMP(Dir.file("no/such/dir/x.bmp")), EFCreateError);
  EXPECT_TRUE(IO.AbortFlag());
}

TEST_F(ImgIOSkeleton, PngBackgroundAndIconSizes) {
  TIOBuiltinCodec Png = FakeCodec(ioPNG, Log);
  TPxPixelBGR24 SeenBackground;
  Png.Read = [&](TStream *, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &, TIOReadRequest &) {
    // The field carries the colour both ways: the engine puts its background there before the read
    // and takes back what the reader leaves.
    SeenBackground = P.PNG_BACKGROUND;
    P.PNG_BACKGROUND = PxBGR(0, 255, 0);
    B->Allocate(1, 1, pxRGB24);
    return 0;
  };
  SetBuiltinCodec(ioPNG, Png);
  twtest::WriteFile(Dir.file("p.png"), "x");
  IO.SetBackground(0x0000FF); // red
  IO.LoadFromFilePNG(Dir.file("p.png"));
  // The engine's colours keep red in the low byte, so 0x0000FF arrives as red 255, green 0, blue
  // 0.
  EXPECT_EQ(SeenBackground, PxBGR(255, 0, 0));
  EXPECT_EQ(IO.Background(), 0x00FF00);

  // Writers that store transparency get a mask only when there is an alpha channel.
  TMemoryStream S;
  IO.SaveToStreamPNG(&S);
  EXPECT_FALSE(Log.Masks.back());
  // Asking for the channel is enough to create it, which is what makes the next save pass a mask.
  IO.WorkBitmap()->GetAlphaChannel();
  IO.SaveToStreamPNG(&S);
  EXPECT_TRUE(Log.Masks.back());

  TIOParamsVals &P = *IO.IOParams();
  P.ICO_SIZES[1] = TIcoSize{32, 32};
  // A size with a zero side ends the list, so the valid 16 x 16 after it is not counted and the
  // writer gets 2.
  P.ICO_SIZES[2] = TIcoSize{0, 16};
  P.ICO_SIZES[3] = TIcoSize{16, 16};
  IO.SaveToStreamICO(&S);
  EXPECT_EQ(Log.IcoCounts.back(), 2);
}

TEST_F(ImgIOSkeleton, SaveToTextKinds) {
  TPxFileFormatEntry E;
  E.FileType = ioPlugin + 9;
  E.FullName = "Bytes";
  QByteArray Payload;
  // Payload is captured by reference, so the same record writes whatever the test puts there
  // before the next save.
  E.WriteFunction = [&](TStream *S, TPxBitmap *, TIOParamsVals &, TIOProgressState &) {
    S->WriteBuffer(Payload.constData(), Payload.size());
  };
  RegisterFileFormat(E);
  IO.WorkBitmap()->Allocate(2, 1, pxRGB24);
  Payload = QByteArray("\x01\xAB\xFF", 3);
  IO.SaveToText(Dir.file("img.data.txt"), ioPlugin + 9, 0);
  EXPECT_EQ(twtest::ReadFile(Dir.file("img.data.txt")),
            "const\n  img_data.txt_Size = 3;\n  img_data.txt : array [0..img_data.txt_Size-1] of byte = (\n"
            "    $01,$AB,$FF);\n");
  IO.SaveToText(Dir.file("c.h"), ioPlugin + 9, 1);
  EXPECT_EQ(twtest::ReadFile(Dir.file("c.h")), "\\\\ Size=3\n0x01,0xAB,0xFF\n");
  IO.SaveToText(Dir.file("b64.txt"), ioPlugin + 9, 2);
  // Three bytes give exactly four Base64 characters, so no padding appears.
  EXPECT_EQ(twtest::ReadFile(Dir.file("b64.txt")), "Aav/\n");
  // Long data wraps after 70 characters.
  Payload = QByteArray(40, '\x11');
  IO.SaveToText(Dir.file("long.txt"), ioPlugin + 9, 1);
  const QList<QByteArray> Lines = twtest::ReadFile(Dir.file("long.txt")).split('\n');
  // A byte takes five characters, "0x11,". Fourteen make 70, which is not yet past the limit; the
  // fifteenth makes 75 and ends the line.
  EXPECT_EQ(Lines[1], QByteArray("0x11,").repeated(15));
  // The size line, then 15 + 15 + 10 bytes, and the empty piece after the last line break.
  EXPECT_EQ(Lines.size(), 5);
  // Text art: black "W", white " ".
  IO.WorkBitmap()->Fill(0);
  IO.WorkBitmap()->GetPixelRGB24Address(1, 0)[0] = PxBGR(255, 255, 255);
  IO.SaveToText(Dir.file("art.txt"), 0, 3);
  EXPECT_EQ(twtest::ReadFile(Dir.file("art.txt")), "W \n");
  IO.WorkBitmap()->Allocate(2, 1, px8Gray);
  IO.SaveToText(Dir.file("none.txt"), 0, 3);
  // Text art gives nothing for a grey image, but the file is still created.
  EXPECT_EQ(twtest::ReadFile(Dir.file("none.txt")), "");
  // An image that cannot be saved gives no text file.
  IO.SaveToText(Dir.file("fail.txt"), ioPlugin + 77, 0);
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_FALSE(QFile::exists(Dir.file("fail.txt")));
  // The record's writer refers to the local Payload, so it must not stay registered after the test
  // ends.
  UnregisterFileFormat(ioPlugin + 9);
}

TEST_F(ImgIOSkeleton, Counters) {
  // A TIFF of two pages, a DCX of two, an icon directory of three.
  const QByteArray Tiff =
      QByteArray("II*\0\x08\0\0\0", 8) + QByteArray("\0\0\x0E\0\0\0", 6) + QByteArray("\0\0\0\0\0\0", 6);
  // These files are 20, 16 and 6 bytes long and hold no pixels: the counters go by the directories
  // and do not decode an image.
  twtest::WriteFile(Dir.file("a.tif"), Tiff);
  EXPECT_EQ(TIFFPageCountOfFile(Dir.file("a.tif")), 2);
  twtest::WriteFile(Dir.file("a.dcx"), QByteArray("\xB1\x68\xDE\x3A\x10\0\0\0\x10\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(DCXPageCountOfFile(Dir.file("a.dcx")), 2);
  twtest::WriteFile(Dir.file("a.ico"), QByteArray("\0\0\x01\0\x03\0", 6));
  EXPECT_EQ(ICOImageCountOfFile(Dir.file("a.ico")), 3);
  EXPECT_THROW(TIFFPageCountOfFile(Dir.file("missing.tif")), EFOpenError);
  // A missing GIF counts as 0 frames, whereas the TIFF counter lets the open failure through, so
  // callers have to treat the two differently.
  EXPECT_EQ(GIFFrameCountOfFile(Dir.file("missing.gif")), 0);
  TIOBuiltinCodec Jpeg = FakeCodec(ioJPEG, Log);
  Jpeg.Qualities = [](TStream *) { return std::vector<int>{75, 80}; };
  SetBuiltinCodec(ioJPEG, Jpeg);
  // The mean of the tables' qualities without its fraction: (75 + 80) / 2 = 77.5 gives 77. The
  // fake ignores the stream, so an icon file will do as long as it can be opened.
  EXPECT_EQ(JpegQualityOfFile(Dir.file("a.ico")), 77);
  Jpeg.Qualities = [](TStream *) { return std::vector<int>{}; };
  SetBuiltinCodec(ioJPEG, Jpeg);
  // With no qualities found the answer is 0, and the mean is not taken over an empty list.
  EXPECT_EQ(JpegQualityOfFile(Dir.file("a.ico")), 0);
}
