// Pixel-run colour conversion by formula and through ICC profiles; the profile holder.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <lcms2.h>

#include "imagecore/ColorConvert.h"
#include "imagecore/PxICC.h"
#include "platform/base/Exceptions.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ConvertRun(const Bytes &Src, int SrcCode, int DstCode, TPxICC *In = nullptr, TPxICC *Out = nullptr) {
  const int Count = static_cast<int>(Src.size()) / ColorRunPixelBytes(SrcCode);
  Bytes Dst(static_cast<size_t>(Count * ColorRunPixelBytes(DstCode)), 0xEE);
  ConvertColorRun(Src.data(), SrcCode, Dst.data(), In, Out, Count, DstCode);
  return Dst;
}

// The built-in sRGB profile as file bytes, as a reader finds them embedded in an image.
Bytes SRGBProfileBytes() {
  cmsHPROFILE P = cmsCreate_sRGBProfile();
  cmsUInt32Number Size = 0;
  cmsSaveProfileToMem(P, nullptr, &Size);
  Bytes B(Size);
  cmsSaveProfileToMem(P, B.data(), &Size);
  cmsCloseProfile(P);
  return B;
}

class ManagementOn {
public:
  ManagementOn() { EnableColorManagement = true; }
  ~ManagementOn() { EnableColorManagement = false; }
};

} // namespace

TEST(ColorConvert, EveryFormulaPair) {
  struct Case {
    int From;
    Bytes Src;
    int To;
    Bytes Expected;
  };
  const Case Cases[] = {
      {ccBGR24, {1, 2, 3, 4, 5, 6}, ccBGR24, {1, 2, 3, 4, 5, 6}},
      {ccCMYK, {9, 8, 7, 6}, ccCMYK, {9, 8, 7, 6}},
      {ccGray8, {5, 250}, ccGray8, {5, 250}},
      {ccRGB48BE, {1, 2, 3, 4, 5, 6}, ccRGB48BE, {1, 2, 3, 4, 5, 6}},
      {ccRGB24, {10, 20, 30}, ccBGR24, {30, 20, 10}},
      // BGR to the complemented CMYK and back: white, black, pure red.
      {ccBGR24,
       {255, 255, 255, 0, 0, 0, 0, 0, 255},
       ccCMYK,
       {255, 255, 255, 255, 0, 0, 0, 1, 255, 0, 0, 255}},
      {ccCMYK,
       {255, 255, 255, 255, 0, 0, 0, 1, 255, 0, 0, 255},
       ccBGR24,
       {255, 255, 255, 0, 0, 0, 0, 0, 255}},
      // Lab by the shared formulas: white and black to Lab; Lab black and white back.
      {ccBGR24, {255, 255, 255, 0, 0, 0}, ccLab, {255, 0, 0, 0, 0, 0}},
      {ccLab, {0, 0, 0, 255, 0, 0}, ccBGR24, {0, 0, 0, 255, 255, 255}},
      // 16-bit words: the high byte of each, in the run's byte order.
      {ccRGB48LE, {0x11, 0xA1, 0x22, 0xB2, 0x33, 0xC3}, ccBGR24, {0xC3, 0xB2, 0xA1}},
      {ccRGB48BE, {0xA1, 0x11, 0xB2, 0x22, 0xC3, 0x33}, ccBGR24, {0xC3, 0xB2, 0xA1}},
      // Grey (R * 21 + G * 71 + B * 8) div 100: (10, 20, 30) gives 18.
      {ccBGR24, {30, 20, 10, 255, 255, 255}, ccGray8, {18, 255}},
  };
  for (const Case &C : Cases)
    EXPECT_EQ(ConvertRun(C.Src, C.From, C.To), C.Expected) << C.From << " -> " << C.To;
}

TEST(ColorConvert, UnknownPairRaisesAndWritesNothing) {
  const Bytes Src = {1, 2, 3};
  const std::pair<int, int> Pairs[] = {
      {ccBGR24, ccRGB24}, {ccGray8, ccBGR24}, {ccLab, ccCMYK}, {9, 9}, {1, 5}};
  for (const auto &[From, To] : Pairs) {
    Bytes Dst(16, 0xEE);
    EXPECT_THROW(ConvertColorRun(Src.data(), From, Dst.data(), nullptr, nullptr, 1, To), EConvertError)
        << From << " -> " << To;
    EXPECT_EQ(Dst, Bytes(16, 0xEE));
  }
}

TEST(ColorConvert, ProfilesAreUsedOnlyWhenManagementIsOnAndBothAreValid) {
  TPxICC In, Out, Invalid;
  In.LoadSRGB();
  Out.LoadSRGB();
  const Bytes Red = {0, 0, 255};
  // Off: formulas, the holder untouched.
  EXPECT_EQ(ConvertRun(Red, ccBGR24, ccCMYK, &In, &Out), (Bytes{255, 0, 0, 255}));
  EXPECT_FALSE(In.Applied());
  ManagementOn On;
  // No input profile, or one the library could not open: formulas.
  EXPECT_EQ(ConvertRun(Red, ccBGR24, ccCMYK, nullptr, &Out), (Bytes{255, 0, 0, 255}));
  const uint8_t Junk[] = {1, 2, 3, 4, 5};
  Invalid.LoadFromBuffer(Junk, sizeof Junk);
  EXPECT_FALSE(Invalid.IsValid());
  EXPECT_EQ(ConvertRun(Red, ccBGR24, ccCMYK, &Invalid, &Out), (Bytes{255, 0, 0, 255}));
  // Lab and grey always take the formulas.
  EXPECT_EQ(ConvertRun({30, 20, 10}, ccBGR24, ccGray8, &In, &Out), Bytes{18});
  EXPECT_FALSE(In.Applied());
  // An RGB profile cannot take CMYK pixels: no transform, the formulas instead.
  EXPECT_EQ(ConvertRun({255, 0, 0, 255}, ccCMYK, ccBGR24, &In, &Out), Red);
  EXPECT_FALSE(In.Applied());
}

