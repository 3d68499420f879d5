/*
 * Edits the text shown over the slides and previews it on a sample picture. FormShow loads the
 * settings into the controls, CurrentStyle gathers the controls into a TSlideTextStyle, and
 * UpdatePreview renders that style into layer 1 of ImgView1, above the gradient base. Edits reach
 * it through Changed, which does nothing while FReady is false; methods that set several controls
 * clear that flag for the duration, so the preview is drawn once. Opacity skips this path and
 * changes the layer alone, and dragging the layer writes back into X and Y. FSettings is written
 * only when OK is clicked.
 */
#include "SlideShowTextSettings.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/InfoVariables.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"
#include "platform/FileDialogs.h"
#include "platform/Messager.h"
#include "platform/SaveFileDialog.h"
#include "platform/ModalForm.h"
#include "platform/WindowUtils.h"

namespace {

// Size of the view and of the base picture in it. Both use the same figures, so the picture fills
// the view exactly.
constexpr int PreviewWidth = 701, PreviewHeight = 236;

// Four lines aligned left, centred or right: the alignment buttons' icons.
QIcon AlignIcon(int Align, const QColor &Color) {
  QPixmap P(16, 16);
  P.fill(Qt::transparent);
  QPainter G(&P);
  const int Widths[] = {14, 9, 12, 7};
  for (int I = 0; I < 4; ++I) {
    const int W = Widths[I];
    // Left lines start at 1, right lines end at 15, and centred ones split the rest. For the width
    // 9 that gives X = 1, (16 - 9) / 2 = 3 or 15 - 9 = 6. The rows start at 2, 6, 10 and 14, each
    // 2 high, which just fits the 16 pixels.
    const int X = Align == 0 ? 1 : Align == 1 ? (16 - W) / 2 : 15 - W;
    G.fillRect(X, 2 + I * 4, W, 2, Color);
  }
  return QIcon(P);
}

QToolButton *AlignButton(const char *Name, int Align, const QString &Hint, QWidget *Parent) {
  auto *B = Named(new QToolButton(Parent), Name);
  // The lines take the parent's text colour, so the icon stays readable on a dark palette as well
  // as a light one.
  B->setIcon(AlignIcon(Align, Parent->palette().color(QPalette::WindowText)));
  B->setToolTip(Hint);
  B->setCheckable(true);
  B->setAutoRaise(true);
  B->setFixedSize(26, 24);
  return B;
}

// Describes a font for FontStyleLabel, with a leading space and the set styles appended in a fixed
// order. Arial at size 12 in bold italic gives " Arial,12, Bold, Italic".
QString FontText(const TFont &F) {
  QString T = QLatin1Char(' ') + F.Name + QLatin1Char(',') + QString::number(F.Size);
  if (F.Style.testFlag(fsBold))
    T += QStringLiteral(", Bold");
  if (F.Style.testFlag(fsItalic))
    T += QStringLiteral(", Italic");
  if (F.Style.testFlag(fsUnderline))
    T += QStringLiteral(", Underline");
  if (F.Style.testFlag(fsStrikeOut))
    T += QStringLiteral(", StrikeOut");
  return T;
}

} // namespace

TSlideTextStyle SlideTextStyleOf(const TProgramSettings &S) {
  return SlideTextStyleFromSettings(S);
}

TSlideShowTextSettings::TSlideShowTextSettings(TProgramSettings &Settings, QWidget *Parent)
    : QDialog(Parent), FSettings(Settings) {
  BuildForm();
  FormCreate();
}

TSlideShowTextSettings::~TSlideShowTextSettings() = default;

