#pragma once
// TPxImagingAnnot: the image annotations of a TIFF page (tag 32932, the Wang imaging annotation
// block stream, 32-bit little-endian): a list of marks, each with its 164 attribute bytes, and
// by mark type an embedded image (1), points (3, 4) or a text (7 to 10). Text stays bytes, so a
// mark goes back into a block unchanged.
//
// Reading checks every size against the bytes left and stops at the first that does not fit,
// keeping the marks read so far. The list owns its marks; one thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>

class TPxBitmap;

class TPxImagingObject {
public:
  static constexpr int AttributeSize = 164;
  TPxImagingObject();
  ~TPxImagingObject();
  TPxImagingObject(const TPxImagingObject &) = delete;
  TPxImagingObject &operator=(const TPxImagingObject &) = delete;

  // The mark type (attribute bytes 0..3) and the height of its font (signed, bytes 48..51).
  uint32_t MarkType() const;
  int32_t FontHeight() const;
  void SetFontHeight(int32_t Value);

  uint8_t Attributes[AttributeSize] = {};
  struct TPoint32 {
    int32_t X = 0;
    int32_t Y = 0;
  };
  std::vector<TPoint32> Points;
  bool HasText = false;
  QByteArray Text; // without its terminating zero
  std::unique_ptr<TPxBitmap> Image;
};

class TPxImagingAnnot {
public:
  TPxImagingAnnot();
  ~TPxImagingAnnot();
  TPxImagingAnnot(const TPxImagingAnnot &) = delete;
  TPxImagingAnnot &operator=(const TPxImagingAnnot &) = delete;

  // Parses a block stream and appends its marks (nothing for Length 0).
  void LoadFromTagData(const void *Data, int64_t Length);
  // The block stream of the marks; empty when there are none.
  QByteArray SaveToTagData() const;
  // Copies of Source's marks replace this list's.
  void Assign(const TPxImagingAnnot *Source);
  void Clear();
  bool IsEmpty() const { return FObjects.empty(); }
  int Count() const { return int(FObjects.size()); }
  TPxImagingObject *Object(int Index) const { return FObjects[size_t(Index)].get(); }
  // Takes ownership and appends.
  void Add(std::unique_ptr<TPxImagingObject> Object);

private:
  std::vector<std::unique_ptr<TPxImagingObject>> FObjects;
};
