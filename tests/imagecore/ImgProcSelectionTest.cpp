// The processing engine's bracket, the selection commands and the clipboard commands.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>

#include <gtest/gtest.h>

#include "ProcTestUtils.h"
#include "imagecore/DIB.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"
#include "platform/Clipboard.h"

namespace {

// An engine attached to a selection view of a 4 x 3 photo-like image, background blue.
struct TFixture {
  TSelView View;
  TImgProc Proc;
  TFixture() {
    View.Px = std::make_unique<TPxBitmap>();
    MakePhoto(*View.Px, 4, 3);
    View.Bg = 0x00FF0000;
    Proc.SetAttachedImg(&View);
  }
  TPxBitmap &Image() { return *View.Px; }
};

// Inverts every pixel of the bracket's rectangle and gives the copy an alpha of 100 there.
void InvertInBracket(TImgProc &P) {
  TImgProcWork W;
  ASSERT_TRUE(P.BeginImageProcessing({pxRGB24}, "Invert", W));
  for (int Y = W.Y1; Y < W.Y2; ++Y)
    for (int X = W.X1; X < W.X2; ++X) {
      TPxPixelBGR24 *Q = W.Bitmap->GetPixelRGB24Address(X, Y);
      *Q = PxBGR(uint8_t(255 - Q->r), uint8_t(255 - Q->g), uint8_t(255 - Q->b));
      W.Bitmap->SetAlpha(X, Y, 100);
    }
  W.Bitmap->GetAlphaChannel()->SetFull(false);
  P.EndImageProcessing(W);
}

TPxPixelBGR24 Inverted(const TPxPixelBGR24 &P) {
  return PxBGR(uint8_t(255 - P.r), uint8_t(255 - P.g), uint8_t(255 - P.b));
}

} // namespace

TEST(ImgProcBracket, EmptyMaskWorksOnTheWholeImage) {
  TFixture F;
  F.View.Mask.Allocate(4, 3, 1);
  F.View.IsSelected = true;
  TImgProcWork W;
  ASSERT_TRUE(F.Proc.BeginImageProcessing({}, "Op", W));
  EXPECT_EQ(W.Bitmap, &F.Image());
  EXPECT_EQ(W.X1, 0);
  EXPECT_EQ(W.X2, 4);
  EXPECT_EQ(W.Y2, 3);
  F.Proc.EndImageProcessing(W);
  EXPECT_EQ(F.Proc.GetUndoCaption(0), "Op");
  EXPECT_EQ(F.View.Changes, 1);
  // A failed format check does nothing at all.
  EXPECT_FALSE(F.Proc.BeginImageProcessing({px8Gray}, "Grey", W));
  EXPECT_EQ(F.Proc.GetUndoCaption(0), "Op");
  // Analysis records nothing.
  F.Proc.ClearUndo();
  ASSERT_TRUE(F.Proc.BeginImageAnalysis({pxRGB24}, W));
  F.Proc.EndImageAnalysis(W);
  EXPECT_EQ(F.Proc.UndoCount(), 0);
}

TEST(ImgProcBracket, IrregularSelectionChangesOnlyMaskedPixels) {
  TFixture F;
  TPxBitmap Before;
  Before.Assign(&F.Image());
  F.Image().GetAlphaChannel()->Fill(255);
  F.Image().GetAlphaChannel()->SetPixel8(1, 1, 200);
  F.View.Select(4, 3, {{1, 0}, {1, 1}, {2, 1}}); // an L inside the box 1..2 x 0..1
  TImgProcWork W;
  ASSERT_TRUE(F.Proc.BeginImageAnalysis({}, W));
  EXPECT_NE(W.Bitmap, &F.Image());
  EXPECT_EQ(W.Bitmap->GetWidth(), 2);
  EXPECT_EQ(W.Bitmap->GetHeight(), 2);
  F.Proc.EndImageAnalysis(W);
  InvertInBracket(F.Proc);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 4; ++X) {
      const bool Selected = F.View.Mask.IsPixelSet(X, Y);
      const TPxPixelBGR24 Old = Before.GetPixelRGB24(X, Y);
      EXPECT_EQ(F.Image().GetPixelRGB24(X, Y), Selected ? Inverted(Old) : Old) << X << "," << Y;
      // The alpha merges through the mask: (2, 0) lies in the box but keeps its 255.
      EXPECT_EQ(F.Image().GetAlpha(X, Y), Selected ? 100 : 255) << X << "," << Y;
    }
  EXPECT_FALSE(F.Image().GetAlphaChannel()->Full());
}

