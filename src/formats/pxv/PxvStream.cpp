// The "PXV" stream: writer, reader and the object records.
//
// An object record, in this order (kind-specific parts only for the kinds named; "v" the first
// version that has a field):
//   int32 handle (v60), int32 Left, Top, Right, Bottom, uint8 Kind,
//   shadow (v61): uint8 Enabled, double Radius, int32 OffsetX, OffsetY, Intensity,
//   string Name, int32 Group, int32 PenColor, uint8 PenStyle, int32 PenWidth, int32 BrushColor,
//   uint8 BrushStyle, uint8 Options, int32 Transparency (v61), uint8 StyleOption (v64),
//   okNone: int32 child count (the children follow the record),
//   okLineLabel: int32 LabelColor, uint8 LabelByte1, LabelByte2,
//   uint8 BeginStyle, EndStyle, int32 UserValue1, UserValue2,
//   okArc: double ArcStart, ArcEnd,
//   okBitmap: int32 BitmapIndex, uint8 BitmapBorder (v66),
//   okText, okLineLabel: uint8 TextAlign (v52), uint8 AutoSize (v57), string Text, font,
//     path (v63): int32 n, n x (double x, double y), int32 PathAngle when n > 0,
//   okTextBox: string Text, font, int32 format index per text byte, int32 format count, count x
//     280-byte records, uint8 FixedFormat, AutoSize, int32 LineSpacing, MemoBorderColor,
//     uint8 MemoBorderStyle, TextAlign, int32 TextBoxValue,
//   okRuler (v53): uint8 RulerUnit, RulerType, font (v65),
//   okPolyline (v56): int32 n, n x (int32 x, int32 y), int32 PointsBox x 4, uint8 Closed (v59),
//   okAngle (v58): 3 x (int32 x, int32 y).
// A string is an int32 byte count and UTF-8 bytes; a font a byte 1 and the 60-byte logical font,
// or a byte 0. Text-box indices are per UTF-8 byte: the bytes of one character share its index.
#include "formats/pxv/PxvStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <zlib.h>

#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Stream.h"

static_assert(std::endian::native == std::endian::little, "records are copied as little-endian bytes");

namespace {

// Compared with width times height, and only a larger product counts: 1500 x 1000 stays below the
// special handling in WritePicture, 1501 x 1000 gets it.
constexpr int64_t LargePicturePixels = 1500000;

// Carries a reading failure from any depth up to ReadPxvStream, which rewinds the stream and hands
// Why to the caller. It does not derive from Exception, so it needs a catch clause of its own.
struct TDamaged {
  QString Why;
};

[[noreturn]] void Damaged(const QString &Why) {
  throw TDamaged{Why};
}

// ---- UTF-8 with one format index per byte <-> QString with one index per UTF-16 unit.

void AppendUtf8(QByteArray &Out, char32_t C) {
  // The lead byte tells the length and each following byte holds six bits: U+20AC takes the third
  // branch and becomes E2 82 AC. EncodeText has already joined or replaced surrogates, so none
  // arrive here.
  if (C < 0x80) {
    Out.append(char(C));
  } else if (C < 0x800) {
    Out.append(char(0xC0 | (C >> 6)));
    Out.append(char(0x80 | (C & 0x3F)));
  } else if (C < 0x10000) {
    Out.append(char(0xE0 | (C >> 12)));
    Out.append(char(0x80 | ((C >> 6) & 0x3F)));
    Out.append(char(0x80 | (C & 0x3F)));
  } else {
    Out.append(char(0xF0 | (C >> 18)));
    Out.append(char(0x80 | ((C >> 12) & 0x3F)));
    Out.append(char(0x80 | ((C >> 6) & 0x3F)));
    Out.append(char(0x80 | (C & 0x3F)));
  }
}

// Text as UTF-8; Index (one per UTF-16 unit, may be empty) spread to one per byte in ByteIndex.
QByteArray EncodeText(const QString &Text, const std::vector<int32_t> *Index, std::vector<int32_t> *ByteIndex) {
  QByteArray Out;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const qsizetype First = I;
    char32_t C = Text[I].unicode();
    if (QChar::isHighSurrogate(C) && I + 1 < Text.size() && Text[I + 1].isLowSurrogate()) {
      C = QChar::surrogateToUcs4(Text[I].unicode(), Text[I + 1].unicode());
      ++I;
    }
    else if (QChar::isSurrogate(C))
      C = 0xFFFD;
    const qsizetype Before = Out.size();
    AppendUtf8(Out, C);
    // "a" with index 0 and an emoji pair with index 1 give the bytes 0, 1, 1, 1, 1. Units without
    // an index get 0, which is also the place of the single record WriteRecord makes for a box
    // without formats.
    if (ByteIndex)
      for (qsizetype B = Before; B < Out.size(); ++B)
        ByteIndex->push_back(Index && size_t(First) < Index->size() ? (*Index)[size_t(First)] : 0);
  }
  return Out;
}

