// Old-style JPEG pages (compression 6): one whole JPEG stream at JPEGInterchangeFormat, or a
// stream put together from a header there (or the tables in tags) and the scan in the strips or
// tiles.

#include <algorithm>
#include <cstring>

#include "formats/jpeg/jpegfilt.h"
#include "formats/tiff/TiffDecode_p.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

namespace {

using TBytes = std::vector<uint8_t>;

// A Huffman table holds at most 256 values; tables larger than this are forged.
constexpr int64_t MaxHeaderBytes = 1 << 20;

void PutSegment(TBytes &Out, uint8_t Marker, const TBytes &Data) {
  Out.insert(Out.end(), {0xFF, Marker, uint8_t((Data.size() + 2) >> 8), uint8_t(Data.size() + 2)});
  Out.insert(Out.end(), Data.begin(), Data.end());
}

// The segments of a JPEG header: the tables, the frame header and the scan header.
struct THeader {
  TBytes Tables, Sof, Sos;
  bool Quant = false, Huffman = false;
  size_t ScanStart = 0; // bytes after the scan header
};

void ParseHeader(const TBytes &D, THeader &H) {
  size_t P = D.size() >= 2 && D[0] == 0xFF && D[1] == 0xD8 ? 2 : 0;
  while (P + 4 <= D.size() && D[P] == 0xFF) {
    const uint8_t M = D[P + 1];
    if (M == 0xFF) {
      ++P;
      continue;
    }
    if (M == 0xD9)
      return;
    const size_t Len = size_t(D[P + 2]) << 8 | D[P + 3];
    if (Len < 2 || P + 2 + Len > D.size())
      return;
    const TBytes Segment(D.begin() + long(P), D.begin() + long(P + 2 + Len));
    if (M == 0xDA) {
      H.Sos = Segment;
      H.ScanStart = P + 2 + Len;
      return;
    }
    if (M == 0xDB || M == 0xC4 || M == 0xDD) {
      H.Quant |= M == 0xDB;
      H.Huffman |= M == 0xC4;
      H.Tables.insert(H.Tables.end(), Segment.begin(), Segment.end());
    } else if (M >= 0xC0 && M <= 0xCF && M != 0xC8 && M != 0xCC) {
      H.Sof = Segment;
    }
    P += 2 + Len;
  }
}

// The table number of component C: the first tag value equal to its own, so that components
// sharing a table share its number.
int TableId(const std::vector<int64_t> &Offsets, int C) {
  if (Offsets.empty())
    return C == 0 ? 0 : 1; // tables from the interchange stream: luma 0, chroma 1
  const size_t I = std::min(size_t(C), Offsets.size() - 1);
  return int(std::find(Offsets.begin(), Offsets.end(), Offsets[I]) - Offsets.begin());
}

// DQT and DHT segments from the JPEGQTables, JPEGDCTables and JPEGACTables tags.
bool TagTables(TStream *Stream, int64_t Base, const TTIFFVars &V, TBytes &Out) {
  if (V.JPEGQTables.empty() || V.JPEGDCTables.empty() || V.JPEGACTables.empty() || V.JPEGQTables.size() > 4 ||
      V.JPEGDCTables.size() > 4 || V.JPEGACTables.size() > 4)
    return false;
  for (size_t I = 0; I < V.JPEGQTables.size(); ++I) {
    if (TableId(V.JPEGQTables, int(I)) != int(I))
      continue;
    TBytes D(65);
    D[0] = uint8_t(I);
    if (!TIFFReadAt(Stream, Base + V.JPEGQTables[I], D.data() + 1, 64))
      return false;
    PutSegment(Out, 0xDB, D);
  }
  for (int Class = 0; Class < 2; ++Class) {
    const std::vector<int64_t> &T = Class == 0 ? V.JPEGDCTables : V.JPEGACTables;
    for (size_t I = 0; I < T.size(); ++I) {
      if (TableId(T, int(I)) != int(I))
        continue;
      TBytes D(17);
      D[0] = uint8_t(Class << 4 | I);
      if (!TIFFReadAt(Stream, Base + T[I], D.data() + 1, 16))
        return false;
      int Values = 0;
      for (int K = 1; K <= 16; ++K)
        Values += D[size_t(K)];
      if (Values > 256)
        return false;
      D.resize(size_t(17 + Values));
      if (!TIFFReadAt(Stream, Base + T[I] + 16, D.data() + 17, Values))
        return false;
      PutSegment(Out, 0xC4, D);
    }
  }
  return true;
}

TBytes FrameHeader(const TTIFFVars &V, int Components) {
  TBytes D = {8, 0, 0, 0, 0, uint8_t(Components)};
  for (int C = 0; C < Components; ++C) {
    const bool Luma = C == 0 && V.Photometric == 6;
    const int H = std::clamp(V.YCbCrSubsampling[0], 1, 4), Vs = std::clamp(V.YCbCrSubsampling[1], 1, 4);
    D.insert(D.end(),
             {uint8_t(C + 1), uint8_t(Luma ? H << 4 | Vs : 0x11), uint8_t(TableId(V.JPEGQTables, C))});
  }
  TBytes Out;
  PutSegment(Out, 0xC0, D);
  return Out;
}

TBytes ScanHeader(const TTIFFVars &V, int Components) {
  TBytes D = {uint8_t(Components)};
  for (int C = 0; C < Components; ++C)
    D.insert(D.end(),
             {uint8_t(C + 1), uint8_t(TableId(V.JPEGDCTables, C) << 4 | TableId(V.JPEGACTables, C))});
  D.insert(D.end(), {0, 63, 0});
  TBytes Out;
  PutSegment(Out, 0xDA, D);
  return Out;
}

// The frame header with another size.
TBytes Resized(TBytes Sof, int Width, int Height) {
  if (Sof.size() >= 9) {
    Sof[5] = uint8_t(Height >> 8);
    Sof[6] = uint8_t(Height);
    Sof[7] = uint8_t(Width >> 8);
    Sof[8] = uint8_t(Width);
  }
  return Sof;
}

// Decodes Data as one JPEG stream into Bitmap.
void Decode(const TBytes &Data, TPxBitmap *Bitmap, TIOProgressState &Progress) {
  TMemoryStream S;
  S.WriteBuffer(Data.data(), int64_t(Data.size()));
  S.SetPosition(0);
  TIOParamsVals Scratch;
  TIOReadRequest Request;
  BuiltinCodec(ioJPEG).Read(&S, Bitmap, Scratch, Progress, Request);
}

// Bytes from the SOI at Start through the scan header (or the EOI of a stream of tables), found
// by the segments' lengths; 0 where no such header is there.
int64_t HeaderLength(TStream *Stream, int64_t Start, int64_t Size) {
  int64_t P = Start + 2;
  uint8_t M[4];
  if (!TIFFReadAt(Stream, Start, M, 2) || M[0] != 0xFF || M[1] != 0xD8)
    return 0;
  while (P - Start < MaxHeaderBytes && P + 2 <= Size && TIFFReadAt(Stream, P, M, 2) && M[0] == 0xFF) {
    if (M[1] == 0xFF) {
      ++P;
      continue;
    }
    if (M[1] == 0xD9)
      return P + 2 - Start;
    if (P + 4 > Size || !TIFFReadAt(Stream, P + 2, M + 2, 2))
      return 0;
    P += 2 + (int64_t(M[2]) << 8 | M[3]);
    if (M[1] == 0xDA)
      return P <= Size ? P - Start : 0;
  }
  return 0;
}

bool IsRestart(const uint8_t *P) {
  return P[0] == 0xFF && P[1] >= 0xD0 && P[1] <= 0xD7;
}

} // namespace

