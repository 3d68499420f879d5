// The advanced options window's ten pages, built in code.

#include "batch/AdvancedOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/SettingsWindow.h"
#include "batch/BatchPageWidgets_p.h"
#include "controls/ImgView.h"

using namespace batchpage;

namespace {

// Qt makes radio buttons with the same parent exclude one another, so the buttons made with one
// page as Parent form a single group. A second independent choice on a page would need its own
// parent widget or a button group.
QRadioButton *Radio(QWidget *Parent, const char *Name, const char *Caption) {
  auto *R = new QRadioButton(QString::fromLatin1(Caption), Parent);
  R->setObjectName(QString::fromLatin1(Name));
  return R;
}

// QSpinBox clamps later setValue calls to this range, so Min and Max also bound what loaded
// options or dragged layers can put into the box. The minimum width is only a default that callers
// may lower afterwards.
QSpinBox *Spin(QWidget *Parent, const char *Name, int Min, int Max) {
  auto *S = new QSpinBox(Parent);
  S->setObjectName(QString::fromLatin1(Name));
  S->setRange(Min, Max);
  S->setMinimumWidth(90);
  return S;
}

// Decimals limits what the box can hold, not just what it shows: QDoubleSpinBox rounds a value to
// that many places when it is set. With the default of 3, 33.33333 becomes 33.333.
QDoubleSpinBox *Decimal(QWidget *Parent, const char *Name, double Min, double Max, int Decimals = 3) {
  auto *S = new QDoubleSpinBox(Parent);
  S->setObjectName(QString::fromLatin1(Name));
  S->setRange(Min, Max);
  S->setDecimals(Decimals);
  S->setMinimumWidth(90);
  return S;
}

TColorPanel *ColorBox(QWidget *Parent, const char *Name, const char *Hint = nullptr) {
  auto *P = new TColorPanel(Parent);
  P->setObjectName(QString::fromLatin1(Name));
  if (Hint)
    P->setToolTip(QString::fromLatin1(Hint));
  return P;
}

// A page: the tick box on top, the controls below with room around them.
QWidget *NewPage(QWidget *Parent, QCheckBox *Tick, QVBoxLayout *&Body) {
  // The tick box has to exist before its page, because its font is read here, so builders create
  // it without a parent. setParent hands it to the page, which then owns it. Body is an output: it
  // is the page's own layout, and builders append to it below the tick box.
  auto *P = new QWidget(Parent);
  Body = new QVBoxLayout(P);
  Body->setContentsMargins(12, 12, 12, 12);
  Body->setSpacing(10);
  QFont F = Tick->font();
  F.setBold(true);
  Tick->setFont(F);
  Tick->setParent(P);
  Body->addWidget(Tick);
  return P;
}

// The layout has no parent yet, so the caller must add it to another layout, which then takes
// ownership. The widgets keep the parents they were created with. With Stretch the spare width
// gathers at the right end; without it the widgets share the full width.
QHBoxLayout *Row(std::initializer_list<QWidget *> Widgets, bool Stretch = true) {
  auto *L = new QHBoxLayout;
  L->setSpacing(8);
  for (QWidget *W : Widgets)
    L->addWidget(W);
  if (Stretch)
    L->addStretch(1);
  return L;
}

// Index 0 is a prompt and not a size, so the first real size is at index 1. "Screen Size" is
// appended last, at index 19 after the 18 sizes, so a given index means the same size in the lists
// with and without it.
QStringList SizePresets(bool WithScreen) {
  QStringList L = {QStringLiteral("<Pick a Standard Size>")};
  for (const char *S : {"120 x 90", "160 x 120", "200 x 150", "320 x 240", "400 x 300", "640 x 480", "800 x 600",
                        "1024 x 600", "1024 x 768", "1200 x 900", "1280 x 800", "1280 x 1024", "1366 x 768",
                        "1440 x 900", "1600 x 1200", "1920 x 1080", "2048 x 1536", "2272 x 1704"})
    L << QString::fromLatin1(S);
  if (WithScreen)
    L << QStringLiteral("Screen Size");
  return L;
}

// The order matters: the preview passes the combo box's index straight on as the position number,
// so index 3 is Center and index 6 is Bottom-Right. Both the text and the watermark page use this
// list, and moving an entry would change what a stored index means.
QStringList Positions() {
  return {QStringLiteral("Top-Left"),    QStringLiteral("Top-Center"),    QStringLiteral("Top-Right"),
          QStringLiteral("Center"),      QStringLiteral("Bottom-Left"),   QStringLiteral("Bottom-Center"),
          QStringLiteral("Bottom-Right")};
}

// miMoveLayers lets the user drag the text or watermark layer, and the window's layer notification
// turns the new place into offsets. StrongFocus lets the view take the keyboard focus, which the
// arrow keys need to reach the window's event filter.
TImgView *AdvancedPreviewView(QWidget *Parent, const char *Name) {
  auto *V = new TImgView(Parent);
  V->setObjectName(QString::fromLatin1(Name));
  V->SetScrollBars(ivsbNone);
  V->SetEnableAlphaChannel(true);
  V->SetMouseInteract(miMoveLayers);
  V->setMinimumSize(360, 220);
  V->setFocusPolicy(Qt::StrongFocus);
  return V;
}

// An "Opacity:" row on Line of G: a 0..100 slider beside its number box.
void OpacityRow(QWidget *Parent, QGridLayout *G, int Line, const char *SlideName, const char *EditName,
                QSlider *&Slide, QSpinBox *&Edit) {
  // Slide and Edit are outputs that fill the window's members. Both get the range 0 to 100 because
  // each later copies its value into the other; with differing ranges one would clamp the copied
  // value and pull the other back.
  Slide = new QSlider(Qt::Horizontal, Parent);
  Slide->setObjectName(QString::fromLatin1(SlideName));
  Slide->setRange(0, 100);
  Edit = Spin(Parent, EditName, 0, 100);
  Edit->setMinimumWidth(60);
  G->addWidget(new QLabel(QStringLiteral("Opacity:"), Parent), Line, 0);
  G->addLayout(Row({Slide, Edit}, false), Line, 1);
}

// The layer preview right of a page's controls, filling the rest of the page.
TImgView *LayerPreview(QWidget *Controls, QHBoxLayout *H, QVBoxLayout *Body, const char *PanelName,
                       const char *ViewName, QWidget *&Panel) {
  // H must already be the layout of Controls and hold the page's other controls, since the preview
  // is appended at its right end. Its stretch of 1 against their 0 gives the preview the width
  // that is left over. Panel is an output, and the returned view is its child.
  Panel = new QWidget(Controls);
  Panel->setObjectName(QString::fromLatin1(PanelName));
  auto *PV = new QVBoxLayout(Panel);
  PV->setContentsMargins(0, 0, 0, 0);
  TImgView *View = AdvancedPreviewView(Panel, ViewName);
  PV->addWidget(View);
  H->addWidget(Panel, 1);
  Body->addWidget(Controls, 1);
  // Keeps the tick box at the top while the controls are hidden.
  Body->addStretch(0);
  return View;
}

} // namespace

