/*
 * Edits a set of conversion options on ten tabbed pages, from resizing to borders. The constructor
 * builds the pages and wires them; each opening then copies the options record into the controls,
 * and OK checks the ticked pages and copies the controls back. Until such a store the controls
 * hold the working values, so resetting or loading a file changes the pages first and the record
 * only later. Visibility, tab marks and reset buttons are derived from the current control states
 * after each toggle. Messages are fetched by number from a string collection that the language
 * step can reach, with the English table as fallback.
 */
#include "batch/AdvancedOptions.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/OptionsInfo.h"
#include "app/SettingsWindow.h"
#include "settings/StringCollection30.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertTab.h"
#include "batch/BatchPageWidgets_p.h"
#include "batch/InputListModel.h"
#include "batch/PreviewForAdjustments.h"
#include "batch/OptionFiles.h"
#include "app/AppServices.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxNumbers.h"
#include "platform/FileDialogs.h"
#include "platform/Graphics.h"
#include "platform/Messager.h"
#include "platform/SaveFileDialog.h"
#include "platform/WindowUtils.h"
#include "platform/base/Exceptions.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"

namespace {

// Messages are used by their 1-based place: Msg(N) stands for entry N - 1, so Msg(7) is the DPI
// text. Inserting or moving an entry shifts the numbers used throughout the code below.
const char *const Texts[] = {
    "New size in Resize tab must be greater than 0.",
    "Percentage in Resize tab must be greater than 0.",
    "The number of pixels in Resize tab must be greater than 0.",
    "No function is selected in Rotate tab.",
    "Width and Height in Crop tab must be greater than 0.",
    "Width and Height in Canvas tab must be greater than 0.",
    "DPI must be greater than 0.",
    "No text is defined in Text tab.",
    "Image file does not exist in Watermark tab.",
    "Do you want to overwrite this file?",
    "Cannot read from the file, it may be corrupted.",
    "File does NOT exist.",
    "The \"Input List\" is empty. There is no image to preview!",
    "ccf",
    "Converter Configuration File (*.ccf)|*.ccf",
    "New Canvas Width:",
    "New Canvas Height:",
    "Add Space Horizontally:",
    "Add Space Vertically:",
    "Cannot save the options to \"%1%\": %2%",
    "The watermark image \"%1%\" cannot be loaded: %2%",
    "Cannot open \"%1%\": %2%",
};

// Through the frame's skinned box when there is one.
int Say(const QString &Text, TMsgDlgType Type, TMsgDlgButtons Buttons) {
  if (TAppServices *App = AppServicesOf(MainWin); App && App->GetMessager())
    return App->GetMessager()->MessageDlg(Text, Type, Buttons);
  return MessageDlg(Text, Type, Buttons);
}

// In the order of the ColorDepthRadio buttons: the place of a value here is the index of its
// button. LoadOptions and ApplyOptions both search this table, so the two orders must stay equal.
const int ColorDepths[9] = {167, 256, 128, 64, 32, 16, 8, 4, 2};

// Rounded to the nearest whole number, halves to even.
int RoundInt(double V) {
  // The clamp comes before the cast because converting a double outside the int range is
  // undefined. 2.5 becomes 2 and 3.5 becomes 4.
  return static_cast<int>(std::clamp(std::nearbyint(V), -2147483648.0, 2147483647.0));
}

// Tests the rounded value, so 0.5 counts as zero and is refused while 0.6 rounds to 1 and passes.
bool Positive(double V) {
  return RoundInt(V) > 0;
}

// The shortest decimal text of V, always with ".".
QString DecimalText(double V) {
  // Fifteen significant digits hide the noise of binary fractions, so a sum such as 0.1 + 0.2 is
  // written as 0.3.
  return QString::number(V, 'g', 15);
}

// "800 x 600" into width and height (800 and 600 when not numbers).
void ParseSize(const QString &Item, int &W, int &H) {
  // Without an "x" the index is -1: left(-1) then returns the whole text and mid(0, 10) its first
  // ten characters, so "500" reads as 500 by 500.
  const qsizetype X = Item.indexOf(QLatin1Char('x'));
  bool Ok = false;
  W = Item.left(X).trimmed().toInt(&Ok);
  // toInt gives 0 for text that is not a number, so success is told by the flag and not by the
  // value.
  if (!Ok)
    W = 800;
  H = Item.mid(X + 1, 10).trimmed().toInt(&Ok);
  if (!Ok)
    H = 600;
}

// The unticked icon is fully transparent but has the same size as the ticked one, so captions keep
// their place when a page is switched on or off.
QIcon TickIcon(bool On) {
  QPixmap P(10, 10);
  // A new pixmap has undefined contents and must be filled before it is drawn on or shown.
  P.fill(Qt::transparent);
  if (On) {
    QPainter G(&P);
    G.setRenderHint(QPainter::Antialiasing);
    G.setPen(Qt::NoPen);
    G.setBrush(QColor(46, 160, 67));
    G.drawEllipse(1, 1, 8, 8);
  }
  return QIcon(P);
}

// The tabs' side padding kept small, so that ten whole captions share the window's width.
class TNarrowTabStyle : public QProxyStyle {
public:
  // QProxyStyle takes ownership of its base style, so it gets a fresh instance made by name;
  // handing it the application's own style would give that away.
  explicit TNarrowTabStyle(QObject *Owner)
      : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
    // QWidget::setStyle does not take ownership, so the style is tied to the tab bar and freed
    // with it.
    setParent(Owner);
  }
  int pixelMetric(PixelMetric Metric, const QStyleOption *Option, const QWidget *Widget) const override {
    return Metric == PM_TabBarTabHSpace ? 12 : QProxyStyle::pixelMetric(Metric, Option, Widget);
  }
};

} // namespace

