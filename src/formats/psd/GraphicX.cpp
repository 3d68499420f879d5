// The Photoshop reader (merged image only), the graphic-class registry and the hand-off to the
// image engine.

#include "formats/psd/GraphicX.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/psd/GraphicCompression.h"
#include "imagecore/ImageLimits.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxCodecIO.h"
#include "platform/base/FileStream.h"

namespace {

// Never returns, so a caller needs no return after it; Why has to be Latin-1 text.
[[noreturn]] void NotPSD(const char *Why) {
  throw EInvalidGraphic(QStringLiteral("not a readable Photoshop file: %1").arg(QLatin1String(Why)));
}

// A stream that ends within the four bytes raises out of ReadBuffer, so callers get a full value
// or an exception and have nothing to test.
uint32_t ReadBE32(TStream *S) {
  uint8_t B[4];
  S->ReadBuffer(B, 4);
  return GetBE32(B);
}

// Steps over a block that starts with its own four-byte length; a length of 0 moves on by just
// those four bytes. The comparison is made in 64 bits, so a length of 2^31 or more stays positive
// and is refused instead of seeking backwards.
void SkipSection(TStream *S) {
  const uint32_t N = ReadBE32(S);
  if (int64_t(N) > S->Size() - S->Position())
    NotPSD("section past the end");
  S->Seek(N, soCurrent);
}

} // namespace

TGraphicXGraphic::~TGraphicXGraphic() = default;

// The inner call is virtual and so reaches the subclass's signature test; the file is closed again
// before the answer is used.
bool TGraphicXGraphic::CanLoad(const QString &FileName) {
  TFileStream F(FileName, fmOpenRead | fmShareDenyWrite);
  return CanLoad(&F);
}

bool TGraphicXGraphic::CanLoad(TStream *) {
  return false;
}

// The properties are cleared even though the answer is false, so those of an earlier file do not
// survive.
bool TGraphicXGraphic::ReadImageProperties(TStream *, int) {
  FProperties = TImageProperties{};
  return false;
}

void TGraphicXGraphic::LoadFromFile(const QString &FileName) {
  TFileStream F(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&F);
}

// A null Source goes on to TBitmap::Assign but leaves FProperties as they were. The colour
// manager's settings are not copied; LoadFromStream sets them anew for each file.
void TGraphicXGraphic::Assign(const TGraphicXGraphic *Source) {
  TBitmap::Assign(Source);
  if (Source)
    FProperties = Source->FProperties;
}

// Only peeks: the position is put back before the answer is formed, even after a short read, so
// the same stream can go straight to LoadFromStream. More than the 26 header bytes must remain,
// and the version word after the signature must be 1.
bool TPSDGraphic::CanLoad(TStream *Stream) {
  const int64_t P = Stream->Position();
  if (Stream->Size() - P <= 26)
    return false;
  uint8_t H[6];
  const bool Got = Stream->Read(H, 6) == 6;
  Stream->SetPosition(P);
  return Got && QByteArray(reinterpret_cast<const char *>(H), 4).toUpper() == "8BPS" && GetBE16(H + 4) == 1;
}