// Decodes UTF-8 (a malformed byte becomes U+FFFD); with ByteIndex, Index gets the index of each
// character's first byte for each of its UTF-16 units.
QString DecodeText(const uint8_t *P, size_t N, const int32_t *ByteIndex, std::vector<int32_t> *Index) {
  QString Out;
  // No sequence yields more UTF-16 units than it has bytes (four bytes make two units, a bad byte
  // makes one), so this room is enough.
  Out.reserve(qsizetype(N));
  size_t I = 0;
  while (I < N) {
    const uint8_t B = P[I];
    // The top bits of the lead byte give the length. 0 marks a byte that cannot start a character:
    // a stray continuation byte, or F8 and above.
    int Len = B < 0x80 ? 1 : (B & 0xE0) == 0xC0 ? 2 : (B & 0xF0) == 0xE0 ? 3 : (B & 0xF8) == 0xF0 ? 4 : 0;
    char32_t C = 0xFFFD;
    if (Len == 1) {
      C = B;
    } else if (Len > 1 && I + size_t(Len) <= N) {
      // The mask drops the length bits of the lead byte. For C3 A9 it is 1F, which leaves 3, and
      // the loop makes 3 << 6 | 29 hex = E9, "é".
      char32_t V = B & (0xFF >> (Len + 1));
      bool Ok = true;
      for (int K = 1; K < Len; ++K) {
        if ((P[I + K] & 0xC0) != 0x80) {
          Ok = false;
          break;
        }
        V = V << 6 | (P[I + K] & 0x3F);
      }
      // The smallest value each length may hold, which refuses overlong forms. C0 80 decodes to 0,
      // below 80 hex, so only its first byte is consumed and the text gets two U+FFFD.
      static const char32_t Min[] = {0, 0, 0x80, 0x800, 0x10000};
      if (Ok && V >= Min[Len] && V <= 0x10FFFF && !(V >= 0xD800 && V <= 0xDFFF))
        C = V;
      else
        Len = 1;
    } else {
      // A character cut off by the end of the data also lands here. Len is at least 1 on every
      // path, so the loop always moves on.
      Len = 1;
    }
    const int32_t Idx = ByteIndex ? ByteIndex[I] : 0;
    if (C > 0xFFFF) {
      Out.append(QChar(QChar::highSurrogate(C)));
      Out.append(QChar(QChar::lowSurrogate(C)));
      if (Index)
        Index->insert(Index->end(), 2, Idx);
    } else {
      Out.append(QChar(char16_t(C)));
      if (Index)
        Index->push_back(Idx);
    }
    I += size_t(Len);
  }
  return Out;
}

// ---- Writing records.

class TWriter {
public:
  QByteArray Out;
  void I32(int32_t V) { Out.append(reinterpret_cast<const char *>(&V), 4); }
  void U8(uint8_t V) { Out.append(char(V)); }
  void F64(double V) { Out.append(reinterpret_cast<const char *>(&V), 8); }
  void Bytes(const void *P, size_t N) { Out.append(static_cast<const char *>(P), qsizetype(N)); }
  void Str(const QByteArray &S) {
    I32(int32_t(S.size()));
    Out.append(S);
  }
  void Font(const std::optional<TLogFont> &F) {
    U8(F ? 1 : 0);
    if (F)
      Bytes(&*F, sizeof(TLogFont));
  }
};

