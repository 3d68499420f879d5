/*
 * Edits the output settings of six image formats, one tab per format. The constructor builds the
 * tabs before it connects their signals, and every show copies the values from FParas into the
 * controls. Edits stay in the controls until OK writes them all back; Cancel and Escape leave
 * FParas as it was. Lists and radio buttons are stored by position, so the order of their entries
 * is part of what the saved numbers mean.
 */
#include "batch/OutputFormatOptions.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/FormPlacement.h"
#include "batch/BatchPageWidgets_p.h"
#include "settings/IOParas.h"
#include "app/MainWin.h"
#include "app/SettingsWindow.h"
#include "platform/FileDialogs.h"
#include "platform/Graphics.h"
#include "platform/WindowUtils.h"

namespace {

using batchpage::List;

QSpinBox *Spin(QWidget *Parent, const char *Name, int Max) {
  auto *S = Named(new QSpinBox(Parent), Name);
  // The range also limits values set from code: a stored 120 appears as 100 in a box with Max 100.
  S->setRange(0, Max);
  return S;
}

// A slider with its scale labels underneath.
QWidget *Scale(QWidget *Parent, QSlider *Slider, const QStringList &Labels) {
  auto *Box = new QWidget(Parent);
  auto *V = new QVBoxLayout(Box);
  V->setContentsMargins(0, 0, 0, 0);
  V->setSpacing(0);
  V->addWidget(Slider);
  auto *Row = new QHBoxLayout;
  for (qsizetype I = 0; I < Labels.size(); ++I) {
    auto *L = new QLabel(Labels[I], Box);
    QFont F = L->font();
    F.setPointSizeF(F.pointSizeF() * 0.85);
    L->setFont(F);
    // The first and last labels are pushed outward to sit under the slider's ends; those between
    // are centred in equal shares of the row.
    L->setAlignment(I == 0 ? Qt::AlignLeft : I + 1 == Labels.size() ? Qt::AlignRight : Qt::AlignHCenter);
    Row->addWidget(L, 1);
  }
  V->addLayout(Row);
  return Box;
}

QWidget *Page(QWidget *Parent, QFormLayout *&Form) {
  auto *P = new QWidget(Parent);
  // The layout is handed back through Form so that each tab builder can add its own rows to the
  // page.
  Form = new QFormLayout(P);
  Form->setContentsMargins(16, 16, 16, 16);
  Form->setHorizontalSpacing(12);
  Form->setVerticalSpacing(10);
  Form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return P;
}

TColor PlainColor(const QColor &C) {
  // Only the three 8-bit channels are kept; any alpha of the picked colour is dropped.
  return RGB(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue()));
}

bool PickColor(TColorPanel *Panel, QWidget *Parent) {
  QColor C = ToQColor(Panel->Color());
  // The dialog starts from the panel's present colour, and a cancelled dialog leaves the panel
  // unchanged.
  if (!ExecuteColorDialog(C, QString(), Parent))
    return false;
  Panel->SetColor(PlainColor(C));
  return true;
}

} // namespace

