// The JPEG reader against plain libjpeg decodes of the same bytes, its scale choice, damaged
// and foreign input, and the codec's message texts.

#include <functional>

#include <jerror.h>

#include <gtest/gtest.h>

#include "CodecFixtures.h"
#include "formats/jpeg/jpegfilt.h"
#include "formats/jpeg/jpegfilt_p.h"
#include "imagecore/ColorConvert.h"
#include "imagecore/ImgIODefs.h"

using namespace codecfix;

namespace {

// CMYK in the container's layout (the complements an Adobe file stores) as B, G, R.
Bytes CmykToRGB(const Bytes &Cmyk) {
  const int N = int(Cmyk.size() / 4);
  Bytes Bgr(size_t(N) * 3), Rgb;
  ConvertColorRun(Cmyk.data(), ccCMYK, Bgr.data(), nullptr, nullptr, N, ccBGR24);
  for (int I = 0; I < N; ++I)
    Rgb.insert(Rgb.end(), {Bgr[3 * I + 2], Bgr[3 * I + 1], Bgr[3 * I]});
  return Rgb;
}

struct TVariant {
  const char *Name;
  std::function<void(TJpegFields &)> Setup;
};

} // namespace

TEST(JpegRead, DecodeEqualsLibjpeg) {
  const std::vector<TVariant> Variants = {
      {"4:4:4", [](TJpegFields &S) { S.HSamp = S.VSamp = 1; }},
      {"4:2:2", [](TJpegFields &S) { S.HSamp = 2, S.VSamp = 1; }},
      {"4:2:0", [](TJpegFields &) {}},
      {"grey",
       [](TJpegFields &S) {
         S.Components = 1;
         S.In = JCS_GRAYSCALE;
         S.File = JCS_GRAYSCALE;
       }},
      {"progressive", [](TJpegFields &S) { S.Progressive = true; }},
      {"restart intervals", [](TJpegFields &S) { S.Restart = 1; }},
      {"arithmetic", [](TJpegFields &S) { S.Arithmetic = true; }},
      {"arithmetic progressive",
       [](TJpegFields &S) {
         S.Arithmetic = true;
         S.Progressive = true;
       }},
      {"1x1", [](TJpegFields &S) { S.W = S.H = 1; }},
      {"17x9", [](TJpegFields &S) { S.W = 17, S.H = 9; }},
      {"RGB colour space",
       [](TJpegFields &S) {
         S.File = JCS_RGB;
         S.Jfif = false;
       }},
  };
  for (const TVariant &V : Variants) {
    for (int Dct : {0, 1}) {
      SCOPED_TRACE(std::string(V.Name) + " dct " + std::to_string(Dct));
      TJpegFields S;
      S.W = 40, S.H = 24;
      V.Setup(S);
      const QByteArray Jpeg = EncodeJpeg(S, Pattern(S.W, S.H, S.Components));
      TEngine E;
      E.P().JPEG_DCTMETHOD = uint8_t(Dct);
      E.Load(Jpeg, ioJPEG);
      ASSERT_FALSE(E.IO.AbortFlag());
      ASSERT_EQ(E.B().GetPixelFormat(), pxRGB24);
      const TDecoded Ref = DecodeJpeg(Jpeg, 1, JCS_RGB, Dct);
      EXPECT_EQ(E.B().GetWidth(), Ref.W);
      EXPECT_EQ(E.B().GetHeight(), Ref.H);
      EXPECT_EQ(RGBOf(E.B()), Ref.Px);
      EXPECT_EQ(E.P().JPEG_PROGRESSIVE, S.Progressive);
      EXPECT_EQ(E.P().JPEG_COLORSPACE, S.File == JCS_GRAYSCALE ? 1 : S.File == JCS_RGB ? 0 : 2);
      EXPECT_EQ(E.P().SAMPLESPERPIXEL, S.Components);
      EXPECT_EQ(E.P().BITSPERSAMPLE, 8);
      if (S.File == JCS_GRAYSCALE) {
        // Kept native, grey stays one byte a pixel.
        TEngine N;
        N.IO.SetNativePixelFormat(true);
        N.Load(Jpeg, ioJPEG);
        ASSERT_EQ(N.B().GetPixelFormat(), px8Gray);
        EXPECT_EQ(N.B().GetPixel8(S.W - 1, S.H - 1), Ref.Px.back());
      }
    }
  }
}