// Writes the fields of the current version in exactly the order ReadRecord takes them. Nothing in
// a record names or measures its fields, so both functions must change together, and a new field
// needs a version test in the reader. EncodePxvObjects keeps okNone away from here, so no child
// count is written.
void WriteRecord(TWriter &W, int32_t Handle, const TVectObject &O) {
  W.I32(Handle);
  W.I32(O.Left);
  W.I32(O.Top);
  W.I32(O.Right);
  W.I32(O.Bottom);
  W.U8(O.Kind);
  W.U8(O.SoftShadow.Enabled);
  W.F64(O.SoftShadow.Radius);
  W.I32(O.SoftShadow.OffsetX);
  W.I32(O.SoftShadow.OffsetY);
  W.I32(O.SoftShadow.Intensity);
  W.Str(O.Name.toUtf8());
  W.I32(O.Group);
  W.I32(O.PenColor);
  W.U8(O.PenStyle);
  W.I32(O.PenWidth);
  W.I32(O.BrushColor);
  W.U8(O.BrushStyle);
  W.U8(O.Options);
  W.I32(O.Transparency);
  W.U8(O.StyleOption);
  if (O.Kind == okLineLabel) {
    W.I32(O.LabelColor);
    W.U8(O.LabelByte1);
    W.U8(O.LabelByte2);
  }
  W.U8(O.BeginStyle);
  W.U8(O.EndStyle);
  W.I32(O.UserValue1);
  W.I32(O.UserValue2);
  switch (O.Kind) {
  case okArc:
    W.F64(O.ArcStart);
    W.F64(O.ArcEnd);
    break;
  case okBitmap:
    W.I32(O.BitmapIndex);
    W.U8(O.BitmapBorder);
    break;
  case okText:
  case okLineLabel:
    W.U8(O.TextAlign);
    W.U8(O.AutoSize);
    W.Str(EncodeText(O.Text, nullptr, nullptr));
    W.Font(O.Font);
    W.I32(int32_t(O.PathPoints.size()));
    // The angle is left out for an empty path. ReadRecord makes the same test on the count, and a
    // mismatch would shift every field after it.
    if (!O.PathPoints.empty()) {
      for (const TPxDPoint &P : O.PathPoints) {
        W.F64(P.X);
        W.F64(P.Y);
      }
      W.I32(O.PathAngle);
    }
    break;
  case okTextBox: {
    // A text box without formats yet gets the one record the editor's reset would make.
    std::vector<TPxCharFormatRec> Own;
    // False also when the indices do not match the text's length; the formats given are then
    // passed over in favour of the one made below.
    const bool Has = O.HasCharFormats();
    if (!Has && !O.Text.isEmpty()) {
      Own.push_back(CharFormatOfLogFont(O.Font ? *O.Font : DefaultVectFont(), O.PenColor, O.BrushColor,
                                        O.BrushStyle, O.TextAlign));
      // Counted in UTF-16 units, not bytes, the way ReadRecord recounts it.
      Own.back().RefCount = int32_t(O.Text.size());
    }
    const std::vector<TPxCharFormatRec> &Formats = Has ? O.CharFormats : Own;
    std::vector<int32_t> ByteIndex;
    // Passing no index list makes every byte refer to entry 0, the record in Own. An empty text
    // without formats writes neither indices nor records.
    const QByteArray Text = EncodeText(O.Text, Has ? &O.CharFormatIndex : nullptr, &ByteIndex);
    W.Str(Text);
    W.Font(O.Font);
    // No count goes before the indices: the reader takes four bytes for each byte of the string
    // written above.
    W.Bytes(ByteIndex.data(), ByteIndex.size() * 4);
    W.I32(int32_t(Formats.size()));
    // Records go out as they lie in memory, so the layout asserted in CharFormatRec.h is the
    // stored format.
    W.Bytes(Formats.data(), Formats.size() * sizeof(TPxCharFormatRec));
    W.U8(O.FixedFormat);
    W.U8(O.AutoSize);
    W.I32(O.LineSpacing);
    W.I32(O.MemoBorderColor);
    W.U8(O.MemoBorderStyle);
    W.U8(O.TextAlign);
    W.I32(O.TextBoxValue);
    break;
  }
  case okRuler:
    W.U8(O.RulerUnit);
    W.U8(O.RulerType);
    W.Font(O.Font);
    break;
  case okPolyline:
    W.I32(int32_t(O.Points.size()));
    for (const TPoint &P : O.Points) {
      W.I32(P.X);
      W.I32(P.Y);
    }
    W.I32(O.PointsBox.Left);
    W.I32(O.PointsBox.Top);
    W.I32(O.PointsBox.Right);
    W.I32(O.PointsBox.Bottom);
    W.U8(O.Closed);
    break;
  case okAngle:
    // Always three points, so no count is stored.
    for (const TPoint &P : O.AnglePoints) {
      W.I32(P.X);
      W.I32(P.Y);
    }
    break;
  default: break;
  }
}

// ---- Reading records.

class TReader {
public:
  // Keeps only a pointer, so the data must outlive the reader. ReadPxvStream holds the inflated
  // records until the last object is read.
  TReader(const uint8_t *Data, size_t Size, uint8_t Version) : P(Data), N(Size), Ver(Version) {}
  const uint8_t *P;
  size_t N;
  size_t Pos = 0;
  uint8_t Ver;

