#pragma once
// The records of the vector-object layer, free of widgets so that the stream codec (and the
// fuzz builds) reach them: object kinds and options, the soft shadow, the bitmap-table slot and
// the object record itself. The layer view (controls/ImgVect.h) owns the records; each record
// owns its texts, font, arrays, format list and shadow by value.
//
// Coordinates are bitmap pixels; the object's box has both corners inclusive. For lines,
// rulers, polylines and line labels the corners are the two end points in drawing order; every
// other kind keeps its box ordered.

#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include <QString>

#include "formats/pxv/CharFormatRec.h"
#include "platform/Graphics.h"
#include "platform/base/Colors.h"
#include "platform/base/Types.h"

class TPxBitmap;

enum TVectObjectKind : uint8_t {
  okNone,
  okLine,
  okBox,
  okEllipse,
  okArc,
  okBitmap,
  okText,
  okTextBox,
  okRuler,
  okPolyline,
  okAngle,
  okLineLabel
};
constexpr int MaxVectObjectKind = okLineLabel;

enum TVectObjectOption : uint8_t { voSelectable = 0x01, voMovable = 0x02, voSizeable = 0x04, voVisible = 0x08 };
using TVectObjectOptions = uint8_t;
constexpr TVectObjectOptions voAll = voSelectable | voMovable | voSizeable | voVisible;

// Measuring units, in the order of their texts (PxUnitText).
enum TPxUnits : uint8_t {
  pxuPIXELS,
  pxuINCHES,
  pxuKM,
  pxuMETERS,
  pxuCENTIMETERS,
  pxuMILLIMETERS,
  pxuMICRONS,
  pxuNANOMETERS
};
constexpr int MaxPxUnit = pxuNANOMETERS;
// "pixels", "inches", "km", "mt", "cm", "mm", "microns", "nanometers"; "" out of range.
QString PxUnitText(int Unit);
// The size of one pixel in Unit at Dpi dots per inch (1 for pixels), before the layer's scale.
double PxUnitSize(int Unit, int Dpi);

struct TPxVSoftShadow {
  bool Enabled = false;
  double Radius = 3.0; // bitmap pixels
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  int32_t Intensity = 100; // percent, 100 black
  friend bool operator==(const TPxVSoftShadow &, const TPxVSoftShadow &) = default;
};

// A point of a text path: 0..1 across the object's box.
struct TPxDPoint {
  double X = 0;
  double Y = 0;
  friend bool operator==(const TPxDPoint &, const TPxDPoint &) = default;
};

// A bitmap-table entry: a picture and how many objects use it (the template counts too).
struct TVectBitmapSlot {
  std::unique_ptr<TPxBitmap> Bitmap;
  int RefCount = 0;
};

constexpr int32_t VectUnsetPoint = -1000000;

struct TVectObject {
  int32_t Left = 0, Top = 0, Right = 63, Bottom = 63;
  TVectObjectKind Kind = okNone;
  int32_t Transparency = 255; // opacity 0..255
  uint8_t BeginStyle = 0;
  uint8_t EndStyle = 0;
  int32_t UserValue1 = 10, UserValue2 = 20;
  TColor LabelColor = clWhite;
  uint8_t LabelByte1 = 0, LabelByte2 = 1;
  TColor PenColor = clWindowText;
  uint8_t PenStyle = 0;
  int32_t PenWidth = 1;
  TColor BrushColor = clWhite;
  uint8_t BrushStyle = 1; // 0 solid, 1 clear
  bool StyleOption = false;
  double ArcStart = 0, ArcEnd = 2 * std::numbers::pi;
  int32_t BitmapIndex = -1;
  bool BitmapBorder = false;
  QString Text;
  std::optional<TLogFont> Font;
  uint8_t TextAlign = 0; // 0 left, 1 right, 2 centred, 3 justified
  bool AutoSize = false;
  bool FixedFormat = true;
  std::vector<TPxDPoint> PathPoints;
  int32_t PathAngle = -10;
  // Text boxes: one format index per UTF-16 unit of Text (a surrogate pair shares one), and the
  // distinct formats. Both empty: no formats given yet.
  std::vector<int32_t> CharFormatIndex;
  std::vector<TPxCharFormatRec> CharFormats;
  int32_t LineSpacing = 0;
  TColor MemoBorderColor = clWhite;
  uint8_t MemoBorderStyle = 0;
  int32_t TextBoxValue = 0;
  QString Name;
  int32_t Group = 0;
  TVectObjectOptions Options = voAll;
  uint8_t RulerUnit = pxuPIXELS;
  uint8_t RulerType = 2;
  std::vector<TPoint> Points;
  TRect PointsBox; // inclusive corners
  bool Closed = false;
  std::vector<TPoint> ScreenPoints; // drawing cache
  TPoint AnglePoints[3] = {{0, 0}, {50, 0}, {50, 50}};
  TRect DragStartBox;     // inclusive corners
  TRect DrawnBounds;      // the output area of the last drawing
  int32_t DrawnPenWidth = 0;
  TPxVSoftShadow SoftShadow;

  // Formats given and consistent with Text.
  bool HasCharFormats() const;
  // Lines, rulers, polylines and line labels keep their corners in drawing order.
  bool KeepsPointOrder() const;
  // Left <= Right and Top <= Bottom.
  void OrderBox();
  TRect OrderedBox() const;
};

// The adding rule's copy: every field of Source, then the owned references taken anew by kind
// (no picture, text and font copied only for the kinds that use them, polyline fields only for
// polylines), the box ordered for the kinds that keep no point order. The caller gives the
// picture reference (BitmapIndex stays -1).
TVectObject CopyVectObject(const TVectObject &Source);

// The logical font's face (UTF-8 up to the first zero), and setting it cut at a character
// boundary to 31 bytes, the rest of the field zero.
QString LogFontFace(const TLogFont &Font);
void SetLogFontFace(TLogFont &Font, const QString &Face);
// A format record of Font (height, style, face) in Color on BackColor.
TPxCharFormatRec CharFormatOfLogFont(const TLogFont &Font, TColor Color, TColor BackColor, uint8_t BrushStyle,
                                     uint8_t Align);