// The pages are built first, then the buttons, the language, the variable menu and the handlers.
// ConnectHandlers finds boxes and colour panels by searching the children, so it has to come after
// the pages. No options are read here; that waits for FormShow.
TAdvancedOptionsWindow::TAdvancedOptionsWindow(TOptionsInfo *Info, TAppServices *App, QWidget *Owner)
    : QDialog(Owner), FInfo(Info), FApp(App) {
  setObjectName(QStringLiteral("AdvancedOptionsWindow"));
  setWindowTitle(QStringLiteral("Advanced Options"));
  auto *Strings = new TMyStringCollection30(this);
  Strings->SetName(QStringLiteral("MyStringCollection"));
  // Stores the texts as properties S01 to S22 of the collection, the names Msg looks up. It
  // happens before ApplyLanguage, so the collection is already filled when the language is applied
  // to the window.
  for (int I = 0; I < int(std::size(Texts)); ++I)
    Strings->setProperty(QStringLiteral("S%1").arg(I + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                         QVariant::fromValue(AnsiString(QString::fromUtf8(Texts[I]))));

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  // Whole captions in the window's 820 pixels: narrow tabs with 10-pixel indicators.
  Pages->setElideMode(Qt::ElideNone);
  Pages->setUsesScrollButtons(false);
  Pages->setIconSize(QSize(10, 10));
  Pages->tabBar()->setStyle(new TNarrowTabStyle(Pages->tabBar()));
  // A skin whose sheet pads tabs by its own rule: here the captions' spaces pad them.
  if (qApp->styleSheet().contains(QLatin1String("QTabBar::tab")))
    Pages->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding-left: 0px; padding-right: 0px; }"));
  // The order of the tabs is relied on elsewhere: UpdateTabIcons marks them by position, and
  // AskPage and PagesChange use page numbers. A new page has to be entered in those places too.
  Pages->addTab(BuildResizePage(), QStringLiteral("Resize  "));
  Pages->addTab(BuildRotatePage(), QStringLiteral("Rotate  "));
  Pages->addTab(BuildCropPage(), QStringLiteral("Crop  "));
  Pages->addTab(BuildCanvasPage(), QStringLiteral("Canvas  "));
  Pages->addTab(BuildColorDepthPage(), QStringLiteral("Color Depth  "));
  Pages->addTab(BuildAdjustmentsPage(), QStringLiteral("Adjustments"));
  Pages->addTab(BuildDpiPage(), QStringLiteral("DPI"));
  Pages->addTab(BuildTextPage(), QStringLiteral("Text  "));
  Pages->addTab(BuildWatermarkPage(), QStringLiteral("Watermark  "));
  Pages->addTab(BuildBorderPage(), QStringLiteral("Border"));

  using batchpage::Button;
  BntOK = Button(this, "BntOK", "OK");
  BntOK->setDefault(true);
  BntCancel = Button(this, "BntCancel", "Cancel");
  ResetAll = Button(this, "ResetAll", "Reset all");
  LoadFromFile = Button(this, "LoadFromFile", "Load Options from File");
  SaveToFile = Button(this, "SaveToFile", "Save Options to File");
  BntPreview = Button(this, "BntPreview", "");
  BntPreview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  BntPreview->setToolTip(QStringLiteral("Conversion Preview"));
  for (QPushButton *B : {BntOK, BntCancel})
    B->setMinimumWidth(90);
  auto *Bar = new QHBoxLayout;
  Bar->setSpacing(8);
  for (QPushButton *B : {ResetAll, LoadFromFile, SaveToFile, BntPreview})
    Bar->addWidget(B);
  Bar->addStretch(1);
  Bar->addWidget(BntOK);
  Bar->addWidget(BntCancel);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(10, 10, 10, 10);
  Layout->setSpacing(10);
  Layout->addWidget(Pages, 1);
  Layout->addLayout(Bar);

  // FormCreate
  try {
    if (MainWin)
      MainWin->ApplyLanguage(this);
    FWatermarkBitmap = std::make_unique<TPxBitmap>();
    FVariableMenu = new QMenu(this);
    FVariableMenu->setObjectName(QStringLiteral("FVariableMenu"));
    BuildVariableMenu();
    ConnectHandlers();
    // Needed here because toggled signals come only on a change: boxes that start unticked would
    // otherwise leave their pages fully shown.
    UpdateVisibility(); // the pages as their unticked boxes show them, before the window is sized
  } catch (...) {
  }
  FCreated = true;
}

// Defaulted here and not in the class because deleting the bitmap held by the unique_ptr needs the
// complete type TPxBitmap.
TAdvancedOptionsWindow::~TAdvancedOptionsWindow() = default;

// Builds the property name with two digits, so 7 becomes "S07", and prefers the text found there
// over the table. An empty or absent property falls back to the English entry; a number outside
// the table gives whatever the property held, usually an empty string.
QString TAdvancedOptionsWindow::Msg(int N) const {
  const auto *S = findChild<TMyStringCollection30 *>(QStringLiteral("MyStringCollection"), Qt::FindDirectChildrenOnly);
  const QString V =
      S ? QString(S->property(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData())
                      .value<AnsiString>())
        : QString();
  return !V.isEmpty() || N < 1 || N > int(std::size(Texts)) ? V : QString::fromUtf8(Texts[N - 1]);
}

// Wires the controls to the handlers. It should run once, after the pages exist, since a second
// run would connect each signal twice.
void TAdvancedOptionsWindow::ConnectHandlers() {
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntPreview, &QPushButton::clicked, this, [this] { BntPreviewClick(); });
  connect(BntEffectsPreview, &QPushButton::clicked, this, [this] { BntEffectsPreviewClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  connect(ResetAll, &QPushButton::clicked, this, [this] { ResetAllClick(); });
  connect(SaveToFile, &QPushButton::clicked, this, [this] { SaveToFileClick(); });
  connect(LoadFromFile, &QPushButton::clicked, this, [this] { LoadFromFileClick(); });
  connect(BntEffectsReset, &QPushButton::clicked, this, [this] { BntEffectsResetClick(); });
  for (int I = 0; I < 10; ++I)
    connect(R[I], &QPushButton::clicked, this, [this, I] { R1Click(I + 1); });
  for (QSpinBox *S : {BrightEdit, ContrastEdit, HueEdit, SaturationEdit, LightnessEdit, RedEdit, GreenEdit, BlueEdit,
                      SharpEdit})
    connect(S, &QSpinBox::valueChanged, this, [this] { BrightEditChange(); });
  connect(GammaEdit, &QDoubleSpinBox::valueChanged, this, [this] { BrightEditChange(); });
  connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesChange(); });
  // The preset lists use activated, which comes from a choice by the user and not from code. The
  // handlers set the list back to row 0, and that must not call them again.
  connect(StandardSize, &QComboBox::activated, this, [this] { StandardSizeChange(); });
  connect(StandardSize2, &QComboBox::activated, this, [this] { StandardSize2Change(); });
  connect(StandardSize3, &QComboBox::activated, this, [this] { StandardSize3Change(); });
  connect(StandardPercentage, &QComboBox::activated, this, [this] { StandardPercentageChange(); });
  connect(SmartStandardSize, &QComboBox::activated, this, [this] { SmartStandardSizeChange(); });
  // Visibility follows every box and radio of the pages.
  for (QAbstractButton *B : findChildren<QAbstractButton *>())
    if (qobject_cast<QCheckBox *>(B) || qobject_cast<QRadioButton *>(B))
      connect(B, &QAbstractButton::toggled, this, [this] { UpdateVisibility(); });
  // One handler serves all colour panels; the captured pointer tells it which was clicked and so
  // which preview to redraw.
  for (TColorPanel *P : findChildren<TColorPanel *>())
    P->OnClick = [this, P] { TextColorClick(P); };
  ConnectPreviewHandlers();
}