TEST(JpegRead, CmykAndYcckThroughTheCmykConversion) {
  for (J_COLOR_SPACE File : {JCS_CMYK, JCS_YCCK}) {
    SCOPED_TRACE(File == JCS_CMYK ? "CMYK" : "YCCK");
    TJpegFields S;
    S.W = 19, S.H = 11, S.Components = 4, S.In = JCS_CMYK, S.File = File, S.Jfif = false;
    const QByteArray Jpeg = EncodeJpeg(S, Pattern(S.W, S.H, 4));
    const TDecoded Ref = DecodeJpeg(Jpeg, 1, JCS_CMYK);
    ASSERT_TRUE(Ref.Adobe);
    TEngine E;
    E.Load(Jpeg, ioJPEG);
    ASSERT_FALSE(E.IO.AbortFlag());
    EXPECT_EQ(E.P().JPEG_COLORSPACE, File == JCS_CMYK ? 3 : 4);
    EXPECT_EQ(E.P().SAMPLESPERPIXEL, 4);
    EXPECT_EQ(RGBOf(E.B()), CmykToRGB(Ref.Px));

    TEngine N;
    N.IO.SetNativePixelFormat(true);
    N.Load(Jpeg, ioJPEG);
    ASSERT_EQ(N.B().GetPixelFormat(), pxCMYK);
    Bytes Native;
    for (int Y = 0; Y < S.H; ++Y) {
      const uint8_t *R = N.B().GetScanline(Y);
      Native.insert(Native.end(), R, R + 4 * S.W);
    }
    EXPECT_EQ(Native, Ref.Px);
  }
}

TEST(JpegRead, RgbColourSpaceKeepsRedAndBlueWithColourManagement) {
  TJpegFields S;
  S.W = S.H = 8, S.File = JCS_RGB, S.Jfif = false;
  Bytes Red;
  for (int I = 0; I < 64; ++I)
    Red.insert(Red.end(), {250, 10, 20});
  const QByteArray Jpeg = EncodeJpeg(S, Red);
  for (bool Managed : {false, true}) {
    EnableColorManagement = Managed;
    TEngine E;
    E.Load(Jpeg, ioJPEG);
    EnableColorManagement = false;
    const TPxPixelBGR24 P = E.B().GetPixelRGB24(3, 3);
    EXPECT_GT(P.r, 230) << Managed;
    EXPECT_LT(P.b, 40) << Managed;
  }
}

TEST(JpegRead, AutomaticScaleFromTheWantedSize) {
  TJpegFields S;
  S.W = 1600, S.H = 1200, S.Components = 1, S.In = JCS_GRAYSCALE, S.File = JCS_GRAYSCALE, S.Quality = 30;
  const QByteArray Jpeg = EncodeJpeg(S, Bytes(size_t(S.W) * S.H, 128));
  struct TCase {
    int WantW, WantH, W, H, Denominator;
  };
  for (const TCase &C :
       {TCase{100, 100, 200, 150, 8}, TCase{300, 300, 400, 300, 4}, TCase{0, 0, 1600, 1200, 1},
        TCase{1600, 1200, 1600, 1200, 1}, TCase{1601, 10, 1600, 1200, 1}}) {
    TPxBitmap B;
    TIOParamsVals P;
    P.JPEG_SCALE = 0;
    P.WIDTH = C.WantW;
    P.HEIGHT = C.WantH;
    bool Aborted;
    ReadJpegData(Jpeg, B, P, Aborted);
    EXPECT_FALSE(Aborted);
    EXPECT_EQ(B.GetWidth(), C.W) << C.WantW;
    EXPECT_EQ(B.GetHeight(), C.H);
    EXPECT_EQ(P.WIDTH, C.W);
    EXPECT_EQ(P.JPEG_SCALEUSED, C.Denominator);
    EXPECT_EQ(P.JPEG_FILEWIDTH, 1600);
    EXPECT_EQ(P.JPEG_FILEHEIGHT, 1200);
  }
  // Fixed scales, and the probe's size without decoding.
  for (int Scale : {2, 3, 4}) {
    TPxBitmap B;
    TIOParamsVals P;
    P.JPEG_SCALE = uint8_t(Scale);
    bool Aborted;
    ReadJpegData(Jpeg, B, P, Aborted, true);
    EXPECT_EQ(P.WIDTH, 1600 >> (Scale - 1));
    EXPECT_TRUE(B.IsEmpty());
  }
}