// Paras is kept as a pointer, not copied, so it must stay valid as long as the dialog can be shown
// or confirmed. With null the dialog still opens, but loading and saving do nothing.
TOutputFormatOptions::TOutputFormatOptions(TIOParas *Paras, QWidget *Owner) : QDialog(Owner), FParas(Paras) {
  setObjectName(QStringLiteral("OutputFormatOptions"));
  setWindowTitle(QStringLiteral("Output Format Options"));
  PageControl = Named(new QTabWidget(this), "PageControl");
  // The tab order has to agree with the tabJPEG to tabTIFF constants, because Reset compares them
  // with the current index.
  PageControl->addTab(BuildJpegTab(), QStringLiteral("JPEG"));
  PageControl->addTab(BuildBmpTab(), QStringLiteral("BMP"));
  PageControl->addTab(BuildGifTab(), QStringLiteral("GIF"));
  PageControl->addTab(BuildPngTab(), QStringLiteral("PNG"));
  PageControl->addTab(BuildJpeg2000Tab(), QStringLiteral("JPEG 2000"));
  PageControl->addTab(BuildTiffTab(), QStringLiteral("TIFF"));

  // Sets BntOK and BntCancel, which the button row and the connections below need.
  CreateOkCancelButtons(this, BntOK, BntCancel, 90);
  BntEffectsReset = Named(new QPushButton(QStringLiteral("Reset"), this), "BntEffectsReset");
  BntEffectsReset->setMinimumWidth(90);
  auto *Buttons = new QHBoxLayout;
  Buttons->addWidget(BntEffectsReset);
  Buttons->addStretch(1);
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(10, 10, 10, 10);
  Layout->setSpacing(10);
  Layout->addWidget(PageControl, 1);
  Layout->addLayout(Buttons);

  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  connect(BntEffectsReset, &QPushButton::clicked, this, [this] { BntEffectsResetClick(); });
  connect(JPEGSlide, &QSlider::valueChanged, this, [this] { JPEGSlideChange(); });
  connect(JPEGEdit, &QSpinBox::valueChanged, this, [this] { JPEGEditChange(); });
  connect(JPEGSmoothing, &QSpinBox::valueChanged, this, [this] { JPEGEditChange(); });
  connect(JPEG2000Slide, &QSlider::valueChanged, this, [this] { JPEG2000SlideChange(); });
  connect(JPEG2000Edit, &QSpinBox::valueChanged, this, [this] { JPEG2000EditChange(); });
  connect(ChkGIFTransparent, &QCheckBox::toggled, this, [this] { ChkGIFTransparentClick(); });
  GifTransparentColor->OnClick = [this] { GifTransparentColorClick(); };
  PNGBackgroundColor->OnClick = [this] { PNGBackgroundColorClick(); };
  // A change of choice fires toggled twice, once for the button going off and once for the one
  // coming on. The handler works from the state of the buttons and not from the sender, so the
  // second call settles the result.
  for (QRadioButton *R : TIFFCommpress)
    connect(R, &QRadioButton::toggled, this, [this] { TIFFCommpress0Click(); });
  // The filter gives both sliders their own wheel step and focus on hover.
  for (QSlider *S : {JPEGSlide, JPEG2000Slide})
    S->installEventFilter(this);

  // FormCreate
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

TOutputFormatOptions::~TOutputFormatOptions() = default;

QWidget *TOutputFormatOptions::BuildJpegTab() {
  QFormLayout *F;
  QWidget *P = Page(PageControl, F);
  JPEGSlide = Named(new QSlider(Qt::Horizontal, P), "JPEGSlide");
  JPEGSlide->setRange(0, 100);
  JPEGSlide->setTickPosition(QSlider::TicksBelow);
  JPEGSlide->setTickInterval(10);
  JPEGSlide->setPageStep(10);
  JPEGEdit = Spin(P, "JPEGEdit", 100);
  auto *Quality = new QHBoxLayout;
  // The labels count in tens of the slider's 0 to 100 range, so 8 stands for quality 80.
  QStringList Ticks;
  for (int I = 0; I <= 10; ++I)
    Ticks << QString::number(I);
  Quality->addWidget(Scale(P, JPEGSlide, Ticks), 1);
  Quality->addWidget(JPEGEdit, 0, Qt::AlignTop);
  F->addRow(Named(new QLabel(QStringLiteral("Quality:"), P), "LabelJPEGQuality"), Quality);
  ChkUseOriginalJPEGQuality = Named(
      new QCheckBox(QStringLiteral("Use JPEG quality from the original file if possible"), P), "ChkUseOriginalJPEGQuality");
  F->addRow(QString(), ChkUseOriginalJPEGQuality);
  JPEGSmoothing = Spin(P, "JPEGSmoothing", 100);
  F->addRow(QStringLiteral("Smoothing:"), JPEGSmoothing);
  // The index is what gets stored: 0 is no change, 1 RGB, 2 grayscale and so on. Inserting an
  // entry in the middle would shift the meaning of stored values.
  JPEGPhotometric = List(P, "JPEGPhotometric", {QStringLiteral("(No Change)"), QStringLiteral("RGB"),
                                                 QStringLiteral("GrayScale"), QStringLiteral("YCbCr"),
                                                 QStringLiteral("CMYK"), QStringLiteral("YCbCrK")});
  F->addRow(QStringLiteral("Photometric:"), JPEGPhotometric);
  // Stored by index as well, from 0 for no subsampling to 2 for the strongest.
  JPEGSubSampling = List(P, "JPEGSubSampling",
                         {QStringLiteral("Disabled (Better Quality)"), QStringLiteral("Medium"),
                          QStringLiteral("High (Smaller File Size)")});
  F->addRow(QStringLiteral("Color Subsampling:"), JPEGSubSampling);
  JPEGOptimalHuffman = Named(new QCheckBox(QStringLiteral("Optimize Huffman tabel"), P), "JPEGOptimalHuffman");
  JPEGProgressive = Named(new QCheckBox(QStringLiteral("Progressive"), P), "JPEGProgressive");
  JPEGKeepEXIF = Named(new QCheckBox(QStringLiteral("Keep EXIF / IPTC Data"), P), "JPEGKeepEXIF");
  for (QCheckBox *C : {JPEGOptimalHuffman, JPEGProgressive, JPEGKeepEXIF})
    F->addRow(QString(), C);
  return P;
}

QWidget *TOutputFormatOptions::BuildBmpTab() {
  QFormLayout *F;
  QWidget *P = Page(PageControl, F);
  // The two buttons share the page as parent, which is enough for Qt to make them exclude each
  // other; no button group is needed.
  BMPUncompr = Named(new QRadioButton(QStringLiteral("UNCOMPRESSED"), P), "BMPUncompr");
  BMPRLE = Named(new QRadioButton(QStringLiteral("RLE"), P), "BMPRLE");
  auto *Row = new QHBoxLayout;
  Row->addWidget(BMPUncompr);
  Row->addWidget(BMPRLE);
  Row->addStretch(1);
  F->addRow(QStringLiteral("Compression:"), Row);
  // Index 0 means 24-bit and each later entry has fewer colours, down to 4 for black and white.
  BMPColor = List(P, "BMPColor", {QStringLiteral("24-bit"), QStringLiteral("65536"), QStringLiteral("256"),
                                   QStringLiteral("16"), QStringLiteral("B/W")});
  F->addRow(QStringLiteral("Colors:"), BMPColor);
  return P;
}

QWidget *TOutputFormatOptions::BuildGifTab() {
  QFormLayout *F;
  QWidget *P = Page(PageControl, F);
  // For indexes 0 to 6 the colour count is 256 halved that many times: index 3 is 32 and index 6
  // is 4. Index 7 is black and white.
  GifColor = List(P, "GifColor", {QStringLiteral("256"), QStringLiteral("128"), QStringLiteral("64"),
                                   QStringLiteral("32"), QStringLiteral("16"), QStringLiteral("8"),
                                   QStringLiteral("4"), QStringLiteral("B/W")});
  F->addRow(QStringLiteral("Colors:"), GifColor);
  ChkGIFTransparent = Named(new QCheckBox(QStringLiteral("Transparent"), P), "ChkGIFTransparent");
  F->addRow(QString(), ChkGIFTransparent);
  LabelGifTransparent = Named(new QLabel(QStringLiteral("Transparent color:"), P), "LabelGifTransparent");
  GifTransparentColor = Named(new TColorPanel(P), "GifTransparentColor");
  F->addRow(LabelGifTransparent, GifTransparentColor);
  GIFInterlaced = Named(new QCheckBox(QStringLiteral("Interlaced"), P), "GIFInterlaced");
  F->addRow(QString(), GIFInterlaced);
  return P;
}

QWidget *TOutputFormatOptions::BuildPngTab() {
  QFormLayout *F;
  QWidget *P = Page(PageControl, F);
  PNGColor = List(P, "PNGColor", {QStringLiteral("24-bit"), QStringLiteral("256"), QStringLiteral("B/W")});
  F->addRow(QStringLiteral("Colors:"), PNGColor);
  // With None in front and Max at the end the ten entries line up with the numbers 0 to 9, so the
  // index equals the level shown.
  QStringList Levels = {QStringLiteral("None")};
  for (int I = 1; I <= 8; ++I)
    Levels << QString::number(I);
  Levels << QStringLiteral("Max");
  PNGCompression = List(P, "PNGCompression", Levels);
  F->addRow(QStringLiteral("Compression:"), PNGCompression);
  // These three exclude one another through their common parent; their order here matches the
  // stored values 0, 1 and 2.
  PNGNone = Named(new QRadioButton(QStringLiteral("None"), P), "PNGNone");
  PNGSub = Named(new QRadioButton(QStringLiteral("Sub"), P), "PNGSub");
  PNGPaeth = Named(new QRadioButton(QStringLiteral("Paeth"), P), "PNGPaeth");
  auto *Row = new QHBoxLayout;
  for (QRadioButton *R : {PNGNone, PNGSub, PNGPaeth})
    Row->addWidget(R);
  Row->addStretch(1);
  F->addRow(QStringLiteral("Filter:"), Row);
  PNGInterlaced = Named(new QCheckBox(QStringLiteral("Interlaced"), P), "PNGInterlaced");
  F->addRow(QString(), PNGInterlaced);
  PNGBackgroundColor = Named(new TColorPanel(P), "PNGBackgroundColor");
  F->addRow(QStringLiteral("Background color:"), PNGBackgroundColor);
  return P;
}

QWidget *TOutputFormatOptions::BuildJpeg2000Tab() {
  QFormLayout *F;
  QWidget *P = Page(PageControl, F);
  JPEG2000Slide = Named(new QSlider(Qt::Horizontal, P), "JPEG2000Slide");
  // The slider runs to 1000 and its labels to 10, so one label step is 100 and the label 8 stands
  // for 800.
  JPEG2000Slide->setRange(0, 1000);
  JPEG2000Slide->setSingleStep(100);
  JPEG2000Slide->setPageStep(100);
  JPEG2000Slide->setTickPosition(QSlider::TicksBelow);
  JPEG2000Slide->setTickInterval(100);
  JPEG2000Edit = Spin(P, "JPEG2000Edit", 1000);
  QStringList Ticks;
  for (int I = 0; I <= 9; ++I)
    Ticks << QString::number(I);
  Ticks << QStringLiteral("10(Lossless)");
  auto *Rate = new QHBoxLayout;
  Rate->addWidget(Scale(P, JPEG2000Slide, Ticks), 1);
  Rate->addWidget(JPEG2000Edit, 0, Qt::AlignTop);
  F->addRow(QStringLiteral("Rate:"), Rate);
  JPEG2000RGB = Named(new QRadioButton(QStringLiteral("RGB"), P), "JPEG2000RGB");
  JPEG2000GrayScale = Named(new QRadioButton(QStringLiteral("GrayScale"), P), "JPEG2000GrayScale");
  auto *Row = new QHBoxLayout;
  Row->addWidget(JPEG2000RGB);
  Row->addWidget(JPEG2000GrayScale);
  Row->addStretch(1);
  F->addRow(QStringLiteral("Photometric:"), Row);
  return P;
}

QWidget *TOutputFormatOptions::BuildTiffTab() {
  QFormLayout *F;
  QWidget *P = Page(PageControl, F);
  // The position in this array is the stored TIFFCompression value. The first four entries are
  // also the ones for which TIFFCommpress0Click shows the photometric list.
  static const char *Names[] = {"UNCOMPRESSED", "LZW", "JPEG", "PACKBITS", "G3FAX1D", "G3FAX2D", "G4FAX"};
  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(16);
  // The group makes the seven buttons exclusive, and LoadFromParas uses it to find and clear the
  // ticked one.
  auto *Group = new QButtonGroup(P);
  for (int I = 0; I < 7; ++I) {
    TIFFCommpress[I] = new QRadioButton(QLatin1String(Names[I]), P);
    TIFFCommpress[I]->setObjectName(QStringLiteral("TIFFCommpress%1").arg(I));
    Group->addButton(TIFFCommpress[I], I);
    // Fills the grid column by column with four rows: button 5 lands in row 1, column 1, and the
    // second column holds the last three.
    Grid->addWidget(TIFFCommpress[I], I % 4, I / 4);
  }
  F->addRow(QStringLiteral("Compression:"), Grid);
  LabelTIFFPhotometric = Named(new QLabel(QStringLiteral("Photometric:"), P), "LabelTIFFPhotometric");
  TIFFPhotometric = List(P, "TIFFPhotometric",
                         {QStringLiteral("(No Change)"), QStringLiteral("RGB"), QStringLiteral("RGBPALETTE(256 Colors)"),
                          QStringLiteral("CMYK"), QStringLiteral("YCBCR"), QStringLiteral("CIELAB")});
  F->addRow(LabelTIFFPhotometric, TIFFPhotometric);
  return P;
}

void TOutputFormatOptions::ShowOnlyTab(int Index) {
  // With six tabs, -1 becomes 0 and 9 becomes 5, so one tab is left visible whatever index comes
  // in.
  Index = std::clamp(Index, 0, PageControl->count() - 1);
  for (int I = 0; I < PageControl->count(); ++I)
    PageControl->setTabVisible(I, I == Index);
  PageControl->setCurrentIndex(Index);
}

void TOutputFormatOptions::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  FormShow();
}