void TSlideShowTextSettings::BuildForm() {
  setObjectName(QStringLiteral("SlideShowTextSettings"));
  setWindowTitle(QStringLiteral("Slide Show Text Settings"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  MemoText = Named(new QTextEdit(this), "MemoText");
  // Pasted text loses its formatting, in keeping with the settings, which hold one plain string
  // with one font for all of it.
  MemoText->setAcceptRichText(false);
  MemoText->setLineWrapMode(QTextEdit::NoWrap);
  MemoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoText->setStyleSheet(QStringLiteral("QTextEdit { background: white; color: black; }"));
  MemoText->setFixedHeight(96);
  TextInsertVariable = Named(new QPushButton(QStringLiteral("Insert a Variable"), this), "TextInsertVariable");
  TextInsertVariable->setAutoDefault(false);
  BntLeft = AlignButton("BntLeft", 0, QStringLiteral("Align Left"), this);
  BntCenter = AlignButton("BntCenter", 1, QStringLiteral("Center"), this);
  BntRight = AlignButton("BntRight", 2, QStringLiteral("Align Right"), this);
  ChkTextShadow = Named(new QCheckBox(QStringLiteral("Shadow"), this), "ChkTextShadow");
  TextColor = Named(new TColorPanel(this), "TextColor");
  TextColor->setToolTip(QStringLiteral("Font Color"));
  TextColor->setFixedSize(40, 22);
  ChkTextUseBackGround = Named(new QCheckBox(QStringLiteral("Background"), this), "ChkTextUseBackGround");
  TextBackground = Named(new TColorPanel(this), "TextBackground");
  TextBackground->setToolTip(QStringLiteral("Background Color"));
  TextBackground->setFixedSize(40, 22);
  ChkTextRound = Named(new QCheckBox(QStringLiteral("Round Corner"), this), "ChkTextRound");
  BntTextFont = Named(new QPushButton(QStringLiteral("Font"), this), "BntTextFont");
  BntTextFont->setAutoDefault(false);
  FontStyleLabel = Named(new QLabel(this), "FontStyleLabel");
  // This label stays hidden and only carries the chosen font at its real size. BntTextFontClick
  // starts from it because MemoText shows the font at a limited size.
  MemoText1 = Named(new QLabel(QStringLiteral("abc"), this), "MemoText1");
  MemoText1->hide();
  TextPositionList = Named(new QComboBox(this), "TextPositionList");
  // SS_TextPosition stores the row number, 0 to 6, so the order of these entries must not change.
  TextPositionList->addItems({QStringLiteral("Top-Left"), QStringLiteral("Top-Center"), QStringLiteral("Top-Right"),
                              QStringLiteral("Center"), QStringLiteral("Bottom-Left"), QStringLiteral("Bottom-Center"),
                              QStringLiteral("Bottom-Right")});
  TextX = Named(new QSpinBox(this), "TextX");
  TextY = Named(new QSpinBox(this), "TextY");
  for (QSpinBox *S : {TextX, TextY})
    S->setRange(-1000, 1000);
  TextTransparentSlide = Named(new QSlider(Qt::Horizontal, this), "TextTransparentSlide");
  TextTransparentSlide->setRange(0, 100);
  TextTransparentSlide->setToolTip(QStringLiteral("Opacity"));
  TextTransparentEdit = Named(new QSpinBox(this), "TextTransparentEdit");
  TextTransparentEdit->setRange(0, 100);
  TextTransparentEdit->setSuffix(QStringLiteral(" %"));

  TextPanel = Named(new QFrame(this), "TextPanel");
  TextPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  ImgView1 = Named(new TImgView(TextPanel), "ImgView1");
  ImgView1->SetScrollBars(ivsbNone);
  ImgView1->setFrameStyle(QFrame::NoFrame);
  // The size is fixed so that GetPreviewPosition can rely on width and height before the dialog
  // has been laid out.
  ImgView1->setFixedSize(PreviewWidth, PreviewHeight);
  auto *PanelLayout = new QHBoxLayout(TextPanel);
  PanelLayout->setContentsMargins(1, 1, 1, 1);
  PanelLayout->addWidget(ImgView1);

  BntOK = Named(new QPushButton(QStringLiteral("OK"), this), "BntOK");
  BntOK->setDefault(true);
  BntCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "BntCancel");
  for (QPushButton *B : {BntOK, BntCancel}) {
    B->setMinimumWidth(84);
    B->setAutoDefault(false);
  }

  // Layout: the template with its tools on the right, the placement row, the preview, buttons.
  auto *Tools = new QGridLayout;
  Tools->setHorizontalSpacing(8);
  Tools->setVerticalSpacing(6);
  auto *AlignRow = new QHBoxLayout;
  AlignRow->setSpacing(2);
  AlignRow->addWidget(BntLeft);
  AlignRow->addWidget(BntCenter);
  AlignRow->addWidget(BntRight);
  AlignRow->addSpacing(10);
  AlignRow->addWidget(ChkTextShadow);
  AlignRow->addWidget(TextColor);
  AlignRow->addStretch(1);
  Tools->addWidget(TextInsertVariable, 0, 0);
  Tools->addLayout(AlignRow, 1, 0);
  auto *BackRow = new QHBoxLayout;
  BackRow->setSpacing(8);
  BackRow->addWidget(ChkTextUseBackGround);
  BackRow->addWidget(TextBackground);
  BackRow->addWidget(ChkTextRound);
  BackRow->addStretch(1);
  Tools->addLayout(BackRow, 2, 0);
  auto *FontRow = new QHBoxLayout;
  FontRow->setSpacing(8);
  FontRow->addWidget(BntTextFont);
  FontRow->addWidget(FontStyleLabel, 1);
  Tools->addLayout(FontRow, 3, 0);
  auto *Top = new QHBoxLayout;
  Top->setSpacing(12);
  Top->addWidget(MemoText, 1);
  Top->addLayout(Tools);

  auto *Place = new QHBoxLayout;
  Place->setSpacing(8);
  auto *PosLabel = Named(new QLabel(QStringLiteral("Position:"), this), "Label1");
  auto *XLabel = Named(new QLabel(QStringLiteral("X:"), this), "Label2");
  auto *YLabel = Named(new QLabel(QStringLiteral("Y:"), this), "Label3");
  auto *OpacityLabel = Named(new QLabel(QStringLiteral("Opacity:"), this), "Label4");
  Place->addWidget(PosLabel);
  Place->addWidget(TextPositionList);
  Place->addSpacing(8);
  Place->addWidget(XLabel);
  Place->addWidget(TextX);
  Place->addWidget(YLabel);
  Place->addWidget(TextY);
  Place->addSpacing(8);
  Place->addWidget(OpacityLabel);
  Place->addWidget(TextTransparentSlide, 1);
  Place->addWidget(TextTransparentEdit);

  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);

  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(10, 10, 10, 10);
  Main->setSpacing(8);
  Main->addLayout(Top);
  Main->addLayout(Place);
  Main->addWidget(TextPanel, 0, Qt::AlignHCenter);
  Main->addLayout(Buttons);

  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  // The buttons are checkable but not grouped, so a click toggles only the one clicked.
  // SetMemoAlign then sets all three, which also checks the current one again if the user clicked
  // it off.
  connect(BntLeft, &QToolButton::clicked, this, [this] { SetMemoAlign(0); });
  connect(BntCenter, &QToolButton::clicked, this, [this] { SetMemoAlign(1); });
  connect(BntRight, &QToolButton::clicked, this, [this] { SetMemoAlign(2); });
  connect(MemoText, &QTextEdit::textChanged, this, [this] { Changed(); });
  connect(ChkTextShadow, &QCheckBox::clicked, this, [this] { Changed(); });
  connect(ChkTextRound, &QCheckBox::clicked, this, [this] { Changed(); });
  // The background colour and the round corners matter only with a background, so both controls
  // are hidden without one. FormShow does the same from the settings, since setChecked does not
  // emit clicked.
  connect(ChkTextUseBackGround, &QCheckBox::clicked, this, [this] {
    TextBackground->setVisible(ChkTextUseBackGround->isChecked());
    ChkTextRound->setVisible(ChkTextUseBackGround->isChecked());
    Changed();
  });
  // P is captured by value because the handler runs long after the loop variable is gone.
  for (TColorPanel *P : {TextColor, TextBackground})
    P->OnClick = [this, P] {
      QColor C = ToQColor(P->Color());
      if (!ExecuteColorDialog(C, QString(), this))
        return;
      P->SetColor(RGB(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue())));
      Changed();
    };
  // activated comes from the user's choice only, not from setCurrentIndex. FormShow can therefore
  // select the stored position without TextPositionListClick resetting the offsets.
  connect(TextPositionList, &QComboBox::activated, this, [this] { TextPositionListClick(); });
  connect(TextX, &QSpinBox::valueChanged, this, [this] { Changed(); });
  connect(TextY, &QSpinBox::valueChanged, this, [this] { Changed(); });
  connect(TextTransparentSlide, &QSlider::valueChanged, this, [this] { TextTransparentSlideChange(); });
  connect(TextTransparentEdit, &QSpinBox::valueChanged, this, [this] { TextTransparentEditChange(); });
  connect(BntTextFont, &QPushButton::clicked, this, [this] { BntTextFontClick(); });
  connect(TextInsertVariable, &QPushButton::clicked, this, [this] { TextInsertVariableClick(); });
}

