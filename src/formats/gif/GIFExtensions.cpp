/*
 * Picks, reads and writes the extension blocks that belong to a frame. CreateGIFExtension peeks at
 * the label, and for application blocks at the identifier, then restores the stream and returns an
 * empty object. The caller then steps back to the 0x21 and calls LoadFromStream, which checks the
 * two head bytes and hands over to the class's LoadBody. Saving mirrors this through SaveBody, and
 * application blocks split once more into LoadData and SaveData for what follows the identifier.
 */
#include "formats/gif/GIFExtensions.h"

#include <algorithm>
#include <cstring>

#include "formats/gif/GIFSubImage.h"
#include "platform/base/Stream.h"

namespace {

using TFactory = std::unique_ptr<TGIFExtension> (*)(TGIFSubImage *);

// Gives each class's constructor the same plain function signature, so that it can sit in the
// constexpr tables below.
template <class T> std::unique_ptr<TGIFExtension> Make(TGIFSubImage *Frame) {
  return std::make_unique<T>(Frame);
}

// The label registry and the application identifier registry.
struct TLabelClass {
  uint8_t Label;
  TFactory Create;
};
constexpr TLabelClass LabelClasses[] = {{0x01, Make<TGIFTextExtension>},
                                        {0xF9, Make<TGIFGraphicControlExtension>},
                                        {0xFE, Make<TGIFCommentExtension>},
                                        {0xFF, Make<TGIFApplicationExtension>}};
struct TAppClass {
  const char *Identifier;
  TFactory Create;
};
constexpr TAppClass AppClasses[] = {{"NETSCAPE2.0", Make<TGIFAppExtNSLoop>},
                                    {"ANIMEXTS1.0", Make<TGIFAppExtNSLoop>}};

// The more specific class of an application block, from its block size and identifier.
TFactory ApplicationClass(TStream *Stream) {
  // Nothing fails here: a truncated block gets the general class, and its own load then raises the
  // error. The stream may be left anywhere, since the caller restores it.
  uint8_t Size = 0;
  if (Stream->Read(&Size, 1) != 1)
    return Make<TGIFApplicationExtension>;
  char Ident[11];
  if (Size == 11) {
    if (Stream->Read(Ident, 11) != 11)
      return Make<TGIFApplicationExtension>;
    // All 11 bytes must match, case included.
    for (const TAppClass &C : AppClasses)
      if (std::memcmp(Ident, C.Identifier, 11) == 0)
        return C.Create;
    return Make<TGIFUnknownAppExtension>;
  }
  if (Size == 10)
    return Stream->Read(Ident, 10) == 10 ? Make<TGIFUnknownAppExtension> : Make<TGIFApplicationExtension>;
  return Make<TGIFApplicationExtension>;
}

} // namespace

// Without a frame there is no image either, and warnings are then dropped silently.
TGIFExtension::TGIFExtension(TGIFSubImage *Frame)
    : TGIFItem(Frame ? Frame->Image() : nullptr), FFrame(Frame) {}

void TGIFExtension::LoadFromStream(TStream *Stream) {
  uint8_t Head[2];
  ReadGIFBytes(Stream, Head, 2);
  if (Head[0] != 0x21 || Head[1] != Label())
    throw GIFException(QStringLiteral("GIF: extension block expected"));
  LoadBody(Stream);
}

void TGIFExtension::SaveToStream(TStream *Stream) const {
  const uint8_t Head[2] = {0x21, Label()};
  Stream->WriteBuffer(Head, 2);
  SaveBody(Stream);
}

std::unique_ptr<TGIFExtension> CreateGIFExtension(TStream *Stream, TGIFSubImage *Frame) {
  const int64_t Start = Stream->Position();
  uint8_t Label = 0;
  TFactory Create = nullptr;
  if (Stream->Read(&Label, 1) == 1)
    for (const TLabelClass &C : LabelClasses)
      if (C.Label == Label)
        Create = C.Create;
  // The general application class found by label gives way to a narrower one chosen by identifier.
  if (Label == 0xFF && Create)
    Create = ApplicationClass(Stream);
  Stream->SetPosition(Start);
  return Create ? Create(Frame) : nullptr;
}

void TGIFGraphicControlExtension::LoadBody(TStream *Stream) {
  // A short read is tolerated: with 3 bytes read, the size, the flags and the low delay byte stay
  // and the other three become zero. The max() covers a negative result from Read.
  const int64_t Got = Stream->Read(FData, 6);
  if (Got < 6) {
    std::fill(FData + std::max<int64_t>(Got, 0), FData + 6, uint8_t(0));
    Warning(gsWarning, QStringLiteral("GIF: short graphic control extension"));
  }
}

void TGIFGraphicControlExtension::SaveBody(TStream *Stream) const {
  Stream->WriteBuffer(FData, 6);
}

void TGIFTextLines::Load(TStream *Stream) {
  Lines.clear();
  uint8_t L = 0;
  char Block[256];
  // The list ends at a zero length or at the end of the stream. Once a length has been read,
  // though, its data must be complete or ReadGIFBytes throws. L is at most 255, so Block always
  // has room.
  while (Stream->Read(&L, 1) == 1 && L != 0) {
    ReadGIFBytes(Stream, Block, L);
    Lines.append(QByteArray(Block, int(std::find(Block, Block + L, '\0') - Block)));
  }
}

