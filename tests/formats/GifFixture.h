#pragma once
// GIF fixtures of the GIF tests: files made and read back with giflib (the oracle, never linked
// into the program), a plain reference LZW coder for data giflib will not write (deferred clear,
// odd code sizes), and hand-made block helpers.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>

#include <gif_lib.h>

#include "platform/base/Stream.h"
#include "platform/base/Thread.h"

namespace giffix {

using Bytes = std::vector<uint8_t>;
struct TRgb {
  uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TRgb &, const TRgb &) = default;
};
using TTable = std::vector<TRgb>;

// A table of N distinct colours.
inline TTable Colours(int N, int Seed = 0) {
  TTable T(static_cast<size_t>(N));
  for (int I = 0; I < N; ++I)
    T[size_t(I)] = {uint8_t(I * 37 + Seed * 11), uint8_t(255 - I), uint8_t((I * 91 + Seed) ^ 0x5A)};
  return T;
}

// W x H indexes below Count, mixing runs and noise.
inline Bytes Indexes(int W, int H, int Count, int Seed = 1) {
  Bytes P(size_t(W) * size_t(H));
  uint32_t S = uint32_t(Seed) * 2654435761u + 7;
  for (size_t I = 0; I < P.size(); ++I) {
    S = S * 1103515245u + 12345u;
    P[I] =
        uint8_t(((S >> 24) & 3) == 0 ? (S >> 16) % uint32_t(Count) : (I / 7 + size_t(Seed)) % size_t(Count));
  }
  return P;
}

struct TFrameLayout {
  int Left = 0, Top = 0, W = 1, H = 1;
  bool Interlace = false;
  TTable Local; // empty: none
  Bytes Pixels;
  bool Gce = false;
  int Disposal = 0, Delay = 0, Transparent = -1; // -1: no transparency
  std::vector<QByteArray> Comments;              // comment extensions before the frame
  int Loop = -1;                                 // >= 0: a NETSCAPE2.0 extension before the frame
};

struct TGifLayout {
  int W = 1, H = 1;
  TTable Global; // empty: none
  int Background = 0;
  std::vector<TFrameLayout> Frames;
};

inline int BitsFor(int Count) {
  int B = 1;
  while ((1 << B) < Count)
    ++B;
  return B;
}

inline ColorMapObject *MakeMap(const TTable &T) {
  if (T.empty())
    return nullptr;
  std::vector<GifColorType> C(size_t(1) << BitsFor(int(T.size())));
  for (size_t I = 0; I < T.size(); ++I)
    C[I] = {T[I].R, T[I].G, T[I].B};
  return GifMakeMapObject(int(C.size()), C.data());
}

inline int WriteToBytes(GifFileType *G, const GifByteType *Data, int Length) {
  auto *Out = static_cast<Bytes *>(G->UserData);
  Out->insert(Out->end(), Data, Data + Length);
  return Length;
}

