// The "PXV" stream of vector objects: records assembled field by field from the stream's layout
// (one object per kind), older versions, and damaged streams.
#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>

#include "TestUtils.h"
#include "formats/pxv/PxvStream.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

namespace {

// Little-endian bytes as the layout describes them.
struct TBytes {
  QByteArray B;
  // Appends the value's memory as it stands, which gives little-endian bytes on a little-endian
  // machine. Returning *this lets a record be written as one chain in stream order.
  TBytes &I32(int32_t V) {
    B.append(reinterpret_cast<const char *>(&V), 4);
    return *this;
  }
  TBytes &U8(uint8_t V) {
    B.append(char(V));
    return *this;
  }
  TBytes &F64(double V) {
    B.append(reinterpret_cast<const char *>(&V), 8);
    return *this;
  }
  // The length counts bytes, not characters, and no terminator follows.
  TBytes &Str(const QByteArray &S) {
    I32(int32_t(S.size()));
    B.append(S);
    return *this;
  }
  // A presence byte comes first; the raw TLogFont structure follows when that byte is 1.
  TBytes &Font(const std::optional<TLogFont> &F) {
    U8(F ? 1 : 0);
    if (F)
      B.append(reinterpret_cast<const char *>(&*F), sizeof(TLogFont));
    return *this;
  }
};

TLogFont FontOf(const char *Face, int Height) {
  TLogFont F;
  F.lfHeight = Height;
  F.lfWeight = 700;
  F.lfItalic = 1;
  F.lfEscapement = 150;
  SetLogFontFace(F, QString::fromUtf8(Face));
  return F;
}

// One object of each kind, every field away from its default.
std::vector<TVectObject> OnePerKind() {
  std::vector<TVectObject> R;
  // The kinds run without a gap from okLine, so the object of kind K sits at index K - 1, and the
  // tests look objects up that way. okNone, the group kind, is not among them.
  for (int K = okLine; K <= okLineLabel; ++K) {
    TVectObject O;
    O.Kind = TVectObjectKind(K);
    O.Left = 10 + K, O.Top = 20 + K, O.Right = 5 + 3 * K, O.Bottom = 90 - K;
    // The formulas can give a reversed box: for K = 1 Left is 11 and Right is 8. Kinds that keep
    // their point order stay that way, the others are put in order first.
    if (!O.KeepsPointOrder())
      O.OrderBox();
    O.SoftShadow = TPxVSoftShadow{K % 2 == 0, 1.5 + K, K, -K, 40 + K};
    O.Name = QStringLiteral("obj-%1-ä").arg(K);
    O.Group = K * 3;
    O.PenColor = 0x102030 + K;
    O.PenStyle = uint8_t(K % 5);
    O.PenWidth = K;
    O.BrushColor = 0x405060 + K;
    O.BrushStyle = uint8_t(K % 2);
    O.Options = uint8_t(voAll & ~(K % 4 == 0 ? voMovable : 0));
    O.Transparency = 100 + K;
    O.StyleOption = K % 3 == 0;
    O.BeginStyle = uint8_t(K);
    O.EndStyle = uint8_t(K + 1);
    O.UserValue1 = -K;
    O.UserValue2 = K * 1000;
    switch (O.Kind) {
    case okLineLabel:
      O.LabelColor = 0x0000FF;
      O.LabelByte1 = 7;
      O.LabelByte2 = 9;
      O.Text = QStringLiteral("label");
      O.Font = FontOf("DejaVu Sans", -13);
      break;
    case okArc:
      O.ArcStart = 0.5;
      O.ArcEnd = 2.25;
      break;
    case okBitmap:
      // Index 0 is the one entry in the picture table that Stream writes.
      O.BitmapIndex = 0;
      O.BitmapBorder = true;
      break;
    case okText:
      O.TextAlign = 2;
      O.AutoSize = true;
      O.Text = QStringLiteral("Grüße 漢字");
      O.Font = FontOf("DejaVu Sans", -20);
      O.PathPoints = {{0, 0.5}, {0.5, 0}, {1, 0.5}};
      O.PathAngle = 450;
      break;
    case okTextBox: {
      O.Text = QStringLiteral("ab\nΩ😀");
      O.Font = FontOf("DejaVu Sans", -12);
      TPxCharFormatRec F1 = CharFormatOfLogFont(*O.Font, 0x112233, 0xFFFFFF, 1, 0);
      TPxCharFormatRec F2 = CharFormatOfLogFont(FontOf("DejaVu Serif", -18), 0x0000FF, 0x00FF00, 0, 3);
      O.CharFormats = {F1, F2};
      O.CharFormatIndex = {0, 0, 0, 1, 1, 1}; // the surrogate pair shares one index
      // RefCount is the number of UTF-16 units that use the format: a, b and the line break for
      // the first, Ω and the two surrogates for the second.
      O.CharFormats[0].RefCount = 3;
      O.CharFormats[1].RefCount = 3;
      O.FixedFormat = false;
      O.AutoSize = true;
      O.LineSpacing = 4;
      O.MemoBorderColor = 0x808080;
      O.MemoBorderStyle = 1;
      O.TextAlign = 3;
      O.TextBoxValue = 17;
      break;
    }
    case okRuler:
      O.RulerUnit = pxuMILLIMETERS;
      O.RulerType = 0;
      O.Font = FontOf("DejaVu Sans", -9);
      break;
    case okPolyline:
      O.Points = {{1, 2}, {30, 4}, {15, 40}};
      // The box encloses the three points: x from 1 to 30, y from 2 to 40.
      O.PointsBox = TRect(1, 2, 30, 40);
      O.Closed = true;
      break;
    case okAngle: O.AnglePoints[0] = {5, 6}, O.AnglePoints[1] = {50, 60}, O.AnglePoints[2] = {70, 8}; break;
    default: break;
    }
    R.push_back(O);
  }
  return R;
}

// Red of the first pixel, whatever the format read back.
int PixelOf(TPxBitmap *B) {
  // Works on a copy, so the bitmap under test keeps its format and its alpha channel for later
  // checks.
  TPxBitmap C;
  C.Assign(B);
  C.RemoveAlphaChannel();
  C.ConvertTo(pxRGB24);
  return C.GetPixelRGB24Address(0, 0)->r;
}

QByteArray Utf8(const QString &S) {
  return S.toUtf8();
}

// One record as the layout lists it for Version; a group (okNone) gets Children.
void Record(TBytes &W, int Version, int32_t Handle, const TVectObject &O, int32_t Children = 0) {
  // Each version test names the first version whose stream carries the field. The order of the
  // writes is the layout itself, so a field moved here no longer matches what the reader and
  // EncodePxvObjects use.
  if (Version >= 60)
    W.I32(Handle);
  W.I32(O.Left).I32(O.Top).I32(O.Right).I32(O.Bottom).U8(O.Kind);
  if (Version >= 61)
    W.U8(O.SoftShadow.Enabled)
        .F64(O.SoftShadow.Radius)
        .I32(O.SoftShadow.OffsetX)
        .I32(O.SoftShadow.OffsetY)
        .I32(O.SoftShadow.Intensity);
  W.Str(Utf8(O.Name)).I32(O.Group).I32(O.PenColor).U8(O.PenStyle).I32(O.PenWidth).I32(O.BrushColor);
  W.U8(O.BrushStyle).U8(O.Options);
  if (Version >= 61)
    W.I32(O.Transparency);
  if (Version >= 64)
    W.U8(O.StyleOption);
  // The child count sits in the middle of the group's record. The children are not written here:
  // the caller appends their records after the group's complete one.
  if (O.Kind == okNone)
    W.I32(Children);
  if (O.Kind == okLineLabel)
    W.I32(O.LabelColor).U8(O.LabelByte1).U8(O.LabelByte2);
  W.U8(O.BeginStyle).U8(O.EndStyle).I32(O.UserValue1).I32(O.UserValue2);
  switch (O.Kind) {
  case okArc: W.F64(O.ArcStart).F64(O.ArcEnd); break;
  case okBitmap:
    W.I32(O.BitmapIndex);
    if (Version >= 66)
      W.U8(O.BitmapBorder);
    break;
  case okText:
  case okLineLabel:
    if (Version >= 52)
      W.U8(O.TextAlign);
    if (Version >= 57)
      W.U8(O.AutoSize);
    W.Str(Utf8(O.Text)).Font(O.Font);
    // The point count is written even when it is 0, but the angle follows only when there are
    // points.
    if (Version >= 63) {
      W.I32(int32_t(O.PathPoints.size()));
      for (const TPxDPoint &P : O.PathPoints)
        W.F64(P.X).F64(P.Y);
      if (!O.PathPoints.empty())
        W.I32(O.PathAngle);
    }
    break;
  case okTextBox: {
    const QByteArray T = Utf8(O.Text);
    W.Str(T).Font(O.Font);
    // One index per byte: the bytes of a character share its index.
    int Unit = 0;
    // Walks the UTF-8 text by lead byte while Unit counts UTF-16 units, in which a 4-byte
    // character takes two. For "ab\nΩ😀" the 9 bytes get the indices 0, 0, 0, then 1 six times, and
    // Unit ends at 6.
    for (qsizetype I = 0; I < T.size();) {
      const uint8_t B = uint8_t(T[I]);
      const int Len = B < 0x80 ? 1 : B < 0xE0 ? 2 : B < 0xF0 ? 3 : 4;
      for (int K = 0; K < Len; ++K)
        W.I32(O.CharFormatIndex[size_t(Unit)]);
      Unit += Len == 4 ? 2 : 1;
      I += Len;
    }
    // The format count comes after the indices that refer to it, so an index can be checked
    // against the count only once both have been read.
    W.I32(int32_t(O.CharFormats.size()));
    for (const TPxCharFormatRec &F : O.CharFormats)
      W.B.append(reinterpret_cast<const char *>(&F), sizeof F);
    W.U8(O.FixedFormat).U8(O.AutoSize).I32(O.LineSpacing).I32(O.MemoBorderColor);
    W.U8(O.MemoBorderStyle).U8(O.TextAlign).I32(O.TextBoxValue);
    break;
  }
  case okRuler:
    if (Version >= 53)
      W.U8(O.RulerUnit).U8(O.RulerType);
    if (Version >= 65)
      W.Font(O.Font);
    break;
  case okPolyline:
    // Before version 56 a polyline record ends with the common fields and carries no points at
    // all.
    if (Version >= 56) {
      W.I32(int32_t(O.Points.size()));
      for (const TPoint &P : O.Points)
        W.I32(P.X).I32(P.Y);
      W.I32(O.PointsBox.Left).I32(O.PointsBox.Top).I32(O.PointsBox.Right).I32(O.PointsBox.Bottom);
      if (Version >= 59)
        W.U8(O.Closed);
    }
    break;
  case okAngle:
    if (Version >= 58)
      for (const TPoint &P : O.AnglePoints)
        W.I32(P.X).I32(P.Y);
    break;
  default: break;
  }
}

QByteArray Deflate(const QByteArray &Raw) {
  // compressBound gives the largest size the output can need. compress2 then sets N to the real
  // length, and the buffer is cut to it so that no uninitialised bytes reach the stream.
  uLongf N = compressBound(uLong(Raw.size()));
  QByteArray Out(qsizetype(N), Qt::Uninitialized);
  compress2(reinterpret_cast<Bytef *>(Out.data()), &N, reinterpret_cast<const Bytef *>(Raw.constData()),
            uLong(Raw.size()), Z_DEFAULT_COMPRESSION);
  Out.resize(qsizetype(N));
  return Out;
}

// Red is 200 in each pixel, which PixelOf checks after a round trip. Alpha is X * 50 + Y, so it
// differs by row as well as by column: 50 at (1, 0) and 253 at (5, 3).
std::unique_ptr<TPxBitmap> Picture(bool Alpha) {
  auto B = std::make_unique<TPxBitmap>();
  B->Allocate(6, 4, pxRGB24);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 6; ++X)
      *B->GetPixelRGB24Address(X, Y) = TPxPixelBGR24{uint8_t(X * 40), uint8_t(Y * 60), 200};
  if (Alpha)
    for (int Y = 0; Y < 4; ++Y)
      for (int X = 0; X < 6; ++X)
        B->GetAlphaChannel()->SetPixel8(X, Y, uint8_t(X * 50 + Y));
  return B;
}

