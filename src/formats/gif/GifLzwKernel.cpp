#include "formats/gif/GifLzwKernel_p.h"

#include <algorithm>

#include "platform/base/Stream.h"

void TGIFSubBlocks::Read(TStream *Stream, TMode Mode) {
  Data.clear();
  Terminated = false;
  Truncated = false;
  // Pieces grow from 4 KiB so that small frames read little past their end.
  std::vector<uint8_t> Piece(4096);
  int64_t Filled = 0, Pos = 0;
  auto Refill = [&] {
    if (Piece.size() < (1u << 18))
      Piece.resize(Piece.size() * 2);
    Filled = std::max<int64_t>(0, Stream->Read(Piece.data(), int64_t(Piece.size())));
    Pos = 0;
    return Filled > 0;
  };
  for (;;) {
    if (Pos >= Filled && !Refill())
      return;
    const int Length = Piece[size_t(Pos++)];
    if (Mode == sbRaw)
      Data.push_back(uint8_t(Length));
    if (Length == 0) {
      Terminated = true;
      break;
    }
    int Left = Length;
    while (Left > 0) {
      if (Pos >= Filled && !Refill()) {
        Truncated = true;
        return;
      }
      const int N = int(std::min<int64_t>(Left, Filled - Pos));
      if (Mode != sbSkip)
        Data.insert(Data.end(), Piece.begin() + Pos, Piece.begin() + Pos + N);
      Pos += N;
      Left -= N;
    }
  }
  if (Filled > Pos)
    Stream->Seek(-(Filled - Pos), soCurrent);
}

TGIFPixelCursor::TGIFPixelCursor(uint8_t *Pixels, int Width, int Height, bool Interlaced)
    : FPixels(Pixels), FWidth(Width), FHeight(Width > 0 && Height > 0 ? Height : 0), FInterlaced(Interlaced) {
  FRowStart = FPixels;
}

void TGIFPixelCursor::NextRow() {
  static constexpr int Start[4] = {0, 4, 2, 1};
  static constexpr int Step[4] = {8, 8, 4, 2};
  FCol = 0;
  if (!FInterlaced) {
    ++FRow;
  } else {
    FRow += Step[FPass];
    while (FRow >= FHeight && FPass < 3)
      FRow = Start[++FPass];
  }
  if (FRow < FHeight)
    FRowStart = FPixels + size_t(FRow) * size_t(FWidth);
}

void TGIFPixelCursor::PutString(int Code, int Length, const uint16_t *Prefix, const uint8_t *Suffix) {
  if (FRow >= FHeight)
    return;
  if (FCol + Length <= FWidth) {
    uint8_t *P = FRowStart + FCol + Length - 1;
    for (int I = 0; I < Length; ++I) {
      *P-- = Suffix[Code];
      Code = Prefix[Code];
    }
    FCol += Length;
    if (FCol == FWidth)
      NextRow();
    return;
  }
  uint8_t Stack[GIFMaxCodes];
  for (int I = Length - 1; I >= 0; --I) {
    Stack[I] = Suffix[Code];
    Code = Prefix[Code];
  }
  for (int I = 0; I < Length && FRow < FHeight; ++I)
    Put(Stack[I]);
}

void TGIFStringTable::InitRoots(int ClearCode) {
  for (int C = 0; C < ClearCode && C < GIFMaxCodes; ++C) {
    Prefix[C] = 0;
    Suffix[C] = uint8_t(C);
    First[C] = uint8_t(C);
    Length[C] = 1;
  }
}

QList<QRgb> GIFGreyRamp(int Bits) {
  Bits = std::clamp(Bits, 1, 8);
  const int N = 1 << Bits;
  QList<QRgb> Ramp(N);
  for (int I = 0; I < N; ++I) {
    const int V = I * 255 / (N - 1);
    Ramp[I] = qRgb(V, V, V);
  }
  return Ramp;
}
