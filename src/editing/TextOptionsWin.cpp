/*
 * Builds a floating format bar and carries text formats both ways between its controls and the
 * editor of View. ShowCharInfo copies the format at the caret into the controls; user actions end
 * in Controls2Text, which gathers the state of the controls and hands it to View with a code for
 * the part that changed. Loading is set while code changes the controls, so that their signals do
 * not come back as user input. FBold, FItalic and FUnderline remember the last known style,
 * because a clicked button has already flipped itself.
 */
#include "editing/TextOptionsWin.h"

#include <algorithm>
#include <memory>

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "controls/ImgVect.h"
#include "controls/PxTextControl.h"
#include "platform/ColorSelectPanel.h"
#include "platform/WindowPlacement.h"
#include "platform/WindowUtils.h"

namespace {

// A function-local static, so the hook exists from its first use and is shared by every window.
// While it is empty, BntFontClick opens the real font dialog.
TTextOptionsWin::TFontDialogHook &FontHook() {
  static TTextOptionsWin::TFontDialogHook Hook;
  return Hook;
}

// The text stays set even when an icon is found; without one, the button shows the text instead.
// Parent owns the result.
QToolButton *ToolButton(QWidget *Parent, const char *Name, const QString &Hint, const QString &Text,
                        const char *Theme = nullptr) {
  auto *B = new QToolButton(Parent);
  B->setObjectName(QLatin1String(Name));
  B->setToolTip(Hint);
  B->setText(Text);
  if (Theme && QIcon::hasThemeIcon(QLatin1String(Theme)))
    B->setIcon(QIcon::fromTheme(QLatin1String(Theme)));
  B->setAutoRaise(true);
  B->setFixedSize(28, 26);
  // A click must not take the keyboard focus from the text being edited.
  B->setFocusPolicy(Qt::NoFocus);
  return B;
}

} // namespace

// Only centre and right trade places: settings 1 (centre) becomes layer 2, and settings 2 (right)
// becomes layer 1.
int SettingsAlignToLayer(int Align) {
  switch (Align) {
  case 0: return 0;
  case 1: return 2;
  case 2: return 1;
  default: return 3;
  }
}

// The same table serves the way back, since swapping 1 and 2 twice restores them. Change both
// functions together, or an alignment will not survive saving and loading.
int LayerAlignToSettings(int Align) {
  switch (Align) {
  case 0: return 0;
  case 1: return 2;
  case 2: return 1;
  default: return 3;
  }
}

void TTextOptionsWin::SetFontDialogHook(TFontDialogHook Hook) {
  FontHook() = std::move(Hook);
}