// Leaves the stream behind the compression word, not behind the header, which is why
// LoadFromStream has to go back. False means a short header or a wrong signature; a broken section
// behind a good header raises instead.
bool TPSDGraphic::ReadImageProperties(TStream *Stream, int) {
  FProperties = TImageProperties{};
  uint8_t H[26];
  if (Stream->Read(H, 26) != 26 || std::memcmp(H, "8BPS", 4) != 0)
    return false;
  TImageProperties &P = FProperties;
  P.BigEndian = true;
  P.ChannelCount = GetBE16(H + 12);
  P.Height = int(GetBE32(H + 14));
  P.Width = int(GetBE32(H + 18));
  P.BitsPerSample = GetBE16(H + 22);
  // Capped at 4, the most samples the colour manager accepts: a five-channel file at 8 bits counts
  // as 4 samples and 32 bits per pixel, while ChannelCount keeps the 5.
  P.SamplesPerPixel = P.ChannelCount < 5 ? P.ChannelCount : 4;
  P.BitsPerPixel = P.SamplesPerPixel * P.BitsPerSample;
  // Modes 3 and 7 are RGB with exactly three channels and RGBA with any other count. A two-channel
  // file therefore becomes RGBA here and is refused in LoadFromStream, where RGBA needs four
  // planes.
  switch (GetBE16(H + 24)) {
  case 0: P.ColorScheme = SchemeGrey, P.MinIsWhite = true; break;
  case 1:
  case 8: P.ColorScheme = SchemeGrey; break;
  case 2: P.ColorScheme = SchemeIndexed; break;
  case 3:
  case 7: P.ColorScheme = P.ChannelCount == 3 ? SchemeRGB : SchemeRGBA; break;
  case 4: P.ColorScheme = SchemeCMYK; break;
  case 9: P.ColorScheme = SchemeLab; break;
  default: P.ColorScheme = SchemeUndefined; break;
  }
  // The compression word lies behind three length-prefixed sections, so all three must be passed
  // to reach it.
  for (int I = 0; I < 3; ++I)
    SkipSection(Stream);
  uint8_t C[2];
  Stream->ReadBuffer(C, 2);
  P.PackBits = GetBE16(C) == 1;
  return true;
}

