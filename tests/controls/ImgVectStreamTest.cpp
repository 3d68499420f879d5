// TImgVect: saving and loading its objects as a "PXV" stream.
#include <cstring>

#include <gtest/gtest.h>
#include <zlib.h>

#include "ImgVectTestUtils.h"
#include "controls/ImgVect.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

namespace {

using twtest::FillPlain;

// Copies the whole stream from its start, whatever its position, so later writes to the stream do
// not alter the result.
QByteArray Bytes(TMemoryStream &S) {
  return QByteArray(static_cast<const char *>(S.Memory()), qsizetype(S.Size()));
}

TEST(ImgVectStream, EmptyLayerBytes) {
  TImgVect V;
  TMemoryStream S;
  V.SaveObjectsToStream(&S);
  const QByteArray B = Bytes(S);
  // The header fields are read at fixed offsets below, so a shorter stream must stop the test
  // here.
  ASSERT_GE(B.size(), 28);
  EXPECT_EQ(B.left(4), QByteArray("PXV\x42"));
  int32_t Len, Entries, Count;
  double Scale;
  // The layout is 4 signature bytes, the length at 4, the scale at 8, the number of picture
  // entries at 16, then the entries. The first entry's count is at 20, and as no image follows it,
  // the compressed object data starts at 24. memcpy reads the fields without alignment trouble.
  std::memcpy(&Len, B.constData() + 4, 4);
  std::memcpy(&Scale, B.constData() + 8, 8);
  std::memcpy(&Entries, B.constData() + 16, 4);
  std::memcpy(&Count, B.constData() + 20, 4);
  // The length covers the whole stream, signature and length field included.
  EXPECT_EQ(Len, B.size());
  EXPECT_EQ(S.Position(), B.size());
  EXPECT_EQ(Scale, 1.0);
  EXPECT_EQ(Entries, 1); // the template's own picture, stored with count 0 and no image
  EXPECT_EQ(Count, 0);
  uint8_t Out[16];
  // N goes in as the buffer's capacity and comes out as the unpacked size. An empty layer unpacks
  // to 4 bytes; more than 16 would fail with an error rather than overrun.
  uLongf N = sizeof Out;
  ASSERT_EQ(uncompress(Out, &N, reinterpret_cast<const Bytef *>(B.constData() + 24), uLong(B.size() - 24)), Z_OK);
  EXPECT_EQ(N, 4u);
  EXPECT_EQ(std::memcmp(Out, "\0\0\0\0", 4), 0);
}

TEST(ImgVectStream, RoundTripKeepsFieldsOrderAndSharedPictures) {
  TImgVect A;
  TPxBitmap Pic;
  FillPlain(Pic, 9, 7, 50, 60, 70);
  const int P1 = A.AddNewObject(), Line = A.AddNewObject(), P2 = A.AddNewObject();
  for (int H : {P1, P2}) {
    A.SetObjectKind(H, okBitmap);
    A.SetObjectBitmap(H, &Pic);
  }
  A.SetObjectKind(Line, okLine);
  A.SetObjectPenColor(Line, clRed);
  A.SetObjectEndStyle(Line, 1);
  A.SetObjectName(Line, QStringLiteral("arrow"));
  *A.GetObjectSoftShadow(Line) = TPxVSoftShadow{true, 2.5, 3, 4, 60};
  // Handles 0, 1, 2 are drawn in that order. Moving P2 to the bottom gives P2, P1, Line, and
  // removing P1 leaves P2, Line, so the loaded picture gets handle 0 and the line handle 1.
  A.MoveObjectBelow(P2, -1);
  A.SetScale(1.25);
  A.RemoveObject(P1); // a gap in the handles
  TMemoryStream S;
  A.SaveObjectsToStream(&S);
  // One stored image for the two references, count 2 (the template's entry has count 0).
  const QByteArray B = Bytes(S);
  int32_t Entries;
  std::memcpy(&Entries, B.constData() + 16, 4);
  EXPECT_EQ(Entries, 2);

  TImgVect C;
  // Loading replaces the objects already there: the count below is 2, not 3.
  C.AddNewObject();
  // Saving leaves the position at the end, so the stream has to be rewound before loading.
  S.SetPosition(0);
  ASSERT_TRUE(C.LoadObjectsFromStream(&S));
  EXPECT_EQ(S.Position(), S.Size());
  ASSERT_EQ(C.ObjectsCount(), 2);
  EXPECT_DOUBLE_EQ(C.Scale(), 1.25);
  // Handles anew from 0, in drawing order.
  EXPECT_EQ(C.GetObjectKind(0), okBitmap);
  EXPECT_EQ(C.GetObjectKind(1), okLine);
  EXPECT_EQ(C.GetObjectPenColor(1), clRed);
  EXPECT_EQ(C.GetObjectName(1), QStringLiteral("arrow"));
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(*C.GetObjectSoftShadow(1), (TPxVSoftShadow{true, 2.5, 3, 4, 60}));
  ASSERT_TRUE(C.GetObjectBitmap(0));
  EXPECT_EQ(C.GetObjectBitmap(0)->GetWidth(), 9);
  EXPECT_TRUE(C.GetObjectBitmap(-1)); // the template keeps its picture

  // Two shared references come back as one entry with two references.
  TImgVect D;
  const int Q1 = D.AddNewObject(), Q2 = D.AddNewObject();
  for (int H : {Q1, Q2}) {
    D.SetObjectKind(H, okBitmap);
    D.SetObjectBitmap(H, &Pic);
  }
  TMemoryStream S2;
  D.SaveObjectsToStream(&S2);
  TImgVect E;
  S2.SetPosition(0);
  ASSERT_TRUE(E.LoadObjectsFromStream(&S2));
  // The indices are compared with each other and not with a number, since the template's picture
  // has an entry in the table too.
  EXPECT_EQ(E.Object(0)->BitmapIndex, E.Object(1)->BitmapIndex);
  EXPECT_EQ(E.BitmapTable()[size_t(E.Object(0)->BitmapIndex)].RefCount, 2);
}

TEST(ImgVectStream, LengthBytesAreNotChecked) {
  TImgVect A;
  A.SetObjectKind(A.AddNewObject(), okBox);
  TMemoryStream S;
  A.SaveObjectsToStream(&S);
  // Byte 5 lies in the length field at 4 to 7. It is changed directly in the stream's own memory,
  // and loading succeeds all the same.
  static_cast<char *>(S.Memory())[5] ^= 0x55;
  S.SetPosition(0);
  TImgVect B;
  EXPECT_TRUE(B.LoadObjectsFromStream(&S));
  EXPECT_EQ(B.ObjectsCount(), 1);
}

// Whatever is wrong with a stream, the layer, its flags and the template's picture stay.
TEST(ImgVectStream, RefusedStreamsLeaveTheLayerAlone) {
  TImgVect Src;
  for (int I = 0; I < 3; ++I)
    Src.SetObjectKind(Src.AddNewObject(), okEllipse);
  TPxBitmap Pic;
  FillPlain(Pic, 5, 5, 1, 2, 3);
  // The object in the middle becomes a picture, so the stream carries image data as well as plain
  // objects.
  Src.SetObjectKind(1, okBitmap);
  Src.SetObjectBitmap(1, &Pic);
  TMemoryStream Good;
  Src.SaveObjectsToStream(&Good);
  const QByteArray G = Bytes(Good);

  std::vector<QByteArray> Bad;
  // The fourth byte is written as 0x42, which is 66. Both a lower and a higher value are refused.
  for (uint8_t V : {48, 67}) {
    QByteArray B = G;
    B[3] = char(V);
    Bad.push_back(B);
  }
  // The cuts fall inside the scale (bytes 8 to 15), shortly after the entry count, and just before
  // the end.
  for (int Cut : {10, 30, int(G.size()) - 5})
    Bad.push_back(G.left(Cut));
  QByteArray Z = G;
  // Damages two bytes near the end while the size and the header stay right, so only reading the
  // data itself can reveal it.
  Z[Z.size() - 12] = char(Z[Z.size() - 12] ^ 0xFF);
  Z[Z.size() - 13] = char(Z[Z.size() - 13] ^ 0xFF);
  Bad.push_back(Z);
  QByteArray Huge = G;
  // Gives 0x7F7F7F7F entries, over two thousand million, far more than the stream could hold.
  std::memset(Huge.data() + 16, 0x7F, 4); // entry count
  Bad.push_back(Huge);

  for (const QByteArray &B : Bad) {
    TImgVect V;
    // Set against its default, so a refused load that reset the flag would show.
    V.ShareBitmaps = false;
    V.AddNewObject();
    V.SetObjectPenColor(0, clBlue);
    TPxBitmap *Before = V.GetObjectBitmap(-1);
    int Changes = 0;
    V.OnVectorialChanged = [&](QObject *) { ++Changes; };
    TMemoryStream S;
    // The data starts at position 2, so a refusal must return to where loading began and not
    // simply to 0.
    S.WriteBuffer("ab", 2);
    S.WriteBuffer(B.constData(), B.size());
    S.SetPosition(2);
    EXPECT_FALSE(V.LoadObjectsFromStream(&S));
    EXPECT_EQ(S.Position(), 2);
    EXPECT_EQ(V.ObjectsCount(), 1);
    EXPECT_EQ(V.GetObjectPenColor(0), clBlue);
    EXPECT_FALSE(V.ShareBitmaps);
    EXPECT_EQ(V.GetObjectBitmap(-1), Before);
    EXPECT_EQ(Changes, 0);
  }
}

} // namespace
