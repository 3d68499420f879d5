#pragma once
// TPxTextEngine: the widget-free side of the text-box editor: the text with one character
// format per UTF-16 unit, the format list, caret and selection, the editing operations and the
// layout that wraps, aligns and draws onto a QPainter. The visible editor (TPxTextControl) and
// the vector layer's drawing of text boxes both run on it. A surrogate pair is one character of
// two units: the caret never stops between them and a line may break before any CJK character.
//
// Ownership: the host hands the text, index and format list over (SetContent) and takes them
// back (TakeContent); the engine owns its layout caches and the current format. GUI thread only
// (QFont).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>

#include "formats/pxv/CharFormatRec.h"
#include "platform/base/Colors.h"
#include "platform/base/Events.h"

class QFont;
class QPainter;

class TPxTextEngine {
public:
  TPxTextEngine();
  ~TPxTextEngine();

  // ---- Host settings.
  void SetDefaultFont(const QString &Face, int32_t Height, uint8_t Style, TColor Color);
  void SetDefaultBackground(TColor Color, uint8_t BrushStyle);
  TColor BoxBrushColor = clWhite;
  uint8_t BoxBrushStyle = 1; // 0 solid, 1 clear
  TColor BorderColor = clBlack;
  uint8_t BorderStyle = 0; // platform pen style
  int BorderWidth = 1;
  bool RoundCorners = false;
  uint8_t DefaultAlign = 0;
  int LineSpacing = 0;
  int FixedHeight = 0; // every character this high, when not 0
  double Zoom = 1;
  bool OneFormat = false;
  bool PlainColor = false;
  bool SmoothFont = true;
  // Draws every colour as this one (the alpha-mask pass of the compositing renderer).
  std::optional<QColor> MaskColor;
  // Paint the box's brush (off for a clear brush in a normal compositing pass).
  bool PaintBox = true;
  // Drawing collects the visible text here, a line feed per line.
  bool CapturePlainText = false;
  QString CapturedText;
  // The host's picture behind the box (visible editor only).
  QImage BackgroundPicture;
  // The text needs N more pixels of height.
  std::function<void(int N)> OnHeightGrow;

  // ---- Content.
  void SetContent(QString Text, std::vector<int32_t> Index, std::vector<TPxCharFormatRec> Formats);
  void TakeContent(QString &Text, std::vector<int32_t> &Index, std::vector<TPxCharFormatRec> &Formats);
  // No selection, caret 0; an index of 0s and one format of the defaults when none was given;
  // the current format from the defaults, then from the first character.
  void Reset();
  const QString &Text() const { return FText; }
  const std::vector<int32_t> &FormatIndex() const { return FIndex; }
  const std::vector<TPxCharFormatRec> &Formats() const { return FFormats; }
  // Removes unused formats and renumbers the indices.
  void CompactFormats();
  // The format of character I, or the current format when I is outside the text.
  const TPxCharFormatRec &FormatOf(int I) const;
  TPxCharFormatRec &CurrentFormat() { return FCurrent; }

  // ---- Caret and selection (selection end excluded; start = end = 0 is none).
  int Caret() const { return FCaret; }
  void SetCaret(int Pos);
  int SelStart() const { return FSelStart; }
  int SelEnd() const { return FSelEnd; }
  bool HasSelection() const { return FSelEnd > FSelStart; }
  void SetSelection(int Start, int End);
  void SelectAll();

  // ---- Editing.
  void InsertChar(QChar C);
  void InsertText(const QString &Text);
  void DeleteChar(int Pos);
  void DeleteSelection();
  // Keys by virtual key; true when handled (the host repaints). Dialog keys answer false.
  bool KeyDown(int Key, TShiftState Shift);
  // Typed text: control characters are ignored, the selection is replaced.
  void TypeText(const QString &Text);
  // Caret to the character under (X, Y) (unzoomed area coordinates as laid out).
  int CaretFromPoint(int X, int Y) const;
  void SelectWordAtCaret();

  // ---- Moves.
  int WordLeft(int Pos) const;
  int WordRight(int Pos) const;
  int LineStart(int Pos) const;
  int LineEnd(int Pos) const;
  int LineUp(int Pos) const;
  int LineDown(int Pos) const;
  void ExtendSelection(int OldCaret, bool Shift);

  // ---- Formatting (the selection and the current format; without a selection only the
  // current format).
  // Part: 1 face, 2 height, 3 style, 4 colour, 0 and 5 all four.
  void ApplyFont(const QString &Face, int32_t Height, uint8_t Style, TColor Color, int Part);
  void GrowFont(int Step);
  void ToggleStyle(uint8_t Bit);
  void SetBackColor(TColor Color);
  void SetParagraphAlign(uint8_t Align);
  void SetFixedFormat(bool Value) { OneFormat = Value; }
  // The selection's first character (caret at or before the start), its last (caret at or after
  // the end), else the current format.
  TPxCharFormatRec GetSelectionFormat() const;

  // ---- Layout and drawing at (X, Y) of P (output pixels) for an area of W x H unzoomed
  // pixels. Grow: the visible editor, which grows instead of cutting. Nothing when W or H
  // is below 2. Answers false when it stopped to grow.
  bool LayoutText(QPainter *P, int X, int Y, int W, int H, bool Grow);
  // The box fill (brush and border) alone, as the editor paints its background.
  void PaintBackground(QPainter *P, int X, int Y, int W, int H);
  // After a layout: the caret's place (zoomed) and the laid-out positions.
  int CaretX() const { return FCaretX; }
  int CaretY() const { return FCaretY; }
  int CaretHeight() const { return FCaretH; }
  int CharX(int I) const { return I >= 0 && I < int(FX.size()) ? FX[size_t(I)] : -1; }
  int CharTop(int I) const { return I >= 0 && I < int(FTop.size()) ? FTop[size_t(I)] : -1; }
  // The bottom of the last laid-out line (unzoomed), for auto-sizing.
  int TextBottom() const { return FTextBottom; }

  // The Qt font of a format at a zoom.
  QFont FontOf(const TPxCharFormatRec &F, double Z) const;
  static bool IsCJK(char32_t C);

private:
  void SetCharFormat(int I, const TPxCharFormatRec &F);
  int FindOrAddFormat(const TPxCharFormatRec &F);
  void ResetCaches(int From);
  void TakeCurrentFromCaret();
  bool IsLowHalf(int Pos) const;
  int Fix(int Pos) const;
  template <typename TChange> void ChangeFormats(TChange Change);
  TPxCharFormatRec DefaultFormat() const;

  QString FText;
  std::vector<int32_t> FIndex;
  std::vector<TPxCharFormatRec> FFormats;
  TPxCharFormatRec FCurrent;
  int FCaret = 0, FSelStart = 0, FSelEnd = 0;
  QString FDefFace = QStringLiteral("Arial");
  int32_t FDefHeight = -11;
  uint8_t FDefStyle = 0;
  TColor FDefColor = clBlack;
  TColor FDefBack = clWhite;
  uint8_t FDefBrush = 1;
  // Layout caches, per character (unzoomed): x, line top (-1 not laid out), width, height,
  // ascent; and the caret (zoomed).
  std::vector<int32_t> FX, FTop;
  std::vector<int16_t> FW, FH, FAscent;
  int FCaretX = 0, FCaretY = 0, FCaretH = 0;
  int FTextBottom = 0;
  int FAreaLeft = 0, FAreaTop = 0, FAreaWidth = 0;
};