TTextOptionsWin::TTextOptionsWin(TMainWin *Owner, QWidget *Board)
    : QWidget(Board, Qt::Tool | Qt::WindowStaysOnTopHint), FOwner(Owner) {
  setObjectName(QStringLiteral("TextOptionsWin"));
  setWindowTitle(QStringLiteral("Text Style"));
  // Showing the bar leaves the active window as it is, so typing can go on in the editor.
  setAttribute(Qt::WA_ShowWithoutActivating);

  BntFont = ToolButton(this, "BntFont", QStringLiteral("Open Font Dialog"), QStringLiteral("F"),
                       "preferences-desktop-font");
  FontName = new QComboBox(this);
  FontName->setObjectName(QStringLiteral("FontName"));
  FontName->setToolTip(QStringLiteral("Font Name"));
  FontName->setMaxVisibleItems(25);
  FontName->setMinimumWidth(170);
  // Names are cut to 32 characters, and SelectFontName cuts its search text the same way so that
  // long names still match. Cutting can make two names equal, hence the removal of duplicates,
  // which comes after it.
  QStringList Faces;
  for (const QString &F : QFontDatabase::families())
    Faces << F.left(32);
  Faces.sort();
  Faces.removeDuplicates();
  FontName->addItems(Faces);
  FontSize = new QComboBox(this);
  FontSize->setObjectName(QStringLiteral("FontSize"));
  FontSize->setToolTip(QStringLiteral("Font Size"));
  FontSize->setEditable(true);
  FontSize->setCompleter(nullptr); // what is typed stays as typed
  FontSize->setInsertPolicy(QComboBox::NoInsert);
  FontSize->setMaxVisibleItems(20);
  FontSize->setFixedWidth(58);
  for (const char *S : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "32", "36",
                        "48", "72"})
    FontSize->addItem(QLatin1String(S));
  FontSizeUp = ToolButton(this, "FontSizeUp", QStringLiteral("Font Size"), QStringLiteral("+"));
  FontSizeDown = ToolButton(this, "FontSizeDown", QStringLiteral("Font Size"), QStringLiteral("-"));
  FontSizeUp->setArrowType(Qt::UpArrow);
  FontSizeDown->setArrowType(Qt::DownArrow);
  // Replaces the 28 by 26 size from ToolButton: two buttons of height 13 stacked without spacing
  // are as tall as one normal button.
  for (QToolButton *B : {FontSizeUp, FontSizeDown})
    B->setFixedSize(18, 13);
  BoldButton = ToolButton(this, "BoldButton", QStringLiteral("Bold"), QStringLiteral("B"), "format-text-bold");
  ItalicButton = ToolButton(this, "ItalicButton", QStringLiteral("Italic"), QStringLiteral("I"), "format-text-italic");
  UnderlineButton =
      ToolButton(this, "UnderlineButton", QStringLiteral("Underline"), QStringLiteral("U"), "format-text-underline");
  // One QFont serves all three buttons, so each attribute is switched off again before the next is
  // set.
  QFont F = BoldButton->font();
  F.setBold(true);
  BoldButton->setFont(F);
  F.setBold(false);
  F.setItalic(true);
  ItalicButton->setFont(F);
  F.setItalic(false);
  F.setUnderline(true);
  UnderlineButton->setFont(F);
  LeftAlign = ToolButton(this, "LeftAlign", QStringLiteral("Align Left"), QStringLiteral("L"), "format-justify-left");
  CenterAlign = ToolButton(this, "CenterAlign", QStringLiteral("Center"), QStringLiteral("C"), "format-justify-center");
  RightAlign = ToolButton(this, "RightAlign", QStringLiteral("Align Right"), QStringLiteral("R"), "format-justify-right");
  JustifyAlign = ToolButton(this, "JustifyAlign", QStringLiteral("Justified"), QStringLiteral("J"), "format-justify-fill");
  // A QButtonGroup is exclusive by default, so checking one alignment releases the others. The
  // three style buttons stay outside it because they combine freely.
  FAlignGroup = new QButtonGroup(this);
  for (QToolButton *B : {BoldButton, ItalicButton, UnderlineButton, LeftAlign, CenterAlign, RightAlign, JustifyAlign})
    B->setCheckable(true);
  for (QToolButton *B : {LeftAlign, CenterAlign, RightAlign, JustifyAlign})
    FAlignGroup->addButton(B);
  ColorSelect = new TColorSelectPanel(this);
  ColorSelect->setObjectName(QStringLiteral("ColorSelect"));
  ColorSelect->setToolTip(QStringLiteral("Font Color"));

  auto *Bar = new QHBoxLayout(this);
  Bar->setContentsMargins(6, 4, 6, 4);
  Bar->setSpacing(3);
  Bar->addWidget(BntFont);
  Bar->addWidget(FontName);
  Bar->addWidget(FontSize);
  auto *UpDown = new QVBoxLayout;
  UpDown->setSpacing(0);
  UpDown->addWidget(FontSizeUp);
  UpDown->addWidget(FontSizeDown);
  Bar->addLayout(UpDown);
  Bar->addSpacing(6);
  for (QToolButton *B : {BoldButton, ItalicButton, UnderlineButton})
    Bar->addWidget(B);
  Bar->addSpacing(6);
  for (QToolButton *B : {LeftAlign, CenterAlign, RightAlign, JustifyAlign})
    Bar->addWidget(B);
  Bar->addSpacing(6);
  Bar->addWidget(ColorSelect);

  // Signals are connected only after the lists are filled, so that filling them does not run the
  // handlers. For the buttons, clicked is used because setChecked does not emit it.
  for (QToolButton *B : {BoldButton, ItalicButton, UnderlineButton})
    connect(B, &QToolButton::clicked, this, [this, B] { StyleButtonClick(B); });
  for (QToolButton *B : {LeftAlign, CenterAlign, RightAlign, JustifyAlign})
    connect(B, &QToolButton::clicked, this, [this, B] { AlignButtonClick(B); });
  connect(FontName, &QComboBox::activated, this, [this] { Controls2Text(FontName); });
  // Emitted for typing, for a pick from the list and for setEditText, which is why code that sets
  // the size does so under Loading.
  connect(FontSize, &QComboBox::editTextChanged, this, [this] { FontSizeChange(); });
  // Applying a size leaves the focus in the field for further typing; a pick from the list is
  // complete, so the focus goes back to the text.
  connect(FontSize, &QComboBox::activated, this, [this] { FocusView(); });
  connect(FontSizeUp, &QToolButton::clicked, this, [this] { UpDownClick(1); });
  connect(FontSizeDown, &QToolButton::clicked, this, [this] { UpDownClick(-1); });
  connect(BntFont, &QToolButton::clicked, this, [this] { BntFontClick(); });
  ColorSelect->OnClick = [this] { ColorSelectClick(); };

  if (FOwner)
    FOwner->ApplyLanguage(this);
  PlaceOnMonitor();
}

