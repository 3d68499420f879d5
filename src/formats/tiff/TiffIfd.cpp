// Header, IFD chain and tag values of the TIFF unit.

#include "formats/tiff/tiffilt.h"

#include <cstring>
#include <set>

#include <QStringDecoder>

#include "formats/tiff/tiffilt_p.h"
#include "platform/base/Stream.h"

namespace {

// Keeps a stream's position across a content test.
class TPositionKeeper {
public:
  explicit TPositionKeeper(TStream *S) : FStream(S), FPos(S->Position()) {}
  // Runs on each return path, so the tests below can leave early without restoring the position
  // themselves.
  ~TPositionKeeper() { FStream->SetPosition(FPos); }
  int64_t Pos() const { return FPos; }

private:
  TStream *FStream;
  int64_t FPos;
};

// Bytes above this in one text tag give an empty text.
constexpr int64_t MaxTextBytes = 1048576;
// A chain longer than this is taken to end there: overlapping IFDs could make millions.
constexpr int MaxChainLength = 65536;

} // namespace

// Follows the next-IFD offsets from the header and counts the IFDs, whose offsets are relative to
// Base. The walk goes on after the Wanted page is loaded, so Count covers the whole chain. A
// broken link ends the walk but keeps what was counted before it.
TTIFFChain WalkTIFFChain(TStream *Stream, int64_t Base, int Wanted, TIFFIfdContext *Page,
                         std::vector<int64_t> *Ifds) {
  TTIFFChain R;
  uint8_t H[8];
  if (!TIFFReadAt(Stream, Base, H, 8))
    return R;
  if (H[0] == 'I' && H[1] == 'I')
    R.LittleEndian = true;
  else if (H[0] == 'M' && H[1] == 'M')
    R.LittleEndian = false;
  else
    return R;
  R.Magic = true;
  // BigTIFF (version 43) has 64-bit offsets this reader does not take.
  if (H[R.LittleEndian ? 2 : 3] == 43 && H[R.LittleEndian ? 3 : 2] == 0) {
    R.BigTIFF = true;
    // Magic and BigTIFF are set but HeaderOk is not, which lets a caller tell this case from a
    // stream that is no TIFF.
    return R;
  }
  uint32_t Offset = TIFFU32(H + 4, R.LittleEndian);
  if (Offset == 0)
    return R;
  R.HeaderOk = true;
  const int64_t Size = Stream->Size();
  std::set<uint32_t> Visited;
  for (int Index = 0; Offset != 0; ++Index) {
    Visited.insert(Offset);
    const int64_t Pos = Base + Offset;
    uint8_t C[2];
    if (!TIFFReadAt(Stream, Pos, C, 2))
      break;
    // An IFD is a 2-byte entry count, 12 bytes per entry, then the 4-byte offset of the next IFD.
    // With 10 entries at position 8 the entries end at 8 + 2 + 120 = 130.
    const int64_t EntriesEnd = Pos + 2 + int64_t(TIFFU16(C, R.LittleEndian)) * 12;
    if (EntriesEnd > Size)
      break;
    if (Index == Wanted && Page) {
      Page->LittleEndian = R.LittleEndian;
      Page->Stream = Stream;
      Page->Base = Base;
      // Loaded before the next offset is read, so a page whose IFD is cut off right after its
      // entries can be found and yet not counted.
      R.Found = LoadTIFFIfd(*Page, Pos);
    }
    uint8_t N[4];
    if (!TIFFReadAt(Stream, EntriesEnd, N, 4))
      break;
    uint32_t Next = TIFFU32(N, R.LittleEndian);
    // Each of these would lead to a loop, a position inside the 8-byte header or one past the end.
    // Offsets with the top bit set are refused too. Setting Next to 0, instead of leaving the loop
    // here, still lets the current IFD be counted.
    if (Next == Offset || int32_t(Next) < 0 || Next < 8 || Base + Next >= Size || Visited.count(Next))
      Next = 0;
    if (Ifds)
      Ifds->push_back(Pos);
    ++R.Count;
    if (R.Count >= MaxChainLength)
      break;
    Offset = Next;
  }
  return R;
}

