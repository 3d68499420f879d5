/*
 * Collects pointers to field values and turns single values into text. An item either borrows its
 * pointer through Add, or points to a block or stream that the container creates in AddOwned and
 * frees in Clear or on destruction. FieldBufferText picks the decoding by field type and hands
 * texts and blobs to the item's own readers.
 */
#include "FieldBuffers.h"

#include <cstring>

#include <QLocale>

#include "MiniDBTypes.h"
#include "platform/base/DateTime.h"
#include "platform/base/Stream.h"
#include "platform/base/data/Field.h"

QString TFieldBufferItem::CharText() const {
  const auto *C = static_cast<const char *>(Data);
  // The length is bounded by DataSize because a value that fills its whole field has no NUL to
  // stop at.
  return QString::fromUtf8(C, static_cast<qsizetype>(qstrnlen(C, static_cast<uint>(DataSize))));
}

QString TFieldBufferItem::BlobText() const {
  // Reading starts at 0 wherever the stream stood, and the position is not restored afterwards.
  TStream *S = Stream();
  S->SetPosition(0);
  QByteArray B(static_cast<qsizetype>(S->Size()), '\0');
  if (!B.isEmpty())
    S->ReadBuffer(B.data(), B.size());
  const qsizetype Nul = B.indexOf('\0');
  return QString::fromUtf8(Nul < 0 ? B : B.left(Nul));
}

TFieldBuffers::~TFieldBuffers() {
  Clear();
}

void TFieldBuffers::Add(void *Data, TFieldType FieldType, int DataSize) {
  FItems.push_back(TFieldBufferItem{Data, FieldType, DataSize, true});
}

void TFieldBuffers::AddSkipped() {
  FItems.push_back(TFieldBufferItem{nullptr, ftUnknown, 0, false});
}

// The returned reference lasts only until the next item is added, since FItems may then
// reallocate. The value itself stays put.
TFieldBufferItem &TFieldBuffers::AddOwned(TFieldType FieldType, int DataSize) {
  void *Data;
  if (IsBlobType(FieldType)) {
    FOwnedStreams.push_back(std::make_unique<TMemoryStream>());
    Data = FOwnedStreams.back().get();
  } else {
    // A size of 0 or less still gets one byte, so Data points to real storage.
    FOwnedBlocks.push_back(std::make_unique<uint8_t[]>(static_cast<size_t>(DataSize > 0 ? DataSize : 1)));
    Data = FOwnedBlocks.back().get();
  }
  FItems.push_back(TFieldBufferItem{Data, FieldType, DataSize, true});
  return FItems.back();
}

void TFieldBuffers::Clear() {
  FItems.clear();
  FOwnedBlocks.clear();
  FOwnedStreams.clear();
}

QString FieldBufferText(TFieldBufferItem &Item) {
  if (!Item.Data)
    return {};
  try {
    const auto *P = static_cast<const uint8_t *>(Item.Data);
    // The argument supplies only the type to read; memcpy copes with values that are not aligned
    // in the buffer.
    auto Get = [P](auto V) {
      std::memcpy(&V, P, sizeof V);
      return V;
    };
    switch (Item.FieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: return Item.CharText();
    case ftSmallint: return QString::number(Get(int16_t()));
    case ftWord: return QString::number(Get(uint16_t()));
    case ftInteger:
    case ftAutoInc: return QString::number(Get(int32_t()));
    case ftLargeint: return QString::number(Get(int64_t()));
    case ftBoolean: return Get(int16_t()) != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case ftFloat:
    case ftCurrency: return QLocale::c().toString(Get(double()), 'g', 15);
    case ftDate: {
      TDateTime D = 0;
      DayNumberToDateTime(Get(int32_t()), D);
      return DateToStr(D);
    }
    // The value counts milliseconds since midnight: 43200000 / 86400000.0 is 0.5, which is noon.
    case ftTime: return TimeToStr(Date() + Get(int32_t()) / 86400000.0);
    case ftDateTime: {
      TDateTime D = 0;
      MSecsToDateTime(Get(double()), D);
      return DateTimeToStr(D);
    }
    default:
      return IsBlobType(Item.FieldType) ? Item.BlobText() : QString();
    }
  } catch (...) {
    return {};
  }
}