void TAdvancedOptionsWindow::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // A window system's show (restored, mapped again) keeps the edits not yet stored.
  if (!Event->spontaneous())
    FormShow();
}

void TAdvancedOptionsWindow::done(int Result) {
  // The base class sets the result and hides the dialog first; only then does FormClose drop the
  // adjustment preview. OK and Cancel both pass through here.
  QDialog::done(Result);
  FormClose();
}

void TAdvancedOptionsWindow::FormClose() {
  // The next "Design and Preview" starts afresh from the Resize values and the list then shown.
  delete FAdjustPreview;
  // Set to null because each close deletes this pointer, and deleting null does nothing when no
  // new preview was made in between.
  FAdjustPreview = nullptr;
  // The owner may be another kind of window or none; the cast then gives null and the list flag is
  // left alone.
  if (auto *Window = qobject_cast<TBatchConvert *>(parentWidget()))
    if (Window->ConvertTab)
      Window->ConvertTab->InputList->ListChanged = true;
}

// Refills the controls from FInfo at each opening, so edits abandoned by Cancel do not come back.
// The two previews are redrawn last because they show the values just loaded.
void TAdvancedOptionsWindow::FormShow() {
  PlaceSharedForm(this, 820, 516);
  LoadOptions(FInfo);
  SafeSetFocus(BntOK);
  UpdateTextPreview(true);
  UpdateWatermarkPreview(true);
}

void TAdvancedOptionsWindow::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    BntCancelClick();
    return;
  }
  QDialog::keyPressEvent(Event);
}

// ---- Options into the controls and back