// Works in two passes: the first collects the properties, the second returns to the colour mode
// data and reads palette, row counts and samples in file order. The bitmap is emptied first, so a
// file refused before the new size is set does not leave the previous picture standing.
void TPSDGraphic::LoadFromStream(TStream *Stream) {
  SetSize(0, 0);
  const int64_t Start = Stream->Position();
  if (!ReadImageProperties(Stream, 0))
    NotPSD("no 8BPS signature");
  // Back to the end of the header, because the properties pass has already run past the palette.
  Stream->SetPosition(Start + 26);
  const TImageProperties &P = FProperties;
  const TColorScheme Scheme = P.ColorScheme;
  const int Depth = P.BitsPerSample, W = P.Width, H = P.Height;
  // Samples of these schemes are palette indices or grey levels and bypass the row converter.
  const bool Palette = Scheme == SchemeIndexed || Scheme == SchemeGrey;
  // Modes without a scheme, depths the mode cannot take, too few channels: refused, not blank.
  const int Planes = Scheme == SchemeRGB || Scheme == SchemeLab ? 3 : Scheme == SchemeRGBA || Scheme == SchemeCMYK ? 4 : 1;
  // Grey at 1 bit is accepted only with MinIsWhite, and the next test refuses MinIsWhite at any
  // other depth; together they tie mode 0 to 1 bit.
  const bool DepthOk = Scheme == SchemeGrey      ? (Depth == 1 ? P.MinIsWhite : Depth == 8 || Depth == 16)
                       : Scheme == SchemeIndexed ? Depth == 8
                                                 : Depth == 8 || Depth == 16;
  if (Scheme == SchemeUndefined || (P.MinIsWhite && Depth != 1))
    NotPSD("colour mode");
  // Assigned, not or-ed: the manager outlives a load, and the Lab flags of an earlier file would
  // otherwise stay set.
  FColorManager.InputFlags = FlagSwapBytes;
  // Runs before DepthOk is tested, so a depth outside 1..16 raises EColorConversionError here and
  // not EInvalidGraphic.
  FColorManager.SetInputSampleBits(Depth);
  FColorManager.SetOutputSampleBits(Depth == 16 ? 8 : Depth);
  if (!DepthOk || P.ChannelCount < Planes)
    NotPSD("depth or channels");
  // CMYK and Lab keep a channel after their colour channels as alpha, as RGB does.
  const bool ExtraAlpha = (Scheme == SchemeCMYK && P.ChannelCount >= 5) || (Scheme == SchemeLab && P.ChannelCount >= 4);
  // With an extra alpha the manager is told of the colour planes alone: a four-channel Lab file
  // has SamplesPerPixel 4 but passes 3. The alpha plane is merged by hand in the row loop.
  FColorManager.SetInputSampleCount(ExtraAlpha ? Planes : P.SamplesPerPixel);
  FColorManager.SetInputScheme(Scheme);
  const TColorScheme Out = Palette ? Scheme : Scheme == SchemeRGBA ? SchemeBGRA : SchemeBGR;
  const int OutSamples = Palette ? 1 : Scheme == SchemeRGBA ? 4 : 3;
  FColorManager.SetOutputScheme(Out);
  FColorManager.SetOutputSampleCount(OutSamples);
  if (Scheme == SchemeLab)
    FColorManager.InputFlags |= FlagLabPercent | FlagLabOffset;
  // Has to come before SetSize and the buffers below, whose sizes are all products of W and H.
  if (!ImageSizeAllowed(W, H))
    NotPSD("size");
  // The manager knows nothing of the extra alpha and would answer for three samples, so the 32-bit
  // format is chosen directly.
  const TPixelFormat Format = ExtraAlpha ? pf32bit : FColorManager.BitmapFormatFor(TColorManager::sideOutput);
  if (Format == pfCustom || Format == pf4bit || Format == pf15bit)
    NotPSD("pixel format");
  // Set while the bitmap is still empty, so there are no pixels to convert.
  SetPixelFormat(Format);
  SetSize(W, H);

  // Colour mode data: the palette of indexed files (its first 768 bytes), a grey ramp.
  const uint32_t ModeLength = ReadBE32(Stream);
  if (int64_t(ModeLength) > Stream->Size() - Stream->Position())
    NotPSD("mode data past the end");
  // The palette is stored as all reds, then all greens, then all blues. A length of 768 gives N =
  // 256 with the planes at 0, 256 and 512; a length of 300 gives N = 100 with the planes at 0, 100
  // and 200. Bytes beyond 768 are skipped so that the next section is read from its start.
  if (Scheme == SchemeIndexed) {
    std::vector<uint8_t> Pal(768, 0);
    const uint32_t Keep = std::min<uint32_t>(ModeLength, 768);
    Stream->ReadBuffer(Pal.data(), Keep);
    Stream->Seek(ModeLength - Keep, soCurrent);
    const int N = int(Keep / 3);
    SetColorTable(FColorManager.MakePlanePalette(Pal.data(), Pal.data() + N, Pal.data() + 2 * N, N));
  } else {
    Stream->Seek(ModeLength, soCurrent);
    if (Scheme == SchemeGrey)
      SetColorTable(FColorManager.MakeGreyRamp(P.MinIsWhite));
  }
  SkipSection(Stream);
  SkipSection(Stream);
  // The compression word, already known from the properties pass.
  Stream->Seek(2, soCurrent);

  const int Channels = P.ChannelCount;
  std::vector<uint32_t> Counts;
  // The table holds one 16-bit count per row for every channel, channel after channel, ahead of
  // all packed data. It is read whole even when fewer planes are used, since the data starts only
  // behind it: 100 rows of 5 channels take 1000 bytes.
  if (P.PackBits) {
    if (int64_t(H) * Channels * 2 > Stream->Size() - Stream->Position())
      NotPSD("row counts past the end");
    std::vector<uint8_t> T(size_t(H) * Channels * 2);
    Stream->ReadBuffer(T.data(), int64_t(T.size()));
    Counts.resize(size_t(H) * Channels);
    for (size_t I = 0; I < Counts.size(); ++I)
      Counts[I] = GetBE16(&T[2 * I]);
  }
  const int B = Depth == 16 ? 2 : 1;
  // 1-bit rows are padded to whole bytes: a width of 10 takes 2.
  const int64_t RowBytes = Depth == 1 ? (int64_t(W) + 7) / 8 : int64_t(W) * B;
  const int Used = Palette ? 1 : Planes + (ExtraAlpha ? 1 : 0);
  // A coarse check ahead of the large allocation, with a further factor of 8 as slack. For 1000 x
  // 1000 RGB at 8 bits it asks for 375000 bytes raw or 5859 packed; data that passes and is still
  // short is caught by the later checks and reads.
  const int64_t Remaining = Stream->Size() - Stream->Position();
  // Densest PackBits: 128 bytes in 2.
  if (Remaining < RowBytes * H * Used / (P.PackBits ? 64 : 1) / 8)
    NotPSD("data too short");
  // Planes lie one after another in Data, so row Y of plane K starts at K * Plane + Y * RowBytes.
  const int64_t Plane = RowBytes * H;
  std::vector<uint8_t> Data(static_cast<size_t>(Plane * Used));
  if (P.PackBits) {
    // Only the rows of the used planes are summed, and they come first in the file; later channels
    // are never read.
    int64_t Packed = 0;
    for (int I = 0; I < H * Used; ++I)
      Packed += Counts[size_t(I)];
    if (Packed > Stream->Size() - Stream->Position())
      NotPSD("data past the end");
    std::vector<uint8_t> Src(static_cast<size_t>(Packed));
    Stream->ReadBuffer(Src.data(), Packed);
    TPackbitsRLEDecoder Decoder;
    int64_t At = 0;
    // Each row is unpacked from its own count to its own place, so a row that unpacks short leaves
    // zeros at its end and does not shift the rows after it.
    for (int R = 0; R < H * Used; ++R) {
      Decoder.Decode(Src.data() + At, Data.data() + R * RowBytes, Counts[size_t(R)], size_t(RowBytes));
      At += Counts[size_t(R)];
    }
  } else {
    Stream->ReadBuffer(Data.data(), int64_t(Data.size()));
  }
  // The file stores 255 for no ink; an alpha channel after the inks stays as it is.
  if (Scheme == SchemeCMYK)
    for (int64_t I = 0; I < Plane * 4; ++I)
      Data[size_t(I)] = uint8_t(255 - Data[size_t(I)]);
  // One row of B, G, R triples, needed because the converter writes three bytes per pixel while
  // the bitmap row has four.
  std::vector<uint8_t> Colour(ExtraAlpha ? size_t(W) * 3 : 0);
  for (int Y = 0; Y < H; ++Y) {
    uint8_t *D = ScanLine(Y);
    const uint8_t *S = Data.data() + Y * RowBytes;
    // Only the first plane is used; 1-bit rows are copied still packed.
    if (Palette) {
      // 16-bit samples are scaled to 0..255 here and below, as the colour manager scales them,
      // rather than cut to their high byte: on purpose, so white stays 255 in every mode.
      if (Depth == 16)
        for (int X = 0; X < W; ++X)
          D[X] = uint8_t(GetBE16(S + 2 * X) * 255 / 65535);
      else
        std::memcpy(D, S, size_t(RowBytes));
      continue;
    }
    // The same row in each plane; more than one pointer tells the manager that the samples are
    // planar.
    std::vector<const uint8_t *> Sources;
    for (int K = 0; K < Planes; ++K)
      Sources.push_back(S + K * Plane);
    uint8_t *To = ExtraAlpha ? Colour.data() : D;
    if (Scheme == SchemeLab && Depth == 16) {
      // 16-bit Lab: each sample scaled into the 8-bit ranges.
      std::vector<uint8_t> L(static_cast<size_t>(W) * 3);
      // The result is interleaved and so goes in as a single source. A sample of 32768 becomes
      // 32768 * 255 / 65535 = 127.
      for (int X = 0; X < W; ++X)
        for (int K = 0; K < 3; ++K)
          L[size_t(3 * X + K)] = uint8_t(GetBE16(Sources[size_t(K)] + 2 * X) * 255 / 65535);
      // The manager was set to the file's 16 bits, but L now holds bytes. The setting stays at 8
      // for the remaining rows, which all take this branch, and the next load sets it again.
      FColorManager.SetInputSampleBits(8);
      FColorManager.ConvertPixelRow({L.data()}, To, W, 0xFF);
    } else {
      FColorManager.ConvertPixelRow(Sources, To, W, 0xFF);
    }
    if (ExtraAlpha) {
      // The alpha plane follows the last colour plane.
      const uint8_t *A = S + Planes * Plane;
      for (int X = 0; X < W; ++X) {
        std::memcpy(D + 4 * X, To + 3 * X, 3);
        D[4 * X + 3] = Depth == 16 ? uint8_t(GetBE16(A + 2 * X) * 255 / 65535) : A[X];
      }
    }
  }
}