  // Cannot wrap below zero, because Take moves Pos only after Need has agreed.
  size_t Left() const { return N - Pos; }
  // Takes 64 bits so that callers can pass a product such as a length times 4 without overflow.
  void Need(uint64_t Count) {
    if (Count > Left())
      Damaged(QStringLiteral("The object records end early"));
  }
  // All reading passes through here, so the bounds check holds for every field. The result points
  // into the data itself and need not be aligned, hence the copies with memcpy in the callers.
  const uint8_t *Take(uint64_t Count) {
    Need(Count);
    const uint8_t *R = P + Pos;
    Pos += size_t(Count);
    return R;
  }
  int32_t I32() {
    int32_t V;
    std::memcpy(&V, Take(4), 4);
    return V;
  }
  uint8_t U8() { return *Take(1); }
  double F64() {
    double V;
    std::memcpy(&V, Take(8), 8);
    return V;
  }
  // A count of Size-byte items that the rest of the data can hold.
  int32_t Count(uint64_t ItemSize) {
    // Checked before the caller sizes an array by it, so a damaged count cannot ask for far more
    // memory than the data could fill. With 40 bytes left and items of 16, a count of 2 passes and
    // 3 (48 bytes) fails.
    const int32_t C = I32();
    if (C < 0 || uint64_t(C) * ItemSize > Left())
      Damaged(QStringLiteral("A count does not fit the data"));
    return C;
  }
  QString Str() {
    const int32_t L = Count(1);
    const uint8_t *S = Take(uint64_t(L));
    return DecodeText(S, size_t(L), nullptr, nullptr);
  }
  std::optional<TLogFont> Font() {
    if (!U8())
      return std::nullopt;
    TLogFont F;
    std::memcpy(&F, Take(sizeof F), sizeof F);
    return F;
  }
};

// What all levels of ReadRecord's recursion share: one reader, whose position moves on from record
// to record, and one output list. Entries equals the size of Bitmaps.
struct TReadContext {
  TReader &R;
  size_t Entries;
  const std::vector<std::unique_ptr<TPxBitmap>> &Bitmaps;
  const TLogFont &RulerFont;
  std::vector<TVectObject> &Out;
};