QByteArray Encoded(TPxBitmap *B, bool Bmp) {
  TMemoryStream S;
  TImgIO IO;
  IO.SetAttachedPxBitmap(B);
  if (Bmp)
    IO.SaveToStreamFormat(&S, ioBMP);
  else
    IO.SaveToStreamPNG(&S);
  return QByteArray(static_cast<const char *>(S.Memory()), qsizetype(S.Size()));
}

// A whole stream of Version with one picture entry (count 1) and the given records.
QByteArray Stream(int Version, const QByteArray &Records, TPxBitmap *Pic, double Scale = 1.5) {
  TBytes W;
  W.B = QByteArray("PXV");
  // The total length is not known yet; a zero holds its place at offset 4. With an 8-byte scale,
  // the scale starts at 8, the picture count at 16, the first entry's reference count at 20 and
  // its image at 24.
  W.U8(uint8_t(Version)).I32(0);
  // Version 49 stores the scale as a whole number, so 1.5 would become 1. The test of older
  // versions passes 3 for that reason.
  if (Version == 49)
    W.I32(int32_t(Scale));
  else
    W.F64(Scale);
  W.I32(Pic ? 1 : 0);
  if (Pic) {
    W.I32(1);
    if (Version < 51) { // BMP pictures carry no alpha
      TPxBitmap Plain;
      Plain.Assign(Pic);
      Plain.RemoveAlphaChannel();
      W.B.append(Encoded(&Plain, true));
    } else {
      W.B.append(Encoded(Pic, false));
    }
    // These versions add the alpha channel as a separate zlib block with its compressed length in
    // front, the bottom row first. The block needs a picture that has an alpha channel.
    if (Version >= 55 && Version <= 60) {
      QByteArray Rows;
      for (int Y = Pic->GetHeight() - 1; Y >= 0; --Y)
        Rows.append(reinterpret_cast<const char *>(Pic->GetAlphaChannel()->GetScanline(Y)), Pic->GetWidth());
      const QByteArray Z = Deflate(Rows);
      W.I32(int32_t(Z.size()));
      W.B.append(Z);
    }
  }
  // The compressed records close the stream and have no length of their own in front.
  W.B.append(Deflate(Records));
  const int32_t Len = int32_t(W.B.size());
  // The length counts the whole stream, including the signature and this field.
  std::memcpy(W.B.data() + 4, &Len, 4);
  return W.B;
}