QByteArray TIFFTagData(TIFFIfdContext &Context, const TTIFFTagEntry &Entry) {
  const int64_t Size = Entry.DataSize();
  // Values of up to 4 bytes sit in the entry itself; longer ones are stored at the offset in
  // Entry.Value. The bytes come back in the file's byte order.
  if (Size <= 4)
    return QByteArray(reinterpret_cast<const char *>(Entry.Raw), int(Size));
  // Checked before allocating, because a forged count could otherwise ask for gigabytes.
  if (!Context.Stream || Size > Context.Stream->Size() || Size > INT32_MAX)
    return QByteArray();
  QByteArray B(int(Size), Qt::Uninitialized);
  if (!TIFFReadAt(Context.Stream, Context.Base + Entry.Value, B.data(), Size))
    return QByteArray();
  return B;
}

// Gives the first value of an integer tag. On false, Value is left as it was, so callers must test
// the result or use TIFFTagIntDef.
bool TIFFTagInt(TIFFIfdContext &Context, int Tag, int64_t &Value) {
  const TTIFFTagEntry *E = TIFFEntry(Context, Tag);
  if (!E || E->Count == 0)
    return false;
  // One-byte values too: EXIF's FileSource and SceneType are UNDEFINED bytes.
  if (E->Type == ttByte || E->Type == ttUndefined) {
    Value = E->Raw[0];
    return true;
  }
  if (E->Type != ttShort && E->Type != ttLong)
    return false;
  if (E->DataSize() > 4) {
    // Several values stored out of line (SampleFormat or ExtraSamples once per sample): the
    // first one is at the offset, not in the value field.
    uint8_t V[4];
    if (!Context.Stream || !TIFFReadAt(Context.Stream, Context.Base + E->Value, V, E->Type == ttShort ? 2 : 4))
      return false;
    Value = E->Type == ttShort ? TIFFU16(V, Context.LittleEndian) : TIFFU32(V, Context.LittleEndian);
    return true;
  }
  // A SHORT fills the first two bytes of the field. In a big-endian file 00 05 00 00 is 5, while
  // the same field read as a 32-bit number would be 327680.
  Value = E->Type == ttShort ? TIFFU16(E->Raw, Context.LittleEndian) : E->Value;
  return true;
}

int64_t TIFFTagIntDef(TIFFIfdContext &Context, int Tag, int64_t Default) {
  int64_t V;
  return TIFFTagInt(Context, Tag, V) ? V : Default;
}

std::vector<int64_t> TIFFTagInts(TIFFIfdContext &Context, int Tag) {
  std::vector<int64_t> R;
  const TTIFFTagEntry *E = TIFFEntry(Context, Tag);
  if (!E || (E->Type != ttByte && E->Type != ttShort && E->Type != ttLong))
    return R;
  const QByteArray D = TIFFTagData(Context, *E);
  const auto *P = reinterpret_cast<const uint8_t *>(D.constData());
  const int Step = TIFFTypeSize(E->Type);
  // Data that could not be read whole gives an empty list, never a partial one.
  if (D.size() < E->DataSize())
    return R;
  R.reserve(E->Count);
  for (int64_t I = 0; I < E->Count; ++I) {
    const uint8_t *V = P + I * Step;
    R.push_back(Step == 1   ? V[0]
                : Step == 2 ? TIFFU16(V, Context.LittleEndian)
                            : TIFFU32(V, Context.LittleEndian));
  }
  return R;
}

double TIFFTagRational(TIFFIfdContext &Context, int Tag, int N, double Default) {
  const TTIFFTagEntry *E = TIFFEntry(Context, Tag);
  if (!E || (E->Type != ttRational && E->Type != ttSRational) || N < 0 || uint32_t(N) >= E->Count)
    return Default;
  // A rational takes 8 bytes and cannot fit in the entry, so number N is at 8 * N past the stored
  // offset.
  uint8_t B[8];
  if (!TIFFReadAt(Context.Stream, Context.Base + E->Value + 8 * int64_t(N), B, 8))
    return Default;
  const uint32_t Num = TIFFU32(B, Context.LittleEndian);
  uint32_t Den = TIFFU32(B + 4, Context.LittleEndian);
  if (E->Type == ttSRational) {
    const int32_t SDen = int32_t(Den);
    // A zero denominator counts as 1, so 72/0 gives 72 and no division by zero occurs.
    return double(int32_t(Num)) / (SDen == 0 ? 1 : SDen);
  }
  return double(Num) / (Den == 0 ? 1 : Den);
}