void TAdvancedOptionsWindow::LoadOptions(TOptionsInfo *Info) {
  // Copies a record into the controls. Apart from the watermark fields the record is only read,
  // and no pointer to it is kept, so callers may pass a temporary one. A null record leaves the
  // controls as they are.
  if (!Info)
    return;
  // Setting the boxes fires toggled again and again, and each signal runs UpdateVisibility. The
  // flag spares the pass over the reset buttons until all values are in.
  FLoading = true;
  try {
    const TOptionsInfo &I = *Info;
    ChkApplyResize->setChecked(I.UseResize);
    (I.InPixel ? ChkInPixel : I.InPercentage ? ChkInPercentage : ChkSmartResize)->setChecked(true);
    // The line above falls through to the one-side mode when neither pixels nor percentage is set.
    // A record with none of the three modes is moved to pixels here.
    if (!I.InPixel && !I.InPercentage && !I.BasedOneSide)
      ChkInPixel->setChecked(true);
    ResizeWidth->setValue(I.resizeWidth);
    ResizeHeight->setValue(I.resizeHeight);
    // Percentages are stored as whole thousandths: 12500 in the record shows as 12.5.
    // StoreResizeControls multiplies by 1000 again, and the canvas percentages work the same way.
    ResizePercentage->setValue(I.ResizePercentage / 1000.0);
    ResizeChkAspect->setChecked(I.PreserveAspectRatio);
    ResizeChkSmartCropping->setChecked(I.SmartCropping);
    ResizeChkLarger->setChecked(I.ResizeOnlyLargerThan);
    SmartNo->setCurrentIndex(I.BasedSideNo);
    SmartSize->setValue(I.BasedSize);
    ResizeFilterList->setCurrentIndex(I.ResizeFilter);
    ResizeChkSwitchWH->setChecked(I.SwitchWH);

    ChkApplyFlip->setChecked(I.UseRotate);
    ChkFlipH->setChecked(I.FlipHorizontal);
    ChkFlipV->setChecked(I.FlipVertical);
    ChkRotate->setChecked(I.Rotate);
    (I.RotateIndex == 90 ? Chk90 : I.RotateIndex == 180 ? Chk180 : Chk270)->setChecked(true);

    ChkApplyCrop->setChecked(I.UseCrop);
    (I.CropMethod == 1 ? ChkCropInPaper : I.CropMethod == 2 ? ChkCropInRatio : ChkCropInPixels)->setChecked(true);
    CropUseXY->setChecked(I.CropUseXY);
    CropX->setValue(I.CropX);
    CropY->setValue(I.CropY);
    CropW->setValue(I.CropW);
    CropH->setValue(I.CropH);
    // Either decimal separator reads; text that is not a number gives 0.
    CropRW->setValue(StrToFloatAnySep(I.CropRW, 0));
    CropRH->setValue(StrToFloatAnySep(I.CropRH, 0));
    CropPW->setValue(StrToFloatAnySep(I.CropPW, 0));
    CropPH->setValue(StrToFloatAnySep(I.CropPH, 0));
    CropUnit->setCurrentIndex(I.CropUnit);
    CropChkSwitchWH->setChecked(I.CropSwitchWH);
    CropLossless->setChecked(I.CropLossless);

    ChkApplyReCanvas->setChecked(I.UseCanvasResize);
    (I.canvasInPixel ? ChkCanvasPixels : ChkCanvasPercentage)->setChecked(true);
    ReCanvasW->setValue(I.canvasW);
    ReCanvasH->setValue(I.canvasH);
    ReCanvasW2->setValue(I.canvasW2 / 1000.0);
    ReCanvasH2->setValue(I.canvasH2 / 1000.0);
    ReCanvasBackgroundColor->SetColor(I.canvasBackgroundColor);
    ChkExpand->setChecked(I.canvasExpand);
    CanWAlign->setCurrentIndex(I.canvasWAlign);
    CanHAlign->setCurrentIndex(I.canvasHAlign);
    ChkPortrait->setChecked(I.canvasBasePortrait);

    ChkApplyColorDepth->setChecked(I.UseColorDepth);
    // Finds the button by the place of the stored value, so 16 picks button 5. A value missing
    // from the table picks button 0, which stands for 167.
    const int *Depth = std::find(std::begin(ColorDepths), std::end(ColorDepths), I.colorDepthIndex);
    ColorDepthRadio[Depth == std::end(ColorDepths) ? 0 : Depth - std::begin(ColorDepths)]->setChecked(true);

    ChkApplyColorEffects->setChecked(I.UseEffects);
    BrightEdit->setValue(I.brightness);
    ContrastEdit->setValue(I.contrast);
    GammaEdit->setValue(I.gamma);
    HueEdit->setValue(I.hue);
    SaturationEdit->setValue(I.saturation);
    LightnessEdit->setValue(I.lightness);
    RedEdit->setValue(I.red);
    GreenEdit->setValue(I.green);
    BlueEdit->setValue(I.blue);
    SharpEdit->setValue(I.Sharpen);
    ChkGrayScale->setChecked(I.grayScale);
    ChkNegative->setChecked(I.Negative);
    ChkSepia->setChecked(I.Sepia);
    ChkAdjustBeforeResize->setChecked(I.AdjustBeforeResize);

    ChkApplyDPI->setChecked(I.UseDPI);
    DPIX->setValue(I.DPIX);
    DPIY->setValue(I.DPIY);

    ChkApplyText->setChecked(I.UseText);
    MemoText->setPlainText(I.Text);
    SetTextAlign(I.TextAlign);
    TextPositionList->setCurrentIndex(I.TextPosition);
    ChkTextShadow->setChecked(I.TextShadow);
    TextColor->SetColor(I.TextColor);
    TextX->setValue(I.TextX);
    TextY->setValue(I.TextY);
    ChkTextUseBackGround->setChecked(I.TextBackground);
    TextBackground->SetColor(I.TextBackgroundColor);
    ChkTextRound->setChecked(I.TextRound);
    SetSampleFont(I.TextFont, int(I.TextStyle), I.TextSize);
    TextTransparentSlide->setValue(I.TextTrans);
    TextTransparentEdit->setValue(I.TextTrans);

    // Clears the path in the record itself, not just in the control. When the record is FInfo,
    // this change stays even if the window is then cancelled.
    if (!FileExistsNotDir(I.ImageFilename))
      Info->ImageFilename.clear();
    ImageFileName->setText(Info->ImageFilename);
    if (ImageFileName->text().isEmpty())
      Info->UseWatermark = false;
    WaterPositionList->setCurrentIndex(I.WaterPosition);
    WaterX->setValue(I.WaterX);
    WaterY->setValue(I.WaterY);
    ChkWaterShadow->setChecked(I.WaterShadow);
    ChkWaterBackGround->setChecked(I.WaterBackground);
    ChkWaterRound->setChecked(I.WaterRound);
    WaterTransparentSlide->setValue(I.WaterTrans);
    WaterTransparentEdit->setValue(I.WaterTrans);
    ChkApplyWatermark->setChecked(I.UseWatermark);

    ChkApplyBorder->setChecked(I.UseBorder);
    Frame1->setChecked(I.Frame1);
    F1W->setValue(I.F1W);
    F1C->SetColor(I.F1C);
    Frame2->setChecked(I.Frame2);
    F2W->setValue(I.F2W);
    F2C->SetColor(I.F2C);
    Frame3->setChecked(I.Frame3);
    F3W->setValue(I.F3W);
    F3C->SetColor(I.F3C);
    InFrame->setChecked(I.InFrame);
    InFD->setValue(I.InFD);
    InFW->setValue(I.InFW);
    InFC->SetColor(I.InFC);
    InFFC->SetColor(I.InFFC);
    InFO->setValue(I.InFO);
    BorderShadow->setChecked(I.BorderShadow);
    RadiusEdit->setValue(I.RadiusEdit);
    DepthEdit->setValue(I.DepthEdit);
    ShadowBK->SetColor(I.ShadowBK);
    ShadowColor->SetColor(I.ShadowColor);
  } catch (...) {
  }
  // Also reached when something above threw, since the catch swallows it; the flag therefore
  // cannot stay set and block later updates.
  FLoading = false;
  UpdateVisibility();
  BrightEditChange();
  // With the border page switched off there is nothing to show, so its preview is drawn only when
  // the box is ticked.
  if (ChkApplyBorder->isChecked())
    UpdateBorderPreview();
}

// Brings the page at fault to the front before the message opens, so the user sees the field
// behind it. The result is false so that ApplyOptions can leave with a single return statement.
bool TAdvancedOptionsWindow::AskPage(int Page, int Text) {
  Pages->setCurrentIndex(Page);
  Say(Msg(Text), mtInformation, mbOKOnly);
  return false;
}