void TGIFTextLines::Save(TStream *Stream) const {
  for (const QByteArray &Line : Lines)
    for (qsizetype Pos = 0; Pos < Line.size(); Pos += 255) {
      // A line of 300 bytes goes out as sub-blocks of 255 and 45, which load back as two lines. An
      // empty line must write nothing, because its zero length would read as the terminator.
      const uint8_t L = uint8_t(std::min<qsizetype>(255, Line.size() - Pos));
      Stream->WriteBuffer(&L, 1);
      Stream->WriteBuffer(Line.constData() + Pos, L);
    }
  const uint8_t End = 0;
  Stream->WriteBuffer(&End, 1);
}

void TGIFTextExtension::LoadBody(TStream *Stream) {
  // The size byte is kept with the fields it precedes, so SaveBody can write the array back
  // unchanged.
  ReadGIFBytes(Stream, FHeader, 13);
  Text.Load(Stream);
}

void TGIFTextExtension::SaveBody(TStream *Stream) const {
  Stream->WriteBuffer(FHeader, 13);
  Text.Save(Stream);
}

void TGIFCommentExtension::LoadBody(TStream *Stream) {
  Text.Load(Stream);
}

void TGIFCommentExtension::SaveBody(TStream *Stream) const {
  Text.Save(Stream);
}

void TGIFApplicationExtension::LoadBody(TStream *Stream) {
  uint8_t Size = 0;
  ReadGIFBytes(Stream, &Size, 1);
  if (Size == 10)
    std::fill(std::begin(FIdent), std::end(FIdent), uint8_t(0));
  else if (Size < 11)
    throw GIFException(QStringLiteral("GIF: application block too short"));
  ReadGIFBytes(Stream, FIdent, 11);
  // Moves to the first sub-block whatever size was announced: 14 skips three more bytes, 11 none.
  Stream->Seek(int64_t(Size) - 11, soCurrent);
  LoadData(Stream);
}

void TGIFApplicationExtension::SaveBody(TStream *Stream) const {
  // The size is written as 11 even if a longer block was read; the extra bytes were not kept.
  const uint8_t Size = 11;
  Stream->WriteBuffer(&Size, 1);
  Stream->WriteBuffer(FIdent, 11);
  SaveData(Stream);
  // The terminator is written here, so an override of SaveData must not add its own.
  const uint8_t End = 0;
  Stream->WriteBuffer(&End, 1);
}

void TGIFApplicationExtension::LoadData(TStream *Stream) {
  FRaw.clear();
  uint8_t L = 0;
  char Block[256];
  while (Stream->Read(&L, 1) == 1 && L != 0) {
    ReadGIFBytes(Stream, Block, L);
    // Keeping the length bytes preserves the sub-block boundaries, so SaveData needs just one
    // write.
    FRaw.append(char(L));
    FRaw.append(Block, L);
  }
}

void TGIFApplicationExtension::SaveData(TStream *Stream) const {
  Stream->WriteBuffer(FRaw.constData(), FRaw.size());
}

void TGIFAppExtNSLoop::LoadData(TStream *Stream) {
  uint8_t L = 0;
  uint8_t Block[256];
  while (Stream->Read(&L, 1) == 1 && L != 0) {
    ReadGIFBytes(Stream, Block, L);
    // The low three bits of the first byte select the sub-block's meaning. Other values are read
    // past and not stored, so they are absent after a save. If a kind repeats, the last one wins.
    switch (Block[0] & 7) {
    case 1:
      // Bytes of Block beyond L are not set by this read, hence the length check before they are
      // used.
      if (L < 3)
        throw GIFException(QStringLiteral("GIF: short loop block"));
      Loops = Block[1] | (Block[2] << 8);
      break;
    case 2:
      if (L < 5)
        throw GIFException(QStringLiteral("GIF: short buffer block"));
      BufferSize = uint32_t(Block[1]) | (uint32_t(Block[2]) << 8) | (uint32_t(Block[3]) << 16) |
                   (uint32_t(Block[4]) << 24);
      break;
    default: break;
    }
  }
}

void TGIFAppExtNSLoop::SaveData(TStream *Stream) const {
  // The loop sub-block is written even for 0, the endless case; 300 loops become the bytes 44 and
  // 1. The buffer sub-block follows only when a size is set.
  const uint8_t Loop[3] = {1, uint8_t(Loops), uint8_t(Loops >> 8)};
  const uint8_t L = 3;
  Stream->WriteBuffer(&L, 1);
  Stream->WriteBuffer(Loop, 3);
  if (BufferSize != 0) {
    const uint8_t Buffer[6] = {5,
                               2,
                               uint8_t(BufferSize),
                               uint8_t(BufferSize >> 8),
                               uint8_t(BufferSize >> 16),
                               uint8_t(BufferSize >> 24)};
    Stream->WriteBuffer(Buffer, 6);
  }
}
