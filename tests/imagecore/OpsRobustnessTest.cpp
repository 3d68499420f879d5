// Every operation on tiny and odd sizes, in every pixel format, with and without alpha, in
// memory and in a temporary file (one valid row at a time): no fault, and the same bytes.
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpsTestUtils.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxExifOrientation.h"
#include "imagecore/PxMagicWand.h"
#include "imagecore/PxMask.h"
#include "imagecore/PxSoftShadow.h"

namespace {

// Runs a table of named image operations, one gtest case per entry, and compares what each leaves
// in the bitmap under two storage thresholds. The parameter is an index into Ops(); the test body
// loops over sizes, formats and alpha and calls Result() twice per combination. Result() builds a
// new bitmap each time, runs the entry and flattens the bitmap to byte arrays, so no state passes
// between runs. An operation shows a difference only through what it leaves in that bitmap.
struct TOp {
  const char *Name;
  std::function<void(TImgProc &, TPxBitmap &)> Run;
};

const std::vector<TOp> &Ops() {
  // Built on the first call and then shared, so indexes and references into it stay valid for the
  // whole run. Arguments taken from B follow the current size: Crop gets 4 and 6 on a 9 x 7 image,
  // but 0 and 0 on 1 x 1, which makes the empty result a tested case too.
  static const std::vector<TOp> List = {
      {"ImageResize", [](TImgProc &P, TPxBitmap &B) { P.ImageResize(B.GetWidth() + 2, B.GetHeight() + 1, 1, 1); }},
      {"Flip 0", [](TImgProc &P, TPxBitmap &) { P.Flip(0); }},
      {"Flip 1", [](TImgProc &P, TPxBitmap &) { P.Flip(1); }},
      {"Resample filtered", [](TImgProc &P, TPxBitmap &B) { P.Resample(B.GetWidth() * 2 + 1, -1, rfMitchell); }},
      {"Resample fast", [](TImgProc &P, TPxBitmap &) { P.Resample(3, 2, rfFastLinear); }},
      {"Resample nearest", [](TImgProc &P, TPxBitmap &) { P.Resample(2, 3, rfNone); }},
      {"Rotate 90", [](TImgProc &P, TPxBitmap &) { P.Rotate(-90, true, 2, -1); }},
      {"Rotate shear", [](TImgProc &P, TPxBitmap &) { P.Rotate(30, true, 0, 0x00FFFFFF); }},
      {"Rotate plain", [](TImgProc &P, TPxBitmap &) { P.Rotate(-100, false, 0, -1); }},
      {"Rotate bilinear", [](TImgProc &P, TPxBitmap &) { P.Rotate(12.5, true, 1, -1); }},
      {"Rotate bicubic", [](TImgProc &P, TPxBitmap &) { P.Rotate(-44, true, 2, -1); }},
      {"RotateAndCrop", [](TImgProc &P, TPxBitmap &) { P.RotateAndCrop(4, true, 2, -1); }},
      {"Crop", [](TImgProc &P, TPxBitmap &B) { P.Crop(0, 0, B.GetWidth() / 2, B.GetHeight() - 1); }},
      {"ConvertToGray", [](TImgProc &P, TPxBitmap &) { P.ConvertToGray(); }},
      {"Contrast", [](TImgProc &P, TPxBitmap &) { P.Contrast(-40); }},
      {"IntensityRGBall", [](TImgProc &P, TPxBitmap &) { P.IntensityRGBall(5, -5, 50); }},
      {"HSLvar", [](TImgProc &P, TPxBitmap &) { P.HSLvar(30, 20, 10); }},
      {"Negative", [](TImgProc &P, TPxBitmap &) { P.Negative(); }},
      {"GammaCorrect", [](TImgProc &P, TPxBitmap &) { P.GammaCorrect(0.7, 7); }},
      {"SetTransparentColors",
       [](TImgProc &P, TPxBitmap &) { P.SetTransparentColors(PxBGR(0, 0, 0), PxBGR(128, 255, 255), 20); }},
      {"Sharpen", [](TImgProc &P, TPxBitmap &) { P.Sharpen(25, 5); }},
      {"RemoveRedEyes", [](TImgProc &P, TPxBitmap &) { P.RemoveRedEyes(); }},
      {"ConvertTo dither", [](TImgProc &P, TPxBitmap &) { P.ConvertTo(2, false); }},
      {"ConvertTo threshold", [](TImgProc &P, TPxBitmap &) { P.ConvertTo(2, true); }},
      {"ConvertTo 16", [](TImgProc &P, TPxBitmap &) { P.ConvertTo(16, false); }},
      {"ConvertToBWThreshold", [](TImgProc &P, TPxBitmap &) { P.ConvertToBWThreshold(-2); }},
      {"ConvertTo24Bit", [](TImgProc &P, TPxBitmap &) { P.ConvertTo24Bit(); }},
      {"Blur", [](TImgProc &P, TPxBitmap &) { P.Blur(1.5); }},
      {"AddSoftShadow", [](TImgProc &P, TPxBitmap &) { P.AddSoftShadow(1.5, 2, -1, true, 0x00808080, 60, false); }},
      {"AddSoftShadow only", [](TImgProc &P, TPxBitmap &) { P.AddSoftShadow(1, -3, 0, false, 0, 100, true); }},
      {"EdgeDetect", [](TImgProc &P, TPxBitmap &) { P.EdgeDetect(7, 2, 0.99, 0.9, true); }},
      {"DetectSkewAngle",
       [](TImgProc &P, TPxBitmap &B) { B.SetPixel8(0, 0, static_cast<uint8_t>(P.DetectSkewAngle(0, 30, 0.5, true))); }},
      {"DetectSkewAngle reduced", [](TImgProc &P, TPxBitmap &) { P.DetectSkewAngle(3, 180, 1, false); }},
      {"BumpMapping", [](TImgProc &P, TPxBitmap &) { P.BumpMapping(1, 1, 3, -3, 40, PxBGR(255, 200, 100)); }},
      {"Lens", [](TImgProc &P, TPxBitmap &) { P.Lens(2, 1, 5, 7, 3); }},
      {"Closing", [](TImgProc &P, TPxBitmap &) { P.Closing(2); }},
      {"Closing negative", [](TImgProc &P, TPxBitmap &) { P.Closing(-3); }},
      {"Measures",
       [](TImgProc &P, TPxBitmap &) {
         // The histogram and the colour count are dropped, so this entry checks that measuring
         // completes and leaves equal images, not that the measured values agree.
         TPxHistogram H;
         P.GetHistogram(H);
         P.CountColors();
       }},
      {"ApplyExifOrientation", [](TImgProc &, TPxBitmap &B) { ApplyExifOrientation(&B, 7); }},
      {"CurveCorners", [](TImgProc &, TPxBitmap &B) { CurveCorners(&B, 2, 1); }},
      {"MagicWand",
       [](TImgProc &, TPxBitmap &B) {
         // The mask takes the image's size at run time, and the start points below are computed
         // from it so that they stay inside: on 1 x 5 the outline starts at (0, 4), on 9 x 7 at
         // (4, 6).
         TPxMask M;
         M.Allocate(B.GetWidth(), B.GetHeight(), 8);
         MagicWandFillMask(&B, 0, 0, 200, &M, 40, true);
         MagicWandSelectColor(&B, B.GetWidth() - 1, 0, 100, &M, 10);
         const std::vector<TPoint> O = MagicWandOutline(&B, B.GetWidth() / 2, B.GetHeight() - 1, 30, true);
         // Run returns nothing, so the number of outline points is handed to the bitmap as a fill
         // value.
         B.FillRect(0, 0, 0, 0, double(O.size()));
       }},
      {"AddSoftShadowInRect",
       [](TImgProc &, TPxBitmap &B) {
         // Both rectangles are fixed while the image shrinks to 1 x 1, so the second one also
         // covers the case of reaching past the image.
         AddSoftShadowInRect(&B, 0, 0, 1, 1, 0, 1, 1, 90, false);
         AddSoftShadowInRectTranslucent(&B, 1, 0, 5, 9, 1.5, -2, 0, 40);
       }},
  };
  return List;
}

// The image (and alpha) after running Op on a fresh image stored as Threshold says.
std::vector<QByteArray> Result(const TOp &Op, int W, int H, TPxPixelFormatId F, bool Alpha,
                               int64_t Threshold) {
  TPxBitmap B;
  MakeDistinct(B, W, H, F, Alpha, Threshold);
  // Each entry gets its own colour, as the first component equals the index. The second wraps at
  // 256: entry 40 gets 40, 24 (280 - 256) and 215.
  if (F == px8Palette)
    for (int I = 0; I < 256; ++I)
      B.SetPaletteColor(I, PxBGR(uint8_t(I), uint8_t(I * 7), uint8_t(255 - I)));
  // Declared after B, so it is destroyed first and is never left attached to a dead bitmap.
  TImgProc P;
  P.SetAttachedBitmap(&B);
  P.SetUndoLimit(3);
  Op.Run(P, B);
  std::vector<QByteArray> R = Rows(B);
  // Size and format join the comparison, because equal row bytes can belong to images of different
  // formats.
  R.push_back(QByteArray::number(B.GetWidth()) + "x" + QByteArray::number(B.GetHeight()) + "/" +
              QByteArray::number(B.GetPixelFormat()));
  // Asked after the run, since an operation may add or drop the channel. The prefix keeps alpha
  // rows distinct from pixel rows.
  if (B.HasAlphaChannel())
    for (const QByteArray &Row : Rows(*B.GetAlphaChannel()))
      R.push_back("alpha " + Row);
  return R;
}

} // namespace