TFileFormatList::TFileFormatList() {
  RegisterFileFormat(QStringLiteral("psd"), QString(), QStringLiteral("TPSDGraphic"),
                     [] { return std::make_unique<TPSDGraphic>(); });
}

// Built on the first call, which also registers "psd".
TFileFormatList &TFileFormatList::Instance() {
  static TFileFormatList List;
  return List;
}

// Extensions are compared in lower case and occur once at most. Replacing overwrites the entry
// where it stands; a refusal leaves the list unchanged.
bool TFileFormatList::RegisterFileFormat(const QString &Extension, const QString &Description,
                                         const QString &ClassName, TFactory Factory, bool Replace) {
  const QString E = Extension.toLower();
  for (TEntry &En : FEntries)
    if (En.Extension == E) {
      if (!Replace)
        return false;
      En = TEntry{E, Description, ClassName, std::move(Factory)};
      return true;
    }
  FEntries.push_back(TEntry{E, Description, ClassName, std::move(Factory)});
  return true;
}

// Removes every extension registered under the class name, compared with case; an unknown name
// changes nothing.
void TFileFormatList::UnregisterFileFormat(const QString &ClassName) {
  std::erase_if(FEntries, [&](const TEntry &E) { return E.ClassName == ClassName; });
}

// The text after the last dot decides, so "a.b.PSD" looks up "psd". Each call makes a new graphic
// that the caller owns.
std::unique_ptr<TGraphicXGraphic> TFileFormatList::GraphicForFile(const QString &FileName) const {
  const int Dot = FileName.lastIndexOf(QLatin1Char('.'));
  const QString E = Dot < 0 ? QString() : FileName.mid(Dot + 1).toLower();
  for (const TEntry &En : FEntries)
    if (En.Extension == E)
      return En.Factory();
  return nullptr;
}