// Makes all its checks before the first write, so a refusal leaves FInfo untouched. Only ticked
// pages are checked, but the values of unticked ones are stored as well and are there when the
// page is switched on again. True means that the caller may go on.
bool TAdvancedOptionsWindow::ApplyOptions() {
  if (ChkApplyResize->isChecked()) {
    // Just the fields of the chosen mode are checked: a zero width does not matter while a
    // percentage is in use.
    if (ChkInPixel->isChecked() && !(Positive(ResizeWidth->value()) && Positive(ResizeHeight->value())))
      return AskPage(pgResize, 1);
    if (ChkInPercentage->isChecked() && !Positive(ResizePercentage->value()))
      return AskPage(pgResize, 2);
    if (ChkSmartResize->isChecked() && !Positive(SmartSize->value()))
      return AskPage(pgResize, 3);
  }
  // A ticked page needs at least one of the two flips or the rotation; with none of them it would
  // do nothing.
  if (ChkApplyFlip->isChecked() && !ChkFlipH->isChecked() && !ChkFlipV->isChecked() && !ChkRotate->isChecked())
    return AskPage(pgRotate, 4);
  if (ChkApplyCrop->isChecked()) {
    // The check follows the chosen unit. Fractions are rounded first, so a ratio of 0.5 to 1 is
    // refused.
    const bool Ok = ChkCropInPaper->isChecked()   ? Positive(CropPW->value()) && Positive(CropPH->value())
                    : ChkCropInRatio->isChecked() ? Positive(CropRW->value()) && Positive(CropRH->value())
                                                  : Positive(CropW->value()) && Positive(CropH->value());
    if (!Ok)
      return AskPage(pgCrop, 5);
  }
  // When expanding, the fields give space to add and not a final size, so zero is allowed and the
  // check is left out.
  if (ChkApplyReCanvas->isChecked() && !ChkExpand->isChecked()) {
    const bool Ok = ChkCanvasPixels->isChecked() ? Positive(ReCanvasW->value()) && Positive(ReCanvasH->value())
                                                 : Positive(ReCanvasW2->value()) && Positive(ReCanvasH2->value());
    if (!Ok)
      return AskPage(pgCanvas, 6);
  }
  if (ChkApplyDPI->isChecked() && !(Positive(DPIX->value()) && Positive(DPIY->value())))
    return AskPage(pgDPI, 7);
  // Text of nothing but spaces or line breaks counts as none. The trimming serves this test alone;
  // the text is stored as typed.
  if (ChkApplyText->isChecked() && MemoText->toPlainText().trimmed().isEmpty())
    return AskPage(pgText, 8);
  if (ChkApplyWatermark->isChecked()) {
    // A missing file is tested first because it has its own message; the load below would report
    // it as an image that cannot be read.
    if (!FileExistsNotDir(ImageFileName->text()))
      return AskPage(pgWatermark, 9);
    // A file that is there but does not load is refused too, naming the reason.
    TPxBitmap Probe;
    QString Reason;
    // The bitmap loaded here serves the test alone and is dropped at the end of the block.
    if (!LoadWatermarkFile(ImageFileName->text(), Probe, Reason)) {
      Pages->setCurrentIndex(pgWatermark);
      Say(FillMessageArgs(Msg(21), ImageFileName->text(), Reason), mtInformation, mbOKOnly);
      return false;
    }
  }
  // Without a record to write to, passing the checks is already success.
  if (!FInfo)
    return true;
  TOptionsInfo &I = *FInfo;
  StoreResizeControls(I);

  I.UseRotate = ChkApplyFlip->isChecked();
  I.FlipHorizontal = ChkFlipH->isChecked();
  I.FlipVertical = ChkFlipV->isChecked();
  I.Rotate = ChkRotate->isChecked();
  // The buttons give 90 or 180, and the remaining case is 270, the same fallback LoadOptions uses
  // for a stored angle it does not know.
  I.RotateIndex = Chk90->isChecked() ? 90 : Chk180->isChecked() ? 180 : 270;

  I.UseCrop = ChkApplyCrop->isChecked();
  // The method is 0 for pixels, 1 for paper size and 2 for ratio, and LoadOptions reads the same
  // numbers. Changing them would alter the meaning of option files already saved.
  I.CropMethod = ChkCropInPixels->isChecked() ? 0 : ChkCropInPaper->isChecked() ? 1 : 2;
  I.CropUseXY = CropUseXY->isChecked();
  I.CropX = CropX->value();
  I.CropY = CropY->value();
  I.CropW = CropW->value();
  I.CropH = CropH->value();
  // These sizes are kept as text with a point, whatever the system's decimal separator, so a
  // stored record reads the same under another locale.
  I.CropRW = DecimalText(CropRW->value());
  I.CropRH = DecimalText(CropRH->value());
  I.CropPW = DecimalText(CropPW->value());
  I.CropPH = DecimalText(CropPH->value());
  I.CropUnit = CropUnit->currentIndex();
  I.CropSwitchWH = CropChkSwitchWH->isChecked();
  I.CropLossless = CropLossless->isChecked();

  I.UseCanvasResize = ChkApplyReCanvas->isChecked();
  I.canvasInPixel = ChkCanvasPixels->isChecked();
  I.canvasW = ReCanvasW->value();
  I.canvasH = ReCanvasH->value();
  // Kept as whole thousandths: 33.333 percent is stored as 33333 and divided by 1000 on loading.
  I.canvasW2 = RoundInt(ReCanvasW2->value() * 1000);
  I.canvasH2 = RoundInt(ReCanvasH2->value() * 1000);
  I.canvasBackgroundColor = ReCanvasBackgroundColor->Color();
  I.canvasExpand = ChkExpand->isChecked();
  I.canvasWAlign = CanWAlign->currentIndex();
  I.canvasHAlign = CanHAlign->currentIndex();
  I.canvasBasePortrait = ChkPortrait->isChecked();

  I.UseColorDepth = ChkApplyColorDepth->isChecked();
  // Stays in force when no button is found ticked.
  I.colorDepthIndex = 167;
  // Each value is looked up in ColorDepths to find its button: 2 leads to button 8 and 256 to
  // button 1. The order of this list has no effect on the result as long as one button at most is
  // ticked.
  for (int N : {2, 256, 128, 64, 32, 16, 8, 4}) {
    const int Index = int(std::find(std::begin(ColorDepths), std::end(ColorDepths), N) - std::begin(ColorDepths));
    if (ColorDepthRadio[Index]->isChecked()) {
      I.colorDepthIndex = N;
      break;
    }
  }

  I.UseEffects = ChkApplyColorEffects->isChecked();
  I.brightness = BrightEdit->value();
  I.contrast = ContrastEdit->value();
  I.gamma = GammaEdit->value();
  I.hue = HueEdit->value();
  I.saturation = SaturationEdit->value();
  I.lightness = LightnessEdit->value();
  I.red = RedEdit->value();
  I.green = GreenEdit->value();
  I.blue = BlueEdit->value();
  I.Sharpen = SharpEdit->value();
  I.grayScale = ChkGrayScale->isChecked();
  I.Negative = ChkNegative->isChecked();
  I.Sepia = ChkSepia->isChecked();
  I.AdjustBeforeResize = ChkAdjustBeforeResize->isChecked();

  I.UseDPI = ChkApplyDPI->isChecked();
  I.DPIX = DPIX->value();
  I.DPIY = DPIY->value();

  I.UseText = ChkApplyText->isChecked();
  I.Text = MemoText->toPlainText();
  I.TextAlign = TextAlign();
  I.TextPosition = TextPositionList->currentIndex();
  I.TextShadow = ChkTextShadow->isChecked();
  I.TextColor = TextColor->Color();
  I.TextX = TextX->value();
  I.TextY = TextY->value();
  I.TextBackground = ChkTextUseBackGround->isChecked();
  I.TextBackgroundColor = TextBackground->Color();
  I.TextRound = ChkTextRound->isChecked();
  // The font has no input control to read; its name, style and size come from the window's own
  // fields.
  I.TextFont = FFontName;
  I.TextStyle = TFontStyles::fromInt(FFontStyle);
  I.TextSize = FFontSize;
  I.TextTrans = TextTransparentEdit->value();

  I.UseWatermark = ChkApplyWatermark->isChecked();
  I.ImageFilename = ImageFileName->text();
  I.WaterPosition = WaterPositionList->currentIndex();
  I.WaterX = WaterX->value();
  I.WaterY = WaterY->value();
  I.WaterShadow = ChkWaterShadow->isChecked();
  I.WaterBackground = ChkWaterBackGround->isChecked();
  I.WaterRound = ChkWaterRound->isChecked();
  I.WaterTrans = WaterTransparentEdit->value();

  I.UseBorder = ChkApplyBorder->isChecked();
  StoreBorderControls(I);
  return true;
}

