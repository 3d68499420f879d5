/*
 * Runs the chain of image operations of a batch conversion on images made in memory and checks
 * what comes out. A test fills a TConvertWork through MakeImage, sets switches in a TOptionsInfo
 * and passes both to ApplyOperations, then reads size, pixels or save parameters back from the
 * same work object. The crop rectangle, the resize target, the filter map and the colour depth
 * change are also called directly. OnStep receives the step names, which shows their order, and
 * can throw to make a step fail. Some tests use one work object for several calls, so the result
 * of one call is the input of the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "settings/OptionsInfo.h"
#include "batch/ConvertChain.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"

namespace {

// A pxRGB24 work image of W x H in one colour, its top-left pixel red.
void MakeImage(TConvertWork &Work, int W, int H, TColor Fill = RGB(40, 90, 160)) {
  // The fill comes first because it would paint over the red pixel, which lets a test follow a
  // corner through turns and canvas changes. PxBGR takes its arguments red first, despite its
  // name: the default fill RGB(40, 90, 160) is later compared with PxBGR(40, 90, 160). A work
  // object can be filled again; its Params and full size are not touched here.
  Work.Bitmap()->Allocate(W, H, pxRGB24);
  Work.Bitmap()->Fill(Fill);
  *Work.Bitmap()->GetPixelRGB24Address(0, 0) = PxBGR(255, 0, 0);
}

// The defaulted comparison lets EXPECT_EQ take both sides at once.
struct TWorkSize {
  int W, H;
  friend bool operator==(const TWorkSize &, const TWorkSize &) = default;
};

TWorkSize SizeOf(TConvertWork &Work) {
  return {Work.Width(), Work.Height()};
}

// Also switches the resize on, so a case about another step has to set UseResize to false again.
// Index 10 is the rfNearest entry that the FilterMap test checks.
void SetFastResize(TOptionsInfo &O) {
  O.UseResize = true;
  O.ResizeFilter = 10; // Nearest keeps the big cases quick
}

} // namespace

TEST(Chain, EdgeCases) {
  struct Case {
    const char *Name;
    TWorkSize Image;
    // Runs after SetFastResize on otherwise default options, so a case names only what differs and
    // can undo the resize.
    std::function<void(TOptionsInfo &)> Set;
    TWorkSize Result;
  };
  // Percentages are in thousandths: 50000 is 50 %, and 1000 is 1 %, which would make 100 pixels 1
  // and is raised to 5. A fit uses the tighter side: 1000 x 200 into 800 x 600 scales by 0.8 to
  // 800 x 160. BasedSideNo 1 sets the height, 2 the long side and 3 the short side: with 2 and a
  // size of 1000, 4000 x 3000 scales by a quarter to 1000 x 750. An unknown side number changes
  // nothing.
  const Case Cases[] = {
      {"fit keeps 4:3",
       {4000, 3000},
       [](TOptionsInfo &O) { O.resizeWidth = 800, O.resizeHeight = 600; },
       {800, 600}},
      {"fit turns the box",
       {3000, 4000},
       [](TOptionsInfo &O) { O.resizeWidth = 800, O.resizeHeight = 600, O.SwitchWH = true; },
       {600, 800}},
      {"only larger keeps a small image",
       {300, 200},
       [](TOptionsInfo &O) { O.resizeWidth = 800, O.resizeHeight = 600, O.ResizeOnlyLargerThan = true; },
       {300, 200}},
      {"only larger: wider than the box",
       {1000, 200},
       [](TOptionsInfo &O) { O.resizeWidth = 800, O.resizeHeight = 600, O.ResizeOnlyLargerThan = true; },
       {800, 160}},
      {"fit never below 5 x 5",
       {100, 100},
       [](TOptionsInfo &O) { O.resizeWidth = 1, O.resizeHeight = 1; },
       {5, 5}},
      {"percent never below 5 x 5",
       {100, 100},
       [](TOptionsInfo &O) { O.InPixel = false, O.InPercentage = true, O.ResizePercentage = 1000; },
       {5, 5}},
      {"50 % halves",
       {400, 300},
       [](TOptionsInfo &O) { O.InPixel = false, O.InPercentage = true, O.ResizePercentage = 50000; },
       {200, 150}},
      {"fit without aspect",
       {400, 300},
       [](TOptionsInfo &O) { O.resizeWidth = 50, O.resizeHeight = 70, O.PreserveAspectRatio = false; },
       {50, 70}},
      {"smart crop",
       {4000, 3000},
       [](TOptionsInfo &O) { O.resizeWidth = 100, O.resizeHeight = 100, O.SmartCropping = true; },
       {100, 100}},
      {"smart crop turns the box",
       {300, 400},
       [](TOptionsInfo &O) {
         // The 80 x 60 box is turned to 60 x 80 because the image is upright; both are then 3:4.
         O.resizeWidth = 80, O.resizeHeight = 60, O.SmartCropping = true, O.SwitchWH = true;
       },
       {60, 80}},
      {"long side of landscape",
       {4000, 3000},
       [](TOptionsInfo &O) { O.InPixel = false, O.BasedSideNo = 2, O.BasedSize = 1000; },
       {1000, 750}},
      {"long side of portrait",
       {3000, 4000},
       [](TOptionsInfo &O) { O.InPixel = false, O.BasedSideNo = 2, O.BasedSize = 1000; },
       {750, 1000}},
      {"short side of square takes the width",
       {300, 300},
       [](TOptionsInfo &O) { O.InPixel = false, O.BasedSideNo = 3, O.BasedSize = 30; },
       {30, 30}},
      {"height",
       {400, 300},
       [](TOptionsInfo &O) { O.InPixel = false, O.BasedSideNo = 1, O.BasedSize = 30; },
       {40, 30}},
      {"unknown side leaves it",
       {400, 300},
       [](TOptionsInfo &O) { O.InPixel = false, O.BasedSideNo = 7, O.BasedSize = 30; },
       {400, 300}},
      {"pixel crop larger than the image",
       {600, 400},
       [](TOptionsInfo &O) { O.UseResize = false, O.UseCrop = true; },
       {600, 400}},
      {"ratio crop 1:1",
       {4000, 3000},
       [](TOptionsInfo &O) {
         // The ratio sides are texts. The largest 1:1 area in 4000 x 3000 is a square of 3000.
         O.UseResize = false, O.UseCrop = true, O.CropMethod = 2, O.CropRW = "1", O.CropRH = "1";
       },
       {3000, 3000}},
      {"pixel crop turned for portrait",
       {400, 600},
       [](TOptionsInfo &O) { O.UseResize = false, O.UseCrop = true, O.CropW = 300, O.CropH = 200; },
       {200, 300}},
      {"canvas expand 10 both",
       {100, 100},
       [](TOptionsInfo &O) {
         // With expand on, canvasW and canvasH are amounts to add and not the new size. With the
         // default alignment they go on both sides: 100 + 10 + 10 = 120.
         O.UseResize = false, O.UseCanvasResize = true, O.canvasExpand = true, O.canvasW = 10, O.canvasH = 10;
       },
       {120, 120}},
      {"canvas expand one side",
       {100, 100},
       [](TOptionsInfo &O) {
         // These alignments put the space on one side per direction, so 10 is added once: 110.
         O.UseResize = false, O.UseCanvasResize = true, O.canvasExpand = true, O.canvasW = 10, O.canvasH = 10,
         O.canvasWAlign = 0, O.canvasHAlign = 1;
       },
       {110, 110}},
      {"canvas never below 3 x 3",
       {100, 100},
       [](TOptionsInfo &O) { O.UseResize = false, O.UseCanvasResize = true, O.canvasW = 1, O.canvasH = 0; },
       {3, 3}},
      {"canvas percent, portrait base swaps",
       {100, 200},
       [](TOptionsInfo &O) {
         // 50 % by 200 % would make the 100 x 200 image 50 x 400. As the image is upright and the
         // base is portrait, the two swap: 200 % of 100 is 200 and 50 % of 200 is 100.
         O.UseResize = false, O.UseCanvasResize = true, O.canvasInPixel = false, O.canvasW2 = 50000,
         O.canvasH2 = 200000, O.canvasBasePortrait = true;
       },
       {200, 100}},
      {"rotate 90",
       {40, 20},
       [](TOptionsInfo &O) { O.UseResize = false, O.UseRotate = true, O.Rotate = true; },
       {20, 40}},
      {"rotate switch off flips only",
       {40, 20},
       [](TOptionsInfo &O) { O.UseResize = false, O.UseRotate = true, O.FlipHorizontal = true; },
       {40, 20}},
  };
  for (const Case &C : Cases) {
    // A fresh work object per case, so nothing carries over from the case before.
    TConvertWork Work;
    MakeImage(Work, C.Image.W, C.Image.H);
    TOptionsInfo O;
    SetFastResize(O);
    C.Set(O);
    ApplyOperations(Work, O, bofJPEG);
    EXPECT_EQ(SizeOf(Work), C.Result) << C.Name << ": " << Work.Width() << " x " << Work.Height();
  }
}

TEST(Chain, CropRectanglesAndPaperResolution) {
  TConvertWork Work;
  MakeImage(Work, 4000, 3000);
  TOptionsInfo O;
  O.CropMethod = 2;
  O.CropRW = "1";
  O.CropRH = "1";
  // The square is centred: (4000 - 3000) / 2 = 500 from the left, and 0 from the top as it takes
  // the full height.
  EXPECT_EQ(CalcCropRect(Work, O), (TCropRect{500, 0, 3000, 3000}));
  O.CropMethod = 0;
  O.CropUseXY = true;
  O.CropX = 7;
  O.CropY = 9;
  // The pixel method takes the size from the default options, 640 x 480, and the corner from CropX
  // and CropY.
  EXPECT_EQ(CalcCropRect(Work, O), (TCropRect{7, 9, 640, 480}));
  O.CropRW = "junk"; // falls back to 1
  // CropUseXY is still on with 7 and 9, yet the rectangle is centred again: the ratio method does
  // not use the position.
  O.CropMethod = 2;
  EXPECT_EQ(CalcCropRect(Work, O), (TCropRect{500, 0, 3000, 3000}));
  O.CropRW = "1e308"; // no overflow into the rectangle
  O.CropRH = "1e-308";
  // The quotient of the two sides, 1e616, is beyond what a double holds. The exact rectangle is
  // left open; it just may not be larger than the image.
  const TCropRect Odd = CalcCropRect(Work, O);
  EXPECT_LE(Odd.Width, 4000);
  EXPECT_LE(Odd.Height, 3000);

  MakeImage(Work, 3000, 2000);
  O.CropMethod = 1; // 6 x 4 inch
  // Besides returning the rectangle, the call writes the resolution into the work's Params: 3000
  // pixels over 6 inches and 2000 over 4 both give 500.
  EXPECT_EQ(CalcCropRect(Work, O), (TCropRect{0, 0, 3000, 2000}));
  EXPECT_EQ(Work.Params()->DPIX, 500);
  EXPECT_EQ(Work.Params()->DPIY, 500);
  O.CropUnit = 1; // 6 x 4 cm: 3000 pixels over 2.36 inch
  // Called for that side effect alone, so the rectangle is dropped: 6 cm are 6 / 2.54 = 2.362
  // inches, and 3000 / 2.362 is 1270.
  CalcCropRect(Work, O);
  EXPECT_EQ(Work.Params()->DPIX, 1270);
}

TEST(Chain, TurnsClockwiseAndPlacesCanvasContent) {
  TConvertWork Work;
  MakeImage(Work, 40, 20);
  TOptionsInfo O;
  O.UseRotate = true;
  O.Rotate = true;
  ApplyOperations(Work, O, bofPNG);
  // A quarter turn clockwise moves the top-left corner to the top-right.
  EXPECT_EQ(Work.Bitmap()->GetPixelRGB24(19, 0), PxBGR(255, 0, 0));

  MakeImage(Work, 10, 10);
  // A second set of options, since O still has the turn switched on.
  TOptionsInfo C;
  C.UseCanvasResize = true;
  C.canvasExpand = true;
  C.canvasW = 5;
  C.canvasH = 5;
  C.canvasWAlign = 0; // space on the left: the content moves right
  C.canvasHAlign = 1; // space at the bottom: the content stays at the top
  C.canvasBackgroundColor = RGB(0, 255, 0);
  ApplyOperations(Work, C, bofPNG);
  ASSERT_EQ(SizeOf(Work), (TWorkSize{15, 15}));
  // 5 columns of new space on the left move the red corner from (0, 0) to (5, 0). Column 0 lies in
  // that space, and row 14 lies in the 5 rows added below the 10 of the image.
  EXPECT_EQ(Work.Bitmap()->GetPixelRGB24(5, 0), PxBGR(255, 0, 0));
  EXPECT_EQ(Work.Bitmap()->GetPixelRGB24(0, 0), PxBGR(0, 255, 0));
  EXPECT_EQ(Work.Bitmap()->GetPixelRGB24(7, 14), PxBGR(0, 255, 0));
}

TEST(Chain, NeutralAdjustmentsLeaveThePixels) {
  TConvertWork Work;
  MakeImage(Work, 20, 20);
  TOptionsInfo O;
  // The adjustments are switched on as a group with neutral values, so the exact colours must
  // survive and not merely close ones.
  O.UseEffects = true; // gamma exactly 1, sharpen 0, every amount 0
  ApplyOperations(Work, O, bofPNG);
  EXPECT_EQ(Work.Bitmap()->GetPixelRGB24(0, 0), PxBGR(255, 0, 0));
  EXPECT_EQ(Work.Bitmap()->GetPixelRGB24(10, 10), PxBGR(40, 90, 160));

  O.grayScale = true;
  ApplyOperations(Work, O, bofPNG);
  const TPxPixelBGR24 P = Work.Bitmap()->GetPixelAsRGB(10, 10);
  // The channels are compared with each other and not with a fixed grey, so the test does not tie
  // down how the colours are weighted.
  EXPECT_TRUE(P.r == P.g && P.g == P.b);
}

TEST(Chain, FilterMap) {
  const TResampleFilter Expected[] = {rfNone,    rfBell,     rfBicubic, rfBilinear, rfBSpline, rfFastLinear,
                                      rfHermite, rfLanczos3, rfLinear,  rfMitchell, rfNearest, rfTriangle};
  for (int I = 0; I < 12; ++I)
    EXPECT_EQ(ResizeFilterOf(I), Expected[I]) << I;
  // Values on either side of the table give the same filter as index 5, and not the rfNone of
  // index 0.
  for (int I : {-1, 12, 1000})
    EXPECT_EQ(ResizeFilterOf(I), rfFastLinear) << I;
}

TEST(Chain, ColorDepthSaveParameters) {
  struct Case {
    int Colors, Format, Bits, Samples;
  };
  // The bits depend on the format as well as on the colours: 16 colours take 4 bits in BMP but 8
  // in PNG, and 8 colours in GIF take 3, as 2 to the power of 3 is 8. In the rows with 0, 0 the
  // chain leaves both parameters alone, since they are set to 0 before the run.
  const Case Cases[] = {
      {256, bofPNG, 8, 1}, {16, bofPNG, 8, 1},  {256, bofBMP, 8, 1}, {16, bofBMP, 4, 1},
      {2, bofTIFF, 1, 1},  {8, bofGIF, 3, 1},   {167, bofGIF, 8, 3}, {167, bofPNG, 8, 3},
      {16, bofJPEG, 0, 0}, {256, bofJP2, 0, 0}, {100, bofBMP, 0, 0},
  };
  for (const Case &C : Cases) {
    TConvertWork Work;
    MakeImage(Work, 16, 16);
    // The returned value is dropped: the call gives the image an alpha channel, so that its
    // absence after the run means something.
    Work.Bitmap()->GetAlphaChannel();
    Work.Params()->BITSPERSAMPLE = 0;
    Work.Params()->SAMPLESPERPIXEL = 0;
    TOptionsInfo O;
    O.UseColorDepth = true;
    O.colorDepthIndex = C.Colors;
    ApplyOperations(Work, O, C.Format);
    EXPECT_EQ(Work.Params()->BITSPERSAMPLE, C.Bits) << C.Colors << " " << C.Format;
    EXPECT_EQ(Work.Params()->SAMPLESPERPIXEL, C.Samples) << C.Colors << " " << C.Format;
    EXPECT_FALSE(Work.Bitmap()->HasAlphaChannel()) << C.Colors;
  }
  TConvertWork Two;
  MakeImage(Two, 16, 16);
  // Called directly to look at the bitmap itself: two colours must give a real 1-bit image and not
  // just matching save parameters.
  ChangeColorDepth(Two, 2, bofBMP);
  EXPECT_EQ(Two.Bitmap()->GetPixelFormat(), px1Bit);
}

TEST(Chain, FailingStepLeavesTheImageAndTheChainGoesOn) {
  TConvertWork Work;
  MakeImage(Work, 60, 40);
  TOptionsInfo O;
  SetFastResize(O);
  O.resizeWidth = 30;
  O.resizeHeight = 20;
  O.UseEffects = true;
  O.Negative = true;
  O.UseDPI = true;
  O.DPIX = 300;
  O.DPIY = 200;
  std::string Seen;
  // The name is noted before the throw, so the failing step appears in Seen too, and the check
  // below can find the next step right after it. The exception must not get out of
  // ApplyOperations; the image keeps its 60 x 40 instead of becoming 30 x 20.
  Work.OnStep = [&](const char *Step) {
    Seen += Step;
    Seen += ' ';
    if (std::string(Step) == "Resize")
      throw std::runtime_error("injected");
  };
  ApplyOperations(Work, O, bofPNG);
  EXPECT_EQ(SizeOf(Work), (TWorkSize{60, 40}));
  EXPECT_EQ(Work.Bitmap()->GetPixelRGB24(0, 0), PxBGR(0, 255, 255)); // the negative ran
  EXPECT_EQ(Work.Params()->DPIX, 300);
  EXPECT_EQ(Work.Params()->DPIY, 200);
  EXPECT_NE(Seen.find("Resize BrightnessContrastGamma"), std::string::npos) << Seen;

  // A size the engines cannot hold is refused before anything is allocated.
  Work.OnStep = nullptr;
  O.PreserveAspectRatio = false;
  // 200000 x 200000 is 40 billion pixels, and 2000000000 added on both sides of 60 is past the
  // range of a 32-bit int. Both steps must leave the image alone while the rest of the chain runs.
  O.resizeWidth = 200000;
  O.resizeHeight = 200000;
  O.UseCanvasResize = true;
  O.canvasExpand = true;
  O.canvasW = 2000000000;
  ApplyOperations(Work, O, bofPNG);
  EXPECT_EQ(SizeOf(Work), (TWorkSize{60, 40}));
  EXPECT_EQ(Work.Bitmap()->GetPixelRGB24(0, 0), PxBGR(255, 0, 0)); // negative again
}

TEST(Chain, BorderGrowsTheImageAndEmptyImagesPassQuietly) {
  TConvertWork Work;
  MakeImage(Work, 30, 20);
  TOptionsInfo O;
  O.UseBorder = true;
  O.BorderShadow = false; // frame 1 only: 10 pixels of white on every side
  ApplyOperations(Work, O, bofPNG);
  // 30 + 2 * 10 = 50 and 20 + 2 * 10 = 40.
  EXPECT_EQ(SizeOf(Work), (TWorkSize{50, 40}));
  EXPECT_EQ(Work.Bitmap()->GetPixelRGB24(0, 0), PxBGR(255, 255, 255));
  EXPECT_EQ(Work.Background(), clWhite);

  // Never allocated, so the steps switched on here meet an image without pixels. They may neither
  // throw out of the chain nor create a bitmap.
  TConvertWork Empty;
  TOptionsInfo All;
  SetFastResize(All);
  All.UseCrop = All.UseRotate = All.Rotate = All.UseEffects = All.Sepia = All.UseCanvasResize =
      All.UseBorder = All.UseColorDepth = true;
  ApplyOperations(Empty, All, bofPNG);
  EXPECT_TRUE(Empty.Bitmap()->IsEmpty());
}

TEST(Chain, ReducedDecodeKeepsTheFullSizeTarget) {
  struct Case {
    const char *Name;
    std::function<void(TOptionsInfo &)> Set;
    // Whether the final size can be told from the full size in advance, so that a smaller decode
    // will do. Where this is false, Target is not compared.
    bool Fits;
    TWorkSize Target;
  };
  const Case Cases[] = {
      {"fit", [](TOptionsInfo &) {}, true, {100, 33}},
      {"only larger keeps a smaller image",
       [](TOptionsInfo &O) { O.resizeWidth = 2000, O.resizeHeight = 2000, O.ResizeOnlyLargerThan = true; },
       true,
       {1001, 335}},
      {"adjustments after the resize", [](TOptionsInfo &O) { O.UseEffects = true; }, true, {100, 33}},
      {"crop first", [](TOptionsInfo &O) { O.UseCrop = true; }, false, {}},
      {"turn first", [](TOptionsInfo &O) { O.UseRotate = true; }, false, {}},
      {"adjustments first", [](TOptionsInfo &O) { O.UseEffects = O.AdjustBeforeResize = true; }, false, {}},
      {"smart crop", [](TOptionsInfo &O) { O.SmartCropping = true; }, false, {}},
      {"percent", [](TOptionsInfo &O) { O.InPixel = false, O.InPercentage = true; }, false, {}},
      {"no resize", [](TOptionsInfo &O) { O.UseResize = false; }, false, {}},
  };
  for (const Case &C : Cases) {
    TOptionsInfo O;
    O.UseResize = true;
    O.resizeWidth = O.resizeHeight = 100;
    C.Set(O);
    TWorkSize T{};
    // For the plain fit, 335 * 100 / 1001 = 33.47 gives 33. With "only larger" and a box of 2000
    // the target is the image's own size.
    EXPECT_EQ(FitResizeTarget(O, 1001, 335, T.W, T.H), C.Fits) << C.Name;
    if (C.Fits) {
      EXPECT_EQ(T, C.Target) << C.Name;
    }
  }

  // A 1001 x 335 photo decoded at half size: rounding from 501 x 168 would give 100 x 34.
  TOptionsInfo O;
  SetFastResize(O);
  O.resizeWidth = O.resizeHeight = 100;
  TConvertWork Work;
  MakeImage(Work, 501, 168);
  // The size before the reduced decode. The chain computes its target from it: 168 * 100 / 501 =
  // 33.53 would round to 34, but the full photo gives 33.
  Work.FullWidth = 1001;
  Work.FullHeight = 335;
  ApplyOperations(Work, O, bofJPEG);
  EXPECT_EQ(SizeOf(Work), (TWorkSize{100, 33}));
  // The full size holds for one run and is cleared by it. The same image run again without it
  // therefore gets 34, and a later image in this work object cannot inherit a wrong size.
  EXPECT_EQ(Work.FullWidth, 0);
  MakeImage(Work, 501, 168);
  ApplyOperations(Work, O, bofJPEG);
  EXPECT_EQ(SizeOf(Work), (TWorkSize{100, 34}));
}

TEST(Chain, StepsRunInTheFixedOrder) {
  TOptionsInfo O;
  SetFastResize(O);
  O.resizeWidth = O.resizeHeight = 20;
  O.UseCrop = O.UseRotate = O.UseEffects = O.grayScale = O.Negative = O.Sepia = O.UseCanvasResize = O.UseDPI =
      O.UseBorder = O.UseText = O.UseWatermark = O.UseColorDepth = true;
  O.DPIX = O.DPIY = 72;
  // Adjustments left at neutral values, such as HSL, are announced as well. The trailing space
  // matches the one the hook adds after each name.
  const std::string Adjust = "BrightnessContrastGamma HSL RGB SharpenOrBlur GrayScale Negative Sepia ";
  for (const bool Before : {false, true}) {
    O.AdjustBeforeResize = Before;
    TConvertWork Work;
    MakeImage(Work, 40, 30);
    std::string Seen;
    Work.OnStep = [&](const char *Step) { Seen += std::string(Step) + ' '; };
    ApplyOperations(Work, O, bofPNG);
    // AdjustBeforeResize moves the adjustments as a block ahead of the turn and the resize. The
    // crop stays first, and the steps from the canvas on keep their places.
    const std::string Middle = Before ? Adjust + "FlipRotate Resize " : "FlipRotate Resize " + Adjust;
    EXPECT_EQ(Seen, "Crop " + Middle + "Canvas DPI Border Watermark Text ColorDepth ") << Before;
  }
}
