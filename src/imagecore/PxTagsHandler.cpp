#include "imagecore/PxTagsHandler.h"

#include <cstring>

TPxTagsHandler::TPxTagsHandler() {
  FContext.LittleEndian = true;
  FContext.Stream = &FStream;
  FContext.Base = 0;
}

void TPxTagsHandler::ReadTags() {
  FContext.Entries.clear();
  const int64_t Size = FStream.Size();
  if (Size < 2)
    return;
  const auto *P = static_cast<const uint8_t *>(FStream.Memory());
  const int Count = P[0] | (P[1] << 8);
  if (int64_t(Count) * 12 > Size - 2)
    return;
  for (int I = 0; I < Count; ++I) {
    const uint8_t *E = P + 2 + I * 12;
    TTIFFTagEntry T;
    T.Tag = static_cast<uint16_t>(E[0] | (E[1] << 8));
    T.Type = static_cast<uint16_t>(E[2] | (E[3] << 8));
    T.Count = uint32_t(E[4]) | (uint32_t(E[5]) << 8) | (uint32_t(E[6]) << 16) | (uint32_t(E[7]) << 24);
    std::memcpy(T.Raw, E + 8, 4);
    T.Value = uint32_t(E[8]) | (uint32_t(E[9]) << 8) | (uint32_t(E[10]) << 16) | (uint32_t(E[11]) << 24);
    FContext.Entries.push_back(T);
  }
}

void TPxTagsHandler::Clear() {
  FStream.Clear();
  FContext.Entries.clear();
}

void TPxTagsHandler::Assign(const TPxTagsHandler *Source) {
  if (!Source || Source == this)
    return;
  // Size() is not const on streams; reading it changes nothing.
  auto &From = const_cast<TMemoryStream &>(Source->FStream);
  FStream.Clear();
  if (From.Size() > 0)
    FStream.WriteBuffer(From.Memory(), From.Size());
  ReadTags();
}

int64_t TPxTagsHandler::GetIntegerIndexed(int Tag, int Index) {
  return ReadTIFFIntegerTag(FContext, Tag, Index);
}

int64_t TPxTagsHandler::GetTagCount(int Tag) const {
  return TIFFTagCount(FContext, Tag);
}

bool TPxTagsHandler::TagExists(int Tag) const {
  return FindTIFFTag(Tag, FContext) >= 0;
}
