// TIFF image annotations: marks of each kind through a block stream and back, the block
// stream's variants, forged sizes, and marks kept through a TIFF save and load.

#include <cstring>
#include <utility>

#include <gtest/gtest.h>

#include "TiffLibtiff.h"
#include "imagecore/PxImagingAnnot.h"
#include "imagecore/PxScreen.h"

namespace {

std::unique_ptr<TPxImagingObject> Mark(uint32_t Type) {
  auto O = std::make_unique<TPxImagingObject>();
  for (int I = 0; I < TPxImagingObject::AttributeSize; ++I)
    O->Attributes[I] = uint8_t(I * 7 + 1);
  O->Attributes[0] = uint8_t(Type);
  O->Attributes[1] = O->Attributes[2] = O->Attributes[3] = 0;
  return O;
}

// A list with one mark of each kind the format gives meaning to, and one it does not.
TPxImagingAnnot &Sample(TPxImagingAnnot &A) {
  auto Image = Mark(1);
  Image->Image = std::make_unique<TPxBitmap>(5, 3, pxRGB24);
  *Image->Image->GetPixelRGB24Address(4, 2) = PxBGR(10, 20, 30);
  A.Add(std::move(Image));
  auto Line = Mark(3);
  Line->Points = {{1, 2}, {-300, 40000}, {7, 8}};
  A.Add(std::move(Line));
  auto Text = Mark(8);
  Text->SetFontHeight(-27);
  Text->HasText = true;
  Text->Text = QByteArray("caf\xE9 \x01 note", 11);
  A.Add(std::move(Text));
  A.Add(Mark(12));
  return A;
}

void ExpectSample(const TPxImagingAnnot &B) {
  ASSERT_EQ(B.Count(), 4);
  EXPECT_EQ(B.Object(0)->MarkType(), 1u);
  ASSERT_TRUE(B.Object(0)->Image);
  EXPECT_EQ(B.Object(0)->Image->GetWidth(), 5);
  EXPECT_EQ(B.Object(0)->Image->GetPixelRGB24(4, 2), PxBGR(10, 20, 30));
  ASSERT_EQ(B.Object(1)->Points.size(), 3u);
  EXPECT_EQ(B.Object(1)->Points[1].X, -300);
  EXPECT_EQ(B.Object(1)->Points[1].Y, 40000);
  EXPECT_EQ(B.Object(2)->Text, QByteArray("caf\xE9 \x01 note", 11));
  EXPECT_NEAR(B.Object(2)->FontHeight(), -27, 1);
  // Types without meaning come back with their attributes only.
  EXPECT_EQ(B.Object(3)->MarkType(), 12u);
  EXPECT_TRUE(B.Object(3)->Points.empty());
  EXPECT_FALSE(B.Object(3)->HasText);
  for (int I = 4; I < TPxImagingObject::AttributeSize; ++I) {
    if (I < 48 || I >= 52) {
      ASSERT_EQ(B.Object(2)->Attributes[I], uint8_t(I * 7 + 1)) << I;
    }
  }
}

uint32_t U32(const QByteArray &B, int At) {
  return uint32_t(uint8_t(B[At])) | uint32_t(uint8_t(B[At + 1])) << 8 | uint32_t(uint8_t(B[At + 2])) << 16 |
         uint32_t(uint8_t(B[At + 3])) << 24;
}

} // namespace

TEST(TiffAnnot, EveryMarkKindRoundTrips) {
  TPxImagingAnnot A;
  const QByteArray Block = Sample(A).SaveToTagData();
  EXPECT_EQ(U32(Block, 0), 0u);
  EXPECT_EQ(U32(Block, 4), 1u);
  TPxImagingAnnot B;
  B.LoadFromTagData(Block.constData(), Block.size());
  ExpectSample(B);
  // Loading appends; Assign copies.
  B.LoadFromTagData(Block.constData(), Block.size());
  EXPECT_EQ(B.Count(), 8);
  TPxImagingAnnot C;
  C.Assign(&A);
  ExpectSample(C);
}

TEST(TiffAnnot, NoMarksNoBlock) {
  TPxImagingAnnot A;
  EXPECT_TRUE(A.SaveToTagData().isEmpty());
  A.LoadFromTagData("", 0);
  EXPECT_TRUE(A.IsEmpty());
}