void TOutputFormatOptions::FormShow() {
  PlaceSharedForm(this, 450, 407);
  // Runs at every show, so edits left in the controls by an earlier cancelled round are replaced
  // by the stored values.
  LoadFromParas();
  BntOK->setFocus();
}

void TOutputFormatOptions::LoadFromParas() {
  if (!FParas)
    return;
  const TIOParas &P = *FParas;
  // Moving the slider already updates the spin box through JPEGSlideChange; the call after it then
  // finds the same value and changes nothing.
  JPEGSlide->setValue(P.JPEGQuality);
  JPEGEdit->setValue(P.JPEGQuality);
  ChkUseOriginalJPEGQuality->setChecked(P.JPEGUseOriginalQuality);
  JPEGSmoothing->setValue(P.JPEGSmoothing);
  JPEGPhotometric->setCurrentIndex(P.JPEGPhotometric);
  JPEGSubSampling->setCurrentIndex(P.JPEGSubSampling);
  JPEGOptimalHuffman->setChecked(P.JPEGOptimalHuffman);
  JPEGProgressive->setChecked(P.JPEGProgressive);
  JPEGKeepEXIF->setChecked(P.JPEGKeepEXIF);
  (P.BMPCompression != 0 ? BMPRLE : BMPUncompr)->setChecked(true);
  BMPColor->setCurrentIndex(P.BMPColor);
  GifColor->setCurrentIndex(P.GIFColor);
  ChkGIFTransparent->setChecked(P.GIFTransparent);
  GifTransparentColor->SetColor(P.GIFTransColor);
  GIFInterlaced->setChecked(P.GIFInterlaced);
  PNGColor->setCurrentIndex(P.PNGColor);
  PNGCompression->setCurrentIndex(P.PNGCompression);
  (P.PNGFilter == 0 ? PNGNone : P.PNGFilter == 1 ? PNGSub : PNGPaeth)->setChecked(true);
  PNGInterlaced->setChecked(P.PNGInterlaced);
  PNGBackgroundColor->SetColor(P.PNGBackground);
  JPEG2000Slide->setValue(P.JPEG2000Rate);
  JPEG2000Edit->setValue(P.JPEG2000Rate);
  (P.JPEG2000Photometric != 0 ? JPEG2000GrayScale : JPEG2000RGB)->setChecked(true);
  // The check keeps the index inside the seven-button array; other values are shown as no choice
  // at all.
  if (P.TIFFCompression >= 0 && P.TIFFCompression <= 6) {
    TIFFCommpress[P.TIFFCompression]->setChecked(true);
  } else if (QAbstractButton *B = TIFFCommpress[0]->group()->checkedButton()) {
    // Another value ticks none.
    TIFFCommpress[0]->group()->setExclusive(false);
    // An exclusive group does not let its ticked button be cleared, so exclusivity is switched off
    // just around this call.
    B->setChecked(false);
    TIFFCommpress[0]->group()->setExclusive(true);
  }
  // Called directly because toggled does not fire when the loaded state equals the old one, and
  // the dependent rows must be shown or hidden even then.
  ChkGIFTransparentClick();
  TIFFCommpress0Click();
  TIFFPhotometric->setCurrentIndex(P.TIFFPhotometric);
}

