/*
 * Connects widget events to the text engine, which holds the text, formats, caret and selection.
 * Keys go to OnKeyDown, then to the clipboard and dialog shortcuts, then to the engine, and what
 * is left over is typed as text. The mouse is converted from widget pixels to unzoomed layout
 * units before the engine is asked for a position. Painting lays the text out again, and the caret
 * rectangle it leaves serves the drawn caret and the input method.
 */
#include "controls/PxTextControl.h"

#include <cmath>
#include <cstring>

#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>

#include "platform/Graphics.h"
#include "platform/KeyMapping.h"
#include "platform/OstrelClipboard.h"
#include "platform/base/VirtualKeys.h"

const QString TextMemoMime = QStringLiteral("application/x-imgcore-textmemo2");

namespace {

// One hook for the whole process, shared by every control and created at its first use.
TPxTextControl::TFontDialogHook &FontHook() {
  static TPxTextControl::TFontDialogHook Hook;
  return Hook;
}

TPxTextControl::TColorDialogHook &ColorHook() {
  static TPxTextControl::TColorDialogHook Hook;
  return Hook;
}

// Platforms on which a modal dialog could not be answered; without a hook the dialogs then count
// as cancelled.
bool NoScreen() {
  return QGuiApplication::platformName() == QLatin1String("offscreen") ||
         QGuiApplication::platformName() == QLatin1String("minimal");
}

} // namespace

void TPxTextControl::SetFontDialogHook(TFontDialogHook Hook) {
  FontHook() = std::move(Hook);
}

void TPxTextControl::SetColorDialogHook(TColorDialogHook Hook) {
  ColorHook() = std::move(Hook);
}

TPxTextControl::TPxTextControl(QWidget *Parent) : QWidget(Parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::IBeamCursor);
  // OnHeightGrow is looked up at the time of the call, so the host may set or replace it after
  // construction.
  FEngine.OnHeightGrow = [this](int N) {
    if (OnHeightGrow)
      OnHeightGrow(N);
  };
}

TPxTextControl::~TPxTextControl() = default;

void TPxTextControl::Changed() {
  update();
}

bool TPxTextControl::focusNextPrevChild(bool) {
  return false;
}

// Widget pixels to layout units, rounded down: at zoom 2, X = 5 gives 2. The lower bound keeps a
// zoom of 0 from dividing by zero.
int TPxTextControl::AreaX(int X) const {
  return int(std::floor(X / std::max(FEngine.Zoom, 1e-6)));
}

int TPxTextControl::AreaY(int Y) const {
  return int(std::floor(Y / std::max(FEngine.Zoom, 1e-6)));
}

void TPxTextControl::paintEvent(QPaintEvent *) {
  // Everything off-screen first, then one copy: no flicker.
  QImage Buf(size(), QImage::Format_RGB32);
  Buf.fill(Qt::white);
  int Grow = 0;
  {
    QPainter P(&Buf);
    const double Z = std::max(FEngine.Zoom, 1e-6);
    const int W = int(width() / Z), H = int(height() / Z);
    // While painting, a request for height is only recorded. The host may resize the widget in its
    // handler, so it is called after both painters are finished.
    auto Saved = FEngine.OnHeightGrow;
    FEngine.OnHeightGrow = [&Grow](int N) { Grow = N; };
    if (!FEngine.LayoutText(&P, 0, 0, W, H, true)) {
      // Draw what fits while the host enlarges the box.
      FEngine.LayoutText(&P, 0, 0, W, H, false);
    }
    FEngine.OnHeightGrow = Saved;
    if (hasFocus()) {
      // The caret rectangle is already in widget pixels. The minimums keep it visible at small
      // zooms: 0.3 rounds to a width of 0 and is drawn 1 wide.
      const int CH = std::max(5, FEngine.CaretHeight());
      P.fillRect(QRect(FEngine.CaretX(), FEngine.CaretY(), std::max(1, int(std::lround(FEngine.Zoom))), CH),
                 Qt::black);
    }
    // A caret below the box also asks for height, unless the layout already did. With the caret at
    // 90, 20 high, a border of 1 and zoom 1, Bottom is 90 + 20 + 4 = 114; a widget 100 high asks
    // for 14.
    const int Bottom = FEngine.CaretY() + FEngine.CaretHeight() +
                       int(std::lround((FEngine.BorderWidth + 3) * FEngine.Zoom));
    if (Grow == 0 && Bottom > height())
      Grow = Bottom - height();
  }
  QPainter(this).drawImage(0, 0, Buf);
  if (Grow > 0 && OnHeightGrow)
    OnHeightGrow(Grow);
}