// The file giflib writes for Layout.
inline QByteArray EncodeGif(const TGifLayout &Layout) {
  Bytes Out;
  int Error = 0;
  GifFileType *G = EGifOpen(&Out, WriteToBytes, &Error);
  if (!G)
    throw std::runtime_error("fixture: EGifOpen");
  EGifSetGifVersion(G, true);
  ColorMapObject *Global = MakeMap(Layout.Global);
  bool Ok = EGifPutScreenDesc(G, Layout.W, Layout.H, 8, Layout.Background, Global) == GIF_OK;
  GifFreeMapObject(Global);
  for (const TFrameLayout &F : Layout.Frames) {
    for (const QByteArray &C : F.Comments)
      Ok = Ok && EGifPutComment(G, C.constData()) == GIF_OK;
    if (F.Loop >= 0) {
      const GifByteType Id[] = "NETSCAPE2.0";
      const GifByteType Loop[3] = {1, GifByteType(F.Loop), GifByteType(F.Loop >> 8)};
      Ok = Ok && EGifPutExtensionLeader(G, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(G, 11, Id) == GIF_OK && EGifPutExtensionBlock(G, 3, Loop) == GIF_OK &&
           EGifPutExtensionTrailer(G) == GIF_OK;
    }
    if (F.Gce) {
      GraphicsControlBlock B{F.Disposal, false, F.Delay, F.Transparent};
      GifByteType Ext[4];
      EGifGCBToExtension(&B, Ext);
      Ok = Ok && EGifPutExtension(G, GRAPHICS_EXT_FUNC_CODE, 4, Ext) == GIF_OK;
    }
    ColorMapObject *Local = MakeMap(F.Local);
    Ok = Ok && EGifPutImageDesc(G, F.Left, F.Top, F.W, F.H, F.Interlace, Local) == GIF_OK;
    GifFreeMapObject(Local);
    // Rows in the order of the data: the interlace passes when interlaced.
    static constexpr int Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
    for (int Pass = 0; Pass < (F.Interlace ? 4 : 1); ++Pass)
      for (int Y = F.Interlace ? Start[Pass] : 0; Y < F.H; Y += F.Interlace ? Step[Pass] : 1)
        Ok = Ok && EGifPutLine(G, const_cast<GifByteType *>(F.Pixels.data()) + size_t(Y) * size_t(F.W),
                               F.W) == GIF_OK;
  }
  if (EGifCloseFile(G, &Error) == GIF_ERROR || !Ok)
    throw std::runtime_error("fixture: giflib could not write");
  return QByteArray(reinterpret_cast<const char *>(Out.data()), int(Out.size()));
}

struct TDecodedFrame {
  int Left = 0, Top = 0, W = 0, H = 0;
  bool Interlace = false;
  Bytes Pixels;
  TTable Table; // the frame's active table
  bool HasGcb = false;
  GraphicsControlBlock Gcb{};
};
struct TDecodedGif {
  int W = 0, H = 0, Background = 0;
  TTable Global;
  std::vector<TDecodedFrame> Frames;
};

struct TReadState {
  const QByteArray *Data;
  int Pos;
};
inline int ReadFromBytes(GifFileType *G, GifByteType *Buf, int Length) {
  auto *S = static_cast<TReadState *>(G->UserData);
  const int N = std::min(Length, int(S->Data->size()) - S->Pos);
  std::memcpy(Buf, S->Data->constData() + S->Pos, size_t(std::max(N, 0)));
  S->Pos += std::max(N, 0);
  return std::max(N, 0);
}

inline TTable TableOf(const ColorMapObject *M) {
  TTable T;
  if (M)
    for (int I = 0; I < M->ColorCount; ++I)
      T.push_back({M->Colors[I].Red, M->Colors[I].Green, M->Colors[I].Blue});
  return T;
}

// One frame per code size 2..8, global and local tables, interlaced and transparent frames,
// disposals 0..3, a loop extension, comments, and a frame large enough for table-full clears.
inline TGifLayout Animation() {
  TGifLayout S;
  S.W = 200;
  S.H = 150;
  S.Global = Colours(16, 1);
  S.Background = 3;
  auto Frame = [&](int L, int T, int W, int H, int Colours, bool Local, bool Interlace) {
    TFrameLayout F;
    F.Left = L, F.Top = T, F.W = W, F.H = H, F.Interlace = Interlace;
    if (Local)
      F.Local = giffix::Colours(Colours, W);
    F.Pixels = Indexes(W, H, Colours, W * 7 + H);
    return F;
  };
  TFrameLayout F0 = Frame(0, 0, 40, 30, 16, false, false);
  F0.Gce = true, F0.Disposal = 1, F0.Delay = 5, F0.Transparent = 2;
  F0.Loop = 0;
  F0.Comments = {"first comment", "second"};
  TFrameLayout F1 = Frame(5, 4, 10, 7, 4, true, true);
  F1.Gce = true, F1.Disposal = 2, F1.Delay = 1;
  TFrameLayout F2 = Frame(0, 0, 200, 150, 256, true, false);
  TFrameLayout F3 = Frame(1, 1, 9, 9, 8, true, true);
  F3.Gce = true, F3.Disposal = 3, F3.Transparent = 7;
  TFrameLayout F4 = Frame(2, 0, 3, 2, 32, true, false);
  F4.Gce = true, F4.Disposal = 0, F4.Delay = 500;
  F4.Comments = {"third"};
  S.Frames = {F0, F1, F2, F3, F4, Frame(0, 3, 6, 5, 64, true, false), Frame(3, 3, 7, 3, 128, true, true)};
  return S;
}

// giflib's reading of Data (DGifSlurp); throws when giflib reports an error.
inline TDecodedGif DecodeGif(const QByteArray &Data) {
  TReadState S{&Data, 0};
  int Error = 0;
  GifFileType *G = DGifOpen(&S, ReadFromBytes, &Error);
  if (!G)
    throw std::runtime_error("giflib: DGifOpen " + std::to_string(Error));
  if (DGifSlurp(G) == GIF_ERROR) {
    const int E = G->Error;
    DGifCloseFile(G, &Error);
    throw std::runtime_error("giflib: DGifSlurp " + std::to_string(E));
  }
  TDecodedGif D;
  D.W = G->SWidth;
  D.H = G->SHeight;
  D.Background = G->SBackGroundColor;
  D.Global = TableOf(G->SColorMap);
  for (int I = 0; I < G->ImageCount; ++I) {
    const SavedImage &Si = G->SavedImages[I];
    TDecodedFrame F;
    F.Left = Si.ImageDesc.Left;
    F.Top = Si.ImageDesc.Top;
    F.W = Si.ImageDesc.Width;
    F.H = Si.ImageDesc.Height;
    F.Interlace = Si.ImageDesc.Interlace;
    F.Pixels.assign(Si.RasterBits, Si.RasterBits + size_t(F.W) * size_t(F.H));
    F.Table = Si.ImageDesc.ColorMap ? TableOf(Si.ImageDesc.ColorMap) : D.Global;
    F.HasGcb = DGifSavedExtensionToGCB(G, I, &F.Gcb) == GIF_OK;
    D.Frames.push_back(std::move(F));
  }
  DGifCloseFile(G, &Error);
  return D;
}

// Plain LZW of GIF for data giflib will not make: Bits is the minimum code size (1..11); with
// DeferClear a full table is kept for that many more codes before the clear code.
inline Bytes ReferenceLzw(const Bytes &Pixels, int Bits, int DeferClear = 0) {
  const int Clear = 1 << Bits, End = Clear + 1;
  Bytes Data;
  uint32_t Acc = 0;
  int Count = 0, Width = Bits + 1, Next = Clear + 2;
  auto Put = [&](int Code) {
    Acc |= uint32_t(Code) << Count;
    Count += Width;
    while (Count >= 8) {
      Data.push_back(uint8_t(Acc));
      Acc >>= 8;
      Count -= 8;
    }
  };
  std::map<std::pair<int, int>, int> Table;
  int Deferred = 0;
  auto Reset = [&] {
    Table.clear();
    Next = Clear + 2;
    Width = Bits + 1;
  };
  Put(Clear);
  Reset();
  int Prefix = -1;
  for (uint8_t C : Pixels) {
    if (Prefix < 0) {
      Prefix = C;
      continue;
    }
    const auto It = Table.find({Prefix, C});
    if (It != Table.end()) {
      Prefix = It->second;
      continue;
    }
    Put(Prefix);
    if (Next < 4096) {
      Table[{Prefix, C}] = Next++;
      // The decoder reads the next code one entry behind: widen when it will have filled this width.
      if (Next > (1 << Width) && Width < 12)
        ++Width;
    } else if (++Deferred > DeferClear) {
      Put(Clear);
      Reset();
      Deferred = 0;
    }
    Prefix = C;
  }
  if (Prefix >= 0)
    Put(Prefix);
  Put(End);
  if (Count > 0)
    Data.push_back(uint8_t(Acc));
  // Code size byte and sub-blocks.
  Bytes Out{uint8_t(Bits)};
  for (size_t I = 0; I < Data.size(); I += 255) {
    const size_t L = std::min<size_t>(255, Data.size() - I);
    Out.push_back(uint8_t(L));
    Out.insert(Out.end(), Data.begin() + ptrdiff_t(I), Data.begin() + ptrdiff_t(I + L));
  }
  Out.push_back(0);
  return Out;
}

// Codes of chosen widths packed least significant bit first, as code size byte and sub-blocks.
class TCodeWriter {
public:
  explicit TCodeWriter(int CodeSize) : FCodeSize(CodeSize) {}
  TCodeWriter &Put(int Code, int Width) {
    FAcc |= uint64_t(Code) << FCount;
    FCount += Width;
    while (FCount >= 8) {
      FData.push_back(uint8_t(FAcc));
      FAcc >>= 8;
      FCount -= 8;
    }
    return *this;
  }
  // Extra whole bytes after the codes.
  TCodeWriter &Byte(uint8_t B) {
    Flush();
    FData.push_back(B);
    return *this;
  }
  Bytes Data() {
    Flush();
    Bytes Out{uint8_t(FCodeSize)};
    for (size_t I = 0; I < FData.size(); I += 255) {
      const size_t L = std::min<size_t>(255, FData.size() - I);
      Out.push_back(uint8_t(L));
      Out.insert(Out.end(), FData.begin() + ptrdiff_t(I), FData.begin() + ptrdiff_t(I + L));
    }
    Out.push_back(0);
    return Out;
  }

private:
  void Flush() {
    if (FCount > 0)
      FData.push_back(uint8_t(FAcc));
    FAcc = 0;
    FCount = 0;
  }
  int FCodeSize;
  uint64_t FAcc = 0;
  int FCount = 0;
  Bytes FData;
};

// A plain GIF LZW decoder over code size byte and sub-blocks: the indexes in data order and the
// number of clear codes after the first. Throws on a code it cannot have.
inline Bytes ReferenceDecode(const Bytes &Lzw, int *LaterClears = nullptr) {
  Bytes Data;
  for (size_t P = 1; P < Lzw.size() && Lzw[P] != 0; P += Lzw[P] + 1)
    Data.insert(Data.end(), Lzw.begin() + ptrdiff_t(P + 1),
                Lzw.begin() + ptrdiff_t(std::min(Lzw.size(), P + 1 + Lzw[P])));
  const int M = Lzw[0], Clear = 1 << M, End = Clear + 1;
  std::vector<Bytes> Table;
  int Width = 0, Prev = -1, Clears = -1;
  auto Reset = [&] {
    Table.clear();
    for (int C = 0; C < Clear + 2; ++C)
      Table.push_back(Bytes{uint8_t(C)});
    Width = M + 1;
    Prev = -1;
    ++Clears;
  };
  Reset();
  Clears = -1;
  Bytes Out;
  uint64_t Acc = 0;
  int Count = 0;
  size_t Pos = 0;
  for (;;) {
    while (Count < Width && Pos < Data.size()) {
      Acc |= uint64_t(Data[Pos++]) << Count;
      Count += 8;
    }
    if (Count < Width)
      break;
    const int Code = int(Acc & ((1u << Width) - 1));
    Acc >>= Width;
    Count -= Width;
    if (Code == Clear) {
      Reset();
      continue;
    }
    if (Code == End)
      break;
    Bytes Cur;
    if (Code < int(Table.size()) && (Code < Clear || Code > End))
      Cur = Table[size_t(Code)];
    else if (Code == int(Table.size()) && Prev >= 0)
      Cur = Table[size_t(Prev)], Cur.push_back(Table[size_t(Prev)][0]);
    else
      throw std::runtime_error("reference LZW: bad code");
    Out.insert(Out.end(), Cur.begin(), Cur.end());
    if (Prev >= 0 && Table.size() < 4096) {
      Bytes E = Table[size_t(Prev)];
      E.push_back(Cur[0]);
      Table.push_back(E);
    }
    if (int(Table.size()) >= (1 << Width) && Width < 12)
      ++Width;
    Prev = Code;
  }
  if (LaterClears)
    *LaterClears = std::max(Clears, 0);
  return Out;
}

inline void Write(TStream &S, const Bytes &B) {
  S.WriteBuffer(B.data(), int64_t(B.size()));
}

inline QByteArray ToQ(const Bytes &B) {
  return QByteArray(reinterpret_cast<const char *>(B.data()), int(B.size()));
}

inline Bytes ToBytes(const QByteArray &Q) {
  return Bytes(Q.begin(), Q.end());
}

inline QByteArray StreamBytes(TMemoryStream &S) {
  return QByteArray(static_cast<const char *>(S.Memory()), int(S.Size()));
}

// A GIF of one W x H frame made by hand around LZW data (code size byte and sub-blocks), with a
// global table of 2 ^ TableBits grey entries (0: none).
inline QByteArray HandMade(int W, int H, const Bytes &Lzw, int TableBits = 2,
                           const char *Signature = "GIF89a", bool Interlace = false) {
  QByteArray F(Signature, 6);
  const uint8_t Screen[7] = {uint8_t(W),
                             uint8_t(W >> 8),
                             uint8_t(H),
                             uint8_t(H >> 8),
                             uint8_t(TableBits ? 0x80 | (TableBits - 1) : 0),
                             0,
                             0};
  F.append(reinterpret_cast<const char *>(Screen), 7);
  for (int I = 0; TableBits && I < (1 << TableBits); ++I) {
    const char V = char(I * 255 / ((1 << TableBits) - 1));
    F.append(V).append(V).append(V);
  }
  const uint8_t D[10] = {0x2C,
                         0,
                         0,
                         0,
                         0,
                         uint8_t(W),
                         uint8_t(W >> 8),
                         uint8_t(H),
                         uint8_t(H >> 8),
                         uint8_t(Interlace ? 0x40 : 0)};
  F.append(reinterpret_cast<const char *>(D), 10);
  F.append(ToQ(Lzw));
  F.append(char(0x3B));
  return F;
}

// Serves the painters' synchronised calls until Done or 20 seconds pass.
inline bool PumpUntil(const std::function<bool()> &Done) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Done()) {
    if (!TThread::CheckSynchronize())
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (std::chrono::steady_clock::now() > End)
      return false;
  }
  return true;
}

} // namespace giffix