void TOutputFormatOptions::SaveToParas() {
  if (!FParas)
    return;
  TIOParas &P = *FParas;
  // The slider stands for the pair, since the spin box is kept equal to it.
  P.JPEGQuality = JPEGSlide->value();
  P.JPEGUseOriginalQuality = ChkUseOriginalJPEGQuality->isChecked();
  P.JPEGSmoothing = JPEGSmoothing->value();
  P.JPEGPhotometric = JPEGPhotometric->currentIndex();
  P.JPEGSubSampling = JPEGSubSampling->currentIndex();
  P.JPEGOptimalHuffman = JPEGOptimalHuffman->isChecked();
  P.JPEGProgressive = JPEGProgressive->isChecked();
  P.JPEGKeepEXIF = JPEGKeepEXIF->isChecked();
  // Loading ticks RLE for any value but 0, so a stored 3 comes back as 1 after OK.
  P.BMPCompression = BMPUncompr->isChecked() ? 0 : 1;
  P.BMPColor = BMPColor->currentIndex();
  P.GIFColor = GifColor->currentIndex();
  P.GIFTransparent = ChkGIFTransparent->isChecked();
  P.GIFTransColor = GifTransparentColor->Color();
  P.GIFInterlaced = GIFInterlaced->isChecked();
  P.PNGColor = PNGColor->currentIndex();
  P.PNGCompression = PNGCompression->currentIndex();
  // Likewise, a stored filter other than 0 or 1 was shown as Paeth and is written as 2.
  P.PNGFilter = PNGNone->isChecked() ? 0 : PNGSub->isChecked() ? 1 : 2;
  P.PNGInterlaced = PNGInterlaced->isChecked();
  P.PNGBackground = PNGBackgroundColor->Color();
  P.JPEG2000Rate = JPEG2000Slide->value();
  P.JPEG2000Photometric = JPEG2000RGB->isChecked() ? 0 : 1;
  // When no button is ticked the loop writes nothing, so a value outside 0 to 6 that could not be
  // shown survives OK unchanged.
  for (int I = 0; I < 7; ++I)
    if (TIFFCommpress[I]->isChecked()) {
      P.TIFFCompression = I;
      break;
    }
  // Saved even while the list is hidden for a fax compression, so the choice returns when another
  // compression is picked.
  P.TIFFPhotometric = TIFFPhotometric->currentIndex();
}