void TPxTextControl::keyPressEvent(QKeyEvent *E) {
  TShiftState Shift;
  int Key = KeyEventToVirtualKey(*E, Shift);
  E->accept();
  if (OnKeyDown && Key) {
    OnKeyDown(this, Key, Shift);
    if (Key == 0)
      return;
  }
  // An exact match: with Alt held as well, the shortcuts below do not apply.
  const bool Ctrl = Shift == TShiftState(ssCtrl) || Shift == (ssCtrl | ssShift);
  if (Ctrl) {
    switch (Key) {
    case 'C': CopySelection(); return;
    case 'X':
      CopySelection();
      FEngine.DeleteSelection();
      update();
      return;
    case 'V':
      FEngine.DeleteSelection();
      PasteText();
      update();
      return;
    case 'F': FontDialog(); return;
    case 'G': ColorDialog(); return;
    default: break;
    }
  }
  if (FEngine.KeyDown(Key, Shift)) {
    update();
    return;
  }
  // Reached only for keys the engine refused. Text that comes with Ctrl or Alt is not typed.
  if (!Shift.testFlag(ssCtrl) && !Shift.testFlag(ssAlt) && !E->text().isEmpty()) {
    FEngine.TypeText(E->text());
    update();
  }
}

void TPxTextControl::keyReleaseEvent(QKeyEvent *E) {
  TShiftState Shift;
  int Key = KeyEventToVirtualKey(*E, Shift);
  if (OnKeyUp)
    OnKeyUp(this, Key, Shift);
  E->accept();
}

void TPxTextControl::inputMethodEvent(QInputMethodEvent *E) {
  // Only committed text enters the document; text still being composed is not shown.
  if (!E->commitString().isEmpty()) {
    FEngine.TypeText(E->commitString());
    update();
  }
  E->accept();
}

QVariant TPxTextControl::inputMethodQuery(Qt::InputMethodQuery Query) const {
  if (Query == Qt::ImCursorRectangle)
    return QRect(FEngine.CaretX(), FEngine.CaretY(), 1, FEngine.CaretHeight());
  if (Query == Qt::ImEnabled)
    return true;
  return QWidget::inputMethodQuery(Query);
}

void TPxTextControl::mousePressEvent(QMouseEvent *E) {
  setFocus(Qt::MouseFocusReason);
  const int Pos = FEngine.CaretFromPoint(AreaX(int(E->position().x())), AreaY(int(E->position().y())));
  // Shift selects from the previous press to this one. FPressPos may lie past a text shortened
  // since then; SetSelection clamps it.
  if (E->modifiers() & Qt::ShiftModifier) {
    FEngine.SetSelection(FPressPos, Pos);
  } else {
    FEngine.SetSelection(0, 0);
  }
  FEngine.SetCaret(Pos);
  FPressPos = Pos;
  update();
  if (OnCursorMoved)
    OnCursorMoved(this);
}

void TPxTextControl::mouseMoveEvent(QMouseEvent *E) {
  if (!(E->buttons() & Qt::LeftButton))
    return;
  const int Pos = FEngine.CaretFromPoint(AreaX(int(E->position().x())), AreaY(int(E->position().y())));
  FEngine.SetSelection(FPressPos, Pos);
  FEngine.SetCaret(Pos);
  update();
  if (OnCursorMoved)
    OnCursorMoved(this);
}

// Qt sends a press before the double click, so the caret is already at the word.
void TPxTextControl::mouseDoubleClickEvent(QMouseEvent *) {
  FEngine.SelectWordAtCaret();
  update();
  if (OnCursorMoved)
    OnCursorMoved(this);
}

void TPxTextControl::focusInEvent(QFocusEvent *E) {
  QWidget::focusInEvent(E);
  update();
}

void TPxTextControl::focusOutEvent(QFocusEvent *E) {
  QWidget::focusOutEvent(E);
  update();
}