void TSlideShowTextSettings::FormCreate() {
  if (MainWin)
    MainWin->ApplyLanguage(this);
  ImgView1->SetEnableAlphaChannel(true);
  // The preview's base image: the view's size, a grey gradient the text is judged against.
  QImage Base(PreviewWidth, PreviewHeight, QImage::Format_ARGB32);
  {
    // The inner block ends the painter before the pixels of Base are read below.
    QPainter P(&Base);
    QLinearGradient G(0, 0, 0, PreviewHeight);
    G.setColorAt(0, QColor(96, 110, 128));
    G.setColorAt(1, QColor(214, 220, 228));
    P.fillRect(Base.rect(), G);
  }
  TPxBitmap *B = ImgView1->PxBitmap();
  B->Allocate(PreviewWidth, PreviewHeight, pxRGB24);
  for (int Y = 0; Y < PreviewHeight; ++Y)
    for (int X = 0; X < PreviewWidth; ++X) {
      // Copies the gradient into the view's bitmap pixel by pixel, because the two formats differ:
      // Base has 32 bits per pixel, the view's bitmap three bytes in the order blue, green, red.
      const QRgb C = Base.pixel(X, Y);
      *B->GetPixelRGB24Address(X, Y) = TPxPixelBGR24{uint8_t(qBlue(C)), uint8_t(qGreen(C)), uint8_t(qRed(C))};
    }
  ImgView1->Update();
  // Lets the user drag the text in the preview. ImgView1LayerNotify turns the new place into X and
  // Y.
  ImgView1->SetMouseInteract(miMoveLayers);
  ImgView1->OnLayerNotify = [this](QObject *, int Layer, TImgViewLayerEvent) { ImgView1LayerNotify(Layer); };
  // Both wheel directions are reported as handled, so that the wheel does not act on the preview.
  ImgView1->OnMouseWheelUp = [](QObject *, TShiftState, TPoint, bool &Handled) { Handled = true; };
  ImgView1->OnMouseWheelDown = [](QObject *, TShiftState, TPoint, bool &Handled) { Handled = true; };
  // The menu has no parent widget, so FVariableMenu is its only owner and frees it with the
  // dialog. A picked entry comes back through InsertVariable.
  FVariableMenu = std::make_unique<QMenu>();
  BuildInsertVariableMenu(FVariableMenu.get(), false, true, [this](QAction *A) { InsertVariable(A); });
}

