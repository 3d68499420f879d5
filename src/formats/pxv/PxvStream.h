#pragma once
// The "PXV" stream of the vector-object layer (the draw board's kept objects and the layer's
// undo snapshots). Layout, written from the stream's position, integers little-endian:
//   "PXV", version byte (66 written, 49..66 read), int32 length of the whole block (written last,
//   never checked), the layer's scale (double; int32 in version 49), int32 entry count, per entry
//   an int32 count and, when positive, its picture (PNG; BMP before version 51; versions 55..60
//   add a zlib block of alpha rows, last row first), then a zlib stream holding an int32 object
//   count and the object records in drawing order (field order in PxvStream.cpp).
// Widget-free: the layer view (controls/ImgVect.h) compacts its table, hands its objects in and
// applies the adding rule to what the reader gives back.

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "formats/pxv/VectObject.h"

class TStream;
#include "imagecore/PxBitmap.h"

constexpr uint8_t PxvVersion = 66;
constexpr uint8_t PxvOldestVersion = 49;
// Groups nest at most this deep in a stream.
constexpr int MaxPxvNesting = 16;
// The object records of one stream inflate to at most this many bytes.
constexpr int64_t MaxPxvInflated = int64_t(64) << 20;

struct TPxvObjectRef {
  int32_t Handle = 0;
  const TVectObject *Object = nullptr;
};

// Writes the block at Stream's position and leaves the position at its end. Bitmaps is the
// compacted table (every entry holds a picture); TemplateEntry is the template's entry (-1 none),
// written with one reference less. Objects of kind okNone are left out. Raises the stream's
// write errors.
void WritePxvStream(TStream *Stream, double Scale, const std::vector<TVectBitmapSlot> &Bitmaps, int TemplateEntry,
                    const std::vector<TPxvObjectRef> &Objects);

// What a stream holds: its scale, its table (null where an entry carries no picture) and its
// objects in drawing order, each BitmapIndex pointing into the table or -1.
struct TPxvContent {
  double Scale = 1.0;
  std::vector<std::unique_ptr<TPxBitmap>> Bitmaps;
  std::vector<TVectObject> Objects;
};

// Reads a block from Stream's position into Content (given empty). On success the position is
// at the block's end. A wrong magic, a version outside 49..66 or any damage (short data, corrupt
// zlib data, a count, length, kind, bitmap index, format index or nesting out of range) answers
// false with the position back where it was and Error saying why. RulerFont is what rulers of
// versions before 65 get (the caller's template font with height 12 and face "Arial").
bool ReadPxvStream(TStream *Stream, TPxvContent &Content, const TLogFont &RulerFont, QString *Error = nullptr);

// The object records as the writer puts them through zlib (count first).
QByteArray EncodePxvObjects(const std::vector<TPxvObjectRef> &Objects);
// Inflates one zlib stream from Data; false when it is corrupt, cut short or inflates past Cap.
// Consumed receives the bytes the zlib stream took.
bool PxvInflate(const uint8_t *Data, int64_t Size, int64_t Cap, QByteArray &Out, int64_t *Consumed = nullptr);

// The editor's default for text boxes without a font: the canvas font's 11 pixels in "Arial".
TLogFont DefaultVectFont();