// The controls of three resize methods share one grid: rows 0 and 1 hold the pixel sizes, row 2
// the percentage and row 3 the single side. Building only places them; which rows show for the
// chosen method is not decided here.
QWidget *TAdvancedOptionsWindow::BuildResizePage() {
  // Made without a parent because the page does not exist yet; NewPage adopts it in the next step.
  // The other page builders start in the same order.
  ChkApplyResize = Check(nullptr, "ChkApplyResize", "Resize");
  QVBoxLayout *B;
  QWidget *P = NewPage(Pages, ChkApplyResize, B);
  ChkInPixel = Radio(P, "ChkInPixel", "In Pixels");
  ChkInPercentage = Radio(P, "ChkInPercentage", "In Percentage");
  ChkSmartResize = Radio(P, "ChkSmartResize", "Resize based on one side");
  B->addLayout(Row({ChkInPixel, ChkInPercentage, ChkSmartResize}));
  auto *G = new QGridLayout;
  G->setHorizontalSpacing(10);
  G->setVerticalSpacing(8);
  LabelWidth = Label(P, "LabelWidth", "New Width:");
  LabelHeight = Label(P, "LabelHeight", "New Height:");
  ResizeWidth = Spin(P, "ResizeWidth", 0, 100000);
  ResizeHeight = Spin(P, "ResizeHeight", 0, 100000);
  // The only size list built with the extra "Screen Size" entry. It stands in row 0 but serves
  // both boxes, as each of its entries gives a width and a height.
  StandardSize = List(P, "StandardSize", SizePresets(true));
  G->addWidget(LabelWidth, 0, 0);
  G->addWidget(ResizeWidth, 0, 1);
  G->addWidget(StandardSize, 0, 2);
  G->addWidget(LabelHeight, 1, 0);
  G->addWidget(ResizeHeight, 1, 1);
  LabelPercentage = Label(P, "LabelPercentage", "Percentage:");
  // Percentages take three decimals and run up to 5000, well beyond the 500% that ends the preset
  // list. The presets are plain captions, some with words after the number, such as "50% (Half
  // Size)".
  ResizePercentage = Decimal(P, "ResizePercentage", 0, 5000);
  LabelPercent = Label(P, "LabelPercent", "%");
  StandardPercentage = List(P, "StandardPercentage",
                            {QStringLiteral("<Pick a Preset Percentage>"), QStringLiteral("25%"),
                             QStringLiteral("50% (Half Size)"), QStringLiteral("150%"),
                             QStringLiteral("200% (Double Size)"), QStringLiteral("250%"),
                             QStringLiteral("300% (Triple Size)"), QStringLiteral("400%"), QStringLiteral("500%")});
  G->addWidget(LabelPercentage, 2, 0);
  G->addLayout(Row({ResizePercentage, LabelPercent}), 2, 1);
  G->addWidget(StandardPercentage, 2, 2);
  LabelSide = Label(P, "LabelSide", "Predefined Side:");
  // The index of this list tells which side SmartSize applies to: 0 width, 1 height, 2 the long
  // side, 3 the short side. The entries must keep this order for stored indices to keep their
  // meaning.
  SmartNo = List(P, "SmartNo", {QStringLiteral("Width"), QStringLiteral("Height"), QStringLiteral("Long Side"),
                                QStringLiteral("Short Side")});
  LabelExactly = Label(P, "LabelExactly", "exactly =  ");
  SmartSize = Spin(P, "SmartSize", 0, 5000);
  LabelPixels = Label(P, "LabelPixels", "pixels");
  // Again index 0 is the prompt. The 17 numbers follow at 1 to 17, and the two screen entries,
  // which carry no number in their text, are at 18 and 19.
  QStringList Sides = {QStringLiteral("<Pick a Standard Size>")};
  for (const char *S : {"100", "120", "160", "200", "320", "400", "480", "600", "640", "768", "800", "900", "1024",
                        "1200", "1280", "1600", "2000"})
    Sides << QString::fromLatin1(S);
  Sides << QStringLiteral("Screen Width") << QStringLiteral("Screen Height");
  SmartStandardSize = List(P, "SmartStandardSize", Sides);
  G->addWidget(LabelSide, 3, 0);
  G->addLayout(Row({SmartNo, LabelExactly, SmartSize, LabelPixels}), 3, 1);
  G->addWidget(SmartStandardSize, 3, 2);
  LabelAspectNote = Label(P, "LabelAspectNote", "Note: Aspect Ratio is always preserved");
  // Spans columns 1 and 2, so that the long note does not widen the column of the number boxes on
  // its own.
  G->addWidget(LabelAspectNote, 4, 1, 1, 2);
  // Column 3 holds nothing and takes the spare width, which keeps the three used columns together
  // at the left.
  G->setColumnStretch(3, 1);
  B->addLayout(G);
  ResizeChkAspect = Check(P, "ResizeChkAspect", "Preserve Aspect Ratio");
  ResizeChkSmartCropping =
      Check(P, "ResizeChkSmartCropping", "Smart-Cropping (Result in exact width and height)");
  ResizeChkLarger = Check(P, "ResizeChkLarger", "Do not resize when original size is less than the new one");
  ResizeChkSwitchWH = Check(P, "ResizeChkSwitchWH", "Switch Width and Height to match long sides");
  for (QCheckBox *C : {ResizeChkAspect, ResizeChkSmartCropping, ResizeChkLarger, ResizeChkSwitchWH})
    B->addWidget(C);
  LabelFilter = Label(P, "LabelFilter", "Filter:");
  ResizeFilterList = List(P, "ResizeFilterList",
                          {QStringLiteral("<None>"), QStringLiteral("Bell"), QStringLiteral("Bicubic"),
                           QStringLiteral("Bilinear"), QStringLiteral("BSpline"), QStringLiteral("FastLinear"),
                           QStringLiteral("Hermite"), QStringLiteral("Lanczos3 (Default)"), QStringLiteral("Linear"),
                           QStringLiteral("Mitchell"), QStringLiteral("Nearest"), QStringLiteral("Triangle")});
  B->addLayout(Row({LabelFilter, ResizeFilterList}));
  B->addStretch(1);
  return P;
}