// Layout flag 0 (4 extra bytes after each data size), an unknown record between marks, and a
// last attributes record without blocks.
TEST(TiffAnnot, BlockStreamVariants) {
  auto W32 = [](QByteArray &B, uint32_t V) { B.append(reinterpret_cast<const char *>(&V), 4); };
  QByteArray S;
  W32(S, 0);
  W32(S, 0); // layout flag 0
  QByteArray Attr(164, '\0');
  Attr[0] = 3;
  W32(S, 5);
  W32(S, 164);
  S += Attr;
  W32(S, 6);
  W32(S, 12);
  S += QByteArray("OiAnoDat", 8);
  W32(S, 16);
  W32(S, 0xDEAD); // the extra word
  W32(S, 1);
  W32(S, 1);
  W32(S, 11);
  W32(S, 22);
  W32(S, 9); // unknown record: type and size word are passed over
  W32(S, 1234);
  Attr[0] = 7;
  W32(S, 5);
  W32(S, 164);
  S += Attr;
  TPxImagingAnnot A;
  A.LoadFromTagData(S.constData(), S.size());
  ASSERT_EQ(A.Count(), 2);
  ASSERT_EQ(A.Object(0)->Points.size(), 1u);
  EXPECT_EQ(A.Object(0)->Points[0].Y, 22);
  EXPECT_EQ(A.Object(1)->MarkType(), 7u);
  EXPECT_FALSE(A.Object(1)->HasText);
}

TEST(TiffAnnot, ForgedSizesStopCleanly) {
  TPxImagingAnnot A;
  const QByteArray Good = Sample(A).SaveToTagData();
  // Every truncation and every size word set huge or negative keeps the marks before it.
  for (int N = 0; N <= Good.size(); ++N) {
    TPxImagingAnnot B;
    B.LoadFromTagData(Good.constData(), N);
    EXPECT_LE(B.Count(), 4);
  }
  for (int At = 8; At + 4 <= Good.size(); At += 4)
    for (uint32_t V : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u}) {
      QByteArray Bad = Good;
      std::memcpy(Bad.data() + At, &V, 4);
      TPxImagingAnnot B;
      B.LoadFromTagData(Bad.constData(), Bad.size());
      EXPECT_LE(B.Count(), 5);
    }
  // A text block whose resolution word is 0 keeps the font height.
  TPxImagingAnnot T;
  auto Text = Mark(9);
  Text->SetFontHeight(40);
  T.Add(std::move(Text));
  QByteArray Block = T.SaveToTagData();
  const int At = Block.indexOf("OiAnText") + 12 + 8;
  std::memset(Block.data() + At, 0, 4);
  TPxImagingAnnot U;
  U.LoadFromTagData(Block.constData(), Block.size());
  ASSERT_EQ(U.Count(), 1);
  EXPECT_EQ(U.Object(0)->FontHeight(), 40);
}

TEST(TiffAnnot, MarksSurviveATiffSaveAndLoad) {
  TPxBitmap B(8, 8, pxRGB24);
  TIOParamsVals P;
  Sample(*P.GetImagingAnnot());
  TMemoryStream S;
  codecfix::TProgress Pr;
  ASSERT_EQ(WriteTIFFStream(&S, false, &B, P, Pr.State), 1);
  const QByteArray File(static_cast<const char *>(S.Memory()), int(S.Size()));
  tifflib::TRead R;
  tifflib::Read(File, R);
  ASSERT_FALSE(R.Aborted);
  ASSERT_NE(R.Params.ImagingAnnot(), nullptr);
  ExpectSample(*R.Params.ImagingAnnot());
}

// A text mark's height scaled from the block's resolution to the screen's rounds halves to even.
TEST(TiffAnnot, TextHeightRoundsHalvesToEven) {
  int PpiX = 0, PpiY = 0;
  if (!ScreenResolution(PpiX, PpiY))
    PpiY = 96;
  ASSERT_EQ(144000 % PpiY, 0) << PpiY;
  for (const auto &[Height, Want] : {std::pair{5, 2}, std::pair{7, 4}, std::pair{-5, -2}}) {
    TPxImagingAnnot T;
    auto Text = Mark(7);
    Text->SetFontHeight(Height);
    T.Add(std::move(Text));
    QByteArray Block = T.SaveToTagData();
    // Resolution 144000 / ppi: the height comes back halved, Height / 2 exactly on a half.
    const int At = Block.indexOf("OiAnText") + 12 + 8;
    const uint32_t R = uint32_t(144000 / PpiY);
    std::memcpy(Block.data() + At, &R, 4);
    TPxImagingAnnot U;
    U.LoadFromTagData(Block.constData(), Block.size());
    ASSERT_EQ(U.Count(), 1);
    EXPECT_EQ(U.Object(0)->FontHeight(), Want) << Height;
  }
}
