// The GIF LZW decoder and the classic hashing encoder of GIF.

#include "formats/gif/giflzw.h"

#include <algorithm>
#include <vector>

#include "formats/gif/GifLzwKernel_p.h"
#include "platform/base/Stream.h"

// Turns the codes of a GIF frame into pixel indexes and back. Decoding gathers the sub-blocks,
// then grows a string table code by code and writes each string through a cursor that knows the
// row order. Encoding walks the rows, looks up the current string plus one pixel in a hash table,
// and sends codes through a bit accumulator into packets and on to the stream. Both directions
// must widen their codes at the same point of the data, so Add and Output can only be changed
// together.
void GIFLZWDecode(TStream *Stream, int Height, int Width, uint8_t *Pixels, bool Interlaced) {
  const int64_t Start = Stream->Position();
  uint8_t M = 0;
  if (Stream->Read(&M, 1) != 1 || M < 2 || M > 9) {
    Stream->SetPosition(Start);
    return;
  }
  TGIFSubBlocks Blocks;
  Blocks.Read(Stream);
  if (Blocks.Size() == 0 || Width <= 0 || Height <= 0)
    return;

  const int Clear = 1 << M, End = Clear + 1;
  TGIFStringTable T;
  T.InitRoots(Clear);
  TGIFCodeReader R(Blocks.Data(), Blocks.Size());
  TGIFPixelCursor Out(Pixels, Width, Height, Interlaced);
  // The state a clear code sets; data that does not begin with one starts from it too.
  int CodeWidth = M + 1, Limit = 1 << CodeWidth, Next = Clear + 2, Prev = -1;
  bool Full = false;
  // With M = 2 codes start 3 bits wide and Next at 6. Adding entries 6 and 7 brings Next to Limit
  // 8, so the following code is read with 4 bits. At 12 bits the width stays, and Full stops
  // further additions once entry 4095 is taken.
  auto Add = [&](int Previous, uint8_t Byte) {
    T.Set(Next, Previous, Byte);
    if (++Next >= Limit) {
      if (CodeWidth < 12) {
        Limit <<= 1;
        ++CodeWidth;
      } else {
        Full = true;
      }
    }
  };
  auto Fail = [&] { Stream->SetPosition(Start); };

  int Code = 0;
  while (R.Read(CodeWidth, Code)) {
    if (Code == Clear) {
      CodeWidth = M + 1;
      Limit = 1 << CodeWidth;
      Next = Clear + 2;
      Full = false;
      do {
        if (!R.Read(CodeWidth, Code))
          return;
      } while (Code == Clear);
      if (Code != End) {
        // The first code after a clear has no predecessor and adds no entry; one that is not
        // defined yet is drawn as index 0.
        if (Code >= Next)
          Code = 0;
        Out.Put(T.Suffix[Code]);
        Prev = Code;
        continue;
      }
    }
    if (Code == End) {
      if (!R.AllBytesUsed())
        Fail();
      return;
    }
    if (Code < Next) {
      if (Prev >= 0 && !Full)
        Add(Prev, T.First[Code]);
    } else if (Code == Next && Prev >= 0 && !Full) {
      // The code names the entry about to be made: the previous string followed by its own first
      // byte. It has to be added before PutString looks it up.
      Add(Prev, T.First[Prev]);
    } else {
      Fail();
      return;
    }
    Out.PutString(Code, T.Length[Code], T.Prefix, T.Suffix);
    Prev = Code;
  }
}

namespace {

constexpr int HashSize = 5003;
constexpr int PacketSize = 254;

class TGIFEncoder {
public:
  TGIFEncoder(TStream *Stream, int InitBits) : FStream(Stream), FInitBits(InitBits) {
    FClear = 1 << InitBits;
    FEnd = FClear + 1;
    FFree = FClear + 2;
    SetWidth(InitBits + 1);
    FKeys.assign(HashSize, -1);
    FCodes.assign(HashSize, 0);
    FOut.reserve(1 << 16);
  }