// The flips and the rotation can be combined, so they are check boxes; the three angles exclude
// one another as radio buttons. ChkRotate is separate because a chosen radio button cannot be
// cleared by clicking it again, so the rotation needs its own switch.
QWidget *TAdvancedOptionsWindow::BuildRotatePage() {
  ChkApplyFlip = Check(nullptr, "ChkApplyFlip", "Flip / Rotate");
  QVBoxLayout *B;
  QWidget *P = NewPage(Pages, ChkApplyFlip, B);
  ChkFlipH = Check(P, "ChkFlipH", "Flip Horizontally");
  ChkFlipV = Check(P, "ChkFlipV", "Flip Vertically");
  ChkRotate = Check(P, "ChkRotate", "Rotate:");
  Chk90 = Radio(P, "Chk90", "90");
  Chk180 = Radio(P, "Chk180", "180");
  // The caption reads -90 while the name says 270: both turns end in the same orientation.
  Chk270 = Radio(P, "Chk270", "-90");
  Chk90->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  B->addWidget(ChkFlipH);
  B->addWidget(ChkFlipV);
  B->addLayout(Row({ChkRotate, Chk90, Chk180, Chk270}));
  B->addStretch(1);
  return P;
}

// Each of the three crop methods has its own pair of boxes, so values entered for one method are
// not overwritten by those of another.
QWidget *TAdvancedOptionsWindow::BuildCropPage() {
  ChkApplyCrop = Check(nullptr, "ChkApplyCrop", "Crop");
  QVBoxLayout *B;
  QWidget *P = NewPage(Pages, ChkApplyCrop, B);
  ChkCropInPixels = Radio(P, "ChkCropInPixels", "In Pixels");
  ChkCropInPaper = Radio(P, "ChkCropInPaper", "In Paper Size");
  ChkCropInRatio = Radio(P, "ChkCropInRatio", "In Aspect Ratio");
  B->addLayout(Row({ChkCropInPixels, ChkCropInPaper, ChkCropInRatio}));
  LabelCropW = Label(P, "LabelCropW", " Width");
  LabelCropH = Label(P, "LabelCropH", "Height");
  LabelCropSep = Label(P, "LabelCropSep", "x");
  CropW = Spin(P, "CropW", 0, 100000);
  CropH = Spin(P, "CropH", 0, 100000);
  // Paper sizes and ratios need fractions, such as 8.5 by 11 inches or 1.5 to 1, so these two
  // pairs are decimal boxes while the pixel pair holds whole numbers.
  CropPW = Decimal(P, "CropPW", 0, 100000);
  CropPH = Decimal(P, "CropPH", 0, 100000);
  CropRW = Decimal(P, "CropRW", 0, 100000);
  CropRH = Decimal(P, "CropRH", 0, 100000);
  CropUnit = List(P, "CropUnit", {QStringLiteral("inch"), QStringLiteral("cm")});
  StandardSize2 = List(P, "StandardSize2", SizePresets(false));
  // One pair of boxes shows at a time (the chosen method's): the three share their cells.
  auto *G = new QGridLayout;
  G->setHorizontalSpacing(8);
  G->addWidget(LabelCropW, 0, 0);
  G->addWidget(LabelCropH, 0, 2);
  // The list mixes QSpinBox and QDoubleSpinBox pointers. A braced list in a range-for needs one
  // element type, hence the casts to their common base.
  for (QWidget *W : {static_cast<QWidget *>(CropW), static_cast<QWidget *>(CropPW), static_cast<QWidget *>(CropRW)})
    G->addWidget(W, 1, 0);
  G->addWidget(LabelCropSep, 1, 1);
  for (QWidget *W : {static_cast<QWidget *>(CropH), static_cast<QWidget *>(CropPH), static_cast<QWidget *>(CropRH)})
    G->addWidget(W, 1, 2);
  // The unit list and the size presets are put into the same cell, as the units go with paper
  // sizes and the presets with pixels. Showing both at once would draw one over the other.
  G->addWidget(CropUnit, 1, 3);
  G->addWidget(StandardSize2, 1, 3);
  // The controls end in column 3, so the empty column 4 takes the spare width.
  G->setColumnStretch(4, 1);
  B->addLayout(G);
  CropUseXY = Check(P, "CropUseXY", "Specify X-Y Coordinate (upper left corner )");
  B->addWidget(CropUseXY);
  LabelCropX = Label(P, "LabelCropX", "X");
  LabelCropY = Label(P, "LabelCropY", "Y");
  // The corner starts at 0, so a crop position left of or above the picture cannot be entered.
  CropX = Spin(P, "CropX", 0, 100000);
  CropY = Spin(P, "CropY", 0, 100000);
  B->addLayout(Row({LabelCropX, CropX, LabelCropY, CropY}));
  CropChkSwitchWH = Check(P, "CropChkSwitchWH", "Switch Width and Height to match long sides");
  CropLossless = Check(P, "CropLossless", "Lossless Crop for JPEG format if possible");
  B->addWidget(CropChkSwitchWH);
  B->addWidget(CropLossless);
  B->addStretch(1);
  return P;
}

