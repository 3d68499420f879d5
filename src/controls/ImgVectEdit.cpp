// TImgVect: the in-place editors of texts (TPxEdit) and text boxes (TPxTextControl).
#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>

#include "controls/ImgVect.h"
#include "controls/ImgVect_p.h"
#include "controls/PxEdit.h"
#include "controls/PxTextControl.h"
#include "formats/pxv/PxvStream.h"
#include "platform/base/VirtualKeys.h"

namespace {

uint8_t StyleOf(const TLogFont &F) {
  return CharFormatOfLogFont(F, 0, 0, 0, 0).Style;
}

} // namespace

// An H of -2 picks the last object; with an empty list that gives -1, which opens nothing. A
// target that is missing or holds no text returns before EndTextEdit, so an edit already open
// stays open.
void TImgVect::StartTextEdit(int H) {
  if (H == -2)
    H = int(FObjects.size()) - 1;
  if (H == FEditHandle)
    return;
  const TVectObject *O = Object(H);
  if (!O || H < 0 || (O->Kind != okText && O->Kind != okTextBox))
    return;
  // The two editor widgets and FEditHandle serve one object at a time, so the previous text must
  // be stored before they are loaded again.
  EndTextEdit();
  FSelection.clear();
  FSelection.push_back(H);
  SelectionChangedEvent();
  OpenEditor(H);
  Invalidate();
}

// The draw kind and grip are reset even when no edit is open.
void TImgVect::EndTextEdit() {
  FDrawKind = okNone;
  FGrip = 0;
  if (FEditHandle < 0)
    return;
  CommitEdit(false);
  Invalidate();
}

// H must be the index of an existing object, since it is dereferenced unchecked. FEditHandle is
// set first because PlaceTextEditor finds its object through it.
void TImgVect::OpenEditor(int H) {
  TVectObject &O = *FObjects[size_t(H)];
  FEditHandle = H;
  if (O.Kind == okText) {
    // Kept so that Escape can put the old text back.
    FEditOriginal = O.Text;
    FLineEdit->setText(O.Text);
    PlaceTextEditor();
    FLineEdit->show();
    FLineEdit->setFocus(Qt::OtherFocusReason);
  } else {
    TPxTextEngine &E = FTextEdit->Engine();
    E.BorderWidth = O.PenWidth;
    // The content moves into the engine, so during the edit the object itself holds no text;
    // CommitEdit moves it back. The clears below give the moved-from members a definite empty
    // state.
    E.SetContent(std::move(O.Text), std::move(O.CharFormatIndex), std::move(O.CharFormats));
    O.Text.clear();
    O.CharFormatIndex.clear();
    O.CharFormats.clear();
    PlaceTextEditor();
    // The view under the editor, so that a box without background shows what lies beneath.
    E.BackgroundPicture = BackBuffer()->Image().copy(FTextEdit->geometry());
    E.Reset();
    FTextEdit->show();
    FTextEdit->setFocus(Qt::OtherFocusReason);
    FTextEdit->Changed();
  }
  if (OnActivateTextEdit)
    OnActivateTextEdit(this);
}

// Converts the object's box to screen coordinates and fits the matching editor to it; without a
// valid edited object it does nothing.
void TImgVect::PlaceTextEditor() {
  if (FEditHandle < 0 || FEditHandle >= int(FObjects.size()) || !FObjects[size_t(FEditHandle)])
    return;
  TVectObject &O = *FObjects[size_t(FEditHandle)];
  // Zoom is a percentage, so 150 gives a factor of 1.5.
  const double Z = Zoom() / 100;
  const TRect B = O.OrderedBox();
  const int X1 = BmpToScrX(B.Left), Y1 = BmpToScrY(B.Top), X2 = BmpToScrX(B.Right), Y2 = BmpToScrY(B.Bottom);
  const TLogFont LF = O.Font ? *O.Font : DefaultVectFont();
  if (O.Kind == okText) {
    QFont F = QtFontOf(LF, Z, Y2 - Y1);
    FLineEdit->setFont(F);
    QPalette Pal = FLineEdit->palette();
    Pal.setColor(QPalette::Text, ToQColor(O.PenColor));
    Pal.setColor(QPalette::Base, O.BrushStyle == bsSolid ? ToQColor(O.BrushColor) : ToQColor(Background()));
    FLineEdit->setPalette(Pal);
    int W = X2 - X1;
    if (O.AutoSize) {
      // The editor widens to the text; the object follows.
      const QFontMetrics M(F);
      // The extra "M" leaves room for the next typed character.
      const int TW = M.horizontalAdvance(FLineEdit->text()) + M.horizontalAdvance(QStringLiteral("M"));
      W = std::max(W, TW);
      // Back from screen to object units: a TW of 90 at 150% makes the object 60 wide.
      O.Right = O.Left + int(std::trunc(TW / Z));
    }
    FLineEdit->setGeometry(X1, Y1, std::max(W, 4), std::max(Y2 - Y1, 4));
    return;
  }
  SetupTextBoxEngine(FTextEdit->Engine(), O, LF, Z);
  const int H = FEditHandle;
  // N is a growth in screen pixels, rounded up to at least one object unit: 5 pixels at 200% add
  // 3. The handle check ignores a call that arrives once another object, or none, is being edited.
  FTextEdit->OnHeightGrow = [this, H](int N) {
    TVectObject *Obj = Object(H);
    if (N <= 0 || !Obj || FEditHandle != H)
      return;
    Obj->Bottom += std::max(1, int(std::ceil(N / std::max(Zoom() / 100, 1e-6))));
    FSelection.assign(1, H);
    PlaceTextEditor();
    Invalidate();
  };
  FTextEdit->setGeometry(X1, Y1, X2 - X1 + 2, Y2 - Y1 + 2);
  FTextEdit->Changed();
}

