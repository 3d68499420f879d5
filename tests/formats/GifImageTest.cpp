// TGIFImage: its frames against giflib, the block structure and its odd cases, copying, and
// rendering a frame (palette, transparency, mapping onto a target).

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "GifFixture.h"
#include "formats/gif/GIFExtensions.h"
#include "formats/gif/GIFImage.h"
#include "formats/gif/GIFSubImage.h"
#include "platform/Canvas.h"

using namespace giffix;

namespace {

struct TLoadedGif {
  TGIFImage Image;
  QStringList Warnings;
  bool Failed = false;
  int64_t EndPosition = 0;
  TLoadedGif() {
    Image.OnWarning = [this](const TGIFItem *, TGIFSeverity, const QString &M) { Warnings << M; };
  }
};

void Load(TLoadedGif &L, const QByteArray &File) {
  TMemoryStream S;
  S.WriteBuffer(File.constData(), File.size());
  S.SetPosition(0);
  try {
    L.Image.LoadFromStream(&S);
  } catch (const GIFException &) {
    L.Failed = true;
  }
  L.EndPosition = S.Position();
}

Bytes FramePixels(const TGIFSubImage *F) {
  return Bytes(F->Data(), F->Data() + size_t(F->Width()) * size_t(F->Height()));
}

TTable PaletteOf(const QList<QRgb> &P) {
  TTable T;
  for (QRgb C : P)
    T.push_back({uint8_t(qRed(C)), uint8_t(qGreen(C)), uint8_t(qBlue(C))});
  return T;
}

template <class T> T *FindExtension(const TGIFSubImage *F) {
  for (const auto &E : F->Extensions())
    if (auto *X = dynamic_cast<T *>(E.get()))
      return X;
  return nullptr;
}

} // namespace

TEST(GifImage, EveryFrameEqualsGiflib) {
  const QByteArray File = EncodeGif(Animation());
  const TDecodedGif G = DecodeGif(File);
  TLoadedGif L;
  Load(L, File);
  ASSERT_FALSE(L.Failed);
  EXPECT_TRUE(L.Warnings.isEmpty()) << L.Warnings.join("; ").toStdString();
  EXPECT_EQ(L.Image.GetWidth(), 200);
  ASSERT_EQ(L.Image.Count(), 7);
  for (int I = 0; I < 7; ++I) {
    SCOPED_TRACE(testing::Message() << "frame " << I);
    const TDecodedFrame &D = G.Frames[size_t(I)];
    TGIFSubImage *F = L.Image.Frame(I);
    EXPECT_EQ(F->BoundsRect(), Bounds(D.Left, D.Top, D.W, D.H));
    EXPECT_EQ(F->Interlaced(), D.Interlace);
    EXPECT_EQ(FramePixels(F), D.Pixels);
    EXPECT_EQ(PaletteOf(F->Palette()), D.Table);
    const auto *C = F->GraphicControlExtension();
    ASSERT_EQ(C != nullptr, D.HasGcb);
    if (C) {
      EXPECT_EQ(C->Disposal(), D.Gcb.DisposalMode);
      EXPECT_EQ(C->Delay(), D.Gcb.DelayTime);
      EXPECT_EQ(C->Transparent() ? C->TransparentColorIndex() : -1, D.Gcb.TransparentColor);
    }
    // The frame bitmap: the indexes, the palette, alpha 0 at the transparent index only when a
    // pixel has it.
    const auto B = F->FrameBitmap();
    ASSERT_TRUE(B);
    const int T = C && C->Transparent() ? C->TransparentColorIndex() : -1;
    const bool Has = std::find(D.Pixels.begin(), D.Pixels.end(), T) != D.Pixels.end();
    EXPECT_EQ(B->HasMask, Has);
    for (int Y = 0; Y < D.H; Y += 3)
      for (int X = 0; X < D.W; X += 3) {
        const uint8_t Index = D.Pixels[size_t(Y * D.W + X)];
        ASSERT_EQ(B->Image.pixelIndex(X, Y), Index);
        const QRgb Colour = B->Image.color(Index);
        EXPECT_EQ(qAlpha(Colour), Has && Index == T ? 0 : 255);
      }
  }
  const auto *Loop = FindExtension<TGIFAppExtNSLoop>(L.Image.Frame(0));
  ASSERT_TRUE(Loop);
  EXPECT_EQ(Loop->Loops, 0);
  const auto *Comment = FindExtension<TGIFCommentExtension>(L.Image.Frame(4));
  ASSERT_TRUE(Comment);
  EXPECT_EQ(Comment->Text.Lines, QList<QByteArray>{"third"});
}