// Width and height each have a whole-number box for pixels and a decimal box for percentages.
// Unlike on the crop page the two stand side by side in a row instead of sharing a cell, and a box
// layout closes the gap when one of them is hidden.
QWidget *TAdvancedOptionsWindow::BuildCanvasPage() {
  ChkApplyReCanvas = Check(nullptr, "ChkApplyReCanvas", "Change Canvas Size");
  QVBoxLayout *B;
  QWidget *P = NewPage(Pages, ChkApplyReCanvas, B);
  ChkCanvasPixels = Radio(P, "ChkCanvasPixels", "In Pixels");
  ChkCanvasPercentage = Radio(P, "ChkCanvasPercentage", "In Percentage");
  B->addLayout(Row({ChkCanvasPixels, ChkCanvasPercentage}));
  LabelCanvasW = Label(P, "LabelCanvasW", "New Canvas Width:");
  LabelCanvasH = Label(P, "LabelCanvasH", "New Canvas Height:");
  ReCanvasW = Spin(P, "ReCanvasW", 0, 100000);
  ReCanvasH = Spin(P, "ReCanvasH", 0, 100000);
  ReCanvasW2 = Decimal(P, "ReCanvasW2", 0, 100000);
  ReCanvasH2 = Decimal(P, "ReCanvasH2", 0, 100000);
  LabelPercentW = Label(P, "LabelPercentW", "%");
  LabelPercentH = Label(P, "LabelPercentH", "%");
  // The two alignment lists are parallel: index 0 is the left or top, 1 the right or bottom, 2
  // both sides. A new entry belongs at the same index in each.
  CanWAlign = List(P, "CanWAlign", {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Both")});
  CanHAlign = List(P, "CanHAlign", {QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Both")});
  // Built without "Screen Size", so the list ends with the last fixed size at index 18.
  StandardSize3 = List(P, "StandardSize3", SizePresets(false));
  auto *G = new QGridLayout;
  G->setHorizontalSpacing(8);
  G->setVerticalSpacing(8);
  G->addWidget(LabelCanvasW, 0, 0);
  G->addLayout(Row({ReCanvasW, ReCanvasW2, LabelPercentW, CanWAlign}), 0, 1);
  G->addWidget(StandardSize3, 0, 2);
  G->addWidget(LabelCanvasH, 1, 0);
  G->addLayout(Row({ReCanvasH, ReCanvasH2, LabelPercentH, CanHAlign}), 1, 1);
  LabelCanvasColor = Label(P, "LabelCanvasColor", "Background Color:");
  ReCanvasBackgroundColor = ColorBox(P, "ReCanvasBackgroundColor");
  G->addWidget(LabelCanvasColor, 2, 0);
  G->addWidget(ReCanvasBackgroundColor, 2, 1);
  G->setColumnStretch(3, 1);
  B->addLayout(G);
  ChkExpand = Check(P, "ChkExpand", "Expand Mode (Add Space)");
  ChkPortrait = Check(P, "ChkPortrait", "Switch values if it is a portrait image");
  B->addWidget(ChkExpand);
  B->addWidget(ChkPortrait);
  B->addStretch(1);
  return P;
}

QWidget *TAdvancedOptionsWindow::BuildColorDepthPage() {
  ChkApplyColorDepth = Check(nullptr, "ChkApplyColorDepth", "Change Color Depth");
  QVBoxLayout *B;
  QWidget *P = NewPage(Pages, ChkApplyColorDepth, B);
  static const char *Captions[] = {"16.7 Million (24bit)", "256 (8bit)", "128 (7bit)", "64 (6bit)", "32 (5bit)",
                                   "16 (4bit)",            "8 (3bit)",   "4 (2bit)",   "2 (1bit)"};
  auto *G = new QGridLayout;
  for (int I = 0; I < 9; ++I) {
    ColorDepthRadio[I] = new QRadioButton(QString::fromLatin1(Captions[I]), P);
    // The object names count from 0 like the array, from ChkColor0 to ChkColor8.
    ColorDepthRadio[I]->setObjectName(QStringLiteral("ChkColor%1").arg(I));
    // Fills the grid column by column with five rows each: button 4 ends the first column at row
    // 4, and button 7 lands in row 2 of column 1.
    G->addWidget(ColorDepthRadio[I], I % 5, I / 5);
  }
  G->setColumnStretch(2, 1);
  B->addLayout(G);
  B->addStretch(1);
  return P;
}

QWidget *TAdvancedOptionsWindow::BuildAdjustmentsPage() {
  ChkApplyColorEffects =
      Check(nullptr, "ChkApplyColorEffects", "Adjust Brightness, Contrast, Gamma, Saturation, Sharpness ...");
  QVBoxLayout *B;
  QWidget *P = NewPage(Pages, ChkApplyColorEffects, B);
  // Holds the ten values and the three color effects. The check box for the order and the two
  // buttons below are children of the page instead, so hiding or disabling this panel does not
  // affect them.
  AdjustPanel = new QWidget(P);
  auto *G = new QGridLayout(AdjustPanel);
  G->setContentsMargins(0, 0, 0, 0);
  G->setHorizontalSpacing(8);
  G->setVerticalSpacing(6);
  // One row for each value. Box points to the member that receives the new spin box; it is null
  // for gamma, the one value with a decimal box, whose name and range are given in the loop
  // instead of being read from the table. The order decides both the place on the page and which
  // reset button belongs to a value.
  struct Item {
    QSpinBox **Box;
    const char *Name, *Caption;
    int Min, Max;
  } Items[] = {{&BrightEdit, "BrightEdit", "Brightness:", -255, 255}, {&ContrastEdit, "ContrastEdit", "Contrast:", -100, 100},
               {nullptr, "GammaEdit", "Gamma:", 0, 0},                 {&HueEdit, "HueEdit", "Hue:", -100, 100},
               {&SaturationEdit, "SaturationEdit", "Saturation:", -100, 100},
               {&LightnessEdit, "LightnessEdit", "Lightness:", -100, 100}, {&RedEdit, "RedEdit", "Red:", -255, 255},
               {&GreenEdit, "GreenEdit", "Green:", -255, 255},         {&BlueEdit, "BlueEdit", "Blue:", -255, 255},
               {&SharpEdit, "SharpEdit", "Sharpen:", -20, 20}};
  for (int I = 0; I < 10; ++I) {
    // The division comes first and drops the remainder, so items 0 to 4 start at column 0 and
    // items 5 to 9 at column 3. Green is item 7: row 2, caption in column 3, box in column 4.
    const int Col = I / 5 * 3, Line = I % 5;
    G->addWidget(new QLabel(QString::fromLatin1(Items[I].Caption), AdjustPanel), Line, Col);
    QWidget *Box;
    if (Items[I].Box) {
      *Items[I].Box = Spin(AdjustPanel, Items[I].Name, Items[I].Min, Items[I].Max);
      Box = *Items[I].Box;
    } else {
      // Gamma starts at 0.1, so zero cannot be entered. Two decimals match the step of 0.01; with
      // fewer, a step would be rounded away.
      GammaEdit = Decimal(AdjustPanel, "GammaEdit", 0.1, 10, 2);
      GammaEdit->setSingleStep(0.01);
      Box = GammaEdit;
    }
    // The array counts from 0 and the object names from 1, so R[0] is named "R1" and resets
    // brightness. The temporary byte array lives until the call to Button returns; its constData
    // pointer must not be kept in a variable beyond that.
    R[I] = Button(AdjustPanel, QStringLiteral("R%1").arg(I + 1).toLatin1().constData(), "x");
    R[I]->setFixedWidth(24);
    R[I]->setToolTip(QStringLiteral("Reset"));
    G->addLayout(Row({Box, R[I]}), Line, Col + 1);
  }
  // Column 2 stays empty and separates the two groups of five. Column 6 takes the spare width,
  // outside the six columns that the effects row below spans.
  G->setColumnMinimumWidth(2, 24);
  G->setColumnStretch(6, 1);
  ChkGrayScale = Check(AdjustPanel, "ChkGrayScale", "Grayscale");
  ChkNegative = Check(AdjustPanel, "ChkNegative", "Negative");
  ChkSepia = Check(AdjustPanel, "ChkSepia", "Sepia");
  G->addLayout(Row({ChkGrayScale, ChkNegative, ChkSepia}), 5, 0, 1, 6);
  B->addWidget(AdjustPanel);
  // Placed outside AdjustPanel because it concerns the order of two pages' work. Toggling it also
  // marks an existing adjustments preview for loading its image again.
  ChkAdjustBeforeResize = Check(
      P, "ChkAdjustBeforeResize", "Make adjustments BEFORE resizing (This option is used with \"Resize\" tab)");
  B->addWidget(ChkAdjustBeforeResize);
  BntEffectsReset = Button(P, "BntEffectsReset", "Reset");
  BntEffectsPreview = Button(P, "BntEffectsPreview", "Design and Preview");
  B->addLayout(Row({BntEffectsReset, BntEffectsPreview}));
  B->addStretch(1);
  return P;
}

QWidget *TAdvancedOptionsWindow::BuildDpiPage() {
  ChkApplyDPI = Check(nullptr, "ChkApplyDPI", "Change DPI");
  QVBoxLayout *B;
  QWidget *P = NewPage(Pages, ChkApplyDPI, B);
  // The two boxes sit in a panel of their own, apart from the tick box, so they can be shown or
  // hidden together.
  DpiPanel = new QWidget(P);
  auto *F = new QFormLayout(DpiPanel);
  F->setContentsMargins(0, 0, 0, 0);
  DPIX = Spin(DpiPanel, "DPIX", 0, 5000);
  DPIY = Spin(DpiPanel, "DPIY", 0, 5000);
  F->addRow(QStringLiteral("X-DPI:"), DPIX);
  F->addRow(QStringLiteral("Y-DPI:"), DPIY);
  B->addWidget(DpiPanel);
  B->addStretch(1);
  return P;
}

// The left column holds the text controls and the right side a live preview. The left column must
// be added to H before LayerPreview runs, because that call appends the preview after whatever is
// there.
QWidget *TAdvancedOptionsWindow::BuildTextPage() {
  ChkApplyText = Check(nullptr, "ChkApplyText", "Add Text");
  QVBoxLayout *B;
  QWidget *P = NewPage(Pages, ChkApplyText, B);
  // Everything except the tick box is a child of this widget, so one setVisible call shows or
  // hides the whole page body, preview included.
  TextControls = new QWidget(P);
  auto *H = new QHBoxLayout(TextControls);
  H->setContentsMargins(0, 0, 0, 0);
  H->setSpacing(14);
  auto *Left = new QVBoxLayout;
  Left->setSpacing(6);
  MemoText = new QTextEdit(TextControls);
  MemoText->setObjectName(QStringLiteral("MemoText"));
  // Pasted text loses its formatting. The preview reads only plain text and takes font, color and
  // alignment from the page's controls, so rich text in the box would show something that is not
  // rendered.
  MemoText->setAcceptRichText(false);
  MemoText->setFixedHeight(72);
  Left->addWidget(MemoText);
  BntLeft = Button(TextControls, "BntLeft", "");
  BntCenter = Button(TextControls, "BntCenter", "");
  BntRight = Button(TextControls, "BntRight", "");
  // fromTheme gives a null icon when the icon theme lacks the name, which is why the loop below
  // falls back to a text caption.
  BntLeft->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-left")));
  BntCenter->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-center")));
  BntRight->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-right")));
  for (auto [Btn, Text] : {std::pair{BntLeft, "Left"}, {BntCenter, "Center"}, {BntRight, "Right"}}) {
    Btn->setToolTip(QString::fromLatin1(Text));
    if (Btn->icon().isNull())
      Btn->setText(QString::fromLatin1(Text));
    // Checkable but not exclusive by themselves: SetTextAlign sets all three states each time, so
    // one button shows as pressed.
    Btn->setCheckable(true);
  }
  TextInsertVariable = Button(TextControls, "TextInsertVariable", "Insert a Variable");
  Left->addLayout(Row({BntLeft, BntCenter, BntRight, TextInsertVariable}));
  auto *G = new QGridLayout;
  G->setHorizontalSpacing(8);
  G->setVerticalSpacing(6);
  TextPositionList = List(TextControls, "TextPositionList", Positions());
  G->addWidget(new QLabel(QStringLiteral("Position:"), TextControls), 0, 0);
  G->addWidget(TextPositionList, 0, 1);
  // Negative offsets move the layer left or up from the chosen position. Dragging the layer writes
  // to these boxes too, so a distance beyond 1000 is shown as 1000.
  TextX = Spin(TextControls, "TextX", -1000, 1000);
  TextY = Spin(TextControls, "TextY", -1000, 1000);
  G->addWidget(new QLabel(QStringLiteral("XY Offset:"), TextControls), 1, 0);
  G->addLayout(Row({TextX, TextY}), 1, 1);
  ChkTextShadow = Check(TextControls, "ChkTextShadow", "Shadow");
  // The color boxes have no caption beside them, so the hint is what tells the font color from the
  // background color.
  TextColor = ColorBox(TextControls, "TextColor", "Font Color");
  G->addLayout(Row({ChkTextShadow, TextColor}), 2, 1);
  ChkTextUseBackGround = Check(TextControls, "ChkTextUseBackGround", "Background");
  TextBackground = ColorBox(TextControls, "TextBackground", "Background Color");
  ChkTextRound = Check(TextControls, "ChkTextRound", "Round");
  G->addLayout(Row({ChkTextUseBackGround, TextBackground, ChkTextRound}), 3, 1);
  BntTextFont = Button(TextControls, "BntTextFont", "Font");
  FontStyleLabel = Label(TextControls, "FontStyleLabel", "");
  G->addLayout(Row({BntTextFont, FontStyleLabel}), 4, 1);
  OpacityRow(TextControls, G, 5, "TextTransparentSlide", "TextTransparentEdit", TextTransparentSlide,
             TextTransparentEdit);
  Left->addLayout(G);
  // Never shown: the label serves as a holder for the chosen font. SetSampleFont puts the font
  // here, and the font dialog starts from it.
  MemoText1 = Label(TextControls, "MemoText1", "");
  MemoText1->hide();
  Left->addStretch(1);
  H->addLayout(Left, 0);
  ImgView1 = LayerPreview(TextControls, H, B, "TextPanel", "ImgView1", TextPanel);
  return P;
}

// Laid out like the text page, with controls at the left and the layer preview at the right, but
// the grid itself is the left column, so it needs its own stretching row.
QWidget *TAdvancedOptionsWindow::BuildWatermarkPage() {
  ChkApplyWatermark = Check(nullptr, "ChkApplyWatermark", "Add Watermark");
  QVBoxLayout *B;
  QWidget *P = NewPage(Pages, ChkApplyWatermark, B);
  WaterControls = new QWidget(P);
  auto *H = new QHBoxLayout(WaterControls);
  H->setContentsMargins(0, 0, 0, 0);
  H->setSpacing(14);
  auto *G = new QGridLayout;
  G->setHorizontalSpacing(8);
  G->setVerticalSpacing(6);
  ImageFileName = new QLineEdit(WaterControls);
  ImageFileName->setObjectName(QStringLiteral("ImageFileName"));
  // The path can be selected and copied but not typed. It comes from code, such as the file dialog
  // or the default logo, which resets the offsets and redraws as well.
  ImageFileName->setReadOnly(true);
  ImageFileName->setMinimumWidth(200);
  BntWaterFN = Button(WaterControls, "BntWaterFN", "...");
  BntWaterFN->setFixedWidth(32);
  G->addWidget(new QLabel(QStringLiteral(" Watermark Image:"), WaterControls), 0, 0);
  G->addLayout(Row({ImageFileName, BntWaterFN}, false), 0, 1);
  WaterPositionList = List(WaterControls, "WaterPositionList", Positions());
  G->addWidget(new QLabel(QStringLiteral("Position:"), WaterControls), 1, 0);
  G->addWidget(WaterPositionList, 1, 1);
  WaterX = Spin(WaterControls, "WaterX", -1000, 1000);
  WaterY = Spin(WaterControls, "WaterY", -1000, 1000);
  G->addWidget(new QLabel(QStringLiteral("XY Offset:"), WaterControls), 2, 0);
  G->addLayout(Row({WaterX, WaterY}), 2, 1);
  ChkWaterShadow = Check(WaterControls, "ChkWaterShadow", "Shadow");
  ChkWaterBackGround = Check(WaterControls, "ChkWaterBackGround", "Background");
  ChkWaterRound = Check(WaterControls, "ChkWaterRound", "Round");
  G->addLayout(Row({ChkWaterShadow, ChkWaterBackGround, ChkWaterRound}), 3, 1);
  OpacityRow(WaterControls, G, 4, "WaterTransparentSlide", "WaterTransparentEdit", WaterTransparentSlide,
             WaterTransparentEdit);
  // Row 5 is empty and absorbs the spare height; without it the rows would spread over the height
  // of the preview.
  G->setRowStretch(5, 1);
  H->addLayout(G, 0);
  ImgView2 = LayerPreview(WaterControls, H, B, "WaterPanel", "ImgView2", WaterPanel);
  return P;
}

QWidget *TAdvancedOptionsWindow::BuildBorderPage() {
  ChkApplyBorder = Check(nullptr, "ChkApplyBorder", "Apply Border Effects");
  QVBoxLayout *B;
  QWidget *P = NewPage(Pages, ChkApplyBorder, B);
  BorderControls = new QWidget(P);
  auto *H = new QHBoxLayout(BorderControls);
  H->setContentsMargins(0, 0, 0, 0);
  H->setSpacing(14);
  auto *G = new QGridLayout;
  G->setHorizontalSpacing(8);
  G->setVerticalSpacing(6);
  // Builds one line of the page: the tick box in column 0 and a panel in column 1, so the panel
  // can disappear while its tick box stays. Box and Panel are references and set the window's
  // members; the returned layout belongs to the panel and is for the caller to fill.
  auto Frame = [&](QCheckBox *&Box, QWidget *&Panel, const char *Name, const char *Caption, int Line) {
    Box = Check(BorderControls, Name, Caption);
    Panel = new QWidget(BorderControls);
    auto *L = new QHBoxLayout(Panel);
    L->setContentsMargins(0, 0, 0, 0);
    L->setSpacing(6);
    G->addWidget(Box, Line, 0);
    G->addWidget(Panel, Line, 1);
    return L;
  };
  // The caption label is not kept in a member. With the panel as its parent it is hidden and
  // deleted together with the box it describes.
  auto Add = [](QHBoxLayout *L, QWidget *Panel, const char *Caption, QWidget *W) {
    L->addWidget(new QLabel(QString::fromLatin1(Caption), Panel));
    L->addWidget(W);
  };
  // The table stores the addresses of the members, because the widgets do not exist yet when it is
  // filled.
  struct FrameRow {
    QCheckBox **Box;
    QWidget **Panel;
    const char *Name, *Caption, *WName, *CName;
    QSpinBox **W;
    TColorPanel **C;
  } Frames[] = {{&Frame1, &F1Box, "Frame1", "Frame 1", "F1W", "F1C", &F1W, &F1C},
                {&Frame2, &F2Box, "Frame2", "Frame 2", "F2W", "F2C", &F2W, &F2C},
                {&Frame3, &F3Box, "Frame3", "Frame 3", "F3W", "F3C", &F3W, &F3C}};
  int Line = 0;
  for (const FrameRow &F : Frames) {
    // Frame has to run first: it creates the panel that *F.Panel then supplies as the parent of
    // the spin box and the color box. Line++ passes the current row and moves on to the next.
    QHBoxLayout *L = Frame(*F.Box, *F.Panel, F.Name, F.Caption, Line++);
    *F.W = Spin(*F.Panel, F.WName, 0, 1000);
    *F.C = ColorBox(*F.Panel, F.CName);
    Add(L, *F.Panel, " Width:", *F.W);
    Add(L, *F.Panel, "Color:", *F.C);
    L->addStretch(1);
  }
  // The three frames took rows 0 to 2, so this is row 3, the shadow gets row 4 and the reset
  // button row 5. L is reused from here for the current panel's layout.
  QHBoxLayout *L = Frame(InFrame, InFBox, "InFrame", "Inner Frame", Line++);
  InFD = Spin(InFBox, "InFD", 0, 1000);
  InFW = Spin(InFBox, "InFW", 0, 50);
  InFO = Spin(InFBox, "InFO", 0, 100);
  InFC = ColorBox(InFBox, "InFC");
  InFFC = ColorBox(InFBox, "InFFC");
  // Seven values would make one row too long, so they go into a nested grid of two rows. The
  // panel's own layout then holds just this grid and the stretch.
  auto *Inner = new QGridLayout;
  Inner->setHorizontalSpacing(6);
  Inner->addWidget(new QLabel(QStringLiteral("Distance:"), InFBox), 0, 0);
  Inner->addWidget(InFD, 0, 1);
  Inner->addWidget(new QLabel(QStringLiteral(" Width:"), InFBox), 0, 2);
  Inner->addWidget(InFW, 0, 3);
  Inner->addWidget(new QLabel(QStringLiteral("Opacity:"), InFBox), 0, 4);
  Inner->addWidget(InFO, 0, 5);
  Inner->addWidget(new QLabel(QStringLiteral("Color:"), InFBox), 1, 0);
  Inner->addWidget(InFC, 1, 1);
  Inner->addWidget(new QLabel(QStringLiteral("Fill Color:"), InFBox), 1, 2);
  Inner->addWidget(InFFC, 1, 3);
  L->addLayout(Inner);
  L->addStretch(1);
  L = Frame(BorderShadow, ShadowBox, "BorderShadow", "Shadow", Line++);
  // The radius starts at 1, while the depth may be zero or negative.
  RadiusEdit = Spin(ShadowBox, "RadiusEdit", 1, 50);
  DepthEdit = Spin(ShadowBox, "DepthEdit", -50, 50);
  ShadowBK = ColorBox(ShadowBox, "ShadowBK");
  ShadowColor = ColorBox(ShadowBox, "ShadowColor");
  auto *Shadow = new QGridLayout;
  Shadow->setHorizontalSpacing(6);
  Shadow->addWidget(new QLabel(QStringLiteral("Radius:"), ShadowBox), 0, 0);
  Shadow->addWidget(RadiusEdit, 0, 1);
  Shadow->addWidget(new QLabel(QStringLiteral("Depth:"), ShadowBox), 0, 2);
  Shadow->addWidget(DepthEdit, 0, 3);
  Shadow->addWidget(new QLabel(QStringLiteral("Background:"), ShadowBox), 1, 0);
  Shadow->addWidget(ShadowBK, 1, 1);
  Shadow->addWidget(new QLabel(QStringLiteral("Shadow:"), ShadowBox), 1, 2);
  Shadow->addWidget(ShadowColor, 1, 3);
  L->addLayout(Shadow);
  L->addStretch(1);
  // Numbers of up to four digits: narrower boxes leave the preview its room.
  for (QSpinBox *S : {F1W, F2W, F3W, InFD, InFW, InFO, RadiusEdit, DepthEdit})
    S->setMinimumWidth(64);
  BntReset2 = Button(BorderControls, "BntReset2", "Reset");
  G->addWidget(BntReset2, Line, 0);
  // The row after the reset button is empty and takes the spare height, which keeps the lines
  // together at the top.
  G->setRowStretch(Line + 1, 1);
  H->addLayout(G, 0);
  // A plain label is enough here: UpdateBorderPreview gives it a finished picture, and there is no
  // layer to drag. The minimum size keeps its place on the page before a picture is set.
  Img3 = new QLabel(BorderControls);
  Img3->setObjectName(QStringLiteral("Img3"));
  Img3->setAlignment(Qt::AlignCenter);
  Img3->setMinimumSize(200, 160);
  H->addWidget(Img3, 1);
  B->addWidget(BorderControls, 1);
  // Keeps the tick box at the top while the controls are hidden.
  B->addStretch(0);
  return P;
}