void TOutputFormatOptions::BntOKClick() {
  // The values have to be in FParas before accept() ends the dialog, so that a caller acting on
  // the result reads the new ones.
  SaveToParas();
  accept();
}

void TOutputFormatOptions::BntCancelClick() {
  reject();
}

void TOutputFormatOptions::BntEffectsResetClick() {
  // Only controls on the current tab are touched, and nothing reaches FParas before OK, so a reset
  // can still be undone with Cancel.
  switch (PageControl->currentIndex()) {
  case tabJPEG:
    // The spin box follows through JPEGSlideChange and needs no call of its own.
    JPEGSlide->setValue(90);
    ChkUseOriginalJPEGQuality->setChecked(false);
    JPEGSmoothing->setValue(0);
    JPEGPhotometric->setCurrentIndex(0);
    // Index 2 is the High entry, the one for the smaller file size.
    JPEGSubSampling->setCurrentIndex(2);
    JPEGOptimalHuffman->setChecked(true);
    JPEGProgressive->setChecked(false);
    JPEGKeepEXIF->setChecked(true);
    break;
  case tabBMP:
    BMPUncompr->setChecked(true);
    BMPColor->setCurrentIndex(0);
    break;
  case tabGIF:
    GifColor->setCurrentIndex(0);
    // Clearing a ticked box fires toggled, which also hides the transparent colour row.
    ChkGIFTransparent->setChecked(false);
    GifTransparentColor->SetColor(clWhite);
    GIFInterlaced->setChecked(false);
    break;
  case tabPNG:
    PNGColor->setCurrentIndex(0);
    // Index 6 is the entry labelled 6, because None takes index 0.
    PNGCompression->setCurrentIndex(6);
    PNGNone->setChecked(true);
    PNGBackgroundColor->SetColor(clWhite);
    break;
  case tabJPEG2000:
    // This is the mark labelled 8; the spin box is updated by the slider's signal.
    JPEG2000Slide->setValue(800);
    JPEG2000RGB->setChecked(true);
    break;
  case tabTIFF:
    // If this changes the choice, the toggled handler brings back a photometric list that a fax
    // compression had hidden.
    TIFFCommpress[0]->setChecked(true);
    TIFFPhotometric->setCurrentIndex(0);
    break;
  default: break;
  }
}

