// Photoshop files against ImageMagick's merged image, hand-built modes, and the files refused.

#include <gtest/gtest.h>

#include "OracleFixture.h"
#include "formats/psd/GraphicX.h"
#include "imagecore/PxPackBits.h"

using namespace oracle;

namespace {

QByteArray BE16(int V) {
  return QByteArray(1, char(V >> 8)) + char(V);
}
QByteArray BE32(uint32_t V) {
  return BE16(int(V >> 16)) + BE16(int(V & 0xFFFF));
}

// A PSD by hand: raw planes (Compression 0) or whatever Data holds after the compression word.
QByteArray MakePSD(int Channels, int W, int H, int Depth, int Mode, const QByteArray &ModeData, int Compression,
                   const QByteArray &Data, const char *Signature = "8BPS", int Version = 1) {
  return QByteArray(Signature, 4) + BE16(Version) + QByteArray(6, 0) + BE16(Channels) + BE32(H) + BE32(W) +
         BE16(Depth) + BE16(Mode) + BE32(ModeData.size()) + ModeData + BE32(0) + BE32(0) + BE16(Compression) + Data;
}

TPicture LoadPsd(const QByteArray &File) {
  TMemoryStream S;
  S.Write(File.constData(), File.size());
  S.SetPosition(0);
  TPxBitmap B;
  LoadPSDIntoPxBitmap(&S, &B);
  return FromBitmap(B);
}

} // namespace

// What ImageMagick writes, 8 and 16 bits, raw and PackBits: our merged image equals its decode
// (16-bit samples and CMYK within 1).
TEST(Psd, ReadsWhatImageMagickWrites) {
  twtest::TempDir Dir;
  WritePAM(Dir.file("src.pam"), Pattern(31, 17));
  WritePAM(Dir.file("alpha.pam"), Pattern(31, 17, true), true);
  const struct {
    const char *Name;
    QStringList Options;
    bool Alpha;
    int Tol;
  } Cases[] = {
      {"rgb", {"-depth", "8"}, false, 0},
      {"rgbraw", {"-depth", "8", "-compress", "none"}, false, 0},
      {"rgba", {"-depth", "8"}, true, 0},
      {"grey", {"-depth", "8", "-colorspace", "gray"}, false, 0},
      {"cmyk", {"-depth", "8", "-colorspace", "cmyk"}, false, 1},
      {"indexed", {"-depth", "8", "-colors", "30", "-type", "palette"}, false, 1},
      {"rgb16", {"-depth", "16"}, false, 1},
      {"grey16", {"-depth", "16", "-colorspace", "gray"}, false, 1},
      {"cmyk16", {"-depth", "16", "-colorspace", "cmyk"}, false, 1},
      // A channel after the colour channels is alpha, in CMYK and Lab as in RGB.
      {"cmyk-alpha", {"-depth", "8", "-colorspace", "cmyk"}, true, 1},
      {"lab-alpha", {"-depth", "8", "-colorspace", "Lab"}, true, 3},
  };
  for (const auto &C : Cases) {
    const QString F = Dir.file(QString(C.Name) + ".psd");
    Tool(Convert, QStringList{Dir.file(C.Alpha ? "alpha.pam" : "src.pam")} + C.Options + QStringList{F});
    TPicture Ours = LoadPsd(twtest::ReadFile(F));
    // ImageMagick cannot read back its indexed PSD: the same quantisation saved as PNG stands in.
    QString Source = F + "[0]";
    if (QString(C.Name) == "indexed") {
      Source = Dir.file("indexed.png");
      Tool(Convert, QStringList{Dir.file("src.pam")} + C.Options + QStringList{Source});
    }
    const TPicture Theirs = MagickDecode(Source, {"-colorspace", "sRGB"});
    // ImageMagick un-mattes the merged colours of partly transparent pixels from white (which
    // its own writer did not matte): colours are compared where the pixel is opaque.
    for (size_t I = 0; C.Alpha && I < Theirs.Px.size(); I += 4)
      if (Theirs.Px[I + 3] != 255)
        std::copy(&Theirs.Px[I], &Theirs.Px[I + 3], &Ours.Px[I]);
    ExpectClose(Ours, Theirs, C.Tol, C.Alpha, C.Name);
  }
}