// Puts the bar near the top right corner of the main form's monitor, with insets A and B chosen by
// skin. With the default 4 and 12, a monitor 1920 wide at 0,0, a scroll bar of 16 and a bar 495
// wide, x is 1920 - 4 - 16 - 12 - 495 = 1393 and y is 12 + 22 = 34.
void TTextOptionsWin::PlaceOnMonitor() {
  adjustSize();
  resize(std::max(495, sizeHint().width()), sizeHint().height());
  QScreen *S = MainFormScreen();
  if (!S)
    return;
  int A = 4, B = 12;
  switch (FOwner && FOwner->ProgramSettings() ? FOwner->ProgramSettings()->SkinNo : 0) {
  case 1: A = 13, B = 30; break;
  case 2:
  case 3: A = 6, B = 6; break;
  case 4:
  case 5: A = 2, B = 7; break;
  case 6: A = 2, B = 12; break;
  case 7:
  case 8: A = 3, B = 12; break;
  default: break;
  }
  const QRect M = S->geometry();
  const int ScrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  move(M.right() + 1 - A - ScrollBar - 12 - frameGeometry().width(), M.top() + B + 22);
}

void TTextOptionsWin::showEvent(QShowEvent *Event) {
  QWidget::showEvent(Event);
  PlaceAwayFromEditor();
}

// Tries above the editor first, then below. With the monitor top at 0, a bar 60 high and an editor
// from y 50 to 150, the place above would be 50 - 60 - 30 = -40 and is raised to 0. That still
// overlaps, so the bar goes to 150 + 80 = 230, or higher if the view ends sooner. Only y changes.
// An empty editor rectangle leaves the bar where it is.
void TTextOptionsWin::PlaceAwayFromEditor() {
  if (!View)
    return;
  const TRect B = View->GetTextEditBounds();
  if (B.Right <= B.Left || B.Bottom <= B.Top)
    return;
  const QPoint TL = View->viewport()->mapToGlobal(QPoint(B.Left, B.Top));
  const QRect Editor(TL, QSize(B.Right - B.Left, B.Bottom - B.Top));
  QScreen *S = screen() ? screen() : MainFormScreen();
  const int MonitorTop = S ? S->geometry().top() : 0;
  const int H = frameGeometry().height();
  // Counts 20 pixels below the bar as part of it, so a bar that nearly touches the editor is moved
  // too.
  const auto Overlaps = [&] { return frameGeometry().adjusted(0, 0, 0, 20).intersects(Editor); };
  if (Overlaps()) {
    move(x(), std::max(MonitorTop, Editor.top() - H - 30));
    if (Overlaps()) {
      const int ViewBottom = View->viewport()->mapToGlobal(QPoint(0, View->viewport()->height())).y();
      move(x(), std::min(ViewBottom - H, Editor.bottom() + 1 + 80));
    }
  }
  raise();
}

// MatchFixedString ignores case. If both lookups fail, index -1 clears the selection;
// setCurrentIndex does not emit activated, so nothing is applied to the text.
void TTextOptionsWin::SelectFontName(const QString &Face) {
  int Index = FontName->findText(Face.left(32), Qt::MatchFixedString);
  // A face that is not installed shows as the font the system draws in its place.
  if (Index < 0 && !Face.isEmpty())
    Index = FontName->findText(QFontInfo(QFont(Face)).family().left(32), Qt::MatchFixedString);
  FontName->setCurrentIndex(Index);
}