// Reads one record, then the children of an okNone record by calling itself. Groups are flattened:
// one holding a line and a box adds just those two to Out. Fields that the stream's version lacks
// keep the defaults of TVectObject unless a branch here sets them.
void ReadRecord(TReadContext &C, int Depth) {
  // Top records have depth 0, so 16 levels below them are accepted. The limit bounds the call
  // stack whatever the data says.
  if (Depth > MaxPxvNesting)
    Damaged(QStringLiteral("Groups nest too deep"));
  TReader &R = C.R;
  const uint8_t V = R.Ver;
  TVectObject O;
  // Read only to move past it; the value is not kept.
  if (V >= 60)
    R.I32(); // the handle when written
  O.Left = R.I32();
  O.Top = R.I32();
  O.Right = R.I32();
  O.Bottom = R.I32();
  const uint8_t Kind = R.U8();
  // Tested before the cast, so O.Kind holds only declared kinds.
  if (Kind > MaxVectObjectKind)
    Damaged(QStringLiteral("Unknown object kind %1").arg(Kind));
  O.Kind = TVectObjectKind(Kind);
  if (V >= 61) {
    O.SoftShadow.Enabled = R.U8() != 0;
    O.SoftShadow.Radius = R.F64();
    O.SoftShadow.OffsetX = R.I32();
    O.SoftShadow.OffsetY = R.I32();
    O.SoftShadow.Intensity = R.I32();
  } else {
    // These offsets are 2, not the 0 a new TPxVSoftShadow starts with, so the defaults cannot
    // stand in for this line.
    O.SoftShadow = TPxVSoftShadow{false, 3.0, 2, 2, 100};
  }
  O.Name = R.Str();
  O.Group = R.I32();
  O.PenColor = R.I32();
  O.PenStyle = R.U8();
  O.PenWidth = R.I32();
  O.BrushColor = R.I32();
  O.BrushStyle = R.U8();
  O.Options = R.U8();
  if (V >= 61)
    O.Transparency = R.I32();
  if (V >= 64)
    O.StyleOption = R.U8() != 0;
  // The count comes in the middle of the record but the children follow its end, so it is held
  // here until the remaining fields are read.
  int32_t Children = 0;
  if (O.Kind == okNone)
    Children = R.Count(1);
  if (O.Kind == okLineLabel) {
    O.LabelColor = R.I32();
    O.LabelByte1 = R.U8();
    O.LabelByte2 = R.U8();
  }
  O.BeginStyle = R.U8();
  O.EndStyle = R.U8();
  O.UserValue1 = R.I32();
  O.UserValue2 = R.I32();
  switch (O.Kind) {
  case okArc:
    O.ArcStart = R.F64();
    O.ArcEnd = R.F64();
    break;
  case okBitmap: {
    // A negative index means no picture and is valid; an index at or past the end of the table is
    // damage.
    const int32_t I = R.I32();
    if (I >= 0 && size_t(I) >= C.Entries)
      Damaged(QStringLiteral("A picture index is outside the table"));
    // An entry stored without a picture leaves a null slot, and the object then gets -1 rather
    // than an index to nothing.
    O.BitmapIndex = I >= 0 && C.Bitmaps[size_t(I)] ? I : -1;
    if (V >= 66)
      O.BitmapBorder = R.U8() != 0;
    break;
  }
  case okText:
  case okLineLabel: {
    if (V >= 52)
      O.TextAlign = R.U8();
    if (V >= 57)
      O.AutoSize = R.U8() != 0;
    O.Text = R.Str();
    O.Font = R.Font();
    if (V >= 63) {
      // One point is two doubles, 16 bytes.
      const int32_t N = R.Count(16);
      O.PathPoints.resize(size_t(N));
      for (TPxDPoint &P : O.PathPoints) {
        P.X = R.F64();
        P.Y = R.F64();
      }
      if (N > 0)
        O.PathAngle = R.I32();
    }
    break;
  }
  case okTextBox: {
    const int32_t L = R.Count(1);
    // Only the place is noted: decoding needs the byte indices, which come after the font.
    const uint8_t *Text = R.Take(uint64_t(L));
    O.Font = R.Font();
    // Taken before the vector is made, so a length whose indices do not fit fails without
    // allocating for them.
    const uint8_t *Raw = R.Take(uint64_t(L) * 4);
    std::vector<int32_t> ByteIndex(static_cast<size_t>(L));
    if (L)
      std::memcpy(ByteIndex.data(), Raw, size_t(L) * 4);
    const int32_t Formats = R.Count(sizeof(TPxCharFormatRec));
    O.CharFormats.resize(size_t(Formats));
    if (Formats)
      std::memcpy(O.CharFormats.data(), R.Take(uint64_t(Formats) * sizeof(TPxCharFormatRec)),
                  size_t(Formats) * sizeof(TPxCharFormatRec));
    // Every byte's index is checked, not just the first of each character. The recount below uses
    // these values as subscripts without a further test. Where no records are stored, 0 is the one
    // index allowed.
    for (int32_t I : ByteIndex)
      if (Formats ? (I < 0 || I >= Formats) : I != 0)
        Damaged(QStringLiteral("A character format index is out of range"));
    std::vector<int32_t> Index;
    // Index receives one entry per UTF-16 unit, the length HasCharFormats demands.
    O.Text = DecodeText(Text, size_t(L), ByteIndex.data(), &Index);
    if (Formats) {
      O.CharFormatIndex = std::move(Index);
      // Stored counts are not trusted: they follow from the indices.
      for (TPxCharFormatRec &F : O.CharFormats)
        F.RefCount = 0;
      for (int32_t I : O.CharFormatIndex)
        ++O.CharFormats[size_t(I)].RefCount;
    }
    O.FixedFormat = R.U8() != 0;
    O.AutoSize = R.U8() != 0;
    O.LineSpacing = R.I32();
    O.MemoBorderColor = R.I32();
    O.MemoBorderStyle = R.U8();
    O.TextAlign = R.U8();
    O.TextBoxValue = R.I32();
    break;
  }
  case okRuler:
    if (V >= 53) {
      O.RulerUnit = R.U8();
      O.RulerType = R.U8();
    }
    // From version 65 the ruler stores its own font, which may be absent; older rulers are given
    // one here.
    if (V >= 65) {
      O.Font = R.Font();
    } else {
      TLogFont F = C.RulerFont;
      F.lfHeight = 12;
      SetLogFontFace(F, QStringLiteral("Arial"));
      O.Font = F;
    }
    break;
  case okPolyline:
    // An older polyline record ends with the common fields, so the object comes back without
    // points.
    if (V >= 56) {
      const int32_t N = R.Count(8);
      O.Points.resize(size_t(N));
      for (TPoint &P : O.Points) {
        P.X = R.I32();
        P.Y = R.I32();
      }
      O.PointsBox.Left = R.I32();
      O.PointsBox.Top = R.I32();
      O.PointsBox.Right = R.I32();
      O.PointsBox.Bottom = R.I32();
      if (V >= 59)
        O.Closed = R.U8() != 0;
    }
    break;
  case okAngle:
    if (V >= 58)
      for (TPoint &P : O.AnglePoints) {
        P.X = R.I32();
        P.Y = R.I32();
      }
    break;
  default: break;
  }
  // O is moved from here, so the loop below relies on the separate Children and not on the record.
  if (O.Kind != okNone)
    C.Out.push_back(std::move(O));
  for (int32_t I = 0; I < Children; ++I)
    ReadRecord(C, Depth + 1);
}

// ---- Stream helpers.

void WriteI32(TStream *S, int32_t V) {
  S->WriteBuffer(&V, 4);
}

