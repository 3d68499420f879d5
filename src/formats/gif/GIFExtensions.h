#pragma once
// The extension blocks of a frame (0x21, a label, data sub-blocks): graphic control (0xF9),
// plain text (0x01), comment (0xFE) and application (0xFF) with the looping extension of
// "NETSCAPE2.0" / "ANIMEXTS1.0" and any other identifier kept as raw blocks. The class that reads
// a block is found from its label and, for application blocks, its identifier.
//
// Errors raise GIFException; a short graphic control extension only warns.

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QList>

#include "formats/gif/GIFBlocks.h"

class TGIFExtension : public TGIFItem {
public:
  explicit TGIFExtension(TGIFSubImage *Frame);
  TGIFSubImage *Frame() const { return FFrame; }

  virtual uint8_t Label() const = 0;
  // 0x21, the class's label (both checked), then the block's body.
  void LoadFromStream(TStream *Stream);
  void SaveToStream(TStream *Stream) const;

protected:
  virtual void LoadBody(TStream *Stream) = 0;
  virtual void SaveBody(TStream *Stream) const = 0;

private:
  TGIFSubImage *FFrame;
};

// Finds the class for the extension whose 0x21 lies just before the stream's position and makes
// one for Frame; nullptr for an unrecognised label. The position is restored.
std::unique_ptr<TGIFExtension> CreateGIFExtension(TStream *Stream, TGIFSubImage *Frame);

class TGIFGraphicControlExtension : public TGIFExtension {
public:
  using TGIFExtension::TGIFExtension;
  uint8_t Label() const override { return 0xF9; }
  // 0 none specified, 1 keep, 2 restore to background, 3 restore to previous, 4..7 reserved.
  int Disposal() const { return (FData[1] >> 2) & 7; }
  bool Transparent() const { return (FData[1] & 1) != 0; }
  // Hundredths of a second.
  int Delay() const { return FData[2] | (FData[3] << 8); }
  int TransparentColorIndex() const { return FData[4]; }

protected:
  void LoadBody(TStream *Stream) override;
  void SaveBody(TStream *Stream) const override;

private:
  uint8_t FData[6] = {4, 0, 0, 0, 0, 0}; // block size, flags, delay, transparent index, terminator
};

// Data sub-blocks as lines: each sub-block one line, cut at its first zero byte.
class TGIFTextLines {
public:
  QList<QByteArray> Lines;
  void Load(TStream *Stream);
  // A line longer than 255 bytes becomes several sub-blocks, an empty one none; then 0.
  void Save(TStream *Stream) const;
};

class TGIFTextExtension : public TGIFExtension {
public:
  using TGIFExtension::TGIFExtension;
  uint8_t Label() const override { return 0x01; }
  TGIFTextLines Text;

protected:
  void LoadBody(TStream *Stream) override;
  void SaveBody(TStream *Stream) const override;

private:
  uint8_t FHeader[13] = {};
};

class TGIFCommentExtension : public TGIFExtension {
public:
  using TGIFExtension::TGIFExtension;
  uint8_t Label() const override { return 0xFE; }
  TGIFTextLines Text;

protected:
  void LoadBody(TStream *Stream) override;
  void SaveBody(TStream *Stream) const override;
};

// An application block with an identifier of another length: its data kept as raw blocks.
class TGIFApplicationExtension : public TGIFExtension {
public:
  using TGIFExtension::TGIFExtension;
  uint8_t Label() const override { return 0xFF; }
  // 8 bytes name, 3 bytes authentication code.
  QByteArray Identifier() const { return QByteArray(reinterpret_cast<const char *>(FIdent), 11); }

protected:
  void LoadBody(TStream *Stream) override;
  void SaveBody(TStream *Stream) const override;
  virtual void LoadData(TStream *Stream);
  virtual void SaveData(TStream *Stream) const;

private:
  uint8_t FIdent[11] = {};
  QByteArray FRaw; // sub-blocks with their length bytes, without the terminator
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
public:
  using TGIFApplicationExtension::TGIFApplicationExtension;
};

// The looping extension.
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
public:
  using TGIFApplicationExtension::TGIFApplicationExtension;
  int Loops = 0; // 0: endless
  uint32_t BufferSize = 0;

protected:
  void LoadData(TStream *Stream) override;
  void SaveData(TStream *Stream) const override;
};