void TTextOptionsWin::SetFontSizeValue(int Size) {
  // The earlier state is restored instead of false, because ShowCharInfo and BntFontClick call
  // this while they hold Loading themselves.
  const bool Was = Loading;
  Loading = true;
  FontSize->setEditText(QString::number(Size));
  FontSizeUpDown = Size;
  Loading = Was;
}

// Takes the layer's code, where 1 is right and 2 is centre; any other code but 0 presses
// justified.
void TTextOptionsWin::PressLayerAlign(int Align) {
  QToolButton *B = Align == 0 ? LeftAlign : Align == 1 ? RightAlign : Align == 2 ? CenterAlign : JustifyAlign;
  B->setChecked(true);
}

int TTextOptionsWin::LayerAlign() const {
  if (LeftAlign->isChecked())
    return 0;
  if (CenterAlign->isChecked())
    return 2;
  if (RightAlign->isChecked())
    return 1;
  return 3;
}

TFont TTextOptionsWin::ControlsFont() const {
  TFont F;
  F.Name = FontName->currentText();
  // The up-down's position keeps the last number entered, even while the size field is empty.
  F.Size = FontSizeUpDown;
  F.Color = ColorSelect->Color();
  if (BoldButton->isChecked())
    F.Style |= fsBold;
  if (ItalicButton->isChecked())
    F.Style |= fsItalic;
  if (UnderlineButton->isChecked())
    F.Style |= fsUnderline;
  return F;
}

// Loading is cleared after the catch, so an exception leaves the bar usable with whatever was set
// up to then. The remembered styles are refreshed with the buttons, which lets the next click
// invert the style at the caret.
void TTextOptionsWin::ShowCharInfo() {
  if (Loading || !View)
    return;
  Loading = true;
  try {
    std::unique_ptr<TPxMemoEditCharInfo> Info(View->GetTextEditCharInfo());
    SelectFontName(Info->Font.Name);
    SetFontSizeValue(Info->Font.Size);
    FBold = Info->Font.Style.testFlag(fsBold);
    FItalic = Info->Font.Style.testFlag(fsItalic);
    FUnderline = Info->Font.Style.testFlag(fsUnderline);
    BoldButton->setChecked(FBold);
    ItalicButton->setChecked(FItalic);
    UnderlineButton->setChecked(FUnderline);
    ColorSelect->SetColor(Info->Font.Color);
    PressLayerAlign(Info->Align);
  } catch (...) {
  }
  Loading = false;
}

// Does nothing while Loading is set, so a caller that holds it must release it first. The new
// format is always filled in completely from the controls, whichever of them was the sender.
void TTextOptionsWin::Controls2Text(QObject *Sender) {
  if (Loading || !View)
    return;
  Loading = true;
  try {
    std::unique_ptr<TPxMemoEditCharInfo> Info(View->GetTextEditCharInfo());
    auto *Button = qobject_cast<QToolButton *>(Sender);
    const bool Style = Button && (Button == BoldButton || Button == ItalicButton || Button == UnderlineButton);
    const bool Align =
        Button && (Button == LeftAlign || Button == CenterAlign || Button == RightAlign || Button == JustifyAlign);
    if (Style) {
      // Qt has flipped the button before clicked arrives, so the new state comes from the
      // remembered one. If FBold is false, a click on Bold checks the button, sets FBold to true
      // and sends part 3.
      const bool Before = Button == BoldButton ? FBold : Button == ItalicButton ? FItalic : FUnderline;
      Button->setChecked(!Before);
      FBold = BoldButton->isChecked();
      FItalic = ItalicButton->isChecked();
      FUnderline = UnderlineButton->isChecked();
    } else if (Align) {
      Button->setChecked(true);
    }
    TPxMemoEditCharInfo New;
    New.Font.Style = {};
    if (BoldButton->isChecked())
      New.Font.Style |= fsBold;
    if (ItalicButton->isChecked())
      New.Font.Style |= fsItalic;
    if (UnderlineButton->isChecked())
      New.Font.Style |= fsUnderline;
    New.Font.Name = FontName->currentText();
    bool Ok = false;
    const int Size = FontSize->currentText().trimmed().toInt(&Ok);
    // An empty size field gives 16, for example when Bold is clicked before a new size has been
    // typed.
    New.Font.Size = Ok ? Size : 16;
    New.Font.Color = ColorSelect->Color();
    New.Align = uint8_t(LayerAlign());
    // Tells View which part of the full format changed. The three ways to change the size share 2
    // and the three style buttons share 3; an unknown sender gives 0.
    const int Part = Sender == FontName ? 1
                     : Sender == FontSize || Sender == FontSizeUp || Sender == FontSizeDown ? 2
                     : Style ? 3
                     : Sender == ColorSelect ? 4
                     : Sender == BntFont ? 5
                     : Align ? 6
                             : 0;
    View->ApplyTextEditCharInfo(&New, Part);
  } catch (...) {
  }
  Loading = false;
  // Typing 24 applies 2 and then 24. Moving the focus after the first digit would send the second
  // one into the text.
  if (Sender != FontSize)
    FocusView();
}