void TOutputFormatOptions::JPEGSlideChange() {
  // The comparison ends the exchange between the two controls: moving the slider to 75 sets the
  // box to 75, whose own handler then finds both equal and stops.
  if (JPEGEdit->value() != JPEGSlide->value())
    JPEGEdit->setValue(JPEGSlide->value());
}

void TOutputFormatOptions::JPEGEditChange() {
  if (JPEGSlide->value() != JPEGEdit->value())
    JPEGSlide->setValue(JPEGEdit->value());
}

void TOutputFormatOptions::JPEG2000SlideChange() {
  if (JPEG2000Edit->value() != JPEG2000Slide->value())
    JPEG2000Edit->setValue(JPEG2000Slide->value());
}

void TOutputFormatOptions::JPEG2000EditChange() {
  // The slider's step of 100 applies to keys and clicks only, so a typed 850 is taken over
  // exactly.
  if (JPEG2000Slide->value() != JPEG2000Edit->value())
    JPEG2000Slide->setValue(JPEG2000Edit->value());
}

void TOutputFormatOptions::ChkGIFTransparentClick() {
  // Label and colour panel are switched together, so the form row never shows half.
  LabelGifTransparent->setVisible(ChkGIFTransparent->isChecked());
  GifTransparentColor->setVisible(ChkGIFTransparent->isChecked());
}