// Loads the settings with FReady off, so that the many value changes below do not each render the
// preview. It is switched on even if loading fails part way, and one full update follows.
void TSlideShowTextSettings::FormShow() {
  FReady = false;
  try {
    const TProgramSettings &S = FSettings;
    const QSize Hint = sizeHint();
    if (MainWin) {
      MainWin->SetFormClientSize(this, std::max(720, Hint.width()), std::max(404, Hint.height()));
      MainWin->CenterOnMainMonitor(this);
    }
    // A stored position outside 0 to 6 selects 6, Bottom-Right.
    TextPositionList->setCurrentIndex(S.SS_TextPosition >= 0 && S.SS_TextPosition <= 6 ? S.SS_TextPosition : 6);
    MemoText->setPlainText(S.SS_Text);
    // Alignment belongs to the paragraphs, so the text has to be in place first. A stored value
    // other than 0 and 1 becomes 2, right.
    SetMemoAlign(S.SS_TextAlign == 0 ? 0 : S.SS_TextAlign == 1 ? 1 : 2);
    TFont F;
    F.Name = S.SS_TextFont;
    F.Size = S.SS_TextSize;
    F.Style = S.SS_TextStyle;
    SetChosenFont(F);
    ChkTextShadow->setChecked(S.SS_TextShadow);
    TextColor->SetColor(S.SS_TextColor);
    ChkTextUseBackGround->setChecked(S.SS_TextBackground);
    TextBackground->SetColor(S.SS_TextBackgroundColor);
    TextBackground->setVisible(S.SS_TextBackground);
    ChkTextRound->setChecked(S.SS_TextRound);
    ChkTextRound->setVisible(S.SS_TextBackground);
    TextX->setValue(S.SS_TextX);
    TextY->setValue(S.SS_TextY);
    // SS_TextTrans holds the opacity in percent. SlideTextTransparency converts it to the layer's
    // own measure.
    TextTransparentSlide->setValue(S.SS_TextTrans);
    TextTransparentEdit->setValue(S.SS_TextTrans);
  } catch (...) {
  }
  FReady = true;
  UpdatePreview(true);
}