void TTextOptionsWin::StyleButtonClick(QToolButton *Button) {
  Controls2Text(Button);
}

void TTextOptionsWin::AlignButtonClick(QToolButton *Button) {
  Controls2Text(Button);
}

// The in-place editor gets the focus only while editing is on and it is visible; otherwise the
// view itself does.
void TTextOptionsWin::FocusView() {
  if (View)
    SafeSetFocus(View->IsTextEditing() && View->TextEditor()->isVisible() ? static_cast<QWidget *>(View->TextEditor())
                                                                          : View);
}

void TTextOptionsWin::ColorSelectClick() {
  if (Loading)
    return;
  ColorSelect->Pick();
  Controls2Text(ColorSelect);
}

// The dialog starts from the controls' present state, with size 8 when the field holds no positive
// number. Colour and alignment are not taken from it.
void TTextOptionsWin::BntFontClick() {
  if (Loading)
    return;
  try {
    QFont F(FontName->currentText());
    bool Ok = false;
    const int Size = FontSize->currentText().trimmed().toInt(&Ok);
    F.setPointSize(Ok && Size > 0 ? Size : 8);
    F.setBold(BoldButton->isChecked());
    F.setItalic(ItalicButton->isChecked());
    F.setUnderline(UnderlineButton->isChecked());
    bool Accepted = false;
    if (FontHook())
      Accepted = FontHook()(F);
    else
      F = QFontDialog::getFont(&Accepted, F, this, QStringLiteral("Font"));
    if (Accepted) {
      Loading = true;
      SelectFontName(F.family());
      // pointSize() is -1 for a font sized in pixels; 8 is used then.
      SetFontSizeValue(F.pointSize() > 0 ? F.pointSize() : 8);
      FBold = F.bold();
      FItalic = F.italic();
      FUnderline = F.underline();
      BoldButton->setChecked(FBold);
      ItalicButton->setChecked(FItalic);
      UnderlineButton->setChecked(FUnderline);
      // Has to be released before the next call, which would otherwise return at once and leave
      // the text unchanged.
      Loading = false;
      Controls2Text(BntFont);
    }
  } catch (...) {
    // Without this, an exception between setting and clearing the flag would leave the bar
    // ignoring all later input.
    Loading = false;
  }
  FocusView();
}

// Runs on every change of the text. A whole number other than 0 is applied at once; anything else,
// such as "12." or "0", empties the field, while FontSizeUpDown keeps the last good size.
void TTextOptionsWin::FontSizeChange() {
  if (Loading)
    return;
  bool Ok = false;
  const int Size = FontSize->currentText().trimmed().toInt(&Ok);
  if (Ok && Size != 0) {
    FontSizeUpDown = Size;
    Controls2Text(FontSize);
    return;
  }
  // Emptying the field changes its text, which would call this handler again.
  Loading = true;
  FontSize->setEditText(QString());
  Loading = false;
  FontSize->setFocus();
}

void TTextOptionsWin::UpDownClick(int Step) {
  if (Loading)
    return;
  // Steps from the stored position, not from the field's text, and stops at 0: after 24 has been
  // typed, one step up gives 25.
  FontSizeUpDown = std::max(0, FontSizeUpDown + Step);
  // Keeps FontSizeChange out, so the size is applied once, by the call below.
  Loading = true;
  FontSize->setEditText(QString::number(FontSizeUpDown));
  Loading = false;
  Controls2Text(Step > 0 ? FontSizeUp : FontSizeDown);
}

// Escape pressed in the bar ends the text edit. It is consumed even when no view is set; other
// keys get Qt's normal handling.
void TTextOptionsWin::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    if (View)
      View->EndTextEdit();
    return;
  }
  QWidget::keyPressEvent(Event);
}