class OpsRobustness : public testing::TestWithParam<size_t> {};

TEST_P(OpsRobustness, TinySizesEveryFormatMemoryAndFile) {
  TempFolderScope Temp;
  const TOp &Op = Ops()[GetParam()];
  // A width of 9 makes a 1-bit row spill into a second byte. With 8 formats and alpha on or off,
  // the five sizes give 80 combinations, each run twice.
  const std::pair<int, int> Sizes[] = {{1, 1}, {1, 5}, {6, 1}, {2, 2}, {9, 7}};
  for (auto [W, H] : Sizes)
    for (TPxPixelFormatId F : AllFormats())
      for (bool Alpha : {false, true}) {
        const auto InMemory = Result(Op, W, H, F, Alpha, int64_t(1) << 30);
        const auto InFile = Result(Op, W, H, F, Alpha, 0);
        // A mismatch ends this operation's test at once, so the message names the first failing
        // combination and the check for leftover files is not reached.
        ASSERT_EQ(InMemory, InFile) << Op.Name << " " << W << "x" << H << " format " << F
                                    << (Alpha ? " alpha" : "");
      }
  // The bitmaps are local to Result() and gone by now, so any file still listed was left behind by
  // an operation.
  EXPECT_TRUE(Temp.Files().isEmpty());
}

// The range excludes its end, so a new entry in Ops() gets its test without a change here.
INSTANTIATE_TEST_SUITE_P(EveryOperation, OpsRobustness, testing::Range<size_t>(0, Ops().size()),
                         [](const testing::TestParamInfo<size_t> &Info) {
                           std::string N = Ops()[Info.param].Name;
                           // gtest accepts only letters, digits and underscores here, so "Rotate
                           // 90" becomes "Rotate_90". Names must also stay unique after this: two
                           // entries differing only in punctuation would collide.
                           for (char &C : N)
                             if (!std::isalnum(static_cast<unsigned char>(C)))
                               C = '_';
                           return N;
                         });