// Keeps the font in three places: FFont holds what is saved and rendered, MemoText1 the real size
// for the font dialog, and MemoText a version that can be edited comfortably.
void TSlideShowTextSettings::SetChosenFont(const TFont &Font) {
  FFont = Font;
  QFont Q = Font.ToQFont();
  Q.setStyleStrategy(QFont::PreferAntialias);
  MemoText1->setFont(Q);
  QFont Memo = Q;
  // Only the editor's display is limited, to 10 to 28 pixels. A 60 pixel font appears there at 28,
  // while FFont and the preview keep the real size.
  Memo.setPixelSize(std::clamp(Font.PixelSize(), 10, 28));
  MemoText->setFont(Memo);
  FontStyleLabel->setText(FontText(Font));
}

int TSlideShowTextSettings::MemoAlign() const {
  return FAlign;
}

// Applies one alignment to the whole text, since the settings hold a single value. Values outside
// 0 to 2 are clamped.
void TSlideShowTextSettings::SetMemoAlign(int Align) {
  FAlign = std::clamp(Align, 0, 2);
  const Qt::Alignment A = FAlign == 0 ? Qt::AlignLeft : FAlign == 1 ? Qt::AlignHCenter : Qt::AlignRight;
  // Changing paragraph formats makes the editor emit textChanged, so FReady is off meanwhile. The
  // former value is restored, not plain true, because FormShow calls this while it is still
  // loading.
  const bool Was = FReady;
  FReady = false;
  QTextCursor C = MemoText->textCursor();
  // Selecting the whole document moves the cursor. Its position is remembered and set again, so
  // the caret stays where the user left it, though without a selection.
  const int Pos = C.position();
  C.select(QTextCursor::Document);
  QTextBlockFormat Format;
  Format.setAlignment(A);
  C.mergeBlockFormat(Format);
  C.setPosition(Pos);
  MemoText->setTextCursor(C);
  MemoText->setAlignment(A);
  BntLeft->setChecked(FAlign == 0);
  BntCenter->setChecked(FAlign == 1);
  BntRight->setChecked(FAlign == 2);
  FReady = Was;
  Changed();
}

// Takes the style from the controls, not from FSettings, so the preview shows edits that are not
// saved. The font comes from FFont because the editor's font may be limited in size.
TSlideTextStyle TSlideShowTextSettings::CurrentStyle() const {
  TSlideTextStyle T;
  T.Text = MemoText->toPlainText();
  T.Align = FAlign;
  T.Position = TextPositionList->currentIndex();
  T.Shadow = ChkTextShadow->isChecked();
  T.Color = TextColor->Color();
  T.X = TextX->value();
  T.Y = TextY->value();
  T.Background = ChkTextUseBackGround->isChecked();
  T.BackgroundColor = TextBackground->Color();
  T.Round = ChkTextRound->isChecked();
  T.FontName = FFont.Name;
  T.FontStyle = FFont.Style;
  T.FontSize = FFont.Size;
  T.Opacity = TextTransparentEdit->value();
  return T;
}