  void Encode(const uint8_t *Pixels, int Width, int Height, bool Interlaced) {
    const uint8_t Mask = uint8_t(FClear - 1);
    Output(FClear);
    int Prefix = -1;
    // Strings run on across row ends, so only the very first pixel of the image starts a Prefix.
    auto Row = [&](int Y) {
      const uint8_t *P = Pixels + size_t(Y) * size_t(Width);
      int X = 0;
      if (Prefix < 0)
        Prefix = P[X++] & Mask;
      for (; X < Width; ++X)
        Prefix = Step(Prefix, P[X] & Mask);
    };
    if (Width > 0 && Height > 0) {
      if (Interlaced) {
        static constexpr int Start[4] = {0, 4, 2, 1};
        static constexpr int Step[4] = {8, 8, 4, 2};
        for (int Pass = 0; Pass < 4; ++Pass)
          for (int Y = Start[Pass]; Y < Height; Y += Step[Pass])
            Row(Y);
      } else {
        for (int Y = 0; Y < Height; ++Y)
          Row(Y);
      }
      Output(Prefix);
    }
    Output(FEnd);
    while (FBits > 0) {
      Byte(uint8_t(FAccum));
      FAccum >>= 8;
      FBits -= 8;
    }
    FlushPacket();
    FOut.push_back(0);
    FStream->WriteBuffer(FOut.data(), int64_t(FOut.size()));
  }

private:
  // One more pixel after the string Prefix; returns the new current string.
  int Step(int Prefix, int C) {
    // Prefix stays below 4096, so 12 bits keep each pair's key unique. The first slot tried is at
    // most 4095, inside the table.
    const int Key = (C << 12) + Prefix;
    int I = (C << 4) ^ Prefix;
    if (FKeys[size_t(I)] == Key)
      return FCodes[size_t(I)];
    if (FKeys[size_t(I)] >= 0) {
      // Slot 0 needs its own step: HashSize - 0 would wrap back to slot 0 for ever. At most 4096
      // codes share 5003 slots, so the probe finds a free one.
      const int Displacement = I == 0 ? 1 : HashSize - I;
      do {
        I -= Displacement;
        if (I < 0)
          I += HashSize;
        if (FKeys[size_t(I)] == Key)
          return FCodes[size_t(I)];
      } while (FKeys[size_t(I)] >= 0);
    }
    Output(Prefix);
    if (FFree <= 4095) {
      FCodes[size_t(I)] = uint16_t(FFree++);
      FKeys[size_t(I)] = Key;
    } else {
      // With code 4095 assigned the table is emptied. The flag is set before Output so that the
      // clear code still goes out at the old width and the next code at the starting width.
      std::fill(FKeys.begin(), FKeys.end(), -1);
      FFree = FClear + 2;
      FClearSent = true;
      Output(FClear);
    }
    return C;
  }

  void SetWidth(int Width) {
    FWidth = Width;
    FMaxCode = Width == 12 ? 4096 : (1 << Width) - 1;
  }

  // The width is checked after the code is packed and before Step assigns a new one, which matches
  // the decoder's delay of one entry. With FInitBits 2 the third string code leaves in 3 bits
  // while FFree is 8, above FMaxCode 7, so the next one takes 4. FMaxCode 4096 at 12 bits prevents
  // a 13th.
  void Output(int Code) {
    FAccum |= uint32_t(Code) << FBits;
    FBits += FWidth;
    while (FBits >= 8) {
      Byte(uint8_t(FAccum));
      FAccum >>= 8;
      FBits -= 8;
    }
    if (FClearSent) {
      SetWidth(FInitBits + 1);
      FClearSent = false;
    } else if (FFree > FMaxCode) {
      SetWidth(FWidth + 1);
    }
  }

  void Byte(uint8_t B) {
    FPacket[FPacketCount++] = B;
    if (FPacketCount >= PacketSize)
      FlushPacket();
  }

  void FlushPacket() {
    // An empty packet would write a zero length, which ends the data.
    if (FPacketCount == 0)
      return;
    FOut.push_back(uint8_t(FPacketCount));
    FOut.insert(FOut.end(), FPacket, FPacket + FPacketCount);
    FPacketCount = 0;
    if (FOut.size() >= (1u << 16)) {
      FStream->WriteBuffer(FOut.data(), int64_t(FOut.size()));
      FOut.clear();
    }
  }

  TStream *FStream;
  int FInitBits;
  int FClear = 0, FEnd = 0, FFree = 0;
  int FWidth = 0, FMaxCode = 0;
  bool FClearSent = false;
  uint32_t FAccum = 0;
  int FBits = 0;
  std::vector<int32_t> FKeys;
  std::vector<uint16_t> FCodes;
  uint8_t FPacket[PacketSize] = {};
  int FPacketCount = 0;
  std::vector<uint8_t> FOut;
};

} // namespace

void GIFLZWEncode(TStream *Stream, int Height, int Width, int BitsPerPixel, uint8_t *Pixels,
                  bool Interlaced) {
  // One bit is raised to 2, since the first free code would be 4 and not fit the 2-bit starting
  // width.
  const int InitBits = std::clamp(BitsPerPixel, 2, 8);
  const uint8_t M = uint8_t(InitBits);
  Stream->WriteBuffer(&M, 1);
  TGIFEncoder Encoder(Stream, InitBits);
  Encoder.Encode(Pixels, Width, Height, Interlaced);
}
