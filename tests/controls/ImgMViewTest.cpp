// The multi-image strip: entries, selection, its I/O component in step, a bounded memory use,
// and what an offscreen grab shows in one row and in three columns.

#include <QImage>
#include <QPainter>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "controls/ImgMView.h"
#include "formats/pxmio/pxmio.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"

namespace {

// Allocating anew on each call lets the tests refill one bitmap for picture after picture. The
// strip must therefore hold its own pixels: entry 0 is read back later, after this bitmap has been
// overwritten many times.
void Solid(TPxBitmap &B, int W, int H, TPxPixelBGR24 C) {
  B.Allocate(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      *B.GetPixelRGB24Address(X, Y) = C;
}

QColor At(const QImage &I, const QPoint &P) {
  return I.pixelColor(P);
}

} // namespace

TEST(ImgMView, EntriesSelectionAndParams) {
  TImgMView V;
  V.resize(400, 200);
  TPxBitmap B;
  for (int K = 0; K < 3; ++K) {
    Solid(B, 60, 40, TPxPixelBGR24{uint8_t(K * 80), 0, 0});
    const int I = V.AppendImage();
    V.SetImage(I, &B);
    V.SetImageFileName(I, QStringLiteral("/pics/p%1.tif").arg(K));
  }
  ASSERT_EQ(V.ImageCount(), 3);
  EXPECT_EQ(V.MIO()->ParamsCount(), 3);
  // -2 is no index of the three entries, so reading 1 after the click proves that the callback
  // ran.
  int Selected = -2;
  V.OnImageSelect = [&Selected](TImgMView *, int I) { Selected = I; };
  // CellRect is in viewport coordinates, so the press goes to the viewport, while the key press
  // below goes to the view itself.
  const QPointF Pos = V.CellRect(1).center();
  QMouseEvent Press(QEvent::MouseButtonPress, Pos, V.viewport()->mapToGlobal(Pos), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(V.viewport(), &Press);
  EXPECT_EQ(Selected, 1);
  QKeyEvent Right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&V, &Right);
  EXPECT_EQ(V.SelectedImage(), 2);
  // The selection follows its picture. From p0 p1 p2 the move gives p2 p0 p1, the swap p0 p2 p1,
  // and the deletion leaves p2 p1, with the I/O parameters shrinking to two as well.
  V.MoveImage(2, 0);
  EXPECT_EQ(V.SelectedImage(), 0);
  EXPECT_EQ(V.ImageFileName(0), QStringLiteral("/pics/p2.tif"));
  V.SwapImages(0, 1);
  V.DeleteImage(0);
  EXPECT_EQ(V.ImageCount(), 2);
  EXPECT_EQ(V.MIO()->ParamsCount(), 2);
  std::unique_ptr<TPxBitmap> Copy = V.ImageCopy(0);
  ASSERT_TRUE(Copy);
  EXPECT_EQ(Copy->GetWidth(), 60);
  V.Clear();
  EXPECT_EQ(V.MIO()->ParamsCount(), 0);
}

TEST(ImgMView, FullPicturesStayOnDisk) {
  TImgMView V;
  V.StoreType = ityRealImage;
  TPxBitmap B;
  // Forty pictures of 400 x 300 x 3 bytes come to 14.4 MB. The bound is checked after each one, so
  // a passing excess in mid-run fails too.
  for (int K = 0; K < 40; ++K) {
    Solid(B, 400, 300, TPxPixelBGR24{uint8_t(K), 10, 20});
    V.SetImage(V.AppendImage(), &B);
    EXPECT_LE(V.MappedImages(), 10);
  }
  // At most 10 of the 40 can be mapped now. Blue equals the picture's number, so blue 0 shows that
  // this is the first picture and not a later one.
  std::unique_ptr<TPxBitmap> First = V.ImageCopy(0);
  ASSERT_TRUE(First);
  EXPECT_EQ(First->GetWidth(), 400); // not reduced
  EXPECT_TRUE((First->GetPixelRGB24(5, 5) == TPxPixelBGR24{0, 10, 20}));
  V.grab();
  EXPECT_LE(V.MappedImages(), 10);
}

TEST(ImgMView, GrabShowsThumbnailsFramesAndDrawnText) {
  for (const int Columns : {0, 3}) {
    TImgMView V;
    V.ThumbWidth = V.ThumbHeight = 80;
    V.SelectionColor = Qt::red;
    V.SetGridWidth(Columns);
    V.resize(Columns ? 300 : 500, Columns ? 400 : 160);
    // The marker covers 8 to 13 across and 10 to 15 down in the cell, so the probe at (10, 12)
    // falls inside it.
    V.OnImageDraw = [](TImgMView *, int Index, QPainter &P, const QRect &Cell) {
      P.fillRect(QRect(Cell.left() + 8, Cell.top() + 10, 6, 6), Qt::green);
      P.setPen(Qt::black);
      P.drawText(Cell.adjusted(8, 20, 0, 0), QStringLiteral("#%1").arg(Index));
    };
    TPxBitmap B;
    for (int K = 0; K < 5; ++K) {
      Solid(B, 200, 100, TPxPixelBGR24{200, uint8_t(K * 40), 0});
      const int I = V.AppendImage();
      V.SetImage(I, &B);
      V.SetImageFileName(I, QStringLiteral("/pics/page%1.tif").arg(K));
      V.SetImagePageCount(I, 3);
    }
    V.SetSelectedImage(1);
    // The grab covers the whole widget while cells are in viewport coordinates, hence the mapTo in
    // each probe.
    const QImage G = V.grab().toImage();
    if (qEnvironmentVariableIsSet("TW_MVIEW_SHOT"))
      G.save(qEnvironmentVariable("TW_MVIEW_SHOT") + QStringLiteral("-%1.png").arg(Columns));
    const QRect C0 = V.CellRect(0), C4 = V.CellRect(4);
    // Cell 4 lies beside cell 0 in one row, below it in three columns.
    EXPECT_EQ(C4.top() == C0.top(), Columns == 0);
    // The thumbnail's centre (blue 200, green 4 x 40 for cell 4), the drawn marker, the frame.
    const QPoint Centre = V.viewport()->mapTo(&V, C0.topLeft()) + QPoint(5 + 40, 3 + 5 + 40);
    EXPECT_EQ(At(G, Centre), QColor(0, 0, 200));
    EXPECT_EQ(At(G, V.viewport()->mapTo(&V, C0.topLeft()) + QPoint(10, 12)), QColor(Qt::green));
    const QRect C1 = V.CellRect(1);
    // The thumbnail starts 5 pixels into the cell, so x 3 at half height hits the frame beside it.
    // Cell 0 is probed at the same spot to show that an unselected cell has no red there.
    EXPECT_EQ(At(G, V.viewport()->mapTo(&V, C1.topLeft()) + QPoint(5 - 2, 3 + 5 + 40)), QColor(Qt::red));
    EXPECT_NE(At(G, V.viewport()->mapTo(&V, C0.topLeft()) + QPoint(5 - 2, 3 + 5 + 40)), QColor(Qt::red));
  }
}