void TSlideShowTextSettings::Changed() {
  if (FReady)
    UpdatePreview(true);
}

void TSlideShowTextSettings::RenderPreviewText() {
  const TSlideTextStyle Style = CurrentStyle();
  // toPlainText separates paragraphs with a newline, so "A\nB" becomes two lines. Empty lines are
  // kept, and an empty text still gives one empty line.
  FPreviewBitmap = RenderPreviewTextBlock(Style.Text.split(QLatin1Char('\n')), Style);
  FontStyleLabel->setText(FontText(FFont));
}

TPoint TSlideShowTextSettings::GetPreviewPosition() const {
  const TSlideTextStyle Style = CurrentStyle();
  // The view's own (fixed) size: its client area is laid out only once the dialog shows.
  return SlideTextPosition(Style.Position, FPreviewBitmap.width(), FPreviewBitmap.height(), ImgView1->width(),
                           ImgView1->height(), Style.Shadow, false, Style.X, Style.Y);
}

void TSlideShowTextSettings::UpdatePreview(bool Render) {
  try {
    // Renders again on request or when there is no bitmap yet; otherwise the last bitmap is
    // reused.
    if (Render || FPreviewBitmap.isNull())
      RenderPreviewText();
    auto Layer = MakeSlideTextLayer(FPreviewBitmap, CurrentStyle());
    // If no layer could be made, the one already shown stays in place.
    if (!Layer)
      return;
    // Layer 0 is the base picture and layer 1 the text. The old text layer goes first, so that the
    // new one gets index 1, which the opacity and drag handlers rely on.
    if (ImgView1->LayersCount() > 1)
      ImgView1->LayersRemove(1);
    const int Index = ImgView1->LayersAdd(Layer->GetWidth(), Layer->GetHeight());
    TImgViewLayer *L = ImgView1->Layer(Index);
    // The width and height had to be read before this line, because the move leaves Layer empty.
    L->Bitmap = std::move(Layer);
    L->Transparency = SlideTextTransparency(TextTransparentEdit->value());
    const TPoint P = GetPreviewPosition();
    L->PosX = P.X;
    L->PosY = P.Y;
    ImgView1->SetLayersCurrent(0);
    ImgView1->Invalidate();
  } catch (...) {
  }
}

// X and Y are offsets from the chosen position, so a new position starts with both at 0. FReady is
// off while they change, and the preview is drawn once at the end.
void TSlideShowTextSettings::TextPositionListClick() {
  const bool Was = FReady;
  FReady = false;
  TextX->setValue(0);
  TextY->setValue(0);
  FReady = Was;
  Changed();
}

void TSlideShowTextSettings::TextTransparentSlideChange() {
  // The comparison ends the exchange between slider and spin box: moving the slider from 50 to 80
  // sets the edit to 80, whose handler finds the two equal and goes on to update the layer.
  if (TextTransparentEdit->value() != TextTransparentSlide->value())
    TextTransparentEdit->setValue(TextTransparentSlide->value());
}

void TSlideShowTextSettings::TextTransparentEditChange() {
  if (TextTransparentSlide->value() != TextTransparentEdit->value())
    TextTransparentSlide->setValue(TextTransparentEdit->value());
  // Opacity is a property of the layer, so the text is not rendered again. There is no layer 1
  // until the first UpdatePreview, for example while FormShow loads the value, and then nothing is
  // done.
  if (TImgViewLayer *L = ImgView1->Layer(1)) {
    L->Transparency = SlideTextTransparency(TextTransparentEdit->value());
    ImgView1->Invalidate();
  }
}