TEST(JpegRead, JunkBeforeTheSignature) {
  TJpegFields S;
  const QByteArray Jpeg = EncodeJpeg(S, Pattern(16, 16, 3));
  TEngine E;
  E.Load(QByteArray(60, 'x') + Jpeg, ioJPEG);
  EXPECT_FALSE(E.IO.AbortFlag());
  EXPECT_EQ(E.B().GetWidth(), 16);
  E.Load(QByteArray(100, 'x') + Jpeg, ioJPEG);
  EXPECT_TRUE(E.IO.AbortFlag());
}

TEST(JpegRead, TruncatedAndEmpty) {
  TJpegFields S;
  S.W = 64, S.H = 64;
  const QByteArray Jpeg = EncodeJpeg(S, Pattern(64, 64, 3));
  TEngine E;
  E.Load(Jpeg.left(Jpeg.size() / 2), ioJPEG);
  EXPECT_FALSE(E.IO.AbortFlag());
  EXPECT_EQ(E.B().GetWidth(), 64);
  EXPECT_EQ(E.B().GetHeight(), 64);
  EXPECT_GT(E.P().JPEG_WARNINGCOUNT, 0);
  EXPECT_NE(E.P().JPEG_WARNINGCODE, 0);
  E.Load(QByteArray(), ioJPEG);
  EXPECT_TRUE(E.IO.AbortFlag());
  // Only the signature: the header cannot be read.
  E.Load(QByteArray("\xFF\xD8\xFF", 3), ioJPEG);
  EXPECT_TRUE(E.IO.AbortFlag());
}