QString TIFFBytesToText(QByteArray Bytes) {
  while (!Bytes.isEmpty() && Bytes.back() == '\0')
    Bytes.chop(1);
  QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString S = Utf8(Bytes);
  // Bytes that are not valid UTF-8 are taken as Latin-1, which accepts any byte: a lone E9 becomes
  // é.
  return Utf8.hasError() ? QString::fromLatin1(Bytes) : S;
}

QString TIFFTagAscii(TIFFIfdContext &Context, int Tag) {
  const TTIFFTagEntry *E = TIFFEntry(Context, Tag);
  if (!E || E->DataSize() >= MaxTextBytes)
    return QString();
  return TIFFBytesToText(TIFFTagData(Context, *E));
}

QString TIFFTagUCS2(TIFFIfdContext &Context, int Tag) {
  const TTIFFTagEntry *E = TIFFEntry(Context, Tag);
  if (!E || E->DataSize() >= MaxTextBytes)
    return QString();
  QByteArray D = TIFFTagData(Context, *E);
  // Out-of-line data loses its last 2 bytes, the place of the terminator, and is cut to whole code
  // units: 10 or 11 bytes both leave 8. Inline data keeps one code unit. Units are read low byte
  // first, whatever the file's byte order.
  if (D.size() > 4)
    D.truncate(int((E->DataSize() - 2) / 2) * 2);
  else
    D.truncate(2);
  QString S;
  for (int I = 0; I + 1 < D.size(); I += 2)
    S.append(QChar(char16_t(uint8_t(D[I]) | (uint8_t(D[I + 1]) << 8))));
  while (!S.isEmpty() && S.back() == QChar(0))
    S.chop(1);
  return S;
}

bool IsTIFFStream(TStream *Stream) {
  TPositionKeeper Keep(Stream);
  const int64_t Size = Stream->Size();
  uint8_t H[8];
  if (Size <= 8 || Stream->Read(H, 8) != 8)
    return false;
  // BigTIFF: taken as TIFF, so that the reader can say it does not read it.
  if ((H[0] == 'I' && H[1] == 'I' && H[2] == 43 && H[3] == 0) || (H[0] == 'M' && H[1] == 'M' && H[2] == 0 && H[3] == 43))
    return true;
  // The first IFD must start inside the stream, which weeds out other data that happens to begin
  // with the same two letters.
  if (H[0] == 'I' && H[1] == 'I')
    return TIFFU32(H + 4, true) < Size;
  if (H[0] == 'M' && H[1] == 'M' && TIFFU32(H + 4, false) < Size) {
    uint8_t B8 = 0;
    // A big-endian stream with 0xBA in byte 8 is not taken as TIFF; if that byte cannot be read,
    // the stream is accepted.
    return !(TIFFReadAt(Stream, 8, &B8, 1) && B8 == 0xBA);
  }
  return false;
}

bool IsDNGStream(TStream *Stream) {
  TPositionKeeper Keep(Stream);
  uint8_t H[8];
  if (Stream->Read(H, 8) != 8)
    return false;
  TIFFIfdContext C;
  if (H[0] == 'I' && H[1] == 'I')
    C.LittleEndian = true;
  else if (H[0] == 'M' && H[1] == 'M')
    C.LittleEndian = false;
  else
    return false;
  C.Stream = Stream;
  C.Base = 0;
  // Only the first IFD is examined, with offsets counted from the start of the stream.
  if (!LoadTIFFIfd(C, TIFFU32(H + 4, C.LittleEndian)))
    return false;
  // Tag 50706 is DNGVersion, which the DNG specification defines as four BYTE values.
  const TTIFFTagEntry *E = TIFFEntry(C, 50706);
  return E && E->Type == ttByte && E->Count == 4;
}

int TIFFPageCountOfStream(TStream *Stream) {
  // The current position serves as the base of the offsets. Index never equals -1, so no page is
  // loaded.
  return WalkTIFFChain(Stream, Stream->Position(), -1, nullptr).Count;
}
