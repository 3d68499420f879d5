/*
 * Turns the raw data of a GIF frame into bytes and pixels for decoders that run their own code
 * loop. The sub-block reader strips the framing and leaves the stream just behind the data.
 * PutString walks the prefix chains of a string table whose single-byte entries InitRoots fills,
 * so the roots must be set first. The cursor keeps its row and column between calls, so strings
 * must arrive in data order.
 */
#include "formats/gif/GifLzwKernel_p.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Stream.h"

void TGIFSubBlocks::Reserve(size_t Keep, size_t Size) {
  if (Keep + Size <= FCapacity)
    return;
  const size_t Capacity = std::max(Keep + Size, FCapacity * 2);
  std::unique_ptr<uint8_t[]> Buffer(new uint8_t[Capacity]);
  if (Keep > 0)
    std::memcpy(Buffer.get(), FBuffer.get(), Keep);
  FBuffer = std::move(Buffer);
  FCapacity = Capacity;
}

void TGIFSubBlocks::Read(TStream *Stream, TMode Mode) {
  Terminated = false;
  Truncated = false;
  // The buffer holds the bytes kept so far [0, Out), then the piece read last, parsed up to In.
  size_t Out = 0, In = 0, End = 0;
  size_t Left = 0; // bytes of the current sub-block still to come; 0: a length byte is next
  size_t Announced = 0; // the last length byte
  size_t Piece = 8192;
  bool Trailer = false;
  for (;;) {
    // Refilling at Out drops the parsed length bytes. Out never passes In, so unread bytes are not
    // overwritten; with sbSkip Out stays 0 and the same space is reused.
    if (In == End) {
      In = End = Out;
      Reserve(Out, Piece);
      const int64_t Got = Stream->Read(FBuffer.get() + Out, int64_t(Piece));
      End = Out + size_t(std::max<int64_t>(Got, 0));
      // Pieces grow so that small frames read little past their end.
      if (Piece < (size_t(1) << 18))
        Piece *= 2;
      if (End == Out) {
        // The trailer as the stream's last byte, where the terminator belongs: the data is whole.
        Trailer = Left > 0 && Left == Announced && Announced == 0x3B;
        if (Trailer && Mode == sbRaw)
          FBuffer[Out - 1] = 0;
        Terminated = Trailer;
        // An end between sub-blocks, with Left at 0, sets neither flag.
        Truncated = Left > 0 && !Trailer;
        break;
      }
    }
    if (Left == 0) {
      const uint8_t Length = FBuffer[In++];
      if (Mode == sbRaw)
        FBuffer[Out++] = Length;
      if (Length == 0) {
        Terminated = true;
        break;
      }
      Left = Announced = Length;
      continue;
    }
    // A sub-block may straddle two pieces: with 200 bytes due and 50 buffered, N is 50 and 150
    // wait for the refill.
    const size_t N = std::min(Left, End - In);
    if (Mode != sbSkip) {
      if (Out != In)
        std::memmove(FBuffer.get() + Out, FBuffer.get() + In, N);
      Out += N;
    }
    In += N;
    Left -= N;
  }
  // Bytes read ahead belong to whatever follows, so the stream steps back over them.
  if (End > In)
    Stream->Seek(-int64_t(End - In), soCurrent);
  if (Trailer)
    Stream->Seek(-1, soCurrent); // read again as the trailer
  FSize = Out;
}

// A width or height of 0 or less makes FHeight 0, so Done is true at once and nothing is written.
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
    // Passes without rows are stepped over: five rows come in the order 0, 4, 2, 1, 3.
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
  // The string crosses a row end, and interlaced rows are not adjacent, so it is unrolled first
  // and then put byte by byte. Length must not exceed GIFMaxCodes.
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
    // Two bits give 0, 85, 170 and 255.
    const int V = I * 255 / (N - 1);
    Ramp[I] = qRgb(V, V, V);
  }
  return Ramp;
}
