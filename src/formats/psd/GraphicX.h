#pragma once
// Photoshop files: TPSDGraphic reads the merged image of a PSD into a platform bitmap (1-bit,
// 8-bit palette, 24-bit B, G, R or 32-bit B, G, R, A), TFileFormatList maps picture-file
// extensions to graphic classes ("psd" registered at first use), and LoadPSDIntoPxBitmap hands
// a PSD to the image engine.
//
// Failure: a file that is not a Photoshop file raises EInvalidGraphic; a layout without a
// conversion (depth 0 or above 16, no channels, modes and depths that do not go together,
// fewer channels than the mode's planes) raises EColorConversionError or EInvalidGraphic; a
// stream that ends early raises EReadError. One thread per graphic; the list is read-only after
// its start.

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "formats/psd/GraphicColor.h"
#include "platform/Bitmap.h"

class TPxBitmap;
class TStream;

struct TImageProperties {
  bool BigEndian = false;
  bool MinIsWhite = false;
  int Width = 0, Height = 0;
  TColorScheme ColorScheme = SchemeUndefined;
  int BitsPerSample = 0, SamplesPerPixel = 0, BitsPerPixel = 0;
  bool PackBits = false;
  double FileGamma = 1.0;
  int ChannelCount = 0;
};

// The base of the graphic classes of this unit: a bitmap with its image properties and a
// colour manager.
class TGraphicXGraphic : public TBitmap {
public:
  virtual ~TGraphicXGraphic();
  // Opens the file and asks CanLoad of its stream.
  bool CanLoad(const QString &FileName);
  virtual bool CanLoad(TStream *Stream);
  // Fills the properties; false when the stream is not of this class.
  virtual bool ReadImageProperties(TStream *Stream, int Index);
  virtual void LoadFromStream(TStream *Stream) = 0;
  void LoadFromFile(const QString &FileName);
  void Assign(const TGraphicXGraphic *Source);
  const TImageProperties &ImageProperties() const { return FProperties; }

protected:
  TImageProperties FProperties;
  TColorManager FColorManager;
};

class TPSDGraphic : public TGraphicXGraphic {
public:
  bool CanLoad(TStream *Stream) override;
  bool ReadImageProperties(TStream *Stream, int Index) override;
  void LoadFromStream(TStream *Stream) override;
};

// Extensions (lower case, without the dot) and the graphic classes that load them.
class TFileFormatList {
public:
  using TFactory = std::function<std::unique_ptr<TGraphicXGraphic>()>;
  static TFileFormatList &Instance();
  // False when the extension is taken and Replace is not set.
  bool RegisterFileFormat(const QString &Extension, const QString &Description, const QString &ClassName,
                          TFactory Factory, bool Replace = false);
  void UnregisterFileFormat(const QString &ClassName);
  // A new graphic for a file name's extension; none when no class is registered for it.
  std::unique_ptr<TGraphicXGraphic> GraphicForFile(const QString &FileName) const;
  QString Description(const QString &Extension) const;

private:
  TFileFormatList();
  struct TEntry {
    QString Extension, Description, ClassName;
    TFactory Factory;
  };
  std::vector<TEntry> FEntries;
};

// The PSD hand-off: the merged image of the PSD at the stream's position copied into Bitmap
// (palette kept; a 32-bit file's fourth byte becomes the alpha channel). Exceptions as above.
void LoadPSDIntoPxBitmap(TStream *Stream, TPxBitmap *Bitmap);
