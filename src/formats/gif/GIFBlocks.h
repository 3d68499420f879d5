#pragma once
// The blocks of a GIF that TGIFImage holds besides its frames: the base of every block (which
// knows its image for warnings), colour tables and the header (logical screen descriptor with
// the global colour table). Layout of GIF87a / GIF89a, little-endian words.
//
// Errors raise GIFException (an EInvalidGraphic); warnings go to the image's warning handler and
// never stop the work. Threads: built on one thread; read-only afterwards.

#include <cstdint>
#include <vector>

#include <QList>
#include <QRgb>
#include <QString>

#include "platform/base/Colors.h"
#include "platform/base/Exceptions.h"

class TGIFImage;
class TGIFSubImage;
class TStream;

TW_DECLARE_EXCEPTION(GIFException, EInvalidGraphic)

enum TGIFSeverity { gsInfo, gsWarning, gsError };

// Reads exactly Count bytes or raises GIFException.
void ReadGIFBytes(TStream *Stream, void *Buffer, int64_t Count);

class TGIFItem {
public:
  explicit TGIFItem(TGIFImage *Image) : FImage(Image) {}
  virtual ~TGIFItem() = default;
  TGIFItem(const TGIFItem &) = delete;
  TGIFItem &operator=(const TGIFItem &) = delete;

  TGIFImage *Image() const { return FImage; }
  // To the image's warning handler, if any.
  void Warning(TGIFSeverity Severity, const QString &Message) const;

protected:
  TGIFImage *FImage;
};

// A colour table of up to 256 entries.
class TGIFColorMap {
public:
  TGIFColorMap() = default;
  virtual ~TGIFColorMap() = default;
  TGIFColorMap(const TGIFColorMap &) = delete;
  TGIFColorMap &operator=(const TGIFColorMap &) = delete;

  int Count() const { return int(FColors.size()); }
  // 16 for up to 16 entries, else the count rounded up to 32, at most 256.
  int Capacity() const { return FCapacity; }
  // Entry Index as an opaque colour; entry 0 for an index outside the table (with a warning).
  // GIFException for an empty table.
  QRgb Color(int Index) const;
  // The same as a TColor (red in the low byte).
  TColor Colors(int Index) const;
  const std::vector<QRgb> &Entries() const { return FColors; }
  // The table as a colour table of a paletted QImage.
  QList<QRgb> Palette() const { return QList<QRgb>(FColors.begin(), FColors.end()); }

  void Clear();
  void Add(QRgb Color);
  void Assign(const TGIFColorMap &Source);
  // Count entries of R, G, B; GIFException when the stream holds fewer.
  void LoadFromStream(TStream *Stream, int Count);

  // Set only by colour-table optimisation (not built).
  bool Optimized = false;

protected:
  // A change of the entries; drops the palettes made from them.
  virtual void Changed() {}
  virtual void Warning(const QString &) const {}

private:
  std::vector<QRgb> FColors;
  int FCapacity = 0;
};

class TGIFHeader;

class TGIFGlobalColorMap : public TGIFColorMap {
public:
  explicit TGIFGlobalColorMap(TGIFHeader *Header) : FHeader(Header) {}

protected:
  void Changed() override;
  void Warning(const QString &Message) const override;

private:
  TGIFHeader *FHeader;
};

class TGIFLocalColorMap : public TGIFColorMap {
public:
  explicit TGIFLocalColorMap(TGIFSubImage *Frame) : FFrame(Frame) {}

protected:
  void Changed() override;
  void Warning(const QString &Message) const override;

private:
  TGIFSubImage *FFrame;
};

// Signature, logical screen descriptor and global colour table.
class TGIFHeader : public TGIFItem {
public:
  explicit TGIFHeader(TGIFImage *Image);

  void Clear();
  void Assign(const TGIFHeader &Source);
  // "GIF" in any case at the position, or 4 bytes after it; then the 7-byte screen descriptor
  // and the global table. GIFException for a bad signature or a short read.
  void LoadFromStream(TStream *Stream);

  int Width() const { return FDescriptor[0] | (FDescriptor[1] << 8); }
  int Height() const { return FDescriptor[2] | (FDescriptor[3] << 8); }
  void SetWidth(int Value);
  void SetHeight(int Value);
  uint8_t Packed() const { return FDescriptor[4]; }
  int BackgroundColorIndex() const { return FDescriptor[5]; }
  int AspectRatio() const { return FDescriptor[6]; }
  const uint8_t *Descriptor() const { return FDescriptor; }

  TGIFGlobalColorMap ColorMap;

private:
  uint8_t FDescriptor[7] = {};
};
