// TimgData: the JPEG thumbnail of the EXIF block (directory 1's JPEGInterchangeFormat and its
// length), read and replaced inside the stored section.

#include <cstdint>

#include "formats/exif/ImgData.h"

namespace {

// The TIFF header's place in an EXIF section: two length bytes, then "Exif" and two zeros.
constexpr int TiffStart = 8;

struct TThumbRef {
  int OffsetAt = -1, LengthAt = -1; // positions of the two values in the section
  int OffsetType = 0, LengthType = 0;
  int64_t Offset = 0, Length = 0;
};

class TSectionReader {
public:
  explicit TSectionReader(const QByteArray &D) : FD(D), FBig(D.mid(TiffStart, 2) == "MM") {}
  bool Has(int64_t Pos, int64_t Size) const { return Pos >= 0 && Size >= 0 && Pos + Size <= FD.size(); }
  uint32_t U16(int64_t Pos) const {
    return uint32_t(Byte(Pos) << (FBig ? 8 : 0)) | (Byte(Pos + 1) << (FBig ? 0 : 8));
  }
  uint32_t U32(int64_t Pos) const {
    const uint32_t A = U16(Pos), B = U16(Pos + 2);
    return FBig ? (A << 16) | B : (B << 16) | A;
  }
  // A SHORT or LONG value of the entry at E.
  bool Value(int64_t E, int &Type, int64_t &V) const {
    Type = int(U16(E + 2));
    if (U32(E + 4) != 1 || (Type != 3 && Type != 4))
      return false;
    V = Type == 3 ? U16(E + 8) : U32(E + 8);
    return true;
  }
  bool Big() const { return FBig; }

private:
  uint32_t Byte(int64_t Pos) const { return uint8_t(FD[int(Pos)]); }
  const QByteArray &FD;
  bool FBig;
};

bool FindThumbnail(const QByteArray &D, TThumbRef &R) {
  if (D.size() < TiffStart + 8 || D.mid(2, 6) != QByteArray("Exif\0\0", 6))
    return false;
  const TSectionReader S(D);
  if (D.mid(TiffStart, 2) != "II" && D.mid(TiffStart, 2) != "MM")
    return false;
  const int64_t Ifd0 = TiffStart + int64_t(S.U32(TiffStart + 4));
  if (!S.Has(Ifd0, 2))
    return false;
  const int64_t NextAt = Ifd0 + 2 + 12 * int64_t(S.U16(Ifd0));
  if (!S.Has(NextAt, 4) || S.U32(NextAt) == 0)
    return false;
  const int64_t Ifd1 = TiffStart + int64_t(S.U32(NextAt));
  if (Ifd1 == Ifd0 || !S.Has(Ifd1, 2))
    return false;
  const int Count = int(S.U16(Ifd1));
  if (!S.Has(Ifd1 + 2, 12 * int64_t(Count)))
    return false;
  for (int I = 0; I < Count; ++I) {
    const int64_t E = Ifd1 + 2 + 12 * int64_t(I);
    const uint32_t Tag = S.U16(E);
    if (Tag == 0x0201 && S.Value(E, R.OffsetType, R.Offset))
      R.OffsetAt = int(E + 8);
    else if (Tag == 0x0202 && S.Value(E, R.LengthType, R.Length))
      R.LengthAt = int(E + 8);
  }
  return R.OffsetAt > 0 && R.LengthAt > 0 && R.Length > 0 && S.Has(TiffStart + R.Offset, R.Length);
}

void PutValue(QByteArray &D, int At, int Type, int64_t V, bool Big) {
  const int N = Type == 3 ? 2 : 4;
  for (int K = 0; K < N; ++K)
    D[At + K] = char(uint8_t(V >> (8 * (Big ? N - 1 - K : K))));
}

} // namespace

QByteArray TimgData::ExifThumbnail() const {
  const QByteArray D = ExifSectionData();
  TThumbRef R;
  if (!FindThumbnail(D, R))
    return QByteArray();
  const QByteArray T = D.mid(int(TiffStart + R.Offset), int(R.Length));
  return T.startsWith("\xFF\xD8") ? T : QByteArray();
}

bool TimgData::SetExifThumbnail(const QByteArray &Jpeg) {
  if (!FExifObj || FTiffMode || Jpeg.isEmpty())
    return false;
  QByteArray D = FExifObj->Data;
  TThumbRef R;
  if (!FindThumbnail(D, R))
    return false;
  // A thumbnail at the end of the block is cut off; one elsewhere stays, unreferenced.
  const int64_t Start = TiffStart + R.Offset;
  if (Start + R.Length == D.size())
    D.truncate(int(Start));
  const int64_t Offset = D.size() - TiffStart;
  D.append(Jpeg);
  if (D.size() > 65535 || (R.OffsetType == 3 && Offset > 65535) || (R.LengthType == 3 && Jpeg.size() > 65535))
    return false;
  const bool Big = TSectionReader(D).Big();
  PutValue(D, R.OffsetAt, R.OffsetType, Offset, Big);
  PutValue(D, R.LengthAt, R.LengthType, Jpeg.size(), Big);
  D[0] = char(D.size() >> 8);
  D[1] = char(D.size() & 0xFF);
  FExifObj->Data = D;
  return true;
}