// Writes the resize fields into any record given, without checks and without touching FInfo.
// ApplyOptions makes its checks before calling it; another caller has to expect zero sizes.
void TAdvancedOptionsWindow::StoreResizeControls(TOptionsInfo &I) const {
  I.UseResize = ChkApplyResize->isChecked();
  I.InPixel = ChkInPixel->isChecked();
  I.InPercentage = ChkInPercentage->isChecked();
  I.BasedOneSide = ChkSmartResize->isChecked();
  I.resizeWidth = ResizeWidth->value();
  I.resizeHeight = ResizeHeight->value();
  // Rounding matters here, since a plain cast could lose a thousandth when the product lands just
  // below a whole number.
  I.ResizePercentage = RoundInt(ResizePercentage->value() * 1000);
  I.PreserveAspectRatio = ResizeChkAspect->isChecked();
  I.SmartCropping = ResizeChkSmartCropping->isChecked();
  I.ResizeOnlyLargerThan = ResizeChkLarger->isChecked();
  I.BasedSideNo = SmartNo->currentIndex();
  I.BasedSize = SmartSize->value();
  I.ResizeFilter = ResizeFilterList->currentIndex();
  I.SwitchWH = ResizeChkSwitchWH->isChecked();
}

// Copies the frames and the shadow but not UseBorder, which ApplyOptions sets itself. A caller
// that passes its own record has to set that switch too.
void TAdvancedOptionsWindow::StoreBorderControls(TOptionsInfo &I) const {
  I.Frame1 = Frame1->isChecked();
  I.F1W = F1W->value();
  I.F1C = F1C->Color();
  I.Frame2 = Frame2->isChecked();
  I.F2W = F2W->value();
  I.F2C = F2C->Color();
  I.Frame3 = Frame3->isChecked();
  I.F3W = F3W->value();
  I.F3C = F3C->Color();
  I.InFrame = InFrame->isChecked();
  I.InFD = InFD->value();
  I.InFW = InFW->value();
  I.InFC = InFC->Color();
  I.InFFC = InFFC->Color();
  I.InFO = InFO->value();
  I.BorderShadow = BorderShadow->isChecked();
  I.RadiusEdit = RadiusEdit->value();
  I.DepthEdit = DepthEdit->value();
  I.ShadowBK = ShadowBK->Color();
  I.ShadowColor = ShadowColor->Color();
}

// ---- Buttons

void TAdvancedOptionsWindow::BntOKClick() {
  // When a check fails the window stays open on the page that AskPage brought forward.
  if (ApplyOptions())
    accept();
}

void TAdvancedOptionsWindow::BntCancelClick() {
  reject();
}

// Puts the values of a freshly made record into the controls. FInfo keeps its old values until
// they are stored, so Cancel still undoes a reset.
void TAdvancedOptionsWindow::ResetAllClick() {
  TOptionsInfo Defaults;
  SetWindowRedraw(this, true);
  LoadOptions(&Defaults);
  UpdateTextPreview(true);
  UpdateWatermarkPreview(true);
  SetWindowRedraw(this, false);
}

void TAdvancedOptionsWindow::ShowFileError(int Text, const QString &FileName, const QString &Reason) {
  Say(FillMessageArgs(Msg(Text), FileName, Reason), mtError, mbOKOnly);
}

void TAdvancedOptionsWindow::SaveToFileClick() {
  TSaveDialogRequest R;
  R.Filters = ImgDialogNameFilters(Msg(15));
  R.DefaultSuffix = Msg(14);
  R.InitialDir = QDir::currentPath();
  // Checks and stores before asking for a name, because the file is written from FInfo. The
  // options are thus already stored when the file dialog opens, and neither cancelling it nor a
  // later Cancel takes that back.
  if (!ApplyOptions())
    return;
  const QString FileName = ExecuteSaveDialog(R, this);
  if (FileName.isEmpty())
    return;
  // Any answer but OK leaves the existing file as it is and ends the save.
  if (QFileInfo::exists(FileName) && Say(Msg(10), mtConfirmation, mbOKCancel) != mrOk)
    return;
  try {
    SaveOptionsToFile(FileName, *FInfo);
  } catch (const Exception &E) {
    // Both kinds of exception end in the same message. They are caught apart because their texts
    // differ: one hands over its message directly, the other gives bytes in the local encoding.
    ShowFileError(20, FileName, E.Message());
  } catch (const std::exception &E) {
    ShowFileError(20, FileName, QString::fromLocal8Bit(E.what()));
  }
}

void TAdvancedOptionsWindow::LoadFromFileClick() {
  TOpenDialogRequest R;
  R.Filters = ImgDialogNameFilters(Msg(15));
  R.InitialDir = QDir::currentPath();
  const QStringList Chosen = ExecuteOpenDialog(R, this);
  if (Chosen.isEmpty())
    return;
  const QString FileName = Chosen.constFirst();
  if (!FileExistsNotDir(FileName)) {
    Say(Msg(12), mtError, mbOKOnly);
    return;
  }
  // Opened just to learn whether the system allows reading. A refusal can then be reported with
  // the system's own reason, apart from the message for contents that cannot be read.
  QFile Probe(FileName);
  if (!Probe.open(QIODevice::ReadOnly)) {
    ShowFileError(22, FileName, Probe.errorString());
    return;
  }
  Probe.close();
  QString Error;
  // Reads into a separate record, so a damaged file changes neither the controls nor FInfo.
  std::unique_ptr<TOptionsInfo> Loaded = LoadOptionsFromFile(FileName, Error);
  if (!Loaded) {
    // The head, then the file and why it cannot be read.
    Say(Msg(11) + u'\n' +
            QStringLiteral("\"%1\": %2").arg(FileName, Error.isEmpty() ? QStringLiteral("unknown error") : Error),
        mtError, mbOKOnly);
    return;
  }
  SetWindowRedraw(this, true);
  // Fills the controls only; as after a reset, FInfo follows when the options are stored. The
  // record is freed on return, which is fine because its values have been copied into the
  // controls.
  LoadOptions(Loaded.get());
  UpdateTextPreview(true);
  UpdateWatermarkPreview(true);
  SetWindowRedraw(this, false);
}

