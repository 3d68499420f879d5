/*
 * Follows the border settings from TOptionsInfo through BorderOptionsOf, which turns them into a
 * TBorderOptions, to DrawBorderEffects, which applies that to the bitmap of a view. The second
 * test goes on with the same view to check the page count, which depends on the file parameters
 * and not on the pixels.
 */
#include <gtest/gtest.h>

#include "settings/OptionsInfo.h"
#include "controls/ImgView.h"
#include "controls/ImgViewRoutines.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"

TEST(BorderOptions, EveryFieldOfTheBorderGroupArrives) {
  TOptionsInfo I;
  EXPECT_EQ(BorderOptionsOf(I), TBorderOptions()); // the same defaults
  I.InFrame = true;
  // The numeric fields get the distinct values 1 to 15, so two swapped or one dropped would break
  // the comparison with Expected.
  I.InFD = 1, I.InFW = 2, I.InFC = 3, I.InFO = 4, I.InFFC = 5;
  I.Frame3 = true, I.F3W = 6, I.F3C = 7;
  I.Frame2 = true, I.F2W = 8, I.F2C = 9;
  I.Frame1 = false, I.F1W = 10, I.F1C = 11;
  I.BorderShadow = false, I.RadiusEdit = 12, I.DepthEdit = 13, I.ShadowColor = 14, I.ShadowBK = 15;
  const TBorderOptions O = BorderOptionsOf(I);
  const TBorderOptions Expected{true, 1, 2,     3,  4,  5,     true, 6,  7,  true,
                                8,    9, false, 10, 11, false, 12,   13, 14, 15};
  EXPECT_EQ(O, Expected);
}

TEST(BorderOptions, ViewKeepsItsBackgroundAndCountsPages) {
  TImgView View;
  View.SetBackground(0x123456);
  TOptionsInfo I;                               // a 10-pixel white frame and a shadow
  DrawBorderEffects(&View, BorderOptionsOf(I)); // empty: nothing
  EXPECT_TRUE(View.IsEmpty());
  View.PxBitmap()->Allocate(30, 20, pxRGB24);
  View.PxBitmap()->Fill(0);
  View.Update();
  DrawBorderEffects(&View, BorderOptionsOf(I));
  // 30 pixels plus a 10-pixel frame on both sides make 50, so only the shadow can push the width
  // beyond that.
  EXPECT_GT(View.PxBitmap()->GetWidth(), 50);
  EXPECT_EQ(View.Background(), 0x123456);
  EXPECT_EQ(View.PxBitmap()->GetPixelAsRGB(0, 0), PxBGR(255, 255, 255));

  EXPECT_EQ(GetImagePageCount(&View), 1);
  View.IO()->IOParams()->FILETYPE = ioTIFF;
  View.IO()->IOParams()->TIFF_IMAGECOUNT = 4;
  EXPECT_EQ(GetImagePageCount(&View), 4);
  EXPECT_EQ(GetImagePageCount(static_cast<TImgView *>(nullptr)), 1);
}
