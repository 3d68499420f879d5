// Layers of the image view: adding and removing, drawing with alpha and transparency, moving
// with the mouse, merging onto the image.

#include <gtest/gtest.h>

#include "ImgViewTestUtils.h"

using namespace twtest;

namespace {

// A W x H layer of one colour, opaque (alpha 255) or half transparent.
void FillLayer(TImgViewLayer &L, QRgb Color, uint8_t Alpha) {
  TPxBitmap *B = L.Bitmap.get();
  for (int Y = 0; Y < B->GetHeight(); ++Y)
    for (int X = 0; X < B->GetWidth(); ++X) {
      *B->GetPixelRGB24Address(X, Y) = TPxPixelBGR24{uint8_t(qBlue(Color)), uint8_t(qGreen(Color)), uint8_t(qRed(Color))};
      B->SetAlpha(X, Y, Alpha);
    }
}

void FillGrey(TPxBitmap *B, int W, int H, uint8_t V) {
  B->Allocate(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      *B->GetPixelRGB24Address(X, Y) = TPxPixelBGR24{V, V, V};
}

} // namespace

TEST(ImgViewLayers, AddRemoveCurrentAndClear) {
  TShownView V(100, 80);
  FillGrey(V.View.PxBitmap(), 100, 80, 0);
  V.View.Update();
  EXPECT_EQ(V.View.LayersCount(), 1);
  EXPECT_EQ(V.View.Layer(0), nullptr);
  EXPECT_EQ(V.View.LayersAdd(10, 10), 1);
  EXPECT_EQ(V.View.LayersAdd(20, 5), 2);
  EXPECT_EQ(V.View.LayersCurrent(), 2);
  ASSERT_TRUE(V.View.Layer(2));
  EXPECT_EQ(V.View.Layer(2)->Bitmap->GetWidth(), 20);
  // A new layer is transparent: the image shows through.
  EXPECT_EQ(V.View.Layer(1)->Bitmap->GetAlpha(3, 3), 0);
  V.View.LayersRemove(1);
  EXPECT_EQ(V.View.LayersCount(), 2);
  EXPECT_EQ(V.View.LayersCurrent(), 1);
  EXPECT_EQ(V.View.Layer(1)->Bitmap->GetWidth(), 20);
  V.View.LayersRemove(0); // the image is no layer to remove
  V.View.LayersRemove(5);
  EXPECT_EQ(V.View.LayersCount(), 2);
  V.View.Clear();
  EXPECT_EQ(V.View.LayersCount(), 1);
  EXPECT_EQ(V.View.LayersCurrent(), 0);
}

TEST(ImgViewLayers, DrawnWithAlphaAndTransparencyAtTheirPosition) {
  TShownView V(100, 80);
  FillGrey(V.View.PxBitmap(), 100, 80, 0);
  V.View.Update();
  const int I = V.View.LayersAdd(20, 10);
  TImgViewLayer &L = *V.View.Layer(I);
  FillLayer(L, qRgb(255, 255, 255), 255);
  L.PosX = 30;
  L.PosY = 40;
  V.View.Invalidate();
  QImage G = V.Grab();
  EXPECT_EQ(qRed(G.pixel(35, 45)), 255);
  EXPECT_EQ(qRed(G.pixel(29, 45)), 0);
  EXPECT_EQ(qRed(G.pixel(50, 45)), 0);
  // Transparency 128 over black: half white.
  L.Transparency = 128;
  V.View.Invalidate();
  G = V.Grab();
  EXPECT_NEAR(qRed(G.pixel(35, 45)), 128, 2);
  // The layer's own alpha multiplies in.
  FillLayer(L, qRgb(255, 255, 255), 0);
  L.Transparency = 255;
  V.View.Invalidate();
  EXPECT_EQ(qRed(V.Grab().pixel(35, 45)), 0);
}

TEST(ImgViewLayers, MouseMovesALayerAndNotifies) {
  TShownView V(100, 80);
  FillGrey(V.View.PxBitmap(), 100, 80, 0);
  V.View.Update();
  V.View.SetMouseInteract(miMoveLayers);
  const int I = V.View.LayersAdd(20, 10);
  V.View.Layer(I)->PosX = 10;
  V.View.Layer(I)->PosY = 10;
  V.View.SetLayersCurrent(0);
  std::vector<int> Moved;
  V.View.OnLayerNotify = [&](QObject *, int Layer, TImgViewLayerEvent E) {
    if (E == ielMoved)
      Moved.push_back(Layer);
  };
  // A drag outside every layer moves nothing.
  Drag(V.View.viewport(), 70, 60, 80, 70);
  EXPECT_TRUE(Moved.empty());
  Drag(V.View.viewport(), 15, 15, 40, 30);
  EXPECT_EQ(Moved, std::vector<int>{1});
  EXPECT_EQ(V.View.Layer(1)->PosX, 35);
  EXPECT_EQ(V.View.Layer(1)->PosY, 25);
  EXPECT_EQ(V.View.LayersCurrent(), 1);
  EXPECT_EQ(V.View.LayerAt(40, 30), 1);
  EXPECT_EQ(V.View.LayerAt(20, 20), 0);
}

TEST(ImgViewLayers, MergeBlendsOntoTheImageAndClips) {
  TShownView V(100, 80);
  FillGrey(V.View.PxBitmap(), 40, 30, 0);
  V.View.Update();
  const int I = V.View.LayersAdd(20, 10);
  TImgViewLayer &L = *V.View.Layer(I);
  FillLayer(L, qRgb(200, 100, 0), 255);
  L.Transparency = 128;
  L.PosX = 30; // half of it lies past the image's right edge
  L.PosY = -5;
  V.View.LayersMerge(I);
  EXPECT_EQ(V.View.LayersCount(), 1);
  TPxBitmap *B = V.View.PxBitmap();
  EXPECT_EQ(B->GetWidth(), 40);
  const TPxPixelBGR24 In = B->GetPixelRGB24(35, 2);
  EXPECT_NEAR(In.r, 100, 1);
  EXPECT_NEAR(In.g, 50, 1);
  EXPECT_EQ(In.b, 0);
  EXPECT_EQ(B->GetPixelRGB24(29, 2).r, 0);
  EXPECT_EQ(B->GetPixelRGB24(35, 5).r, 0);
}