int32_t ReadI32(TStream *S) {
  int32_t V;
  // A short read must stop here, since V would otherwise be returned without a full value.
  if (S->Read(&V, 4) != 4)
    Damaged(QStringLiteral("The stream ends early"));
  return V;
}

// Writes the picture as PNG at the stream's position. For a large picture in a memory stream it
// first makes room for the unpacked size and cuts the surplus afterwards.
void WritePicture(TStream *S, TPxBitmap *B) {
  auto *Mem = dynamic_cast<TMemoryStream *>(S);
  // Widened before multiplying, so large dimensions do not overflow an int.
  const int64_t Pixels = int64_t(B->GetWidth()) * B->GetHeight();
  if (Mem && Pixels > LargePicturePixels) {
    // Room for the picture first, so the stream grows once.
    const int64_t Pos = Mem->Position();
    try {
      // Three bytes a pixel with rows rounded up to a multiple of 4: a width of 1501 gives 4503,
      // rounded to 4504. Reserving only saves time, so a failure is ignored and the stream grows
      // as it is written.
      Mem->SetSize(Pos + (int64_t(B->GetWidth()) * 3 + 3) / 4 * 4 * B->GetHeight());
    } catch (const Exception &) {
    }
    // The picture must start where the caller left the stream, wherever resizing has put the
    // position.
    Mem->SetPosition(Pos);
  }
  TImgIO IO;
  IO.SetAttachedPxBitmap(B);
  IO.SaveToStreamPNG(S);
  // A failed save shows in this flag, which is turned into an exception so that no block with a
  // broken picture counts as written.
  if (IO.AbortFlag())
    throw EWriteError(QStringLiteral("Cannot write a picture of the vector layer"));
  if (Mem && Pixels > LargePicturePixels) {
    // Drops the room the packed picture did not need. Whatever follows is written from this same
    // position.
    try {
      Mem->SetSize(Mem->Position());
    } catch (const Exception &) {
    }
  }
}

std::unique_ptr<TPxBitmap> ReadPicture(TStream *S, uint8_t Version) {
  auto B = std::make_unique<TPxBitmap>();
  B->SetLocation(pxInMemory);
  TImgIO IO;
  IO.SetAttachedPxBitmap(B.get());
  // The version alone decides the picture format; nothing in the table entry names it.
  if (Version < 51)
    IO.LoadFromStreamBMP(S);
  else
    IO.LoadFromStreamPNG(S);
  if (IO.AbortFlag() || B->IsEmpty())
    Damaged(QStringLiteral("A picture of the table cannot be read"));
  // These versions keep the alpha rows apart from the picture, behind an int32 packed length. The
  // block must be consumed even though the picture is complete, or the next entry would be read
  // from the wrong place.
  if (Version >= 55 && Version <= 60) {
    const int32_t Bytes = ReadI32(S);
    // Checked before the buffer is allocated, so the length cannot exceed what the stream still
    // holds.
    if (Bytes < 0 || Bytes > S->Size() - S->Position())
      Damaged(QStringLiteral("An alpha block does not fit the stream"));
    QByteArray Packed(Bytes, Qt::Uninitialized);
    S->ReadBuffer(Packed.data(), Bytes);
    const int W = B->GetWidth(), H = B->GetHeight();
    QByteArray Rows;
    // The cap refuses more than one byte per pixel and the size test refuses less: 4 x 3 pixels
    // need exactly 12 bytes, which the row copy below depends on.
    if (!PxvInflate(reinterpret_cast<const uint8_t *>(Packed.constData()), Bytes, int64_t(W) * H, Rows) ||
        Rows.size() != int64_t(W) * H)
      Damaged(QStringLiteral("An alpha block is damaged"));
    TPxBitmap *A = B->GetAlphaChannel();
    A->SetFull(false);
    // Stored rows run from the last to the first: with three rows, Y = 0 takes the bytes from 2 *
    // W.
    for (int Y = 0; Y < H; ++Y)
      std::memcpy(A->GetScanline(Y), Rows.constData() + int64_t(H - 1 - Y) * W, size_t(W));
  }
  return B;
}