// An empty answer does not prove the extension unknown: "psd" itself is registered with an empty
// description.
QString TFileFormatList::Description(const QString &Extension) const {
  for (const TEntry &En : FEntries)
    if (En.Extension == Extension.toLower())
      return En.Description;
  return QString();
}

// The file is loaded completely into a local graphic first, so one that raises leaves Bitmap
// untouched.
void LoadPSDIntoPxBitmap(TStream *Stream, TPxBitmap *Bitmap) {
  TPSDGraphic G;
  G.LoadFromStream(Stream);
  const int W = G.Width(), H = G.Height();
  const TPixelFormat F = G.PixelFormat();
  const QList<QRgb> Table = G.ColorTable();
  Bitmap->Allocate(W, H, F == pf1bit ? px1Bit : F == pf8bit ? px8Palette : pxRGB24);
  // A 1-bit bitmap gets no palette here; its table only decides whether the bits are flipped.
  if (F == pf8bit)
    for (int I = 0; I < Table.size() && I < 256; ++I)
      Bitmap->SetPaletteColor(I, TPxPixelBGR24{uint8_t(qBlue(Table[I])), uint8_t(qGreen(Table[I])), uint8_t(qRed(Table[I]))});
  // 1-bit rows are stored with 1 = white.
  const bool Invert = F == pf1bit && Table.size() >= 2 && qGray(Table[0]) > qGray(Table[1]);
  // Null for every other format. The last branch of the row loop relies on pf32bit being the only
  // format left, so a newly accepted format needs a branch of its own.
  TPxBitmap *Alpha = F == pf32bit ? Bitmap->GetAlphaChannel() : nullptr;
  for (int Y = 0; Y < H; ++Y) {
    const uint8_t *S = G.ConstScanLine(Y);
    uint8_t *D = Bitmap->GetScanline(Y);
    // The reversed ramp of a 1-bit file has white as entry 0, so its bits are flipped: 0xF0
    // becomes 0x0F.
    if (F == pf1bit) {
      for (int K = 0; K < (W + 7) / 8; ++K)
        D[K] = Invert ? uint8_t(~S[K]) : S[K];
    } else if (F == pf8bit) {
      // Copies the pixels' bytes only, so the two bitmaps may pad their rows differently.
      std::memcpy(D, S, size_t(W));
    } else if (F == pf24bit) {
      std::memcpy(D, S, size_t(W) * 3);
    } else {
      uint8_t *A = Alpha->GetScanline(Y);
      for (int X = 0; X < W; ++X) {
        std::memcpy(D + 3 * X, S + 4 * X, 3);
        A[X] = S[4 * X + 3];
      }
    }
  }
  // The views draw an alpha channel only when it is not marked fully opaque.
  if (Alpha)
    Alpha->SetFull(false);
}