// The object count comes first, and handles are the positions in the vector. Refs numbers objects
// the same way, so the result can be compared byte for byte with EncodePxvObjects.
QByteArray RecordsOf(int Version, const std::vector<TVectObject> &Objects) {
  TBytes W;
  W.I32(int32_t(Objects.size()));
  for (size_t I = 0; I < Objects.size(); ++I)
    Record(W, Version, int32_t(I), Objects[I]);
  return W.B;
}

bool Read(const QByteArray &Bytes, TPxvContent &C, int64_t *EndPos = nullptr, int64_t Start = 0) {
  TMemoryStream S;
  S.WriteBuffer(Bytes.constData(), Bytes.size());
  S.SetPosition(Start);
  // The font passed here is the fallback: a ruler from a stream without ruler fonts takes its face
  // name, Arial.
  const bool Ok = ReadPxvStream(&S, C, FontOf("Arial", -11));
  if (EndPos)
    *EndPos = S.Position();
  return Ok;
}

void ExpectSameFields(const TVectObject &A, const TVectObject &B) {
  SCOPED_TRACE(int(A.Kind));
  EXPECT_EQ(A.Kind, B.Kind);
  EXPECT_EQ(TRect(A.Left, A.Top, A.Right, A.Bottom), TRect(B.Left, B.Top, B.Right, B.Bottom));
  EXPECT_EQ(A.SoftShadow, B.SoftShadow);
  EXPECT_EQ(A.Name, B.Name);
  EXPECT_EQ(A.Group, B.Group);
  EXPECT_EQ(A.PenColor, B.PenColor);
  EXPECT_EQ(A.PenStyle, B.PenStyle);
  EXPECT_EQ(A.PenWidth, B.PenWidth);
  EXPECT_EQ(A.BrushColor, B.BrushColor);
  EXPECT_EQ(A.BrushStyle, B.BrushStyle);
  EXPECT_EQ(A.Options, B.Options);
  EXPECT_EQ(A.Transparency, B.Transparency);
  EXPECT_EQ(A.StyleOption, B.StyleOption);
  EXPECT_EQ(A.BeginStyle, B.BeginStyle);
  EXPECT_EQ(A.EndStyle, B.EndStyle);
  EXPECT_EQ(A.UserValue1, B.UserValue1);
  EXPECT_EQ(A.UserValue2, B.UserValue2);
  EXPECT_EQ(A.LabelColor, B.LabelColor);
  EXPECT_EQ(A.LabelByte1, B.LabelByte1);
  EXPECT_EQ(A.LabelByte2, B.LabelByte2);
  EXPECT_EQ(A.ArcStart, B.ArcStart);
  EXPECT_EQ(A.ArcEnd, B.ArcEnd);
  EXPECT_EQ(A.BitmapIndex, B.BitmapIndex);
  EXPECT_EQ(A.BitmapBorder, B.BitmapBorder);
  EXPECT_EQ(A.Text, B.Text);
  EXPECT_EQ(A.Font.has_value(), B.Font.has_value());
  // The fonts are compared as raw memory, so the bytes of the face field behind the name count
  // too.
  if (A.Font && B.Font) {
    EXPECT_EQ(std::memcmp(&*A.Font, &*B.Font, sizeof(TLogFont)), 0);
  }
  EXPECT_EQ(A.TextAlign, B.TextAlign);
  EXPECT_EQ(A.AutoSize, B.AutoSize);
  EXPECT_EQ(A.PathPoints, B.PathPoints);
  EXPECT_EQ(A.PathAngle, B.PathAngle);
  EXPECT_EQ(A.CharFormatIndex, B.CharFormatIndex);
  // The loop below indexes both vectors by A's size. On a mismatch this ends the helper, not the
  // calling test, and the fields further down go unchecked.
  ASSERT_EQ(A.CharFormats.size(), B.CharFormats.size());
  for (size_t I = 0; I < A.CharFormats.size(); ++I) {
    EXPECT_TRUE(A.CharFormats[I].SameFormat(B.CharFormats[I]));
    EXPECT_EQ(A.CharFormats[I].RefCount, B.CharFormats[I].RefCount);
  }
  EXPECT_EQ(A.FixedFormat, B.FixedFormat);
  EXPECT_EQ(A.LineSpacing, B.LineSpacing);
  EXPECT_EQ(A.MemoBorderColor, B.MemoBorderColor);
  EXPECT_EQ(A.MemoBorderStyle, B.MemoBorderStyle);
  EXPECT_EQ(A.TextBoxValue, B.TextBoxValue);
  EXPECT_EQ(A.RulerUnit, B.RulerUnit);
  EXPECT_EQ(A.RulerType, B.RulerType);
  EXPECT_EQ(A.Points, B.Points);
  EXPECT_EQ(A.PointsBox, B.PointsBox);
  EXPECT_EQ(A.Closed, B.Closed);
  for (int I = 0; I < 3; ++I)
    EXPECT_EQ(A.AnglePoints[I], B.AnglePoints[I]);
}