TEST(ColorConvert, SRGBToSRGBKeepsColoursAndReusesTheTransform) {
  ManagementOn On;
  const Bytes Raw = SRGBProfileBytes();
  TPxICC In, Out;
  In.LoadFromBuffer(Raw.data(), static_cast<int64_t>(Raw.size()));
  Out.LoadSRGB();
  ASSERT_TRUE(In.IsValid());
  EXPECT_EQ(In.RawSize(), static_cast<int>(Raw.size()));
  Bytes Src;
  for (int I = 0; I < 64; ++I)
    for (uint8_t V : {uint8_t(I * 4), uint8_t(255 - I * 3), uint8_t(I * 37)})
      Src.push_back(V);
  const Bytes Dst = ConvertRun(Src, ccBGR24, ccBGR24, &In, &Out);
  EXPECT_TRUE(In.Applied());
  for (size_t I = 0; I < Src.size(); ++I)
    EXPECT_NEAR(Dst[I], Src[I], 1) << I;

  ASSERT_TRUE(In.HasTransform());
  EXPECT_EQ(In.InputFormat(), uint32_t(TYPE_BGR_8));
  EXPECT_EQ(In.OutputFormat(), uint32_t(TYPE_BGR_8));
  const uint32_t Made = In.OutputFormat();
  ConvertRun(Src, ccBGR24, ccBGR24, &In, &Out);
  EXPECT_EQ(In.OutputFormat(), Made);
  // Another output layout makes a new transform: RGB in, BGR out swaps the bytes.
  const Bytes Swapped = ConvertRun({200, 100, 10}, ccRGB24, ccBGR24, &In, &Out);
  EXPECT_EQ(In.InputFormat(), uint32_t(TYPE_RGB_8));
  EXPECT_NEAR(Swapped[0], 10, 1);
  EXPECT_NEAR(Swapped[2], 200, 1);
  // 16-bit words in either byte order.
  const Bytes Word = ConvertRun({0x00, 0xC8, 0x00, 0x64, 0x00, 0x0A}, ccRGB48LE, ccBGR24, &In, &Out);
  EXPECT_NEAR(Word[0], 10, 1);
  EXPECT_NEAR(Word[2], 200, 1);
  const Bytes WordBE = ConvertRun({0xC8, 0x00, 0x64, 0x00, 0x0A, 0x00}, ccRGB48BE, ccBGR24, &In, &Out);
  EXPECT_NEAR(WordBE[0], 10, 1);
  EXPECT_NEAR(WordBE[2], 200, 1);
  In.FreeTransform();
  EXPECT_FALSE(In.HasTransform());
}

TEST(ColorConvert, TransformIsMadeAgainForAnotherDestinationProfile) {
  TPxICC In, First, Second;
  In.LoadSRGB();
  First.LoadSRGB();
  const Bytes Src = {10, 20, 30};
  Bytes Dst(3);
  ASSERT_TRUE(In.Transform(&First, TYPE_BGR_8, TYPE_BGR_8, 0, 0, Src.data(), Dst.data(), 1));
  // A destination without profile: no transform, even though the formats are the same.
  EXPECT_FALSE(In.Transform(&Second, TYPE_BGR_8, TYPE_BGR_8, 0, 0, Src.data(), Dst.data(), 1));
  Second.LoadSRGB();
  EXPECT_TRUE(In.Transform(&Second, TYPE_BGR_8, TYPE_BGR_8, 0, 0, Src.data(), Dst.data(), 1));
}

TEST(ColorConvert, AssignCopiesBytesAndTheBuiltInProfile) {
  const Bytes Raw = SRGBProfileBytes();
  TPxICC FromFile, BuiltIn, A, B;
  FromFile.LoadFromBuffer(Raw.data(), static_cast<int64_t>(Raw.size()));
  A.Assign(&FromFile);
  EXPECT_TRUE(A.IsValid());
  ASSERT_EQ(A.RawSize(), FromFile.RawSize());
  EXPECT_EQ(std::memcmp(A.RawData(), FromFile.RawData(), Raw.size()), 0);
  BuiltIn.LoadSRGB();
  EXPECT_TRUE(BuiltIn.IsValid());
  EXPECT_EQ(BuiltIn.RawSize(), 0);
  B.Assign(&BuiltIn); // a copied parameter record keeps its sRGB output profile
  EXPECT_TRUE(B.IsValid());
  EXPECT_TRUE(B.IsBuiltInSRGB());
  B.Clear();
  EXPECT_FALSE(B.IsValid());
}

TEST(ColorConvert, ProcPointsAtTheConverter) {
  EXPECT_EQ(ColorConvertProc, static_cast<decltype(ColorConvertProc)>(&ConvertColorRun));
  EXPECT_FALSE(EnableColorManagement);
}