// Modes no tool here writes, built by hand.
TEST(Psd, BitmapLabAndPalettes) {
  // Bitmap mode: a 1-bit image, set bits black.
  TMemoryStream S;
  const QByteArray Bits = MakePSD(1, 8, 1, 1, 0, {}, 0, QByteArray("\x0F", 1));
  TPSDGraphic G;
  S.Write(Bits.constData(), Bits.size());
  S.SetPosition(0);
  G.LoadFromStream(&S);
  EXPECT_EQ(G.PixelFormat(), pf1bit);
  EXPECT_EQ(G.ColorTable()[0], qRgb(255, 255, 255));
  EXPECT_EQ(G.ColorTable()[1], qRgb(0, 0, 0));
  const TPicture Mono = LoadPsd(Bits);
  EXPECT_EQ(Mono.At(0, 0)[0], 255);
  EXPECT_EQ(Mono.At(7, 0)[0], 0);

  // Lab: white, black, L 50 grey through the sRGB curve (other programs show 119), a red.
  const QByteArray L("\xFF\x00\x80\x88", 4), A("\x80\x80\x80\xD0", 4), B("\x80\x80\x80\xB0", 4);
  const TPicture Lab = LoadPsd(MakePSD(3, 4, 1, 8, 9, {}, 0, L + A + B));
  EXPECT_EQ(Lab.At(0, 0)[0], 255);
  EXPECT_EQ(Lab.At(0, 0)[2], 255);
  EXPECT_EQ(Lab.At(1, 0)[1], 0);
  EXPECT_NEAR(Lab.At(2, 0)[0], 119, 2);
  EXPECT_NEAR(Lab.At(2, 0)[2], 119, 2);
  EXPECT_GT(Lab.At(3, 0)[0], 200); // L 53, a 80, b 48: a strong red
  EXPECT_LT(Lab.At(3, 0)[1], 60);

  // Indexed: planes of reds, greens, blues; mode data past 768 bytes is skipped.
  QByteArray Pal(768 + 10, 0);
  Pal[1] = char(200), Pal[256 + 1] = char(100), Pal[512 + 1] = char(50);
  const TPicture Idx = LoadPsd(MakePSD(1, 2, 1, 8, 2, Pal, 0, QByteArray("\x00\x01", 2)));
  EXPECT_EQ(Idx.At(1, 0)[0], 200);
  EXPECT_EQ(Idx.At(1, 0)[1], 100);
  EXPECT_EQ(Idx.At(1, 0)[2], 50);

  // Version 2 reads; a compression word of 2 reads raw data; PackBits rows past their length
  // are cut and the next row starts at its own count.
  const QByteArray Grey("\x10\x20\x30\x40", 4);
  EXPECT_EQ(LoadPsd(MakePSD(1, 2, 2, 8, 1, {}, 2, Grey, "8BPS", 2)).At(1, 1)[0], 0x40);
  const QByteArray Packed = BE16(3) + BE16(2) + QByteArray("\xFD\x07\x00", 3) + QByteArray("\xFF\x09", 2);
  const TPicture P = LoadPsd(MakePSD(1, 2, 2, 8, 1, {}, 1, Packed));
  EXPECT_EQ(P.At(1, 0)[0], 7);
  EXPECT_EQ(P.At(0, 1)[0], 9);
}