// The references point into Objects, so the vector must outlive them and must not grow while they
// are in use.
std::vector<TPxvObjectRef> Refs(const std::vector<TVectObject> &Objects) {
  std::vector<TPxvObjectRef> R;
  for (size_t I = 0; I < Objects.size(); ++I)
    R.push_back({int32_t(I), &Objects[I]});
  return R;
}

TEST(PxvStream, RecordsMatchTheLayoutByteForByte) {
  const auto Objects = OnePerKind();
  // 66 passes each version test in Record, so the expected bytes hold every field that it can
  // write for these kinds.
  const QByteArray Expected = RecordsOf(66, Objects);
  EXPECT_EQ(EncodePxvObjects(Refs(Objects)), Expected);

  auto Pic = Picture(false);
  TPxvContent C;
  int64_t End = 0;
  const QByteArray S = Stream(66, Expected, Pic.get());
  ASSERT_TRUE(Read(S, C, &End));
  // The reader must stop exactly behind the stream, neither short of it nor beyond.
  EXPECT_EQ(End, S.size());
  EXPECT_DOUBLE_EQ(C.Scale, 1.5);
  ASSERT_EQ(C.Bitmaps.size(), 1u);
  ASSERT_TRUE(C.Bitmaps[0]);
  EXPECT_EQ(C.Bitmaps[0]->GetWidth(), 6);
  ASSERT_EQ(C.Objects.size(), Objects.size());
  for (size_t I = 0; I < Objects.size(); ++I)
    ExpectSameFields(C.Objects[I], Objects[I]);
}