void TSlideShowTextSettings::BntTextFontClick() {
  QFont F = MemoText1->font();
  TColor Color = TextColor->Color();
  if (!ExecuteFontDialog(F, Color, this))
    return;
  TextColor->SetColor(Color);
  TFont Chosen;
  Chosen.Name = F.family();
  // A QFont set in pixels reports a point size of -1 or less than 1, and its pixels are then
  // converted at 96 per inch: 16 pixels give 16 * 72 / 96 = 12 points. The result is at least 1.
  Chosen.Size = F.pointSize() > 0 ? F.pointSize() : std::max(1, int(std::lround(F.pixelSize() * 72.0 / 96.0)));
  Chosen.Style = {};
  if (F.bold())
    Chosen.Style |= fsBold;
  if (F.italic())
    Chosen.Style |= fsItalic;
  if (F.underline())
    Chosen.Style |= fsUnderline;
  if (F.strikeOut())
    Chosen.Style |= fsStrikeOut;
  SetChosenFont(Chosen);
  Changed();
}

void TSlideShowTextSettings::ImgView1LayerNotify(int Layer) {
  TImgViewLayer *L = ImgView1->Layer(Layer);
  if (Layer != 1 || !L)
    return;
  TSlideTextStyle Style = CurrentStyle();
  // Reverses GetPreviewPosition: the position is worked out with zero offsets, and the distance
  // from it to the dragged layer becomes X and Y. With a base X of 500 and the layer at 480, TextX
  // becomes -20.
  const TPoint Base = SlideTextPosition(Style.Position, FPreviewBitmap.width(), FPreviewBitmap.height(),
                                        ImgView1->ClientWidth(), ImgView1->ClientHeight(), Style.Shadow, false, 0, 0);
  // With FReady on, setting X would call UpdatePreview, which removes the layer that is being
  // reported here, and L would no longer be valid for Y.
  const bool Was = FReady;
  FReady = false;
  TextX->setValue(L->PosX - Base.X);
  TextY->setValue(L->PosY - Base.Y);
  FReady = Was;
  ImgView1->SetLayersCurrent(0);
}

void TSlideShowTextSettings::InsertVariable(QAction *Item) {
  if (!Item)
    return;
  const QString Caption = Item->text();
  const qsizetype P = Caption.indexOf(QLatin1String("($"));
  if (P < 0)
    return;
  // A variable has one or two characters after "($", so it is 4 or 5 characters long with its
  // brackets. In a caption like "Name ($F)", P is 5 and the character at 8 is the closing bracket,
  // so 4 are taken; in "Name ($F1)" it is not, so 5 are.
  const int Length = P + 3 < Caption.size() && Caption[P + 3] == u')' ? 4 : 5;
  // Replaces the selection, if there is one. The editor's textChanged signal then updates the
  // preview.
  MemoText->textCursor().insertText(Caption.mid(P, Length));
}

void TSlideShowTextSettings::TextInsertVariableClick() {
  // popup returns at once, and the choice arrives later through InsertVariable.
  FVariableMenu->popup(QCursor::pos());
}

// Writes back the same settings FormShow loads, and does so before accept, so the caller finds
// them updated when the dialog returns. Cancel needs no undo, because nothing is stored earlier.
void TSlideShowTextSettings::BntOKClick() {
  TProgramSettings &S = FSettings;
  S.SS_TextPosition = TextPositionList->currentIndex();
  S.SS_Text = MemoText->toPlainText();
  S.SS_TextAlign = FAlign;
  S.SS_TextFont = FFont.Name;
  S.SS_TextStyle = FFont.Style;
  S.SS_TextSize = FFont.Size;
  S.SS_TextShadow = ChkTextShadow->isChecked();
  S.SS_TextColor = TextColor->Color();
  S.SS_TextX = TextX->value();
  S.SS_TextY = TextY->value();
  S.SS_TextBackground = ChkTextUseBackGround->isChecked();
  S.SS_TextBackgroundColor = TextBackground->Color();
  S.SS_TextRound = ChkTextRound->isChecked();
  S.SS_TextTrans = TextTransparentEdit->value();
  accept();
}

void TSlideShowTextSettings::BntCancelClick() {
  reject();
}