// Damaged files: what the codec decoded is shown with a warning that names the damage, and a
// read that fails says why in plain words, never a message pattern with its values missing.
TEST(JpegRead, DamagedFilesSayWhyInPlainWords) {
  TJpegFields S;
  S.W = 96, S.H = 96;
  const QByteArray Base = EncodeJpeg(S, Pattern(96, 96, 3));
  S.Progressive = true;
  const QByteArray Prog = EncodeJpeg(S, Pattern(96, 96, 3));
  // A marker segment longer than what is left: the data ends inside the header.
  const QByteArray BigMarker = Base.left(2) + QByteArray("\xFF\xFE\x7F\x00", 4) + QByteArray(3000, 'c');
  // A later scan of the progressive file with an end of band past 63.
  QByteArray BadScan = Prog;
  const int Sos = BadScan.indexOf(QByteArray("\xFF\xDA", 2), BadScan.indexOf(QByteArray("\xFF\xDA", 2)) + 2);
  ASSERT_GT(Sos, 0);
  BadScan[Sos + 5 + 2 * int(uint8_t(BadScan[Sos + 4])) + 1] = char(200);
  const struct {
    const char *Name;
    QByteArray Data;
    bool Shown;     // the picture is there at full size
    QString Reason; // the failure's or the damage's reason
  } Cases[] = {
      {"empty", QByteArray(), false, "the file is empty"},
      {"text", QByteArray("just some words, no picture"), false, "not a JPEG file"},
      {"signature only", QByteArray("\xFF\xD8\xFF", 3), false, "the file ends early"},
      {"cut in a marker", BigMarker, false, "the file ends early"},
      {"baseline cut", Base.left(Base.size() / 2), true, "the file ends early"},
      {"progressive cut", Prog.left(Prog.size() * 4 / 10), true, "the file ends early"},
      {"bad progressive scan", BadScan, false, "the picture data is damaged"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TEngine E;
    E.Load(C.Data, ioJPEG);
    EXPECT_EQ(E.IO.AbortFlag(), !C.Shown);
    if (C.Shown) {
      EXPECT_EQ(E.B().GetWidth(), 96);
      EXPECT_EQ(E.B().GetHeight(), 96);
      EXPECT_EQ(JpegDamageReason(E.P().JPEG_WARNINGCODE), C.Reason);
      EXPECT_TRUE(E.IO.LastError().isEmpty()) << E.IO.LastError().toStdString();
    } else {
      EXPECT_TRUE(E.IO.LastError().startsWith(C.Reason)) << E.IO.LastError().toStdString();
      EXPECT_FALSE(E.IO.LastError().contains(QLatin1Char('?'))) << E.IO.LastError().toStdString();
    }
  }
  // A whole file names no damage.
  TEngine Whole;
  Whole.Load(Base, ioJPEG);
  EXPECT_TRUE(JpegDamageReason(Whole.P().JPEG_WARNINGCODE).isEmpty());
  // The rows before the cut are those of the whole file.
  TEngine Cut;
  Cut.Load(Base.left(Base.size() / 2), ioJPEG);
  const Bytes All = RGBOf(Whole.B()), Part = RGBOf(Cut.B());
  EXPECT_TRUE(std::equal(All.begin(), All.begin() + 96 * 3 * 16, Part.begin()));
}

// Rows decoded before a fatal error are kept only when the error was damaged data: running out
// of memory or a file error after some rows fails the read, never shows half a picture as read.
TEST(JpegRead, OnlyDamageKeepsTheRowsDecoded) {
  const struct {
    int Code;
    bool Keep;
  } Cases[] = {{0, true},
               {JERR_BAD_HUFF_TABLE, true},
               {JERR_SOF_DUPLICATE, true},
               {JERR_BAD_PROGRESSION, true},
               {JERR_OUT_OF_MEMORY, false},
               {JERR_NO_BACKING_STORE, false},
               {JERR_FILE_READ, false},
               {JERR_IMAGE_TOO_BIG, false},
               {JERR_NOT_COMPILED, false},
               {-1, false}};
  for (const auto &C : Cases)
    EXPECT_EQ(JpegStoppedOnDamage(C.Code), C.Keep) << C.Code;
}

// A photo cut short after its first rows, with fewer bytes left than one bit per block of the
// whole frame: the rows its data holds are shown, as djpeg shows them. Cut to the header, it fails.
TEST(JpegRead, APhotoCutEarlyShowsItsFirstRows) {
  TJpegFields S;
  S.W = 800, S.H = 600, S.HSamp = S.VSamp = 1, S.Quality = 95; // 22,500 blocks
  Bytes Px(size_t(S.W) * S.H * 3);
  for (size_t I = 0; I < Px.size(); ++I)
    Px[I] = uint8_t((I / 3 % 800) * 255 / 799 + (I % 3) * 40);
  const QByteArray Whole = EncodeJpeg(S, Px);
  const int Scan = Whole.indexOf(QByteArray("\xFF\xDA", 2)) + 14;
  const QByteArray Cut = Whole.left(Scan + 22500 / 8 / 2);
  TEngine E;
  E.Load(Cut, ioJPEG);
  ASSERT_FALSE(E.IO.AbortFlag()) << E.IO.LastError().toStdString();
  EXPECT_EQ(E.B().GetWidth(), 800);
  EXPECT_EQ(E.B().GetHeight(), 600);
  EXPECT_EQ(JpegDamageReason(E.P().JPEG_WARNINGCODE), "the file ends early");
  TEngine Full;
  Full.Load(Whole, ioJPEG);
  const Bytes All = RGBOf(Full.B()), Part = RGBOf(E.B());
  EXPECT_TRUE(std::equal(All.begin(), All.begin() + 800 * 3 * 8, Part.begin()));
  E.Load(Whole.left(Scan), ioJPEG);
  EXPECT_TRUE(E.IO.AbortFlag());
  EXPECT_TRUE(E.IO.LastError().startsWith("the file ends early")) << E.IO.LastError().toStdString();
}

TEST(JpegRead, FramesTooLargeForTheContainerAreRefused) {
  QByteArray Jpeg = EncodeJpeg(TJpegFields(), Pattern(16, 16, 3));
  const int Sof = Jpeg.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(Sof, 0);
  Jpeg.replace(Sof + 5, 4, QByteArray("\xFF\x00\xFF\x00", 4)); // 65280 x 65280
  TPxBitmap B;
  TIOParamsVals P;
  bool Aborted;
  ReadJpegData(Jpeg, B, P, Aborted);
  EXPECT_TRUE(Aborted);
  EXPECT_TRUE(B.IsEmpty());
  EXPECT_EQ(P.WIDTH, 65280); // the probe still tells the size
}

namespace {

// The frame header's size replaced: the data stays that of a small image.
QByteArray WithFrameSize(const QByteArray &Jpeg, int W, int H) {
  int P = 2;
  while (P + 9 <= Jpeg.size()) {
    const int M = uint8_t(Jpeg[P + 1]);
    if (M >= 0xC0 && M <= 0xCF && M != 0xC4 && M != 0xC8 && M != 0xCC) {
      const char Size[4] = {char(H >> 8), char(H), char(W >> 8), char(W)};
      return Jpeg.left(P + 5) + QByteArray(Size, 4) + Jpeg.mid(P + 9);
    }
    P += 2 + ((uint8_t(Jpeg[P + 2]) << 8) | uint8_t(Jpeg[P + 3]));
  }
  return QByteArray();
}

} // namespace

TEST(JpegRead, FramesTheDataCannotHoldAreRefusedBeforeDecoding) {
  struct TCase {
    const char *Name;
    bool Progressive, Arithmetic;
    int W, H;
    bool Loads;
  };
  // About 1 KB of data: Huffman codes spend at least a bit on every block, so it holds at most
  // some 8,000 blocks; arithmetic codes are held to about a million.
  const TCase Cases[] = {
      {"baseline 60000 x 60000", false, false, 60000, 60000, false},
      {"baseline 4000 x 4000", false, false, 4000, 4000, false},
      {"progressive 16000 x 16000", true, false, 16000, 16000, false},
      {"progressive 300 x 300", true, false, 300, 300, true},
      {"arithmetic 1500 x 1500", false, true, 1500, 1500, true},
      {"arithmetic 16000 x 16000", false, true, 16000, 16000, false},
      {"arithmetic 20000 x 20000", false, true, 20000, 20000, false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TJpegFields S;
    S.W = S.H = 32, S.Progressive = C.Progressive, S.Arithmetic = C.Arithmetic;
    const QByteArray Jpeg = WithFrameSize(EncodeJpeg(S, Pattern(32, 32, 3)), C.W, C.H);
    ASSERT_FALSE(Jpeg.isEmpty());
    ASSERT_LT(Jpeg.size(), 1500);
    TPxBitmap B;
    TIOParamsVals P;
    bool Aborted;
    ReadJpegData(Jpeg, B, P, Aborted);
    EXPECT_EQ(Aborted, !C.Loads);
    EXPECT_EQ(B.IsEmpty(), !C.Loads);
    EXPECT_EQ(P.JPEG_FILEWIDTH, C.W); // the header is still reported
    if (C.Loads) {
      EXPECT_EQ(B.GetWidth(), C.W);
      EXPECT_EQ(B.GetHeight(), C.H);
    }
  }
}

TEST(JpegRead, EveryTruncationReadsSafely) {
  TJpegFields S;
  S.W = 24, S.H = 16, S.Progressive = true;
  const QByteArray Jpeg = EncodeJpeg(S, Pattern(S.W, S.H, 3));
  for (int N = 0; N < Jpeg.size(); N += 3) {
    TPxBitmap B;
    TIOParamsVals P;
    bool Aborted;
    ReadJpegData(Jpeg.left(N), B, P, Aborted);
    if (!Aborted) {
      EXPECT_EQ(B.GetWidth(), 24) << N;
    }
  }
}

TEST(JpegRead, MessageTexts) {
  EXPECT_EQ(JpegMessageText(JERR_NO_SOI), "Not a JPEG file: starts with 0x? 0x?");
  EXPECT_EQ(JpegMessageText(JWRN_JPEG_EOF), "Premature end of JPEG file");
  EXPECT_EQ(JpegMessageText(JERR_IMAGE_TOO_BIG), "Maximum supported image dimension is ? pixels");
  EXPECT_EQ(JpegMessageText(JMSG_VERSION), "");
  EXPECT_EQ(JpegMessageText(JMSG_COPYRIGHT), "");
  EXPECT_EQ(JpegMessageText(JMSG_LASTMSGCODE + 5), "Corrupted");
  EXPECT_EQ(JpegMessageText(-1), "Corrupted");
  // No template keeps a printf conversion.
  for (int Code = 0; Code < JMSG_LASTMSGCODE; ++Code)
    EXPECT_FALSE(JpegMessageText(Code).contains(QLatin1Char('%'))) << Code;
}

TEST(JpegRead, TablesStreamDefinesTheTables) {
  // An abbreviated image and a tables-only stream, as a TIFF's JPEG pages hold them.
  TJpegFields S;
  const Bytes Px = Pattern(16, 16, 3);
  const QByteArray Full = EncodeJpeg(S, Px);
  const auto Segs = ListSegments(Full);
  QByteArray Tables("\xFF\xD8", 2), Image("\xFF\xD8", 2);
  for (const auto &[M, D] : Segs) {
    if (M == 0xDB || M == 0xC4)
      Tables += Segment(M, D);
  }
  Tables += QByteArray("\xFF\xD9", 2);
  // The image without its DQT and DHT segments.
  int P = 2;
  while (P + 4 <= Full.size()) {
    const int M = uint8_t(Full[P + 1]);
    const int L = (uint8_t(Full[P + 2]) << 8) | uint8_t(Full[P + 3]);
    if (M == 0xDA) {
      Image += Full.mid(P);
      break;
    }
    if (M != 0xDB && M != 0xC4)
      Image += Full.mid(P, 2 + L);
    P += 2 + L;
  }
  TMemoryStream T, I;
  T.WriteBuffer(Tables.constData(), Tables.size());
  I.WriteBuffer(Image.constData(), Image.size());
  T.SetPosition(0);
  I.SetPosition(0);
  TPxBitmap B;
  TIOParamsVals Params;
  TProgress Progress;
  ReadJpegStream(&I, &T, &B, Params, Progress.State, false, false, false, false, false);
  EXPECT_FALSE(Progress.Aborted);
  EXPECT_EQ(RGBOf(B), DecodeJpeg(Full, 1, JCS_RGB).Px);
  // Without the tables the image cannot be decoded.
  I.SetPosition(0);
  ReadJpegStream(&I, nullptr, &B, Params, Progress.State, false, false, false, false, false);
  EXPECT_TRUE(Progress.Aborted);
}

TEST(JpegRead, StreamErrorsPassThrough) {
  class TFailing : public TMemoryStream {
  public:
    int64_t Read(void *Buffer, int64_t Count) override {
      if (Position() > 40)
        throw EReadError(QStringLiteral("disk gone"));
      return TMemoryStream::Read(Buffer, std::min<int64_t>(Count, 8));
    }
  };
  TJpegFields S;
  const QByteArray Jpeg = EncodeJpeg(S, Pattern(16, 16, 3));
  TFailing F;
  F.WriteBuffer(Jpeg.constData(), Jpeg.size());
  F.SetPosition(0);
  TPxBitmap B;
  TIOParamsVals P;
  TProgress Progress;
  EXPECT_THROW(ReadJpegStream(&F, nullptr, &B, P, Progress.State, false, false, true, false, true),
               EReadError);
}
