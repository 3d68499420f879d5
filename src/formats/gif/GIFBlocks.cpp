/*
 * Holds and reads a GIF's colour tables and its logical screen descriptor. Loading the header
 * takes the signature, then the descriptor, whose packed byte decides whether a global table
 * follows. Every edit of a table ends in Changed(): the global table passes it through the header
 * to the image, which drops all frame bitmaps, while a local table drops only its own frame's.
 * Warnings climb the same owners to the image's handler.
 */
#include "formats/gif/GIFBlocks.h"

#include <algorithm>
#include <cctype>

#include "formats/gif/GIFImage.h"
#include "formats/gif/GIFSubImage.h"
#include "platform/base/Stream.h"

void ReadGIFBytes(TStream *Stream, void *Buffer, int64_t Count) {
  if (Count > 0 && Stream->Read(Buffer, Count) != Count)
    throw GIFException(QStringLiteral("GIF: unexpected end of data"));
}

void TGIFItem::Warning(TGIFSeverity Severity, const QString &Message) const {
  if (FImage)
    FImage->Warning(this, Severity, Message);
}

QRgb TGIFColorMap::Color(int Index) const {
  if (FColors.empty())
    throw GIFException(QStringLiteral("GIF: colour of an empty colour table"));
  if (Index < 0 || Index >= Count()) {
    Warning(QStringLiteral("GIF: colour index %1 outside the colour table").arg(Index));
    Index = 0;
  }
  return FColors[size_t(Index)];
}

TColor TGIFColorMap::Colors(int Index) const {
  const QRgb C = Color(Index);
  return TColor(qRed(C) | (qGreen(C) << 8) | (qBlue(C) << 16));
}

void TGIFColorMap::Clear() {
  FColors.clear();
  FCapacity = 0;
  Changed();
}

void TGIFColorMap::Add(QRgb Color) {
  if (Count() >= 256)
    throw GIFException(QStringLiteral("GIF: colour table full"));
  // Rebuilding the value through qRgb forces alpha to 255, so stored entries stay opaque whatever
  // the caller passed.
  FColors.push_back(qRgb(qRed(Color), qGreen(Color), qBlue(Color)));
  const int N = Count();
  FCapacity = N <= 16 ? 16 : std::min(256, (N + 31) / 32 * 32);
  Changed();
}

// Takes over the entries but not the owner, so Changed() reaches the owner of this table, not that
// of Source.
void TGIFColorMap::Assign(const TGIFColorMap &Source) {
  FColors = Source.FColors;
  FCapacity = Source.FCapacity;
  Optimized = Source.Optimized;
  Changed();
}

void TGIFColorMap::LoadFromStream(TStream *Stream, int Count) {
  // The clamp keeps the read inside Raw. Reading there first means a short stream throws before
  // FColors is touched.
  Count = std::clamp(Count, 0, 256);
  uint8_t Raw[256 * 3];
  ReadGIFBytes(Stream, Raw, int64_t(Count) * 3);
  FColors.resize(size_t(Count));
  for (int I = 0; I < Count; ++I)
    FColors[size_t(I)] = qRgb(Raw[I * 3], Raw[I * 3 + 1], Raw[I * 3 + 2]);
  // 20 entries give (20 + 31) / 32 * 32 = 32, and 33 give 64.
  FCapacity = Count == 0 ? 0 : Count <= 16 ? 16 : std::min(256, (Count + 31) / 32 * 32);
  Changed();
}

void TGIFGlobalColorMap::Changed() {
  if (FHeader && FHeader->Image())
    FHeader->Image()->PaletteChanged();
}

void TGIFGlobalColorMap::Warning(const QString &Message) const {
  if (FHeader)
    FHeader->Warning(gsWarning, Message);
}

void TGIFLocalColorMap::Changed() {
  if (FFrame)
    FFrame->FreeFrameBitmap();
}

void TGIFLocalColorMap::Warning(const QString &Message) const {
  if (FFrame)
    FFrame->Warning(gsWarning, Message);
}

TGIFHeader::TGIFHeader(TGIFImage *Image) : TGIFItem(Image), ColorMap(this) {}

void TGIFHeader::Clear() {
  std::fill(std::begin(FDescriptor), std::end(FDescriptor), uint8_t(0));
  ColorMap.Clear();
}

void TGIFHeader::Assign(const TGIFHeader &Source) {
  std::copy(std::begin(Source.FDescriptor), std::end(Source.FDescriptor), FDescriptor);
  ColorMap.Assign(Source.ColorMap);
}

void TGIFHeader::SetWidth(int Value) {
  FDescriptor[0] = uint8_t(Value);
  FDescriptor[1] = uint8_t(Value >> 8);
}

void TGIFHeader::SetHeight(int Value) {
  FDescriptor[2] = uint8_t(Value);
  FDescriptor[3] = uint8_t(Value >> 8);
}

void TGIFHeader::LoadFromStream(TStream *Stream) {
  const int64_t Start = Stream->Position();
  // Consumes six bytes but tests only the three letters; the version is not checked.
  auto Signature = [&] {
    char S[6] = {};
    ReadGIFBytes(Stream, S, 6);
    return std::toupper(uchar(S[0])) == 'G' && std::toupper(uchar(S[1])) == 'I' &&
           std::toupper(uchar(S[2])) == 'F';
  };
  if (!Signature()) {
    Stream->SetPosition(Start + 4);
    if (!Signature())
      throw GIFException(QStringLiteral("GIF: bad signature"));
  }
  ReadGIFBytes(Stream, FDescriptor, 7);
  // The low three bits give the table size: 0 means 2 entries and 7 means 2 << 7 = 256. Without
  // the flag the table is emptied, so none survives from an earlier load.
  if (Packed() & 0x80)
    ColorMap.LoadFromStream(Stream, 2 << (Packed() & 7));
  else
    ColorMap.Clear();
}