void TOutputFormatOptions::GifTransparentColorClick() {
  if (ChkGIFTransparent->isChecked())
    PickColor(GifTransparentColor, this);
}

void TOutputFormatOptions::PNGBackgroundColorClick() {
  PickColor(PNGBackgroundColor, this);
}

void TOutputFormatOptions::TIFFCommpress0Click() {
  bool Shown = false;
  // Only UNCOMPRESSED, LZW, JPEG and PACKBITS offer the photometric list; for the three fax
  // entries, or with nothing ticked, it is hidden.
  for (int I = 0; I < 4; ++I)
    Shown = Shown || TIFFCommpress[I]->isChecked();
  LabelTIFFPhotometric->setVisible(Shown);
  TIFFPhotometric->setVisible(Shown);
}

void TOutputFormatOptions::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    BntCancelClick();
    return;
  }
  QDialog::keyPressEvent(Event);
}

// The wheel moves a slider by 1 (JPEG) or 100 (JPEG 2000), down adding; the pointer focuses it.
bool TOutputFormatOptions::eventFilter(QObject *Watched, QEvent *Event) {
  auto *Slider = qobject_cast<QSlider *>(Watched);
  if (Slider && Event->type() == QEvent::Enter) {
    // With focus gained by hovering, the arrow keys work on the slider without a click.
    Slider->setFocus();
  } else if (Slider && Event->type() == QEvent::Wheel) {
    const int Dy = static_cast<QWheelEvent *>(Event)->angleDelta().y();
    if (Dy != 0) {
      // One wheel event is one step, however large its delta: scrolling down takes quality 80 to
      // 81 and a rate of 800 to 900. setValue stops at the range ends, so 950 goes to 1000.
      const int Step = Slider == JPEG2000Slide ? 100 : 1;
      Slider->setValue(Slider->value() + (Dy < 0 ? Step : -Step));
    }
    // Consuming the event keeps QSlider from adding its own wheel movement on top; a purely
    // horizontal turn is swallowed too.
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}