TEST(ImgProcBracket, SelectionCommands) {
  // ClearSel without a selection still records its entry.
  {
    TFixture F;
    const auto Before = PixelBytes(F.Image());
    F.Proc.ClearSel();
    EXPECT_EQ(F.Proc.GetUndoCaption(0), "ClearSel");
    EXPECT_EQ(PixelBytes(F.Image()), Before);
  }
  // ClearSel and Clear paint the background under the mask / everywhere.
  {
    TFixture F;
    F.View.Select(4, 3, {{0, 0}, {3, 2}});
    F.Proc.ClearSel();
    EXPECT_EQ(F.Image().GetPixelRGB24(0, 0), PxBGR(0, 0, 255));
    EXPECT_EQ(F.Image().GetPixelRGB24(3, 2), PxBGR(0, 0, 255));
    EXPECT_NE(F.Image().GetPixelRGB24(1, 1), PxBGR(0, 0, 255));
    F.Proc.Clear();
    EXPECT_EQ(F.Image().GetPixelRGB24(1, 1), PxBGR(0, 0, 255));
    TPxBitmap G;
    MakeBitmap(G, 2, 2, px8Gray);
    TImgProc P;
    P.SetAttachedBitmap(&G);
    P.SetBackground(0x00FFFFFF);
    P.Clear();
    EXPECT_EQ(G.GetPixel8(1, 1), 255);
  }
  // CropSel: a rectangle crops without alpha; an irregular shape keeps its outside transparent.
  {
    TFixture F;
    const TPxPixelBGR24 P21 = F.Image().GetPixelRGB24(2, 1);
    F.View.Select(4, 3, {{1, 1}, {2, 1}, {1, 2}, {2, 2}});
    F.Proc.CropSel();
    EXPECT_EQ(F.Proc.GetUndoCaption(0), "CropSel");
    EXPECT_EQ(F.Image().GetWidth(), 2);
    EXPECT_EQ(F.Image().GetHeight(), 2);
    EXPECT_EQ(F.Image().GetPixelRGB24(1, 0), P21);
    EXPECT_FALSE(F.Image().HasAlphaChannel());
    TFixture G;
    G.View.Select(4, 3, {{0, 0}, {1, 1}});
    G.Proc.CropSel();
    ASSERT_TRUE(G.Image().HasAlphaChannel());
    EXPECT_EQ(G.Image().GetAlpha(1, 0), 0);
    EXPECT_EQ(G.Image().GetPixelRGB24(1, 0), PxBGR(0, 0, 255));
    EXPECT_EQ(G.Image().GetAlpha(1, 1), 255);
  }
}

