#pragma once
// The TIFF writer's tag collector: entries of one IFD gathered while data is written, values of
// more than four bytes written at once (at even positions) with the entry pointing at them,
// offsets counting from Base. Every write goes through SafeStreamWrite.

#include <algorithm>
#include <cmath>
#include <vector>

#include <QByteArray>
#include <QString>

#include "formats/tiff/tiffilt.h"
#include "imagecore/PxSystem.h"
#include "platform/base/Stream.h"

class TIOParamsVals;
class TPxBitmap;
struct TIOProgressState;

namespace tiffw {

inline QByteArray LE16(uint16_t V) {
  const char B[2] = {char(V), char(V >> 8)};
  return QByteArray(B, 2);
}
inline QByteArray LE32(uint32_t V) {
  const char B[4] = {char(V), char(V >> 8), char(V >> 16), char(V >> 24)};
  return QByteArray(B, 4);
}

// Collects the entries of one IFD; data longer than four bytes is written at once (at an even
// position) and the entry points at it. Offsets count from Base.
class TTagWriter {
public:
  TTagWriter(TStream &Stream, int64_t Base, bool &Aborted)
      : FStream(Stream), FBase(Base), FAborted(Aborted) {}

  void Add(uint16_t Tag, uint16_t Type, uint32_t Count, const QByteArray &Data) {
    TEntry E{Tag, Type, Count, {}};
    if (Data.size() <= 4) {
      E.Field = Data.leftJustified(4, '\0');
    } else {
      E.Field = LE32(uint32_t(WriteData(Data)));
    }
    FEntries.push_back(E);
  }
  void Short(uint16_t Tag, std::initializer_list<int> Values) {
    QByteArray D;
    for (int V : Values)
      D += LE16(uint16_t(V));
    Add(Tag, ttShort, uint32_t(Values.size()), D);
  }
  // SHORT, or LONG when the value does not fit 16 bits.
  void ShortOrLong(uint16_t Tag, int64_t Value) {
    if (Value >= 0 && Value <= 65535)
      Short(Tag, {int(Value)});
    else
      Add(Tag, ttLong, 1, LE32(uint32_t(std::clamp<int64_t>(Value, 0, UINT32_MAX))));
  }
  void Long(uint16_t Tag, uint32_t Value) { Add(Tag, ttLong, 1, LE32(Value)); }
  void Rational(uint16_t Tag, std::initializer_list<double> Values, bool Signed = false) {
    QByteArray D;
    for (double X : Values) {
      if (!Signed && X < 0)
        X = 0;
      int64_t Den = 1000000;
      while (Den > 1 && std::fabs(X) * Den > 2147483640.0)
        Den /= 10;
      const double Num = std::clamp(std::nearbyint(X * Den), -2147483647.0, 2147483647.0);
      D += LE32(uint32_t(int32_t(Num)));
      D += LE32(uint32_t(Den));
    }
    Add(Tag, Signed ? ttSRational : ttRational, uint32_t(Values.size()), D);
  }
  void Longs(uint16_t Tag, const std::vector<uint32_t> &Values) {
    QByteArray D;
    for (uint32_t V : Values)
      D += LE32(V);
    Add(Tag, ttLong, uint32_t(Values.size()), D);
  }
  void Shorts(uint16_t Tag, const std::vector<uint16_t> &Values) {
    QByteArray D;
    for (uint16_t V : Values)
      D += LE16(V);
    Add(Tag, ttShort, uint32_t(Values.size()), D);
  }
  // Numerator and denominator as given.
  void Fraction(uint16_t Tag, uint32_t Num, uint32_t Den) { Add(Tag, ttRational, 1, LE32(Num) + LE32(Den)); }
  void Ascii(uint16_t Tag, const QString &Text) {
    if (Text.isEmpty())
      return;
    QByteArray D = Text.toUtf8();
    D.append('\0');
    Add(Tag, ttAscii, uint32_t(D.size()), D);
  }
  // The four-character version texts, held in the entry.
  void Version(uint16_t Tag, const QString &Text) {
    if (Text.isEmpty())
      return;
    const QByteArray D = Text.toLatin1().left(4);
    Add(Tag, ttUndefined, uint32_t(D.size()), D);
  }
  void Ucs2(uint16_t Tag, const QString &Text) {
    if (Text.isEmpty())
      return;
    QByteArray D;
    for (QChar C : Text)
      D += LE16(C.unicode());
    D += LE16(0);
    Add(Tag, ttByte, uint32_t(D.size()), D);
  }

  // Writes the data block at an even position; returns its offset from Base.
  int64_t WriteData(const QByteArray &Data) {
    Align();
    const int64_t At = FStream.Position() - FBase;
    SafeStreamWrite(&FStream, FAborted, Data.constData(), Data.size());
    return At;
  }
  // Writes the IFD (entries sorted by tag, then Next); returns its offset from Base.
  int64_t WriteIfd(uint32_t Next = 0) {
    std::stable_sort(FEntries.begin(), FEntries.end(),
                     [](const TEntry &A, const TEntry &B) { return A.Tag < B.Tag; });
    QByteArray D = LE16(uint16_t(FEntries.size()));
    for (const TEntry &E : FEntries)
      D += LE16(E.Tag) + LE16(E.Type) + LE32(E.Count) + E.Field;
    D += LE32(Next);
    return WriteData(D);
  }

  bool &Aborted() { return FAborted; }
  int64_t Position() { return FStream.Position() - FBase; }

private:
  struct TEntry {
    uint16_t Tag;
    uint16_t Type;
    uint32_t Count;
    QByteArray Field;
  };
  void Align() {
    if ((FStream.Position() - FBase) & 1) {
      const char Zero = 0;
      SafeStreamWrite(&FStream, FAborted, &Zero, 1);
    }
  }

  TStream &FStream;
  int64_t FBase;
  bool &FAborted;
  std::vector<TEntry> FEntries;
};


// Writes one page with pixels (WriteTIFFStream with a bitmap).
int WriteTIFFPage(TStream *Stream, bool Insert, TPxBitmap *Bitmap, TIOParamsVals &P, TIOProgressState &Progress);

// The EXIF IFD (when Params has EXIF) and the metadata tags of IFD 0 (description,
// resolution, and with EXIF the camera, date, text and colour tags), as every written page and
// the tag-only structure carry them.
void AddDescriptionTags(TTagWriter &Ifd0, TIOParamsVals &P, TStream &Stream, int64_t Base);

} // namespace tiffw