// Inflates the zlib stream at S's position (at most Cap bytes) and leaves the position right
// behind it.
QByteArray InflateFrom(TStream *S, int64_t Cap) {
  // The length of the zlib data is not stored, so whole blocks are read ahead and the surplus is
  // given back at the end by moving the position.
  z_stream Z{};
  if (inflateInit(&Z) != Z_OK)
    Damaged(QStringLiteral("zlib cannot start"));
  // Ends the zlib state on every way out, including the exceptions thrown in the loop.
  struct TEnd {
    z_stream &Z;
    ~TEnd() { inflateEnd(&Z); }
  } End{Z};
  QByteArray Out;
  std::vector<uint8_t> In(65536);
  const int64_t Start = S->Position();
  int64_t Fed = 0;
  int Rc = Z_OK;
  uint8_t Chunk[65536];
  while (Rc != Z_STREAM_END) {
    // New input is fetched only when the old is used up, because In is overwritten.
    if (Z.avail_in == 0) {
      const int64_t Got = S->Read(In.data(), int64_t(In.size()));
      if (Got <= 0)
        Damaged(QStringLiteral("The object records end early"));
      Fed += Got;
      Z.next_in = In.data();
      Z.avail_in = uInt(Got);
    }
    Z.next_out = Chunk;
    Z.avail_out = sizeof Chunk;
    Rc = inflate(&Z, Z_NO_FLUSH);
    // Z_BUF_ERROR only says that this call could make no progress; the next round brings more
    // input or finds the stream at its end. Other codes, a wanted dictionary among them, count as
    // damage.
    if (Rc != Z_OK && Rc != Z_STREAM_END && Rc != Z_BUF_ERROR)
      Damaged(QStringLiteral("The object records are damaged"));
    const int64_t Made = int64_t(sizeof Chunk - Z.avail_out);
    // Tested before appending, so Out never grows past Cap, however far the data would expand.
    if (Out.size() + Made > Cap)
      Damaged(QStringLiteral("The object records are too large"));
    Out.append(reinterpret_cast<const char *>(Chunk), qsizetype(Made));
  }
  // With Start 100, 5000 bytes fed and 1200 of them unused, the position becomes 3900, the first
  // byte after the zlib data.
  S->SetPosition(Start + Fed - Z.avail_in);
  return Out;
}

} // namespace

TLogFont DefaultVectFont() {
  TLogFont F;
  // A negative height means character height, not cell height. The weight of 400 is normal and
  // stays below the 700 that CharFormatOfLogFont takes as bold.
  F.lfHeight = -11;
  F.lfWeight = 400;
  SetLogFontFace(F, QStringLiteral("Arial"));
  return F;
}

QByteArray EncodePxvObjects(const std::vector<TPxvObjectRef> &Objects) {
  TWriter W;
  // Holds the place of the count, which is known only after the loop has passed over empty
  // references and okNone objects.
  W.I32(0);
  int32_t Count = 0;
  for (const TPxvObjectRef &R : Objects) {
    if (!R.Object || R.Object->Kind == okNone)
      continue;
    WriteRecord(W, R.Handle, *R.Object);
    ++Count;
  }
  std::memcpy(W.Out.data(), &Count, 4);
  return W.Out;
}

// Does the work of InflateFrom on a memory block, but reports failure by its result. Out may then
// hold the part inflated so far, so callers must look at the result first.
bool PxvInflate(const uint8_t *Data, int64_t Size, int64_t Cap, QByteArray &Out, int64_t *Consumed) {
  z_stream Z{};
  if (inflateInit(&Z) != Z_OK)
    return false;
  Out.clear();
  uint8_t Chunk[65536];
  int64_t Left = Size;
  const uint8_t *Next = Data;
  int Rc = Z_OK;
  bool Ok = true;
  while (Rc != Z_STREAM_END) {
    // Running out of input before Z_STREAM_END means the data is cut short.
    if (Z.avail_in == 0) {
      if (Left <= 0) {
        Ok = false;
        break;
      }
      // avail_in is narrower than int64_t, so long input is handed over in pieces of at most 1
      // GiB.
      const uInt Step = uInt(std::min<int64_t>(Left, 1 << 30));
      Z.next_in = const_cast<Bytef *>(Next);
      Z.avail_in = Step;
      Next += Step;
      Left -= Step;
    }
    Z.next_out = Chunk;
    Z.avail_out = sizeof Chunk;
    Rc = inflate(&Z, Z_NO_FLUSH);
    if (Rc != Z_OK && Rc != Z_STREAM_END && Rc != Z_BUF_ERROR) {
      // Failures leave the loop instead of returning, so that Consumed is set and inflateEnd runs.
      Ok = false;
      break;
    }
    const int64_t Made = int64_t(sizeof Chunk - Z.avail_out);
    if (Out.size() + Made > Cap) {
      Ok = false;
      break;
    }
    Out.append(reinterpret_cast<const char *>(Chunk), qsizetype(Made));
  }
  // Input not yet handed over and input zlib left unused are both taken off: Size 100, Left 0 and
  // avail_in 20 give 80.
  if (Consumed)
    *Consumed = Size - Left - Z.avail_in;
  inflateEnd(&Z);
  return Ok;
}

