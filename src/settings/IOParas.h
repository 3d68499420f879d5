/*
 * Holds the output settings of the image formats in one streamable component. Each property is
 * bound by MEMBER to the public field of the same name, so code can use the field directly while
 * the streaming code reaches it by name. No setter stands between them, so values are neither
 * checked nor announced. A new parameter needs both a property and a field.
 */
#pragma once
// TIOParas: output-format parameters of the converters (JPEG, BMP, GIF, PNG, JPEG 2000, TIFF),
// stored as component text in the settings (ResizerSettings2). Declaration order is stream order.

#include "platform/base/Colors.h"
#include "platform/base/Component.h"

// The property names are part of the saved text: renaming or removing one makes texts saved
// earlier fail to load.
class TIOParas : public TComponent {
  Q_OBJECT
  Q_PROPERTY(qint32 JPEGQuality MEMBER JPEGQuality)
  Q_PROPERTY(qint32 JPEGDCT MEMBER JPEGDCT)
  Q_PROPERTY(bool JPEGUseOriginalQuality MEMBER JPEGUseOriginalQuality)
  Q_PROPERTY(qint32 JPEGPhotometric MEMBER JPEGPhotometric)
  Q_PROPERTY(qint32 JPEGSubSampling MEMBER JPEGSubSampling)
  Q_PROPERTY(qint32 JPEGSmoothing MEMBER JPEGSmoothing)
  Q_PROPERTY(bool JPEGOptimalHuffman MEMBER JPEGOptimalHuffman)
  Q_PROPERTY(bool JPEGProgressive MEMBER JPEGProgressive)
  Q_PROPERTY(bool JPEGKeepEXIF MEMBER JPEGKeepEXIF)
  Q_PROPERTY(qint32 BMPCompression MEMBER BMPCompression)
  Q_PROPERTY(qint32 BMPColor MEMBER BMPColor)
  Q_PROPERTY(qint32 GIFColor MEMBER GIFColor)
  Q_PROPERTY(bool GIFTransparent MEMBER GIFTransparent)
  Q_PROPERTY(TColor GIFTransColor MEMBER GIFTransColor)
  Q_PROPERTY(bool GIFInterlaced MEMBER GIFInterlaced)
  Q_PROPERTY(qint32 PNGColor MEMBER PNGColor)
  Q_PROPERTY(qint32 PNGCompression MEMBER PNGCompression)
  Q_PROPERTY(qint32 PNGFilter MEMBER PNGFilter)
  Q_PROPERTY(bool PNGInterlaced MEMBER PNGInterlaced)
  Q_PROPERTY(TColor PNGBackground MEMBER PNGBackground)
  Q_PROPERTY(qint32 JPEG2000Rate MEMBER JPEG2000Rate)
  Q_PROPERTY(qint32 JPEG2000Photometric MEMBER JPEG2000Photometric)
  Q_PROPERTY(qint32 TIFFCompression MEMBER TIFFCompression)
  Q_PROPERTY(qint32 TIFFPhotometric MEMBER TIFFPhotometric)

public:
  explicit TIOParas(QObject *AOwner = nullptr);

  // The integer parameters are stored unchecked, so code that uses them must cope with values from
  // an edited text.
  qint32 JPEGQuality = 90;
  qint32 JPEGDCT = 0;
  bool JPEGUseOriginalQuality = false;
  qint32 JPEGPhotometric = 0;
  qint32 JPEGSubSampling = 2;
  qint32 JPEGSmoothing = 0;
  bool JPEGOptimalHuffman = true;
  bool JPEGProgressive = false;
  bool JPEGKeepEXIF = true;
  qint32 BMPCompression = 0;
  qint32 BMPColor = 0;
  qint32 GIFColor = 0;
  bool GIFTransparent = false;
  // Stored independently of GIFTransparent, so turning transparency off does not lose the chosen
  // colour.
  TColor GIFTransColor = clWhite;
  bool GIFInterlaced = false;
  qint32 PNGColor = 0;
  qint32 PNGCompression = 9;
  qint32 PNGFilter = 0;
  bool PNGInterlaced = false;
  TColor PNGBackground = clWhite;
  qint32 JPEG2000Rate = 800;
  qint32 JPEG2000Photometric = 0;
  qint32 TIFFCompression = 0;
  qint32 TIFFPhotometric = 0;
};