TEST(PxvStream, WriterOutputReadsBackFromAnyPosition) {
  const auto Objects = OnePerKind();
  std::vector<TVectBitmapSlot> Table(1);
  Table[0].Bitmap = Picture(true);
  Table[0].RefCount = 2; // the object and the template
  TMemoryStream S;
  S.WriteBuffer("junk", 4);
  // The stream starts at offset 4, behind the junk, and slot 0 is named as the template. Offsets
  // in Bytes are therefore 4 higher than in the stream itself.
  WritePxvStream(&S, 2.5, Table, 0, Refs(Objects));
  const int64_t End = S.Position();
  const QByteArray Bytes(static_cast<const char *>(S.Memory()), qsizetype(S.Size()));
  int32_t Len = 0;
  std::memcpy(&Len, Bytes.constData() + 8, 4);
  // The stored length is measured from the start of the PXV data, so the 4 junk bytes are not part
  // of it.
  EXPECT_EQ(Len, End - 4);
  // One reference less for the template's entry.
  int32_t Count = 0;
  // The slot's RefCount is 2 and one of those belongs to the template, so 1 is stored.
  std::memcpy(&Count, Bytes.constData() + 4 + 20, 4);
  EXPECT_EQ(Count, 1);
  TPxvContent C;
  int64_t Pos = 0;
  ASSERT_TRUE(Read(Bytes, C, &Pos, 4));
  EXPECT_EQ(Pos, End);
  EXPECT_DOUBLE_EQ(C.Scale, 2.5);
  ASSERT_TRUE(C.Bitmaps[0] && C.Bitmaps[0]->HasAlphaChannel());
  EXPECT_EQ(C.Bitmaps[0]->GetAlphaChannel()->GetPixel8(5, 3), 253);
  for (size_t I = 0; I < Objects.size(); ++I)
    ExpectSameFields(C.Objects[I], Objects[I]);
}