TEST(Psd, RefusedFiles) {
  const QByteArray Px(12, 0);
  const struct {
    const char *Name;
    QByteArray File;
  } Cases[] = {
      {"lower-case signature", MakePSD(3, 2, 2, 8, 3, {}, 0, Px, "8bps")},
      {"depth 0", MakePSD(3, 2, 2, 0, 3, {}, 0, Px)},
      {"depth 32", MakePSD(3, 2, 2, 32, 3, {}, 0, Px)},
      {"no channels", MakePSD(0, 2, 2, 8, 1, {}, 0, Px)},
      {"two channels for RGB", MakePSD(2, 2, 2, 8, 3, {}, 0, Px)},
      {"mode 5", MakePSD(1, 2, 2, 8, 5, {}, 0, Px)},
      {"16-bit indexed", MakePSD(1, 2, 2, 16, 2, QByteArray(768, 0), 0, Px)},
      {"size past the limit", MakePSD(3, 70000, 70000, 8, 3, {}, 0, Px)},
      {"truncated", MakePSD(3, 200, 200, 8, 3, {}, 0, Px)},
      // A PackBits row-count table declared far past the file: refused before allocating it.
      {"row-count table past the end", MakePSD(64, 1, 1 << 24, 8, 3, {}, 1, QByteArray(16, 0))},
  };
  for (const auto &C : Cases)
    EXPECT_THROW(LoadPsd(C.File), Exception) << C.Name;
  TPSDGraphic G;
  const QByteArray Lower = MakePSD(3, 2, 2, 8, 3, {}, 0, Px, "8bps");
  TMemoryStream S;
  S.Write(Lower.constData(), Lower.size());
  S.SetPosition(0);
  EXPECT_TRUE(G.CanLoad(&S)); // only the can-load test ignores case
  EXPECT_EQ(S.Position(), 0);
}

TEST(Psd, PackBitsAndRegistry) {
  uint8_t Out[6] = {};
  const uint8_t In[] = {0x02, 'a', 'b', 'c', 0xFE, 'z', 0x80, 0x05, 'q'};
  size_t Written = 0;
  PackBitsDecode(In, sizeof In, Out, sizeof Out, &Written);
  EXPECT_EQ(Written, 6u);
  EXPECT_EQ(QByteArray(reinterpret_cast<char *>(Out), 6), "abczzz");
  // A literal run past the data stops at the data.
  PackBitsDecode(In + 6, 3, Out, sizeof Out, &Written);
  EXPECT_EQ(Written, 1u);
  EXPECT_TRUE(TFileFormatList::Instance().GraphicForFile("/x/a.PSD"));
  EXPECT_FALSE(TFileFormatList::Instance().GraphicForFile("/x/a.psb"));
  EXPECT_FALSE(TFileFormatList::Instance().RegisterFileFormat("psd", {}, "Other", [] { return nullptr; }));
}

TEST(Psd, TransparencyOfAnRGBAFileReachesTheViews) {
  // Views draw an alpha channel marked fully opaque as opaque: a 4-channel RGB file's alpha must
  // not carry that mark, a 3-channel one gets no alpha channel.
  const QByteArray Planes = QByteArray("\x10\x20") + QByteArray("\x30\x40") + QByteArray("\x50\x60") +
                            QByteArray("\x00\xFF", 2);
  TPxBitmap B;
  TMemoryStream S;
  const QByteArray File = MakePSD(4, 2, 1, 8, 3, {}, 0, Planes);
  S.Write(File.constData(), File.size());
  S.SetPosition(0);
  LoadPSDIntoPxBitmap(&S, &B);
  ASSERT_TRUE(B.HasAlphaChannel());
  EXPECT_FALSE(B.GetAlphaChannel()->Full());
  EXPECT_EQ(B.GetAlphaChannel()->GetScanline(0)[0], 0);
  EXPECT_EQ(B.GetAlphaChannel()->GetScanline(0)[1], 255);
  TMemoryStream S3;
  const QByteArray Opaque = MakePSD(3, 2, 1, 8, 3, {}, 0, Planes.left(6));
  S3.Write(Opaque.constData(), Opaque.size());
  S3.SetPosition(0);
  TPxBitmap C;
  LoadPSDIntoPxBitmap(&S3, &C);
  EXPECT_FALSE(C.HasAlphaChannel());
}