// Returns the adjustments to neutral but leaves the page's own switch and the "before resize"
// choice alone. The changed values fire their signals, and BrightEditChange then hides the single
// reset buttons.
void TAdvancedOptionsWindow::BntEffectsResetClick() {
  for (QSpinBox *S : {BrightEdit, ContrastEdit, HueEdit, SaturationEdit, LightnessEdit, RedEdit, GreenEdit, BlueEdit,
                      SharpEdit})
    S->setValue(0);
  GammaEdit->setValue(1);
  for (QCheckBox *C : {ChkGrayScale, ChkNegative, ChkSepia})
    C->setChecked(false);
}

void TAdvancedOptionsWindow::R1Click(int Tag) {
  // Ordered like the reset buttons, with a null entry for gamma, which has a different type of
  // box. Tag 3 is dealt with before the array is used, so the null is not dereferenced; Tag 4
  // reaches entry 3, the hue.
  QSpinBox *Boxes[] = {BrightEdit, ContrastEdit, nullptr, HueEdit, SaturationEdit, LightnessEdit,
                       RedEdit,    GreenEdit,    BlueEdit, SharpEdit};
  if (Tag == 3)
    GammaEdit->setValue(1);
  else if (Tag >= 1 && Tag <= 10)
    Boxes[Tag - 1]->setValue(0);
}

// Shows a reset button only beside a value that differs from neutral, and none while the page is
// switched off. The array must keep the order of R and of the one in R1Click.
void TAdvancedOptionsWindow::BrightEditChange() {
  const bool On = ChkApplyColorEffects->isChecked();
  QSpinBox *Boxes[] = {BrightEdit, ContrastEdit, nullptr, HueEdit, SaturationEdit, LightnessEdit,
                       RedEdit,    GreenEdit,    BlueEdit, SharpEdit};
  for (int I = 0; I < 10; ++I) {
    // Neutral is 0 for the whole numbers and 1 for gamma. Gamma is a double, so it is compared
    // with a tiny tolerance instead of for equality.
    const bool Changed = Boxes[I] ? Boxes[I]->value() != 0 : std::abs(GammaEdit->value() - 1.0) > 1e-9;
    R[I]->setVisible(On && Changed);
  }
}

// Gives the keyboard to the preview of the page just opened. A hidden preview is passed over and
// the focus stays where it was.
void TAdvancedOptionsWindow::PagesChange() {
  if (Pages->currentIndex() == pgText && ImgView1->isVisible())
    SafeSetFocus(ImgView1);
  else if (Pages->currentIndex() == pgWatermark && ImgView2->isVisible())
    SafeSetFocus(ImgView2);
}

void TAdvancedOptionsWindow::TextColorClick(TColorPanel *Panel) {
  QColor C = ToQColor(Panel->Color());
  // Cancelling the colour dialog leaves the panel and the previews as they were.
  if (!ExecuteColorDialog(C, QString(), this))
    return;
  Panel->SetColor(RGB(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue())));
  // Redraws what the colour belongs to: the text preview for the two text colours, the border
  // preview for the others. The canvas colour is excepted and redraws neither.
  if (Panel == TextColor || Panel == TextBackground)
    UpdateTextPreview(true);
  else if (Panel != ReCanvasBackgroundColor)
    UpdateBorderPreview();
}

// ---- Presets

void TAdvancedOptionsWindow::StandardSizeChange() {
  // Row 0 is no preset, and the last row means the size of the primary screen, or 800 x 600
  // without one. The rows between carry their size in their text, so these must keep the form "800
  // x 600".
  const int Index = StandardSize->currentIndex();
  if (Index > 0) {
    int W, H;
    if (Index == StandardSize->count() - 1) {
      const QSize S = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(800, 600);
      W = S.width();
      H = S.height();
    } else {
      ParseSize(StandardSize->currentText(), W, H);
    }
    ResizeWidth->setValue(W);
    ResizeHeight->setValue(H);
  }
  // Going back to row 0 makes the list work like a menu: it applies a size once and does not claim
  // to show the current one.
  StandardSize->setCurrentIndex(0);
}

// Unlike the resize list this one has no screen row; each row after the first is read from its
// text, so "1024 x 768" fills in 1024 and 768.
void TAdvancedOptionsWindow::StandardSize2Change() {
  if (StandardSize2->currentIndex() > 0) {
    int W, H;
    ParseSize(StandardSize2->currentText(), W, H);
    CropW->setValue(W);
    CropH->setValue(H);
  }
  StandardSize2->setCurrentIndex(0);
}

void TAdvancedOptionsWindow::StandardSize3Change() {
  if (StandardSize3->currentIndex() > 0) {
    int W, H;
    ParseSize(StandardSize3->currentText(), W, H);
    ReCanvasW->setValue(W);
    ReCanvasH->setValue(H);
  }
  StandardSize3->setCurrentIndex(0);
}

void TAdvancedOptionsWindow::StandardPercentageChange() {
  // Matched to the rows of the list by position, so row 3 gives 150. Rows added to the list need a
  // value here as well; a row beyond the table changes nothing.
  static const int Values[] = {0, 25, 50, 150, 200, 250, 300, 400, 500};
  const int Index = StandardPercentage->currentIndex();
  if (Index > 0 && Index < int(std::size(Values)))
    ResizePercentage->setValue(Values[Index]);
  StandardPercentage->setCurrentIndex(0);
}

void TAdvancedOptionsWindow::SmartStandardSizeChange() {
  const int Index = SmartStandardSize->currentIndex(), Count = SmartStandardSize->count();
  if (Index > 0) {
    const QSize S = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(800, 600);
    bool Ok = false;
    const int N = SmartStandardSize->currentText().toInt(&Ok);
    // The last two rows mean the screen's width and height and go by position, so they must stay
    // at the end. Other rows are read as numbers, with 800 for text that is not one.
    SmartSize->setValue(Index == Count - 2 ? S.width() : Index == Count - 1 ? S.height() : Ok ? N : 800);
  }
  SmartStandardSize->setCurrentIndex(0);
}

// ---- Visibility