void ReadTIFFOldJpeg(TStream *Stream, int64_t Base, const TTIFFVars &V, TPxBitmap *Bitmap,
                     TIOProgressState &Progress) {
  const int64_t Size = Stream->Size();
  if (!BuiltinCodec(ioJPEG).Read) {
    Progress.Fail(QStringLiteral("no JPEG decoder is installed"));
    return;
  }
  THeader H;
  const int64_t Start = Base + V.JPEGInterchangeFormat;
  TTIFFVars V7 = V;
  V7.Compression = 7;
  TTIFFLayout L;
  QString Why;
  const bool Planned = PlanTIFFLayout(V7, Size - Base, L, &Why);
  if (V.JPEGInterchangeFormat > 0 && Start < Size) {
    int64_t Length = V.JPEGInterchangeFormatLength;
    if (Length <= 0 || Length > Size - Start) {
      // With no length, a header followed by the page's strips or tiles ends at its scan header:
      // what comes after it in the file may be another page's. Only a page without them has its
      // image there.
      Length = Planned && L.Offsets && !L.Offsets->empty() ? HeaderLength(Stream, Start, Size) : 0;
      if (Length <= 0) {
        Stream->SetPosition(Start);
        Length = JpegStreamLength(Stream);
      }
    }
    TBytes Jif(size_t(std::clamp<int64_t>(Length, 0, Size - Start)));
    if (!Jif.empty() && TIFFReadAt(Stream, Start, Jif.data(), int64_t(Jif.size()))) {
      ParseHeader(Jif, H);
      // Only a header that stops at its scan, or tables alone, wait for the strips' data; any
      // other stream there is the page's image.
      const bool HeaderOnly =
          H.Sos.empty() ? !H.Tables.empty() || !H.Sof.empty() : H.ScanStart + 2 >= Jif.size();
      if (!HeaderOnly) {
        Decode(Jif, Bitmap, Progress);
        return;
      }
    }
  }
  // The rest of the stream comes from the tags and the strips or tiles.
  const int Components = V.SamplesPerPixel;
  if (!Planned) {
    Progress.Fail(Why);
    return;
  }
  if (Components != 1 && Components != 3 && Components != 4) {
    Progress.Fail(QStringLiteral("old-style JPEG with %1 samples per pixel is not supported").arg(Components));
    return;
  }
  const int64_t Cap = L.RowBytes * L.BlockHeight * 16 + 65536;
  std::vector<uint8_t> Data;
  // Strips that are JPEG streams of their own (frame and scan headers after an SOI) may carry
  // their tables too.
  const bool StripStreams = !L.Tiled && ReadTIFFBlock(Stream, Base, L, 0, Cap, Data) && Data.size() >= 4 &&
                            Data[0] == 0xFF && Data[1] == 0xD8;
  if (!H.Quant || !H.Huffman) {
    H.Tables.clear();
    if (!TagTables(Stream, Base, V, H.Tables) || int64_t(H.Tables.size()) > MaxHeaderBytes) {
      H.Tables.clear();
      if (!StripStreams) {
        Progress.Fail(QStringLiteral("the old-style JPEG page has no usable tables"));
        return;
      }
    }
  }
  if (H.Sof.empty())
    H.Sof = FrameHeader(V, Components);
  if (H.Sos.empty())
    H.Sos = ScanHeader(V, Components);
  TBytes Head = {0xFF, 0xD8};
  Head.insert(Head.end(), H.Tables.begin(), H.Tables.end());
  if (V.JPEGRestartInterval > 0 && V.JPEGRestartInterval < 65536)
    PutSegment(Head, 0xDD, {uint8_t(V.JPEGRestartInterval >> 8), uint8_t(V.JPEGRestartInterval)});

  const int64_t Blocks = L.Across * L.Down;
  if (L.Tiled) {
    // Each tile its own scan.
    Bitmap->Allocate(L.Width, L.Height, pxRGB24);
    TIOProgressState Quiet;
    Quiet.Aborting = Progress.Aborting;
    for (int64_t B = 0; B < Blocks && !Progress.Aborted(); ++B) {
      if (!ReadTIFFBlock(Stream, Base, L, B, Cap, Data))
        continue;
      TBytes Tile = Head;
      const TBytes Sof = Resized(H.Sof, L.BlockWidth, L.BlockHeight);
      Tile.insert(Tile.end(), Sof.begin(), Sof.end());
      Tile.insert(Tile.end(), H.Sos.begin(), H.Sos.end());
      Tile.insert(Tile.end(), Data.begin(), Data.end());
      Tile.insert(Tile.end(), {0xFF, 0xD9});
      TPxBitmap Decoded;
      Decode(Tile, &Decoded, Quiet);
      if (Decoded.IsEmpty() || Decoded.GetPixelFormat() != pxRGB24)
        continue;
      const int X0 = int((B % L.Across) * L.BlockWidth), Y0 = int((B / L.Across) * L.BlockHeight);
      Decoded.CopyRectTo(Bitmap, 0, 0, X0, Y0, std::min({Decoded.GetWidth(), L.BlockWidth, L.Width - X0}),
                         std::min({Decoded.GetHeight(), L.BlockHeight, L.Height - Y0}));
    }
    return;
  }
  // Strips that are JPEG streams of their own (their own frame and scan headers after an SOI),
  // with the tables in the interchange stream: each decoded apart at its rows.
  if (StripStreams) {
    Bitmap->Allocate(L.Width, L.Height, pxRGB24);
    TIOProgressState Quiet;
    Quiet.Aborting = Progress.Aborting;
    bool Any = false;
    for (int64_t B = 0; B < int64_t(L.Offsets->size()) && B < L.Down && !Progress.Aborted(); ++B) {
      if (!ReadTIFFBlock(Stream, Base, L, B, Cap, Data) || Data.size() < 2)
        continue;
      TBytes Strip = Head;
      const size_t Skip = Data[0] == 0xFF && Data[1] == 0xD8 ? 2 : 0;
      Strip.insert(Strip.end(), Data.begin() + long(Skip), Data.end());
      if (!(Strip.size() >= 2 && Strip[Strip.size() - 2] == 0xFF && Strip.back() == 0xD9))
        Strip.insert(Strip.end(), {0xFF, 0xD9});
      TPxBitmap Decoded;
      Decode(Strip, &Decoded, Quiet);
      if (Decoded.IsEmpty() || Decoded.GetPixelFormat() != pxRGB24)
        continue;
      const int Y0 = int(B * L.BlockHeight);
      Decoded.CopyRectTo(Bitmap, 0, 0, 0, Y0, std::min(Decoded.GetWidth(), L.Width),
                         std::min({Decoded.GetHeight(), L.BlockHeight, L.Height - Y0}));
      Any = true;
      Progress.Advance(std::min(L.BlockHeight, L.Height - Y0));
    }
    if (!Any)
      Progress.Fail(QStringLiteral("the old-style JPEG data cannot be decoded"));
    return;
  }
  // Strips: one scan over the page, cut into as many pieces as there are strips; restart markers
  // between them where the coding has restart intervals and the pieces do not carry them.
  TBytes All = Head;
  const TBytes Sof = Resized(H.Sof, L.Width, L.Height);
  All.insert(All.end(), Sof.begin(), Sof.end());
  All.insert(All.end(), H.Sos.begin(), H.Sos.end());
  int Restart = 0;
  for (int64_t B = 0; B < int64_t(L.Offsets->size()); ++B) {
    if (!ReadTIFFBlock(Stream, Base, L, B, Cap, Data))
      continue;
    const bool Ends = All.size() >= 2 && IsRestart(&All[All.size() - 2]);
    if (B > 0 && V.JPEGRestartInterval > 0 && !Ends && !(Data.size() >= 2 && IsRestart(Data.data())))
      All.insert(All.end(), {0xFF, uint8_t(0xD0 + (Restart++ & 7))});
    All.insert(All.end(), Data.begin(), Data.end());
  }
  All.insert(All.end(), {0xFF, 0xD9});
  Decode(All, Bitmap, Progress);
}