TEST(PxvStream, GroupsAndFormatlessTextBoxes) {
  // okNone is left out of what we write, and the count is what was written.
  std::vector<TVectObject> Objects(3);
  Objects[1].Kind = okBox;
  Objects[2].Kind = okTextBox;
  Objects[2].Text = QStringLiteral("hi");
  const QByteArray Raw = EncodePxvObjects(Refs(Objects));
  TPxvContent C;
  ASSERT_TRUE(Read(Stream(66, Raw, nullptr), C));
  ASSERT_EQ(C.Objects.size(), 2u);
  EXPECT_EQ(C.Objects[0].Kind, okBox);
  // A text box without formats gets one record of its font, used by every character.
  ASSERT_EQ(C.Objects[1].CharFormats.size(), 1u);
  // "hi" has two characters, and both use the one record.
  EXPECT_EQ(C.Objects[1].CharFormats[0].RefCount, 2);
  EXPECT_EQ(C.Objects[1].CharFormatIndex, (std::vector<int32_t>{0, 0}));

  // A group read from a stream: its children become objects, the group none.
  TVectObject Group, Child;
  Child.Kind = okEllipse;
  TBytes W;
  // The top-level count is 1 although three records follow: the two children are counted in the
  // group's own record.
  W.I32(1);
  Record(W, 66, 0, Group, 2);
  Record(W, 66, 1, Child);
  Record(W, 66, 2, Objects[1]);
  TPxvContent G;
  ASSERT_TRUE(Read(Stream(66, W.B, nullptr), G));
  ASSERT_EQ(G.Objects.size(), 2u);
  EXPECT_EQ(G.Objects[0].Kind, okEllipse);

  // A text box whose text has no formats: count 0 with zero indices is accepted.
  TVectObject Box;
  Box.Kind = okTextBox;
  Box.Text = QStringLiteral("ab");
  Box.CharFormatIndex = {0, 0};
  TBytes Z;
  Z.I32(1);
  Record(Z, 66, 0, Box);
  TPxvContent ZC;
  ASSERT_TRUE(Read(Stream(66, Z.B, nullptr), ZC));
  EXPECT_EQ(ZC.Objects[0].Text, QStringLiteral("ab"));
}