void TAdvancedOptionsWindow::UpdateVisibility() {
  // Works out the state of all pages from the boxes alone and keeps no memory of its own, so it
  // may run at any time and any number of times. Hidden fields keep their values.
  const bool Resize = ChkApplyResize->isChecked(), Pixel = ChkInPixel->isChecked();
  for (QWidget *W : std::initializer_list<QWidget *>{ChkInPixel, ChkInPercentage, ChkSmartResize, LabelFilter,
                                                     ResizeFilterList})
    W->setVisible(Resize);
  for (QWidget *W : std::initializer_list<QWidget *>{LabelWidth, LabelHeight, ResizeWidth, ResizeHeight, StandardSize,
                                                     ResizeChkAspect, ResizeChkSwitchWH})
    W->setVisible(Resize && Pixel);
  // Smart cropping is offered only while the aspect ratio is kept, and ticking it takes the "only
  // larger" choice off the page.
  ResizeChkSmartCropping->setVisible(Resize && Pixel && ResizeChkAspect->isChecked());
  ResizeChkLarger->setVisible(Resize && Pixel && !ResizeChkSmartCropping->isChecked());
  for (QWidget *W : std::initializer_list<QWidget *>{LabelPercentage, ResizePercentage, LabelPercent, StandardPercentage})
    W->setVisible(Resize && ChkInPercentage->isChecked());
  for (QWidget *W : std::initializer_list<QWidget *>{LabelSide, SmartNo, LabelExactly, SmartSize, LabelPixels,
                                                     SmartStandardSize, LabelAspectNote})
    W->setVisible(Resize && ChkSmartResize->isChecked());
  // This box sits with the adjustments but depends on the resize page: without resizing there is
  // no order to choose. Whether it is shown is decided further down by its own page.
  ChkAdjustBeforeResize->setEnabled(Resize);

  const bool Flip = ChkApplyFlip->isChecked();
  for (QWidget *W : std::initializer_list<QWidget *>{ChkFlipH, ChkFlipV, ChkRotate})
    W->setVisible(Flip);
  for (QWidget *W : std::initializer_list<QWidget *>{Chk90, Chk180, Chk270})
    W->setVisible(Flip && ChkRotate->isChecked());

  const bool Crop = ChkApplyCrop->isChecked(), CropPixel = ChkCropInPixels->isChecked();
  for (QWidget *W : std::initializer_list<QWidget *>{ChkCropInPixels, ChkCropInPaper, ChkCropInRatio, LabelCropW,
                                                     LabelCropH, LabelCropSep, CropChkSwitchWH, CropLossless})
    W->setVisible(Crop);
  // The two crop numbers are a ratio in one mode and a size in the others, and the sign between
  // them follows that.
  LabelCropSep->setText(ChkCropInRatio->isChecked() ? QStringLiteral(":") : QStringLiteral("x"));
  for (QWidget *W : std::initializer_list<QWidget *>{CropW, CropH, StandardSize2, CropUseXY})
    W->setVisible(Crop && CropPixel);
  for (QWidget *W : std::initializer_list<QWidget *>{CropX, CropY, LabelCropX, LabelCropY})
    W->setVisible(Crop && CropPixel && CropUseXY->isChecked());
  for (QWidget *W : std::initializer_list<QWidget *>{CropPW, CropPH, CropUnit})
    W->setVisible(Crop && ChkCropInPaper->isChecked());
  for (QWidget *W : std::initializer_list<QWidget *>{CropRW, CropRH})
    W->setVisible(Crop && ChkCropInRatio->isChecked());

  const bool Canvas = ChkApplyReCanvas->isChecked(), Expand = ChkExpand->isChecked();
  for (QWidget *W : std::initializer_list<QWidget *>{LabelCanvasW, LabelCanvasH, LabelCanvasColor,
                                                     ReCanvasBackgroundColor, ChkCanvasPixels, ChkCanvasPercentage,
                                                     ChkExpand, ChkPortrait})
    W->setVisible(Canvas);
  // The same fields hold a final size or the space to add, so their labels change with the mode.
  // They are fetched through Msg on each pass, which keeps a translated text in place.
  LabelCanvasW->setText(Msg(Expand ? 18 : 16));
  LabelCanvasH->setText(Msg(Expand ? 19 : 17));
  for (QWidget *W : std::initializer_list<QWidget *>{ReCanvasW, ReCanvasH})
    W->setVisible(Canvas && ChkCanvasPixels->isChecked());
  // The presets are whole sizes and make no sense as space to add, so they disappear when
  // expanding.
  StandardSize3->setVisible(Canvas && ChkCanvasPixels->isChecked() && !Expand);
  for (QWidget *W : std::initializer_list<QWidget *>{ReCanvasW2, ReCanvasH2, LabelPercentW, LabelPercentH})
    W->setVisible(Canvas && ChkCanvasPercentage->isChecked());
  // The alignment lists are the reverse case and appear only when expanding.
  for (QWidget *W : std::initializer_list<QWidget *>{CanWAlign, CanHAlign})
    W->setVisible(Canvas && Expand);

  for (QRadioButton *B : ColorDepthRadio)
    B->setVisible(ChkApplyColorDepth->isChecked());
  AdjustPanel->setVisible(ChkApplyColorEffects->isChecked());
  ChkAdjustBeforeResize->setVisible(ChkApplyColorEffects->isChecked());
  BntEffectsReset->setVisible(ChkApplyColorEffects->isChecked());
  BntEffectsPreview->setVisible(ChkApplyColorEffects->isChecked());
  DpiPanel->setVisible(ChkApplyDPI->isChecked());
  UpdatePreviewVisibility();
  UpdateTabIcons();
  // Switching the adjustments on or off also affects their reset buttons. During a load this is
  // left to the end of LoadOptions, when the values are complete.
  if (!FLoading)
    BrightEditChange();
}

void TAdvancedOptionsWindow::UpdateTabIcons() {
  // Must list the page switches in the order in which the constructor adds the tabs, because the
  // position here is used as the tab's index.
  QCheckBox *Ticks[] = {ChkApplyResize,       ChkApplyFlip, ChkApplyCrop, ChkApplyReCanvas,  ChkApplyColorDepth,
                        ChkApplyColorEffects, ChkApplyDPI,  ChkApplyText, ChkApplyWatermark, ChkApplyBorder};
  for (int I = 0; I < 10; ++I)
    Pages->setTabIcon(I, TickIcon(Ticks[I]->isChecked()));
}