void WritePxvStream(TStream *Stream, double Scale, const std::vector<TVectBitmapSlot> &Bitmaps, int TemplateEntry,
                    const std::vector<TPxvObjectRef> &Objects) {
  // The block may start anywhere in the stream, so the length field is found again from here.
  const int64_t Start = Stream->Position();
  // The last four bytes hold the place of the length, filled in once the end is known.
  const char Head[8] = {'P', 'X', 'V', char(PxvVersion), 0, 0, 0, 0};
  Stream->WriteBuffer(Head, 8);
  Stream->WriteBuffer(&Scale, 8);
  WriteI32(Stream, int32_t(Bitmaps.size()));
  for (size_t I = 0; I < Bitmaps.size(); ++I) {
    // An entry used by the template alone has one reference, so 0 is written and no picture
    // follows. It still keeps its place in the table, so the BitmapIndex values of the objects
    // stay right.
    const int32_t Count = Bitmaps[I].RefCount - (int(I) == TemplateEntry ? 1 : 0);
    WriteI32(Stream, Count);
    if (Count > 0 && Bitmaps[I].Bitmap)
      WritePicture(Stream, Bitmaps[I].Bitmap.get());
  }
  const QByteArray Records = EncodePxvObjects(Objects);
  // compress2 takes Size as the room available and returns the packed length in it, so only that
  // many bytes of Packed are written.
  uLongf Size = compressBound(uLong(Records.size()));
  QByteArray Packed(qsizetype(Size), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef *>(Packed.data()), &Size, reinterpret_cast<const Bytef *>(Records.constData()),
                uLong(Records.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EWriteError(QStringLiteral("Cannot compress the vector objects"));
  Stream->WriteBuffer(Packed.constData(), int64_t(Size));
  const int64_t End = Stream->Position();
  // Counted from the "PXV" mark, so the header is included.
  const int32_t Length = int32_t(End - Start);
  Stream->SetPosition(Start + 4);
  WriteI32(Stream, Length);
  // Filling in the length moved the position back into the header; callers expect it behind the
  // block.
  Stream->SetPosition(End);
}

bool ReadPxvStream(TStream *Stream, TPxvContent &Content, const TLogFont &RulerFont, QString *Error) {
  const int64_t Start = Stream->Position();
  // Every failure goes through here, so the position is restored whether a test or an exception
  // ended the reading.
  auto Fail = [&](const QString &Why) {
    Stream->SetPosition(Start);
    if (Error)
      *Error = Why;
    return false;
  };
  try {
    uint8_t Head[8];
    if (Stream->Read(Head, 8) != 8 || std::memcmp(Head, "PXV", 3) != 0)
      return Fail(QStringLiteral("Not a vector object stream"));
    const uint8_t Version = Head[3];
    if (Version < PxvOldestVersion || Version > PxvVersion)
      return Fail(QStringLiteral("Unknown vector object stream version %1").arg(Version));
    // Filled apart from Content, which is assigned only after the last record has been read; a
    // failure leaves the caller's object untouched.
    TPxvContent C;
    if (Version == 49) {
      C.Scale = ReadI32(Stream);
    } else {
      if (Stream->Read(&C.Scale, 8) != 8)
        Damaged(QStringLiteral("The stream ends early"));
    }
    const int32_t Entries = ReadI32(Stream);
    // Each entry takes at least its four-byte count, so 40 remaining bytes allow at most 10
    // entries. This bounds the resize below.
    if (Entries < 0 || Entries > (Stream->Size() - Stream->Position()) / 4)
      Damaged(QStringLiteral("The picture count does not fit the stream"));
    C.Bitmaps.resize(size_t(Entries));
    // Pictures follow their counts directly, so each one must be read to its end before the next
    // count can be found.
    for (auto &B : C.Bitmaps)
      if (ReadI32(Stream) > 0)
        B = ReadPicture(Stream, Version);
    const QByteArray Records = InflateFrom(Stream, MaxPxvInflated);
    TReader R(reinterpret_cast<const uint8_t *>(Records.constData()), size_t(Records.size()), Version);
    // Counts the top records only; the children of groups are reached through their parents.
    const int32_t Count = R.Count(1);
    // Holds references into C and R, so objects land directly in C and both must stay in place
    // until the loop ends.
    TReadContext Ctx{R, size_t(Entries), C.Bitmaps, RulerFont, C.Objects};
    for (int32_t I = 0; I < Count; ++I)
      ReadRecord(Ctx, 0);
    Content = std::move(C);
    return true;
  } catch (const TDamaged &D) {
    return Fail(D.Why);
  } catch (const Exception &E) {
    return Fail(E.Message());
  } catch (const std::bad_alloc &) {
    return Fail(QStringLiteral("Out of memory"));
  }
}
