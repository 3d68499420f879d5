/*
 * Keeps the bytes of an IFD together with the entry table parsed from them, and answers tag
 * queries from that table. After writing to the stream, call ReadTags, or the queries still see
 * the old table.
 */
#include "imagecore/PxTagsHandler.h"

#include "imagecore/PxStreamHead.h"

TPxTagsHandler::TPxTagsHandler() {
  FContext.LittleEndian = true;
  FContext.Stream = &FStream;
  FContext.Base = 0;
}

void TPxTagsHandler::ReadTags() {
  TStreamPositionGuard Keep(&FStream);
  LoadTIFFIfd(FContext, 0);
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
  // Parsed anew, because a copied context would point to Source's stream.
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