TEST(GifImage, StructureOfOddFiles) {
  const Bytes Lzw = ReferenceLzw({1, 2, 3, 0, 1, 2}, 2);
  const QByteArray Good = HandMade(3, 2, Lzw);
  const int Image = 13 + 12; // where the image descriptor begins
  auto WithBefore = [&](const QByteArray &Blocks) { return QByteArray(Good).insert(Image, Blocks); };
  const QByteArray Second = Good.mid(Image, Good.size() - Image - 1);
  struct {
    const char *Name;
    QByteArray File;
    bool Failed;
    int Frames;
    bool Warned;
  } Cases[] = {
      {"good", Good, false, 1, false},
      {"lower-case signature", QByteArray(Good).replace(0, 3, "gif"), false, 1, false},
      {"signature 4 bytes in", "abcd" + Good, false, 1, false},
      {"signature 2 bytes in", "ab" + Good, true, 0, false},
      {"no trailer", Good.chopped(1), false, 1, false},
      {"bad trailer", Good.chopped(1) + "x", false, 1, true},
      {"two frames", Good.chopped(1) + Second + ";", false, 2, false},
      {"unexpected byte between frames", Good.chopped(1) + "q" + Second + ";", false, 1, true},
      {"zero bytes between frames", Good.chopped(1) + QByteArray(3, '\0') + Second + ";", false, 2, false},
      {"extensions alone at the end", Good.chopped(1) + QByteArray("\x21\xFE\x01x\x00;", 6), false, 2, false},
      {"unknown extension label", Good.chopped(1) + QByteArray("\x21\x02\x01x\x00", 5) + Second + ";", true,
       1, false},
      {"short application block",
       WithBefore(QByteArray("\x21\xFF\x05"
                             "ABCDE"
                             "\x00",
                             9)),
       true, 0, false},
      {"short loop block", WithBefore(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x02\x01\x05\x00", 18)), true, 0,
       false},
      {"unknown application", WithBefore(QByteArray("\x21\xFF\x0BXMP DataXMP\x02zz\x00", 18)), false, 1,
       false},
      {"truncated data", Good.left(Good.size() - 4), false, 1, true},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TLoadedGif L;
    Load(L, C.File);
    EXPECT_EQ(L.Failed, C.Failed);
    EXPECT_EQ(L.Image.Count(), C.Frames);
    EXPECT_EQ(!L.Warnings.isEmpty(), C.Warned) << L.Warnings.join("; ").toStdString();
    if (C.Failed) {
      EXPECT_EQ(L.EndPosition, 0); // the stream goes back to where the load began
    }
    if (C.Frames > 0) {
      EXPECT_EQ(L.Image.Frame(0)->Data()[0], 1);
    }
  }
}

TEST(GifImage, FrameDecoding) {
  // A frame of size 0 takes the screen's; data that ends early leaves the fill: the transparent
  // index of a transparent frame, else 0.
  QByteArray Sizeless = HandMade(3, 2, ReferenceLzw({1, 2, 3, 0, 1, 2}, 2));
  Sizeless.replace(13 + 12 + 5, 4, QByteArray(4, '\0'));
  TLoadedGif Z;
  Load(Z, Sizeless);
  ASSERT_EQ(Z.Image.Count(), 1);
  EXPECT_EQ(Z.Image.Frame(0)->BoundsRect(), Bounds(0, 0, 3, 2));
  EXPECT_FALSE(Z.Warnings.isEmpty());

  const Bytes Long = ReferenceLzw(Indexes(40, 30, 4, 2), 2);
  const Bytes Short(Long.begin(), Long.begin() + 12);
  QByteArray Cut = HandMade(40, 30, Short);
  TLoadedGif Opaque, Transparent;
  Load(Opaque, Cut);
  Load(Transparent, Cut.insert(13 + 12, QByteArray("\x21\xF9\x04\x01\x00\x00\x03\x00", 8)));
  ASSERT_EQ(Opaque.Image.Count(), 1);
  ASSERT_EQ(Transparent.Image.Count(), 1);
  EXPECT_EQ(Opaque.Image.Frame(0)->Data()[40 * 30 - 1], 0);
  EXPECT_EQ(Transparent.Image.Frame(0)->Data()[40 * 30 - 1], 3);
  EXPECT_EQ(Opaque.Image.Frame(0)->Data()[0], Indexes(40, 30, 4, 2)[0]);

  // Code size 1 and a full table kept until the next clear decode; code size 12 keeps the fill.
  const Bytes Pixels = Indexes(500, 400, 256, 5);
  struct {
    const char *Name;
    QByteArray File;
    Bytes Want;
  } Cases[] = {
      {"code size 1",
       HandMade(5, 2, ReferenceLzw({0, 1, 1, 0, 1, 1, 1, 0, 0, 1}, 1), 1),
       {0, 1, 1, 0, 1, 1, 1, 0, 0, 1}},
      {"deferred clear", HandMade(500, 400, ReferenceLzw(Pixels, 8, 300), 8), Pixels},
      {"code size 12", HandMade(2, 1, Bytes{12, 1, 0xFF, 0}), {0, 0}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TLoadedGif L;
    Load(L, C.File);
    ASSERT_EQ(L.Image.Count(), 1);
    EXPECT_EQ(FramePixels(L.Image.Frame(0)), C.Want);
  }
  // Interlaced frames of 1 to 7 rows decode completely.
  TGifLayout S;
  S.W = 5, S.H = 7;
  S.Global = Colours(8);
  for (int H = 1; H <= 7; ++H) {
    TFrameLayout F;
    F.W = 5, F.H = H, F.Interlace = true, F.Pixels = Indexes(5, H, 8, H);
    S.Frames.push_back(F);
  }
  TLoadedGif I;
  Load(I, EncodeGif(S));
  ASSERT_EQ(I.Image.Count(), 7);
  for (int H = 1; H <= 7; ++H)
    EXPECT_EQ(FramePixels(I.Image.Frame(H - 1)), S.Frames[size_t(H - 1)].Pixels) << H;

  // A code naming an empty table entry is corrupt data: the load fails.
  TCodeWriter W(2);
  W.Put(4, 3).Put(1, 3).Put(7, 3).Put(5, 3);
  TLoadedGif Bad;
  Load(Bad, HandMade(3, 1, W.Data()));
  EXPECT_TRUE(Bad.Failed);
}

TEST(GifImage, MemoryLimits) {
  // Frames past the budget end the load there; the frames before stay.
  TGifLayout S;
  S.W = S.H = 100;
  S.Global = Colours(4);
  for (int I = 0; I < 5; ++I) {
    TFrameLayout F;
    F.W = F.H = 100, F.Pixels = Indexes(100, 100, 4, I);
    S.Frames.push_back(F);
  }
  const int64_t Saved = TGIFImage::IndexBudget;
  TGIFImage::IndexBudget = 3 * 100 * 100;
  TLoadedGif L;
  Load(L, EncodeGif(S));
  TGIFImage::IndexBudget = Saved;
  EXPECT_FALSE(L.Failed);
  EXPECT_EQ(L.Image.Count(), 3);
  EXPECT_FALSE(L.Warnings.isEmpty());
  // A 65535 x 65535 frame in a small file is never allocated.
  QByteArray Huge = HandMade(3, 2, ReferenceLzw({1, 2, 3, 0, 1, 2}, 2));
  Huge.replace(13 + 12 + 5, 4, QByteArray(4, '\xFF'));
  TLoadedGif H;
  Load(H, Huge);
  EXPECT_EQ(H.Image.Count(), 0);
  EXPECT_FALSE(H.Warnings.isEmpty());
}

TEST(GifImage, AssignCopiesFramesAndExtensions) {
  TLoadedGif L;
  const QByteArray File = EncodeGif(Animation());
  Load(L, File);
  // A 300-byte comment line, and a loop block whose identifier byte is 9 (read as the loop count).
  auto *Comment = FindExtension<TGIFCommentExtension>(L.Image.Frame(4));
  ASSERT_TRUE(Comment);
  Comment->Text.Lines = {QByteArray(300, 'x')};
  TLoadedGif Nine;
  Load(Nine, HandMade(3, 2, ReferenceLzw({1, 2, 3, 0, 1, 2}, 2))
                 .insert(13 + 12, QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x09\x07\x00\x00", 19)));
  ASSERT_EQ(Nine.Image.Count(), 1);
  EXPECT_EQ(FindExtension<TGIFAppExtNSLoop>(Nine.Image.Frame(0))->Loops, 7);

  L.Image.SetDrawOptions(GIFPreviewDrawOptions);
  L.Image.PinnedFrame = 2;
  TGIFImage Copy;
  Copy.Assign(&L.Image);
  EXPECT_EQ(Copy.DrawOptions(), GIFPreviewDrawOptions);
  EXPECT_EQ(Copy.PinnedFrame, 2);
  ASSERT_EQ(Copy.Count(), 7);
  for (int I = 0; I < 7; ++I) {
    EXPECT_EQ(FramePixels(Copy.Frame(I)), FramePixels(L.Image.Frame(I)));
    EXPECT_EQ(Copy.Frame(I)->Palette(), L.Image.Frame(I)->Palette());
    EXPECT_EQ(Copy.Frame(I)->Extensions().size(), L.Image.Frame(I)->Extensions().size());
  }
  // The long line went through its GIF form as 255 + 45 bytes: two lines now.
  EXPECT_EQ(FindExtension<TGIFCommentExtension>(Copy.Frame(4))->Text.Lines,
            (QList<QByteArray>{QByteArray(255, 'x'), QByteArray(45, 'x')}));
  EXPECT_EQ(FindExtension<TGIFAppExtNSLoop>(Copy.Frame(0))->Loops, 0);
  Copy.Assign(nullptr);
  EXPECT_TRUE(Copy.GetEmpty());
}

TEST(GifImage, Palettes) {
  // No global table: a frame without a local one takes frame 0's; with none anywhere, grey.
  const Bytes Lzw = ReferenceLzw({0, 1, 2, 3}, 2);
  QByteArray Table;
  for (const TRgb &C : Colours(4, 7))
    Table.append(char(C.R)).append(char(C.G)).append(char(C.B));
  const QByteArray Header("GIF89a\x04\x00\x01\x00\x00\x00\x00", 13);
  const QByteArray WithLocal = QByteArray("\x2C\0\0\0\0\x04\0\x01\0\x81", 10) + Table + ToQ(Lzw);
  const QByteArray WithoutLocal = QByteArray("\x2C\0\0\0\0\x04\0\x01\0\x00", 10) + ToQ(Lzw);
  TLoadedGif L;
  Load(L, Header + WithLocal + WithoutLocal + ";");
  ASSERT_EQ(L.Image.Count(), 2);
  EXPECT_EQ(PaletteOf(L.Image.Frame(1)->Palette()), Colours(4, 7));
  TLoadedGif Grey;
  Load(Grey, Header + WithoutLocal + ";");
  EXPECT_EQ(PaletteOf(Grey.Image.Frame(0)->Palette()),
            (TTable{{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}));

  // One frame without a global table: its table becomes the global one with the draw options.
  TLoadedGif One;
  Load(One, Header + WithLocal + ";");
  ASSERT_EQ(One.Image.Header().ColorMap.Count(), 0);
  One.Image.SetDrawOptions(GIFPreviewDrawOptions);
  EXPECT_EQ(PaletteOf(One.Image.Header().ColorMap.Palette()), Colours(4, 7));
  EXPECT_EQ(One.Image.Frame(0)->ColorMap.Count(), 0);
  EXPECT_EQ(PaletteOf(One.Image.Frame(0)->Palette()), Colours(4, 7));
}

TEST(GifImage, MapsAndPaintsFrames) {
  TGifLayout S;
  S.W = S.H = 100;
  S.Global = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 0}};
  TFrameLayout F;
  F.Left = 10, F.Top = 20, F.W = 30, F.H = 40;
  F.Pixels = Bytes(30 * 40, 0);
  F.Pixels[0] = 1;
  F.Gce = true, F.Transparent = 1;
  S.Frames = {F};
  TLoadedGif L;
  Load(L, EncodeGif(S));
  TGIFSubImage *Frame = L.Image.Frame(0);
  EXPECT_EQ(Frame->MapToTarget(TRect(0, 0, 200, 50)), TRect(20, 10, 80, 30));
  EXPECT_EQ(Frame->MapToTarget(TRect(5, 5, 105, 105)), TRect(15, 25, 45, 65));

  // Painted at double size without smoothing; the transparent pixel shows what was there.
  QImage Target(200, 200, QImage::Format_RGB32);
  Target.fill(Qt::white);
  TCanvas Canvas(&Target);
  L.Image.SetDrawOptions(PaintTransparent);
  L.Image.Draw(&Canvas, TRect(0, 0, 200, 200));
  Canvas.EndPaint();
  EXPECT_EQ(Target.pixel(20, 40), qRgb(255, 255, 255)); // pixel (0, 0): transparent
  EXPECT_EQ(Target.pixel(21, 41), qRgb(255, 255, 255));
  EXPECT_EQ(Target.pixel(22, 40), qRgb(255, 0, 0));
  EXPECT_EQ(Target.pixel(79, 119), qRgb(255, 0, 0));
  EXPECT_EQ(Target.pixel(80, 120), qRgb(255, 255, 255));
  // Without transparency asked, it paints opaque.
  L.Image.SetDrawOptions(0);
  L.Image.Draw(&Canvas, TRect(0, 0, 200, 200));
  Canvas.EndPaint();
  EXPECT_EQ(Target.pixel(20, 40), qRgb(0, 0, 255));

  // A transparent frame in which no pixel has the transparent index has no mask.
  S.Frames[0].Pixels[0] = 0;
  TLoadedGif Plain;
  Load(Plain, EncodeGif(S));
  EXPECT_TRUE(Plain.Image.Frame(0)->Transparent());
  EXPECT_FALSE(Plain.Image.Frame(0)->FrameBitmap()->HasMask);

  // A screen of size 0 maps by the frames' bounding size.
  QByteArray Sizeless = EncodeGif(S);
  Sizeless.replace(6, 4, QByteArray(4, '\0'));
  TLoadedGif Z;
  Load(Z, Sizeless);
  EXPECT_EQ(Z.Image.ScreenWidth(), 40);
  EXPECT_EQ(Z.Image.Frame(0)->MapToTarget(TRect(0, 0, 40, 60)), TRect(10, 20, 40, 60));
}

// Indexes past a two-colour table show black, not the table's first colour.
TEST(GifImage, IndexesPastThePaletteShowBlack) {
  QByteArray File = HandMade(4, 1, ReferenceLzw({0, 1, 2, 3}, 2), 1);
  File[13] = char(200), File[14] = char(100), File[15] = char(50); // entry 0 not black
  TLoadedGif L;
  Load(L, File);
  ASSERT_FALSE(L.Failed);
  const auto B = L.Image.Frame(0)->FrameBitmap();
  ASSERT_TRUE(B);
  EXPECT_EQ(B->Image.pixel(0, 0), qRgb(200, 100, 50));
  EXPECT_EQ(B->Image.pixel(1, 0), qRgb(255, 255, 255));
  EXPECT_EQ(B->Image.pixel(2, 0), qRgb(0, 0, 0));
  EXPECT_EQ(B->Image.pixel(3, 0), qRgb(0, 0, 0));
}