TEST(PxvStream, OlderVersionsFillWhatTheyLack) {
  auto Pic = Picture(true);
  const auto Objects = OnePerKind();
  for (int Version : {49, 50, 52, 55, 58, 60, 61, 64, 65}) {
    SCOPED_TRACE(Version);
    TPxvContent C;
    // The objects have all their fields set, but RecordsOf leaves out those newer than Version.
    // What is checked below is therefore what the reader fills in by itself.
    ASSERT_TRUE(Read(Stream(Version, RecordsOf(Version, Objects), Pic.get(), 3), C));
    EXPECT_DOUBLE_EQ(C.Scale, 3);
    ASSERT_EQ(C.Objects.size(), Objects.size());
    const TVectObject &Box = C.Objects[okBox - 1];
    if (Version < 61) {
      EXPECT_EQ(Box.SoftShadow, (TPxVSoftShadow{false, 3.0, 2, 2, 100}));
      EXPECT_EQ(Box.Transparency, 255);
    }
    if (Version < 64) {
      EXPECT_FALSE(C.Objects[okRuler - 1].StyleOption);
    }
    const TVectObject &Ruler = C.Objects[okRuler - 1];
    if (Version < 65) {
      ASSERT_TRUE(Ruler.Font);
      // The face comes from the fallback font, but the height does not: it is 12, not the -11 that
      // Read passes.
      EXPECT_EQ(Ruler.Font->lfHeight, 12);
      EXPECT_EQ(LogFontFace(*Ruler.Font), QStringLiteral("Arial"));
    }
    if (Version < 56) {
      EXPECT_TRUE(C.Objects[okPolyline - 1].Points.empty());
    } else if (Version < 59) {
      // The object written was closed, but streams of 56 to 58 have no byte for it, so it reads
      // back as open.
      EXPECT_FALSE(C.Objects[okPolyline - 1].Closed);
    }
    const TVectObject &Text = C.Objects[okText - 1];
    if (Version < 63) {
      EXPECT_TRUE(Text.PathPoints.empty());
      EXPECT_EQ(Text.PathAngle, -10);
    }
    EXPECT_EQ(Text.Text, Objects[okText - 1].Text);
    // Pictures: BMP before 51, the alpha block from 55 to 60.
    ASSERT_TRUE(C.Bitmaps[0]);
    EXPECT_EQ(C.Bitmaps[0]->GetWidth(), 6);
    EXPECT_EQ(PixelOf(C.Bitmaps[0].get()), 200);
    if (Version >= 55 && Version <= 60) {
      ASSERT_TRUE(C.Bitmaps[0]->HasAlphaChannel());
      // Together these two values prove the row order. With the rows upside down, (1, 0) would
      // give 53 and (5, 3) would give 250.
      EXPECT_EQ(C.Bitmaps[0]->GetAlphaChannel()->GetPixel8(1, 0), 50);
      EXPECT_EQ(C.Bitmaps[0]->GetAlphaChannel()->GetPixel8(5, 3), 253);
    }
  }
}

