// Every operation inside the selection bracket, with an irregular selection.
#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "OpsTestUtils.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBlackWhite.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxMask.h"

namespace {

// One operation to run on a selected part of an image. Name must match the caption of the undo
// step exactly, since the test compares the two. The same Name can stand with several formats,
// which is why the failure messages print Format too.
struct TCase {
  std::string Name; // the undo caption
  TPxPixelFormatId Format;
  std::function<void(TImgProc &)> Run;
};

// An L and a few scattered pixels of a 12 x 10 image.
std::vector<TPoint> Irregular() {
  // Gives 16 different pixels: seven in column 3, six in row 8 and three single ones. The row
  // starts at X = 4 because (3, 8) already ends the column. (5, 5) lies apart from the L but
  // within its bounds, so an operation that fills the bounding rectangle is caught.
  std::vector<TPoint> P;
  for (int Y = 2; Y < 9; ++Y)
    P.emplace_back(3, Y);
  for (int X = 4; X < 10; ++X)
    P.emplace_back(X, 8);
  for (auto [X, Y] : {std::pair{7, 1}, std::pair{10, 4}, std::pair{5, 5}})
    P.emplace_back(X, Y);
  return P;
}

} // namespace

TEST(SelectionOps, PixelsOutsideTheSelectionNeverChange) {
  const std::vector<TCase> Cases = {
      {"ConvertToGray", pxRGB24, [](TImgProc &P) { P.ConvertToGray(); }},
      {"Contrast 40", pxRGB24, [](TImgProc &P) { P.Contrast(40); }},
      {"IntensityRGBall 30,-20,10", pxRGB24, [](TImgProc &P) { P.IntensityRGBall(30, -20, 10); }},
      {"HSLvar 30,20,10", pxRGB24, [](TImgProc &P) { P.HSLvar(30, 20, 10); }},
      {"Negative", pxRGB24, [](TImgProc &P) { P.Negative(); }},
      {"Negative", px8Gray, [](TImgProc &P) { P.Negative(); }},
      {"Negative", px1Bit, [](TImgProc &P) { P.Negative(); }},
      {"GammaCorrect", pxRGB24, [](TImgProc &P) { P.GammaCorrect(2.2, 7); }},
      {"SetTransparentColors", pxRGB24,
       [](TImgProc &P) { P.SetTransparentColors(PxBGR(0, 0, 0), PxBGR(255, 255, 255), 40); }},
      {"Sharpen", pxRGB24, [](TImgProc &P) { P.Sharpen(30, 3); }},
      {"RemoveRedEyes", pxRGB24, [](TImgProc &P) { P.RemoveRedEyes(); }},
      {"Blur 1.5", pxRGB24, [](TImgProc &P) { P.Blur(1.5); }},
      {"Blur 1.5", px8Gray, [](TImgProc &P) { P.Blur(1.5); }},
      {"BumpMapping", pxRGB24, [](TImgProc &P) { P.BumpMapping(3, 3, 8, 8, 30, PxBGR(255, 255, 200)); }},
      {"Lens", pxRGB24, [](TImgProc &P) { P.Lens(4, 4, 8, 8, 1.6); }},
      {"Closing 1", pxRGB24, [](TImgProc &P) { P.Closing(1); }},
      {"Closing 1", px1Bit, [](TImgProc &P) { P.Closing(1); }},
  };
  for (const TCase &C : Cases) {
    // A fresh view for each case, so no operation sees the result or the selection of the one
    // before.
    TSelView View;
    View.Px = std::make_unique<TPxBitmap>();
    TPxBitmap &Image = *View.Px;
    if (C.Format == pxRGB24)
      MakePhoto(Image, 12, 10);
    else
      MakeDistinct(Image, 12, 10, C.Format);
    Image.GetAlphaChannel()->Fill(255);
    // Copied after the alpha fill and before the run, so a difference in colour or alpha comes
    // from the operation.
    auto Old = CopyOf(Image);
    View.Select(12, 10, Irregular());
    TImgProc P;
    P.SetAttachedImg(&View);
    C.Run(P);
    EXPECT_EQ(P.UndoCount(), 1) << C.Name;
    EXPECT_EQ(P.GetUndoCaption(0).toStdString(), C.Name);
    int Changed = 0;
    for (int Y = 0; Y < 10; ++Y)
      for (int X = 0; X < 12; ++X) {
        // Alpha counts as well as colour, so an operation that writes only alpha still shows as a
        // change.
        const bool Same = PixelAt(Image, X, Y) == PixelAt(*Old, X, Y) &&
                          Image.GetAlphaChannel()->GetPixel8(X, Y) == Old->GetAlphaChannel()->GetPixel8(X, Y);
        if (!View.Mask.IsPixelSet(X, Y)) {
          EXPECT_TRUE(Same) << C.Name << " format " << C.Format << " changed " << X << "," << Y;
        } else {
          Changed += !Same;
        }
      }
    // Without this an operation that does nothing would pass. One changed pixel is enough, as an
    // operation may leave some selected pixels as they were.
    EXPECT_GT(Changed, 0) << C.Name << " format " << C.Format;
  }
}

TEST(SelectionOps, ContrastTakesTheWholeImagesMean) {
  TSelView View;
  View.Px = std::make_unique<TPxBitmap>();
  MakePhoto(*View.Px, 12, 10);
  // Must be read before Contrast runs, which alters pixels that go into the mean.
  const TPxPixelBGR24 Mean = MeanColor(View.Px.get());
  const TPxPixelBGR24 Before = View.Px->GetPixelRGB24(3, 4);
  View.Select(12, 10, Irregular());
  TImgProc P;
  P.SetAttachedImg(&View);
  P.Contrast(60);
  const TPxPixelBGR24 After = View.Px->GetPixelRGB24(3, 4);
  // Contrast 60 doubles the distance from the mean: with a mean of 100, 130 becomes 160, while 200
  // would give 300 and stops at 255.
  EXPECT_EQ(After.r, std::clamp(Mean.r + 2 * (Before.r - Mean.r), 0, 255));
  EXPECT_EQ(After.g, std::clamp(Mean.g + 2 * (Before.g - Mean.g), 0, 255));
  EXPECT_EQ(After.b, std::clamp(Mean.b + 2 * (Before.b - Mean.b), 0, 255));
}