TEST(ImgProcClipboard, CopyAndPaste) {
  Clipboard()->Clear();
  TFixture F;
  F.Proc.CopyToClipboard();
  const QByteArray Bmp = Clipboard()->BmpFile();
  ASSERT_EQ(Bmp.left(2), "BM");
  EXPECT_EQ(Bmp.mid(BitmapFileHeaderSize), BitmapToDIB(&F.Image(), 0, 0, 0, 0, [] {
              const QScreen *S = QGuiApplication::primaryScreen();
              return int(std::nearbyint(S->logicalDotsPerInchX()));
            }()));
  EXPECT_EQ(Clipboard()->Image().width(), 4); // other programs get the image too
  TPxBitmap Original;
  Original.Assign(&F.Image());
  F.Proc.Clear();
  F.Proc.ClearUndo();
  F.Proc.PasteFromClipboard();
  EXPECT_EQ(PixelBytes(F.Image()), PixelBytes(Original));
  EXPECT_EQ(F.Proc.GetUndoCaption(0), "PasteFromClipboard");
  // An empty clipboard pastes nothing and records nothing.
  Clipboard()->Clear();
  F.Proc.ClearUndo();
  F.Proc.PasteFromClipboard();
  EXPECT_EQ(F.Proc.UndoCount(), 0);
  // A PNG from another program, with transparency.
  QImage Img(3, 1, QImage::Format_ARGB32);
  Img.setPixel(0, 0, qRgba(10, 20, 30, 255));
  Img.setPixel(1, 0, qRgba(40, 50, 60, 128));
  Img.setPixel(2, 0, qRgba(70, 80, 90, 255));
  QByteArray Png;
  QBuffer Buf(&Png);
  Buf.open(QIODevice::WriteOnly);
  Img.save(&Buf, "PNG");
  auto *Data = new QMimeData;
  Data->setData("image/png", Png);
  QGuiApplication::clipboard()->setMimeData(Data);
  F.Proc.PasteFromClipboard();
  ASSERT_EQ(F.Image().GetWidth(), 3);
  EXPECT_EQ(F.Image().GetPixelRGB24(1, 0), PxBGR(40, 50, 60));
  ASSERT_TRUE(F.Image().HasAlphaChannel());
  EXPECT_EQ(F.Image().GetAlpha(1, 0), 128);
  // A broken bitmap on the clipboard falls back to the image types, then to nothing.
  Data = new QMimeData;
  Data->setData("image/bmp", "BM-broken");
  QGuiApplication::clipboard()->setMimeData(Data);
  F.Proc.ClearUndo();
  F.Proc.PasteFromClipboard();
  EXPECT_EQ(F.Proc.UndoCount(), 0);
  EXPECT_EQ(F.Image().GetWidth(), 3);
  Clipboard()->Clear();
}

TEST(ImgProcClipboard, SelectionsOnTheClipboard) {
  Clipboard()->Clear();
  TFixture F;
  // Cutting without a selection does nothing at all.
  F.Proc.SelCutToClip();
  EXPECT_EQ(F.Proc.UndoCount(), 0);
  EXPECT_FALSE(Clipboard()->HasImage());
  // Copying without one copies the whole image.
  F.Proc.SelCopyToClip();
  TPxBitmap Got;
  ASSERT_TRUE(BMPFileToBitmap(Clipboard()->BmpFile(), &Got));
  EXPECT_EQ(Got.GetWidth(), 4);
  // An irregular selection: its box, unselected pixels in the background colour.
  F.View.Select(4, 3, {{1, 0}, {2, 1}});
  const TPxPixelBGR24 A = F.Image().GetPixelRGB24(1, 0), B = F.Image().GetPixelRGB24(2, 1);
  F.Proc.SelCopyToClip();
  ASSERT_TRUE(BMPFileToBitmap(Clipboard()->BmpFile(), &Got));
  ASSERT_EQ(Got.GetWidth(), 2);
  ASSERT_EQ(Got.GetHeight(), 2);
  EXPECT_EQ(Got.GetPixelRGB24(0, 0), A);
  EXPECT_EQ(Got.GetPixelRGB24(1, 1), B);
  EXPECT_EQ(Got.GetPixelRGB24(1, 0), PxBGR(0, 0, 255));
  EXPECT_EQ(Got.GetPixelRGB24(0, 1), PxBGR(0, 0, 255));
  // Cutting it clears the selected pixels.
  F.Proc.SelCutToClip();
  EXPECT_EQ(F.Proc.GetUndoCaption(0), "SelCutToClip");
  EXPECT_EQ(F.Image().GetPixelRGB24(1, 0), PxBGR(0, 0, 255));
  EXPECT_NE(F.Image().GetPixelRGB24(2, 0), PxBGR(0, 0, 255));
  // A selected flag with an empty mask cuts the whole image.
  F.View.Mask.Clear();
  F.View.Mask.UpdateBounds();
  F.Proc.SelCutToClip();
  EXPECT_EQ(F.Image().GetPixelRGB24(3, 2), PxBGR(0, 0, 255));
  Clipboard()->Clear();
}
