#pragma once
// TPxTagsHandler: one IFD held in memory (the EXIF maker note) so that its tags can be queried.
// The stream holds a self-contained little-endian IFD: a 16-bit entry count, 12-byte entries,
// then their out-of-line data, each offset pointing into this stream.

#include <cstdint>

#include "imagecore/TiffIfd.h"
#include "platform/base/Stream.h"

class TPxTagsHandler {
public:
  TPxTagsHandler();
  TPxTagsHandler(const TPxTagsHandler &) = delete;
  TPxTagsHandler &operator=(const TPxTagsHandler &) = delete;

  TMemoryStream &Stream() { return FStream; }
  const TIFFIfdContext &Context() const { return FContext; }

  // Re-reads the entry table from the stream (an empty stream, or one too short for its
  // entries, holds no tags).
  void ReadTags();
  // Empties the stream and the table.
  void Clear();
  // Source's stream copied, then ReadTags.
  void Assign(const TPxTagsHandler *Source);

  int64_t GetIntegerIndexed(int Tag, int Index);
  int64_t GetTagCount(int Tag) const;
  bool TagExists(int Tag) const;

private:
  TMemoryStream FStream;
  TIFFIfdContext FContext;
};
