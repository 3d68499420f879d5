#pragma once
// Field buffers: one item per field of a table, in field order, pointing at the field's value
// for one read, write or search. Blob items point at a stream; others at the value in its
// stored form. An item that does not take part (no field object) is left alone by updates and
// written as zeros by appends.

#include <memory>
#include <vector>

#include <QString>

#include "platform/base/Stream.h"
#include "platform/base/data/DBTypes.h"

struct TFieldBufferItem {
  void *Data = nullptr; // blob types: a TStream; otherwise the value
  TFieldType FieldType = ftUnknown;
  int DataSize = 0;
  bool TakesPart = true;
  TStream *Stream() const { return static_cast<TStream *>(Data); }
  // Text up to the first NUL: of the DataSize bytes at Data, or of the whole stream of a blob.
  QString CharText() const;
  QString BlobText() const;
};

class TFieldBuffers {
public:
  TFieldBuffers() = default;
  ~TFieldBuffers();
  TFieldBuffers(const TFieldBuffers &) = delete;
  TFieldBuffers &operator=(const TFieldBuffers &) = delete;

  void Add(void *Data, TFieldType FieldType, int DataSize);
  void AddSkipped();
  // Adds an item that owns its value: a zeroed block of DataSize bytes, or a memory stream for blobs.
  TFieldBufferItem &AddOwned(TFieldType FieldType, int DataSize);
  int Count() const { return static_cast<int>(FItems.size()); }
  TFieldBufferItem &Items(int Index) { return FItems.at(static_cast<size_t>(Index)); }
  void Clear();

private:
  std::vector<TFieldBufferItem> FItems;
  std::vector<std::unique_ptr<uint8_t[]>> FOwnedBlocks;
  std::vector<std::unique_ptr<TStream>> FOwnedStreams;
};

// The item's value as text for messages: texts as they are, integers in decimal, "True" or
// "False", floats with 15 significant digits, dates with the program's formats, blobs up to their
// first NUL; "" for anything else or on failure.
QString FieldBufferText(TFieldBufferItem &Item);
