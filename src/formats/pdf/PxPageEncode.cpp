/*
 * Turns bitmap rows into the byte forms a page can embed: plain, CCITT, LZW or JPEG. The plain
 * forms return a byte array, while the compressors write to a stream, which can be a TPxByteSink
 * over an array. The row loops stop early when the progress is aborted, so output counts only if
 * the progress is still not aborted afterwards.
 */
#include "formats/pdf/PxPageEncode.h"

#include <cstring>
#include <vector>

#include "formats/jpeg/jpegfilt.h"
#include "formats/tiff/tifccitt.h"
#include "imagecore/PxBitmap.h"

int64_t TPxByteSink::Write(const void *Buffer, int64_t Count) {
  if (Count <= 0)
    return 0;
  FData.append(static_cast<const char *>(Buffer), static_cast<qsizetype>(Count));
  return Count;
}

// Whatever offset is asked for, the answer is the end, where the next write goes.
int64_t TPxByteSink::Seek(int64_t, int) {
  return FData.size(); // append only
}

void StartRowProgress(TIOProgressState &Progress, int Height) {
  Progress.Done = 0;
  // With 200 rows each Advance is worth 0.5 percent; a height of 0 avoids the division.
  Progress.PerUnit = Height > 0 ? 100.0 / Height : 0;
}

QByteArray BilevelRows(TPxBitmap *Bitmap, TIOProgressState &Progress) {
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  const int RowBytes = (W + 7) / 8;
  QByteArray Out;
  Out.resize(static_cast<qsizetype>(RowBytes) * H);
  StartRowProgress(Progress, H);
  for (int Y = 0; Y < H && !Progress.Aborted(); ++Y) {
    // Only the bytes that hold pixels are copied, so padding in the scanline is dropped: a width
    // of 10 takes 2 bytes.
    std::memcpy(Out.data() + static_cast<qsizetype>(Y) * RowBytes, Bitmap->GetScanline(Y), RowBytes);
    Progress.Advance();
  }
  return Out;
}

// Source and Dest must be different buffers, since Dest[0] is written before Source[0] is read.
void BGRToRGBRow(const uint8_t *Source, uint8_t *Dest, int Width) {
  for (int X = 0; X < Width; ++X, Source += 3, Dest += 3) {
    Dest[0] = Source[2];
    Dest[1] = Source[1];
    Dest[2] = Source[0];
  }
}

QByteArray RGBRows(TPxBitmap *Bitmap, TIOProgressState &Progress) {
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  const qsizetype RowBytes = static_cast<qsizetype>(W) * 3;
  QByteArray Out;
  Out.resize(RowBytes * H);
  StartRowProgress(Progress, H);
  for (int Y = 0; Y < H && !Progress.Aborted(); ++Y) {
    BGRToRGBRow(Bitmap->GetScanline(Y), reinterpret_cast<uint8_t *>(Out.data()) + RowBytes * Y, W);
    Progress.Advance();
  }
  return Out;
}

bool EncodeCCITTRows(TPxBitmap *Bitmap, bool Group4, TStream *Dest, TIOProgressState &Progress) {
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  auto *const Encode = Group4 ? &EncodeG4Row : &EncodeG3Row2D;
  // One State serves all rows, because two-dimensional coding describes a row by its changes from
  // the row before.
  TCCITTEncodeState State;
  bool Aborted = false;
  StartRowProgress(Progress, H);
  // The encoder codes set bits as black; our rows set white, and BlackIs1 gives them back as set.
  for (int Y = 0; Y < H && !Aborted && !Progress.Aborted(); ++Y) {
    Encode(Bitmap->GetScanline(Y), W, Dest, 1, Aborted, State);
    Progress.Advance();
  }
  // A null row flushes the encoder; it is skipped once the encoder itself has failed.
  if (!Aborted)
    Encode(nullptr, W, Dest, 1, Aborted, State);
  if (Aborted)
    Progress.Abort();
  return !Progress.Aborted();
}

bool EncodeLZWRows(TPxBitmap *Bitmap, TTIFFLZWCompressorProc Encoder, TStream *Dest, TIOProgressState &Progress) {
  if (!Encoder)
    Encoder = TIFFLZWCompressor;
  if (!Encoder) {
    Progress.Abort();
    return false;
  }
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  const bool Bilevel = Bitmap->GetPixelFormat() == px1Bit;
  const int RowBytes = Bilevel ? (W + 7) / 8 : W * 3;
  std::vector<uint8_t> Row(static_cast<size_t>(RowBytes));
  // The coder keeps its state here between rows. The closing null call also runs after a cancelled
  // loop, so the state is released then too.
  void *State = nullptr;
  StartRowProgress(Progress, H);
  try {
    for (int Y = 0; Y < H && !Progress.Aborted(); ++Y) {
      const uint8_t *S = Bitmap->GetScanline(Y);
      if (Bilevel)
        std::memcpy(Row.data(), S, Row.size());
      else
        BGRToRGBRow(S, Row.data(), W);
      Encoder(Row.data(), RowBytes, Dest, State);
      Progress.Advance();
    }
    Encoder(nullptr, 0, Dest, State);
  } catch (...) {
    // The clean-up call may throw as well; that is swallowed so the first exception is the one
    // passed on.
    if (State) {
      try {
        Encoder(nullptr, 0, Dest, State); // frees the coder's state
      } catch (...) {
      }
    }
    throw;
  }
  return !Progress.Aborted();
}

bool EncodeJPEGImage(TPxBitmap *Bitmap, TIOParamsVals &Params, TStream *Dest, TIOProgressState &Progress) {
  WriteJpegStream(Dest, Bitmap, Params, Progress);
  return !Progress.Aborted();
}