// Moves the edited content back into the object and hides both editors. With Destroying set, the
// focus change and the change notification are left out, but OnDeactivateTextEdit still runs.
void TImgVect::CommitEdit(bool Destroying) {
  const int H = FEditHandle;
  // Cleared before any callback, so that an EndTextEdit called from one finds no open edit and
  // returns.
  FEditHandle = -1;
  TVectObject *O = H >= 0 && H < int(FObjects.size()) ? FObjects[size_t(H)].get() : nullptr;
  if (O && O->Kind == okText) {
    O->Text = FLineEdit->text();
    if (O->AutoSize && !Destroying) {
      // Measured again without the spare "M", so the object ends up as wide as its text. The
      // editor's font is already zoomed, hence the division.
      const QFontMetrics M(FLineEdit->font());
      O->Right = O->Left + int(std::trunc(M.horizontalAdvance(O->Text) / std::max(Zoom() / 100, 1e-6)));
    }
  } else if (O && O->Kind == okTextBox) {
    TPxTextEngine &E = FTextEdit->Engine();
    // Must come before TakeContent, while the engine still holds the text and its formats.
    E.CompactFormats();
    if (O->AutoSize)
      O->Bottom = O->Top + int(std::trunc(FTextEdit->height() / std::max(Zoom() / 100, 1e-6)));
    E.TakeContent(O->Text, O->CharFormatIndex, O->CharFormats);
    E.BackgroundPicture = QImage();
  }
  FTextEdit->OnHeightGrow = nullptr;
  // Read before hiding, because a hidden widget loses the focus.
  const bool HadFocus = FLineEdit->hasFocus() || FTextEdit->hasFocus();
  FLineEdit->hide();
  FTextEdit->hide();
  if (!O)
    return;
  if (OnDeactivateTextEdit)
    OnDeactivateTextEdit(this);
  if (!Destroying) {
    if (HadFocus)
      setFocus(Qt::OtherFocusReason);
    DoVectorialChanged();
  }
}

// The owner's handler sees the key first and may change it or end the edit, so the handle is
// checked after it. Setting Key to 0 marks the key as used.
void TImgVect::EditorKeyDown(QObject *Sender, int &Key, TShiftState Shift) {
  if (OnTextKeyDown)
    OnTextKeyDown(this, Key, Shift);
  if (FEditHandle < 0)
    return;
  if (Sender == FLineEdit) {
    if (Key == VK_RETURN) {
      Key = 0;
      EndTextEdit();
    } else if (Key == VK_ESCAPE) {
      Key = 0;
      // Escape also goes through the normal commit, which then stores the original text.
      FLineEdit->setText(FEditOriginal);
      EndTextEdit();
    }
    return;
  }
  // In a text box Escape keeps the changes, and Return is left to the editor.
  if (Key == VK_ESCAPE) {
    Key = 0;
    EndTextEdit();
  }
}

// The caller owns the returned object. Unless a text box is being edited, it keeps its default
// values.
TPxMemoEditCharInfo *TImgVect::GetTextEditCharInfo() {
  auto *Info = new TPxMemoEditCharInfo;
  if (FEditHandle >= 0 && FTextEdit->isVisible()) {
    const TPxCharFormatRec F = FTextEdit->Engine().GetSelectionFormat();
    Info->Font.Name = F.FaceName();
    // Pixels at 96 per inch become points at 72 per inch, so a height of -16 gives 12; the sign is
    // dropped.
    Info->Font.Size = std::max(1, int(std::lround(std::abs(F.Height) * 72.0 / 96.0)));
    Info->Font.Color = F.Color;
    TFontStyles S;
    if (F.Style & pxcsBold)
      S |= fsBold;
    if (F.Style & pxcsItalic)
      S |= fsItalic;
    if (F.Style & pxcsUnderline)
      S |= fsUnderline;
    if (F.Style & pxcsStrikeOut)
      S |= fsStrikeOut;
    Info->Font.Style = S;
    Info->Align = FTextEdit->Engine().CurrentFormat().Align;
  }
  return Info;
}

void TImgVect::ApplyTextEditCharInfo(const TPxMemoEditCharInfo *Info, int Part) {
  if (!Info || FEditHandle < 0 || !FTextEdit->isVisible())
    return;
  TPxTextEngine &E = FTextEdit->Engine();
  const TLogFont LF = LogFontOf(Info->Font);
  E.ApplyFont(LogFontFace(LF), LF.lfHeight, StyleOf(LF), Info->Font.Color, Part);
  // Alignment is applied just for parts 0 and 6, and skipped when it already matches.
  if ((Part == 0 || Part == 6) && E.CurrentFormat().Align != Info->Align)
    E.SetParagraphAlign(Info->Align);
  FTextEdit->Changed();
}

TRect TImgVect::GetTextEditBounds() const {
  if (FEditHandle < 0)
    return TRect(0, 0, 0, 0);
  const QRect G = FTextEdit->isVisible() ? FTextEdit->geometry() : FLineEdit->geometry();
  // QRect's right() and bottom() are the last pixels inside, while TRect ends one past them: left
  // 10 and width 50 give right() 59 and Right 60.
  return TRect(G.left(), G.top(), G.right() + 1, G.bottom() + 1);
}
