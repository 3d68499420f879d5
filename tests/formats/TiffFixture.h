#pragma once
// Builds TIFF structures byte by byte for the tests, in either byte order: pages of entries,
// sub-IFDs (EXIF), and blobs (strips, embedded streams) that an entry points at.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

namespace tifffix {

struct TEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint32_t Count = 0;
  QByteArray Data;         // the values in file byte order
  std::vector<TEntry> Sub; // a sub-IFD: the entry holds its offset (LONG)
  QByteArray Blob;         // a block the entry points at (LONG offset)
};

class TBuilder {
public:
  explicit TBuilder(bool LittleEndian = true) : FLE(LittleEndian) {}

  QByteArray U16(uint32_t V) const {
    const char B[2] = {char(FLE ? V : V >> 8), char(FLE ? V >> 8 : V)};
    return QByteArray(B, 2);
  }
  QByteArray U32(uint32_t V) const {
    QByteArray B(4, '\0');
    for (int I = 0; I < 4; ++I)
      B[FLE ? I : 3 - I] = char(V >> (8 * I));
    return B;
  }
  TEntry Short(uint16_t Tag, std::initializer_list<uint32_t> V) const {
    TEntry E{Tag, 3, uint32_t(V.size()), {}, {}, {}};
    for (uint32_t X : V)
      E.Data += U16(X);
    return E;
  }
  TEntry Long(uint16_t Tag, std::initializer_list<uint32_t> V) const {
    TEntry E{Tag, 4, uint32_t(V.size()), {}, {}, {}};
    for (uint32_t X : V)
      E.Data += U32(X);
    return E;
  }
  TEntry Rational(uint16_t Tag, std::initializer_list<std::pair<uint32_t, uint32_t>> V,
                  uint16_t Type = 5) const {
    TEntry E{Tag, Type, uint32_t(V.size()), {}, {}, {}};
    for (auto [N, D] : V)
      E.Data += U32(N) + U32(D);
    return E;
  }
  TEntry Ascii(uint16_t Tag, const QByteArray &Text) const {
    QByteArray D = Text;
    D.append('\0');
    return TEntry{Tag, 2, uint32_t(D.size()), D, {}, {}};
  }
  TEntry Bytes(uint16_t Tag, uint16_t Type, const QByteArray &D) const {
    return TEntry{Tag, Type, uint32_t(D.size()), D, {}, {}};
  }
  TEntry SubIfd(uint16_t Tag, std::vector<TEntry> Entries) const {
    TEntry E{Tag, 4, 1, {}, std::move(Entries), {}};
    return E;
  }
  TEntry BlobOffset(uint16_t Tag, const QByteArray &Blob) const {
    TEntry E{Tag, 4, 1, {}, {}, Blob};
    return E;
  }
  // Strip offset and byte count of one strip holding Pixels.
  std::vector<TEntry> Strip(const QByteArray &Pixels) const {
    return {BlobOffset(273, Pixels), Long(279, {uint32_t(Pixels.size())})};
  }

  // Header and the pages' IFD chain, each IFD followed by its data.
  QByteArray Build(std::vector<std::vector<TEntry>> Pages) {
    FOut = QByteArray(FLE ? "II" : "MM") + U16(42) + U32(0);
    int Link = 4;
    for (auto &Page : Pages) {
      const int At = WriteIfd(Page);
      Patch(Link, U32(uint32_t(At)));
      Link = FNextField;
    }
    return FOut;
  }

private:
  void Patch(int At, const QByteArray &B) { FOut.replace(At, B.size(), B); }
  void Align() {
    if (FOut.size() % 2)
      FOut.append('\0');
  }
  int WriteIfd(std::vector<TEntry> Entries) {
    std::sort(Entries.begin(), Entries.end(), [](const TEntry &A, const TEntry &B) { return A.Tag < B.Tag; });
    Align();
    const int At = FOut.size();
    FOut += U16(uint32_t(Entries.size()));
    std::vector<int> ValueFields;
    for (const TEntry &E : Entries) {
      FOut += U16(E.Tag) + U16(E.Type) + U32(E.Count);
      ValueFields.push_back(FOut.size());
      FOut +=
          E.Data.size() <= 4 && E.Sub.empty() && E.Blob.isEmpty() ? E.Data.leftJustified(4, '\0') : U32(0);
    }
    const int Next = FOut.size();
    FOut += U32(0);
    for (size_t I = 0; I < Entries.size(); ++I) {
      const TEntry &E = Entries[I];
      if (!E.Sub.empty()) {
        const int SaveNext = FNextField;
        const int SubAt = WriteIfd(E.Sub);
        FNextField = SaveNext;
        Patch(ValueFields[I], U32(uint32_t(SubAt)));
      } else if (!E.Blob.isEmpty()) {
        Align();
        Patch(ValueFields[I], U32(uint32_t(FOut.size())));
        FOut += E.Blob;
      } else if (E.Data.size() > 4) {
        Align();
        Patch(ValueFields[I], U32(uint32_t(FOut.size())));
        FOut += E.Data;
      }
    }
    FNextField = Next;
    return At;
  }

  bool FLE;
  QByteArray FOut;
  int FNextField = 4;
};

// A little-endian page of W x H pixels, 8-bit chunky, uncompressed, with Photometric and
// SamplesPerPixel as given, the pixels in one strip, plus Extra entries.
inline std::vector<TEntry> SimplePage(TBuilder &B, int W, int H, int Photometric, int Samples,
                                      const QByteArray &Pixels, std::vector<TEntry> Extra = {}) {
  std::vector<TEntry> E = {B.Long(256, {uint32_t(W)}),
                           B.Long(257, {uint32_t(H)}),
                           B.Short(258, {8}),
                           B.Short(259, {1}),
                           B.Short(262, {uint32_t(Photometric)}),
                           B.Short(277, {uint32_t(Samples)}),
                           B.Long(278, {uint32_t(H)})};
  for (TEntry &S : B.Strip(Pixels))
    E.push_back(S);
  for (TEntry &X : Extra)
    E.push_back(X);
  return E;
}

} // namespace tifffix
