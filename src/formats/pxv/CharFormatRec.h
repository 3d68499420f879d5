#pragma once
// TPxCharFormatRec: the 280-byte character format of text boxes, as stored in the "PXV" stream
// and in the editor's clipboard block (little-endian, byte offsets in the comments). Faces are
// UTF-8 cut at a character boundary to 255 bytes; every record made here zero-fills the rest of
// the face and the padding, so two records compare by their bytes 4..279.

#include <cstdint>
#include <cstring>

#include <QString>

#include "platform/base/Colors.h"

enum TPxCharStyleBit : uint8_t { pxcsBold = 0x01, pxcsItalic = 0x02, pxcsUnderline = 0x04, pxcsStrikeOut = 0x08 };

struct TPxCharFormatRec {
  int32_t RefCount = 0;   // 0: characters using it
  uint8_t Face[256] = {}; // 4: length byte, then the face
  int32_t Height = 0;     // 260: < 0 character height in pixels, > 0 cell height
  uint8_t Style = 0;      // 264: TPxCharStyleBit
  uint8_t Pad1[3] = {};
  int32_t Color = 0;      // 268: text colour
  int32_t BackColor = 0;  // 272: background colour
  uint8_t BrushStyle = 1; // 276: 0 solid, 1 clear
  uint8_t Align = 0;      // 277: 0 left, 1 right, 2 centre, 3 justified
  uint8_t Pad2[2] = {};

  QString FaceName() const;
  void SetFaceName(const QString &Name);
  // Everything behind the reference count.
  bool SameFormat(const TPxCharFormatRec &Other) const {
    return std::memcmp(reinterpret_cast<const char *>(this) + 4, reinterpret_cast<const char *>(&Other) + 4,
                       sizeof(TPxCharFormatRec) - 4) == 0;
  }
  // A stored or pasted record the editor can use: alignment 0..3, brush style 0..1.
  bool Plausible() const { return Align <= 3 && BrushStyle <= 1; }
};
static_assert(sizeof(TPxCharFormatRec) == 280);
static_assert(offsetof(TPxCharFormatRec, Height) == 260 && offsetof(TPxCharFormatRec, Color) == 268 &&
              offsetof(TPxCharFormatRec, BrushStyle) == 276);

// Text cut to at most MaxBytes bytes of UTF-8 without splitting a character.
QByteArray Utf8Prefix(const QString &Text, int MaxBytes);