// Writes one format record for each UTF-16 unit of the selection. A line feed becomes two
// characters in the text but keeps one record: "a", line feed, "b" gives four characters and three
// records. PasteText skips the carriage return, which brings the two back in step.
void TPxTextControl::CopySelection() {
  if (!FEngine.HasSelection())
    return;
  const QString &T = FEngine.Text();
  QString Out;
  QByteArray Block;
  for (int I = FEngine.SelStart(); I < FEngine.SelEnd(); ++I) {
    if (T[I] == u'\n')
      Out += QStringLiteral("\r\n");
    else
      Out += T[I];
    const TPxCharFormatRec &F = FEngine.FormatOf(I);
    Block.append(reinterpret_cast<const char *>(&F), sizeof F);
  }
  TOstrelClipboard *C = UnicodeClipboard();
  C->Open();
  C->SetWideText(Out);
  C->SetBuffer(TextMemoMime, Block);
  C->Close();
}

void TPxTextControl::PasteText() {
  TOstrelClipboard *C = UnicodeClipboard();
  if (!C->HasText())
    return;
  const QString T = C->GetWideText();
  if (T.isEmpty())
    return;
  const QByteArray Block = C->GetBuffer(TextMemoMime);
  // A block that is not a whole number of records is ignored, and the text then takes the current
  // format.
  const bool UseBlock = !Block.isEmpty() && Block.size() % qsizetype(sizeof(TPxCharFormatRec)) == 0;
  const qsizetype Records = UseBlock ? Block.size() / qsizetype(sizeof(TPxCharFormatRec)) : 0;
  qsizetype R = 0;
  for (QChar Ch : T) {
    if (Ch == u'\r')
      continue;
    // The record is used up even if its character is dropped below, so later characters keep their
    // own formats. Characters beyond the last record continue in the format set last.
    if (R < Records) {
      TPxCharFormatRec F;
      // Copied out because the bytes need not be aligned for the record type.
      std::memcpy(&F, Block.constData() + R * qsizetype(sizeof F), sizeof F);
      ++R;
      // A record from outside: its counts are ours to make, its face and padding are tidied.
      if (F.Plausible() && !FEngine.OneFormat) {
        F.SetFaceName(F.FaceName());
        std::memset(F.Pad1, 0, sizeof F.Pad1);
        std::memset(F.Pad2, 0, sizeof F.Pad2);
        F.RefCount = 0;
        FEngine.CurrentFormat() = F;
      }
    }
    // Drops control characters other than the line feed, tabs included.
    if (Ch.unicode() >= 32 || Ch == u'\n')
      FEngine.InsertChar(Ch);
  }
}

void TPxTextControl::FontDialog() {
  if (FEngine.OneFormat)
    return;
  const TPxCharFormatRec Cur = FEngine.GetSelectionFormat();
  QFont F = FEngine.FontOf(Cur, 1);
  bool Ok = false;
  if (FontHook()) {
    Ok = FontHook()(F);
  } else if (!NoScreen()) {
    F = QFontDialog::getFont(&Ok, F, this);
  }
  if (!Ok)
    return;
  // A font sized in points is converted at 96 dpi: 12 points give 16 pixels, passed on below as a
  // height of -16.
  const int Px = F.pixelSize() > 0 ? F.pixelSize() : int(std::lround(F.pointSizeF() * 96.0 / 72.0));
  const uint8_t Style = uint8_t((F.bold() ? pxcsBold : 0) | (F.italic() ? pxcsItalic : 0) |
                                (F.underline() ? pxcsUnderline : 0) | (F.strikeOut() ? pxcsStrikeOut : 0));
  // Part 0 sets every attribute, so the colour read before the dialog is handed back unchanged.
  FEngine.ApplyFont(F.family(), -std::max(1, Px), Style, Cur.Color, 0);
  update();
}

void TPxTextControl::ColorDialog() {
  if (FEngine.OneFormat)
    return;
  QColor C = ToQColor(FEngine.GetSelectionFormat().BackColor);
  bool Ok = false;
  if (ColorHook()) {
    Ok = ColorHook()(C);
  } else if (!NoScreen()) {
    const QColor R = QColorDialog::getColor(C, this);
    // A cancelled colour dialog returns an invalid colour.
    Ok = R.isValid();
    C = R;
  }
  if (!Ok)
    return;
  FEngine.SetBackColor(FromQRgb(C.rgb()));
  update();
}