TEST(PxvStream, DamageAnswersFalseAndRestoresThePosition) {
  const auto Objects = OnePerKind();
  auto Pic = Picture(false);
  const QByteArray Good = Stream(66, RecordsOf(66, Objects), Pic.get());
  // Places the stream at offset 2, so that going back to the start of the stream differs from
  // going back to where reading began. A refusal must also give a reason in Why.
  auto ExpectRefused = [](const QByteArray &Bytes, const char *What) {
    TMemoryStream S;
    S.WriteBuffer("xx", 2);
    S.WriteBuffer(Bytes.constData(), Bytes.size());
    S.SetPosition(2);
    TPxvContent C;
    QString Why;
    EXPECT_FALSE(ReadPxvStream(&S, C, FontOf("Arial", -11), &Why)) << What;
    EXPECT_EQ(S.Position(), 2) << What;
    EXPECT_FALSE(Why.isEmpty()) << What;
  };
  // The cuts fall before the signature, before the version, inside the length, inside the scale,
  // behind the picture count, inside the picture and twice inside the compressed records, the last
  // one losing a single byte of the zlib checksum.
  for (int Cut : {0, 3, 7, 15, 20, 40, int(Good.size()) - 20, int(Good.size()) - 1})
    ExpectRefused(Good.left(Cut), "cut short");
  // 48 and 67 are the direct neighbours of 49 and 66, the oldest and newest versions read in these
  // tests. The version is the byte at offset 3.
  for (uint8_t Version : {48, 67, 0, 255}) {
    QByteArray B = Good;
    B[3] = char(Version);
    ExpectRefused(B, "version");
  }
  QByteArray Corrupt = Good;
  // Changes 20 bytes but leaves the last 10 alone, the zlib checksum among them. The stream's
  // length stays right, so the damage shows only when the records are unpacked.
  for (qsizetype I = Corrupt.size() - 30; I < Corrupt.size() - 10; ++I)
    Corrupt[I] = char(Corrupt[I] ^ 0x5A);
  ExpectRefused(Corrupt, "corrupt zlib data");

  // Records with a damaged count, kind, index or nesting.
  auto WithRecords = [&](const std::function<void(TBytes &)> &Build) {
    TBytes W;
    Build(W);
    return Stream(66, W.B, Pic.get());
  };
  ExpectRefused(WithRecords([](TBytes &W) { W.I32(0x7FFFFFFF); }), "huge object count");
  ExpectRefused(WithRecords([&](TBytes &W) {
                  W.I32(1);
                  TVectObject O = Objects[0];
                  O.Kind = TVectObjectKind(12);
                  Record(W, 66, 0, O);
                }),
                "kind 12");
  ExpectRefused(WithRecords([&](TBytes &W) {
                  W.I32(1);
                  TVectObject O = Objects[okBitmap - 1];
                  // The table holds one picture, so 1 is the first index past its end.
                  O.BitmapIndex = 1;
                  Record(W, 66, 0, O);
                }),
                "picture index");
  ExpectRefused(WithRecords([&](TBytes &W) {
                  W.I32(1);
                  TVectObject O = Objects[okTextBox - 1];
                  // The box has two formats, so 2 is the first index past them.
                  O.CharFormatIndex[1] = 2;
                  Record(W, 66, 0, O);
                }),
                "format index");
  ExpectRefused(WithRecords([&](TBytes &W) {
                  W.I32(1);
                  TVectObject O = Objects[okTextBox - 1];
                  O.CharFormats.clear(); // count 0 with non-zero indices
                  Record(W, 66, 0, O);
                }),
                "indices without formats");
  ExpectRefused(WithRecords([&](TBytes &W) {
                  W.I32(1);
                  TVectObject O = Objects[okPolyline - 1];
                  Record(W, 66, 0, O);
                  // Counted back from the end: the box takes 16 bytes, the closed flag 1, three
                  // points 24 and the count itself 4. Filling it with 0x7F makes it 2139062143
                  // points.
                  std::memset(W.B.data() + W.B.size() - 4 * 4 - 1 - 3 * 8 - 4, 0x7F, 4); // point count
                }),
                "huge point count");
  ExpectRefused(WithRecords([](TBytes &W) {
                  W.I32(1);
                  TVectObject Group;
                  // Makes MaxPxvNesting + 2 groups, each after the first being the only child of
                  // the one before.
                  for (int D = 0; D <= MaxPxvNesting + 1; ++D)
                    Record(W, 66, D, Group, 1);
                }),
                "nesting");
  // A picture entry that is no PNG, and an entry count past the data.
  QByteArray BadPic = Good;
  // The image starts at offset 24, so this hits the fifth byte of the PNG signature.
  BadPic[28] = 'X';
  ExpectRefused(BadPic, "picture");
  QByteArray Entries = Good;
  // This is the highest byte of the picture count at offsets 16 to 19, so the count 1 becomes
  // 0x7F000001.
  Entries[19] = char(0x7F);
  ExpectRefused(Entries, "entry count");
}

// Writes the seeds of the fuzz corpus when TW_WRITE_PXV_SEEDS names a folder.
TEST(PxvStream, SeedsForTheFuzzCorpus) {
  const QString Dir = qEnvironmentVariable("TW_WRITE_PXV_SEEDS");
  if (Dir.isEmpty())
    GTEST_SKIP() << "set TW_WRITE_PXV_SEEDS to write the seeds";
  auto Pic = Picture(true);
  const auto Objects = OnePerKind();
  // These versions cover the older branches of Stream: 49 has the whole-number scale and a BMP
  // picture, 58 and 60 the separate alpha block, and 60 also has handles.
  for (int Version : {49, 58, 60})
    ASSERT_TRUE(twtest::WriteFile(QDir(Dir).filePath(QStringLiteral("seed-v%1.pxv").arg(Version)),
                                  Stream(Version, RecordsOf(Version, Objects), Pic.get())));
  std::vector<TVectBitmapSlot> Table(1);
  // The move has to come after the loop above, which still uses Pic.
  Table[0].Bitmap = std::move(Pic);
  Table[0].RefCount = 1;
  TMemoryStream S;
  // Template index -1 means that no slot is the template's, so no reference is held for one.
  WritePxvStream(&S, 1, Table, -1, Refs(Objects));
  ASSERT_TRUE(twtest::WriteFile(QDir(Dir).filePath(QStringLiteral("seed-writer.pxv")),
                                QByteArray(static_cast<const char *>(S.Memory()), qsizetype(S.Size()))));
}

} // namespace
