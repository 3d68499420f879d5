/*
 * Encodes bytes as ASCII85, run-length or Base64 data, and offers small helpers for text lines,
 * message parameters and GUIDs. The encoders collect their output in a TOutBuffer, which passes it
 * on in pieces of 64 KB. They must call Flush before returning, because the buffer's destructor
 * writes nothing.
 */
#include "PxEncoders.h"

#include <algorithm>
#include <vector>

#include "platform/base/Stream.h"

namespace {

// Collects output and hands it to the stream in large pieces.
class TOutBuffer {
public:
  explicit TOutBuffer(TStream *Dest) : FDest(Dest) { FBuf.reserve(65536); }
  ~TOutBuffer() = default;
  void Put(uint8_t B) {
    FBuf.push_back(B);
    ++FCount;
    if (FBuf.size() >= 65536)
      Flush();
  }
  void Put(const uint8_t *P, int64_t N) {
    for (int64_t I = 0; I < N; ++I)
      Put(P[I]);
  }
  void Flush() {
    if (!FBuf.empty())
      FDest->WriteBuffer(FBuf.data(), static_cast<int64_t>(FBuf.size()));
    FBuf.clear();
  }
  int64_t Count() const { return FCount; }

private:
  TStream *FDest;
  std::vector<uint8_t> FBuf;
  int64_t FCount = 0;
};

const char Base64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

// Written is added to, not reset, and counts only the code characters. The result also includes
// line breaks and the end mark.
int64_t ASCII85EncodeBlock(const uint8_t *Source, int64_t Length, TStream *Dest, int64_t &Written) {
  TOutBuffer Out(Dest);
  int Line = 0;
  for (int64_t Pos = 0; Pos < Length; Pos += 4) {
    const int N = static_cast<int>(std::min<int64_t>(4, Length - Pos));
    uint32_t V = 0;
    for (int I = 0; I < 4; ++I)
      V = (V << 8) | (I < N ? Source[Pos + I] : 0);
    int Chars;
    // The short form is for full groups only, as a short group must keep its length: four zero
    // bytes give one z, two give three exclamation marks.
    if (N == 4 && V == 0) {
      Out.Put('z');
      Chars = 1;
    } else {
      char Digits[5];
      for (int I = 4; I >= 0; --I) {
        Digits[I] = static_cast<char>(V % 85 + 33);
        V /= 85;
      }
      // A short group is padded with zeros and cut to N + 1 digits. The single byte 77 gives
      // digits 24 and 63, written as codes 57 and 96.
      Chars = N + 1;
      Out.Put(reinterpret_cast<const uint8_t *>(Digits), Chars);
    }
    Written += Chars;
    Line += Chars;
    // Groups are never split, so a full line has 75 to 79 characters.
    if (Line > 74) {
      Out.Put('\r');
      Out.Put('\n');
      Line = 0;
    }
  }
  Out.Put(reinterpret_cast<const uint8_t *>("~>\r\n"), 4);
  Out.Flush();
  return Out.Count();
}

// Repeats are coded as 257 - Run (129 to 255) and literals as N - 1 (0 to 127), which leaves 128
// free as the end mark. AAAB becomes 254 A 0 B 128.
int64_t RunLengthEncode(const uint8_t *Source, int64_t Length, TStream *Dest) {
  TOutBuffer Out(Dest);
  int64_t Pos = 0;
  while (Pos < Length) {
    int64_t Run = 1;
    while (Pos + Run < Length && Run < 128 && Source[Pos + Run] == Source[Pos])
      ++Run;
    if (Run >= 2) {
      Out.Put(static_cast<uint8_t>(257 - Run));
      Out.Put(Source[Pos]);
      Pos += Run;
      continue;
    }
    // A literal runs up to and including the first byte that equals its successor.
    int64_t N = 0;
    while (Pos + N < Length && N < 128) {
      ++N;
      if (Pos + N < Length && Source[Pos + N - 1] == Source[Pos + N])
        break;
    }
    Out.Put(static_cast<uint8_t>(N - 1));
    Out.Put(Source + Pos, N);
    Pos += N;
  }
  Out.Put(128);
  Out.Flush();
  return Out.Count();
}

// Count must be 1 to 3, and no byte beyond it is read. The bytes 77 and 97 give TWE=, without a
// terminating zero.
void Base64EncodeTriplet(const uint8_t *In, char *Out, int Count) {
  const uint8_t B0 = In[0], B1 = Count > 1 ? In[1] : 0, B2 = Count > 2 ? In[2] : 0;
  Out[0] = Base64Chars[B0 >> 2];
  Out[1] = Base64Chars[((B0 & 3) << 4) | (B1 >> 4)];
  Out[2] = Count > 1 ? Base64Chars[((B1 & 15) << 2) | (B2 >> 6)] : '=';
  Out[3] = Count > 2 ? Base64Chars[B2 & 63] : '=';
}

void Base64EncodeStream(TStream *Stream, TStream *TextFile, int LineLength) {
  // Lines hold whole groups: lengths 76 and 78 both give 19 groups, and anything below 4 gives
  // one.
  const int GroupsPerLine = std::max(1, LineLength / 4);
  TOutBuffer Out(TextFile);
  int Groups = 0;
  for (;;) {
    uint8_t In[3] = {0, 0, 0};
    const int N = static_cast<int>(Stream->Read(In, 3));
    if (N <= 0)
      break;
    char Chars[4];
    Base64EncodeTriplet(In, Chars, N);
    Out.Put(reinterpret_cast<const uint8_t *>(Chars), 4);
    if (++Groups == GroupsPerLine) {
      Out.Put('\n');
      Groups = 0;
    }
    // A short read is taken as the end of the data, since its padding may only stand in the last
    // group.
    if (N < 3)
      break;
  }
  if (Groups > 0)
    Out.Put('\n');
  Out.Flush();
}

void StreamWriteLineCRLF(TStream *Stream, const QByteArray &Text) {
  StreamWriteText(Stream, Text + "\r\n");
}

void StreamWriteLineLF(TStream *Stream, const QByteArray &Text) {
  StreamWriteText(Stream, Text + "\n");
}

void StreamWriteText(TStream *Stream, const QByteArray &Text) {
  Stream->WriteBuffer(Text.constData(), Text.size());
}

// An empty P1 still removes its mark, while empty later parameters leave theirs in the text.
// Replacement runs in order, so a %2% inside P1 is replaced too.
QString ReplaceMessageParams(const QString &Text, const QString &P1, const QString &P2, const QString &P3,
                             const QString &P4) {
  QString R = Text;
  R.replace(QLatin1String("%1%"), P1);
  const QString *Rest[3] = {&P2, &P3, &P4};
  for (int I = 0; I < 3; ++I)
    if (!Rest[I]->isEmpty())
      R.replace(QStringLiteral("%%1%").arg(I + 2), *Rest[I]);
  return R;
}

// The first two bytes of D4 form the fourth group and the other six the last. Values are
// zero-padded, so a D1 of 31 reads 0000001f.
QString GuidToText(const TGUID &Guid) {
  auto Hex = [](uint64_t V, int Digits) { return QStringLiteral("%1").arg(V, Digits, 16, QLatin1Char('0')); };
  QString Tail;
  for (int I = 2; I < 8; ++I)
    Tail += Hex(Guid.D4[I], 2);
  return (QLatin1Char('{') + Hex(Guid.D1, 8) + QLatin1Char('-') + Hex(Guid.D2, 4) + QLatin1Char('-') +
          Hex(Guid.D3, 4) + QLatin1Char('-') + Hex(Guid.D4[0], 2) + Hex(Guid.D4[1], 2) + QLatin1Char('-') +
          Tail + QLatin1Char('}'))
      .toLower();
}
