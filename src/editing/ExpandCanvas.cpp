/*
 * Changes the canvas size in one of two modes that share a dialog: a new width and height with the
 * old content at an anchor, or margins added on each side. UpdateNewSize recalculates the
 * resulting size after each edit or change of mode. On OK, the margins become a list of resize
 * steps applied in order, while the anchor mode needs a single resize. FormShow must run before
 * the numbers mean anything, as it reads the original size that the margins are added to.
 */
#include "editing/ExpandCanvas.h"

#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgView.h"
#include "editing/ResizeImageCalc.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"

// W and H are copies used as running totals, so each step holds the size reached so far. For 100 x
// 50 with L 10, R 20, T 5, B 0 the steps are 110 x 50, 130 x 50 and 130 x 55. Space on one side
// comes from aligning the old content to the opposite side: the left margin uses 2 (right). The
// other axis keeps its size in that step, so its centre alignment moves nothing.
std::vector<TCanvasStep> ExpandCanvasSteps(int W, int H, int L, int R, int T, int B) {
  std::vector<TCanvasStep> Steps;
  if (L > 0)
    Steps.push_back({W += L, H, 2, 1});
  if (R > 0)
    Steps.push_back({W += R, H, 0, 1});
  if (T > 0)
    Steps.push_back({W, H += T, 1, 2});
  if (B > 0)
    Steps.push_back({W, H += B, 1, 0});
  return Steps;
}

// Splits the number into column and row: 6 gives 5 % 3 = 2 (right) and 5 / 3 = 1 (middle). When it
// returns false the outputs are untouched, so a caller has to give them a default first.
bool CanvasAnchorAlign(int Pos, int &HorizAlign, int &VertAlign) {
  if (Pos < 1 || Pos > 9)
    return false;
  HorizAlign = (Pos - 1) % 3;
  VertAlign = (Pos - 1) / 3;
  return true;
}

TExpandCanvas::TExpandCanvas(TAppServices &App, QWidget *Owner) : TEditDialog(App, Owner) {
  setObjectName(QStringLiteral("ExpandCanvas"));
  Texts = {QStringLiteral("Resize Canvas"), QStringLiteral("Expand Canvas")};
  setWindowTitle(Msg(1));
  const auto Int = [this](const char *Name, int Min) {
    auto *E = new QSpinBox(this);
    E->setObjectName(QString::fromLatin1(Name));
    // Set before the connection below. A minimum of 1 lifts the initial 0 and signals a change,
    // which would reach UpdateNewSize while the boxes and labels it uses do not exist yet.
    E->setRange(Min, 20000);
    // "New Size" follows each keystroke.
    connect(E, &QSpinBox::valueChanged, this, [this] { UpdateNewSize(); });
    return E;
  };
  const auto Text = [this](const char *Text) { return new QLabel(QString::fromLatin1(Text), this); };
  ChkExpand = new QCheckBox(QStringLiteral("Expand Mode"), this);
  ChkExpand->setObjectName(QStringLiteral("ChkExpand"));
  PixelWidth = Int("PixelWidth", 1);
  PixelHeight = Int("PixelHeight", 1);
  TopV = Int("TopV", 0);
  LeftV = Int("LeftV", 0);
  RightV = Int("RightV", 0);
  BottomV = Int("BottomV", 0);
  CanvasBK1 = new TColorPanel(this);
  CanvasBK1->setObjectName(QStringLiteral("CanvasBK1"));
  CanvasBK2 = new TColorPanel(this);
  CanvasBK2->setObjectName(QStringLiteral("CanvasBK2"));
  for (TColorPanel *P : {CanvasBK1, CanvasBK2}) {
    P->SetColor(clWhite);
    P->OnClick = [this] { CanvasBKClick(); };
  }
  LBLOriginalSize = new QLabel(this);
  LBLOriginalSize->setObjectName(QStringLiteral("LBLOriginalSize"));
  OldMP = new QLabel(this);
  OldMP->setObjectName(QStringLiteral("OldMP"));
  LBLNewSize = new QLabel(this);
  LBLNewSize->setObjectName(QStringLiteral("LBLNewSize"));
  NewMP = new QLabel(this);
  NewMP->setObjectName(QStringLiteral("NewMP"));
  CreateOkCancelButtons(this, BntOK, BntCancel, 85);

  // The anchor grid: arrows point where the space goes.
  auto *Group = new QButtonGroup(this);
  Group->setExclusive(true);
  auto *Anchors = new QGridLayout;
  Anchors->setSpacing(2);
  const Qt::ArrowType Arrows[] = {Qt::NoArrow, Qt::UpArrow,   Qt::NoArrow, Qt::LeftArrow, Qt::NoArrow,
                                  Qt::RightArrow, Qt::NoArrow, Qt::DownArrow, Qt::NoArrow};
  // The group id is I + 1 and the cell is I / 3, I % 3, the same order CanvasAnchorAlign decodes;
  // changing one without the other would move the content to the wrong place. Qt has no diagonal
  // arrow type, so the corners show a dot.
  for (int I = 0; I < 9; ++I) {
    auto *B = new QToolButton(this);
    B->setObjectName(QStringLiteral("SpeedButton%1").arg(I + 1));
    B->setCheckable(true);
    B->setFixedSize(28, 28);
    B->setArrowType(Arrows[I]);
    if (I == 0 || I == 2 || I == 6 || I == 8)
      B->setText(QStringLiteral("•"));
    Group->addButton(B, I + 1);
    Anchors->addWidget(B, I / 3, I % 3);
    SpeedButton[I] = B;
  }
  // The centre is the starting anchor and remains so when the stored position is out of range.
  SpeedButton[4]->setChecked(true);

  FResizePage = new QWidget(this);
  auto *RG = new QGridLayout(FResizePage);
  RG->setContentsMargins(0, 0, 0, 0);
  RG->setHorizontalSpacing(8);
  RG->addWidget(Text("New Size:"), 0, 0);
  auto *Size = new QHBoxLayout;
  Size->setSpacing(6);
  Size->addWidget(Text("Width"));
  Size->addWidget(PixelWidth);
  Size->addWidget(Text("x"));
  Size->addWidget(Text("Height"));
  Size->addWidget(PixelHeight);
  Size->addStretch();
  RG->addLayout(Size, 0, 1);
  RG->addWidget(Text("Anchor:"), 1, 0, Qt::AlignTop);
  auto *AnchorRow = new QHBoxLayout;
  AnchorRow->setSpacing(6);
  AnchorRow->addLayout(Anchors);
  AnchorRow->addSpacing(24);
  AnchorRow->addWidget(Text("Background"));
  AnchorRow->addWidget(CanvasBK1);
  AnchorRow->addStretch();
  RG->addLayout(AnchorRow, 1, 1);

  FExpandPage = new QWidget(this);
  auto *EG = new QGridLayout(FExpandPage);
  EG->setContentsMargins(0, 0, 0, 0);
  EG->setHorizontalSpacing(8);
  EG->addWidget(Text("Add Space:"), 0, 0);
  EG->addWidget(Text("Top"), 0, 2, Qt::AlignRight);
  EG->addWidget(TopV, 0, 3);
  EG->addWidget(Text("Left"), 1, 1, Qt::AlignRight);
  EG->addWidget(LeftV, 1, 2);
  EG->addWidget(Text("Right"), 1, 4, Qt::AlignRight);
  EG->addWidget(RightV, 1, 5);
  EG->addWidget(Text("Bottom"), 2, 2, Qt::AlignRight);
  EG->addWidget(BottomV, 2, 3);
  EG->addWidget(Text("Background"), 3, 1, Qt::AlignRight);
  EG->addWidget(CanvasBK2, 3, 2);
  EG->setColumnStretch(6, 1);

  // Both pages stay alive in the stack, so values typed in one mode are still there after
  // switching to the other and back.
  FPages = new QStackedLayout;
  FPages->addWidget(FResizePage);
  FPages->addWidget(FExpandPage);
  auto *Sizes = new QGridLayout;
  Sizes->setHorizontalSpacing(12);
  Sizes->addWidget(Text("Original Size:"), 0, 0);
  Sizes->addWidget(LBLOriginalSize, 0, 1);
  Sizes->addWidget(OldMP, 0, 2);
  Sizes->addWidget(Text("New Size:"), 1, 0);
  Sizes->addWidget(LBLNewSize, 1, 1);
  Sizes->addWidget(NewMP, 1, 2);
  Sizes->setColumnStretch(3, 1);
  auto *Buttons = new QHBoxLayout;
  Buttons->addWidget(ChkExpand);
  Buttons->addStretch();
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  auto *L = new QVBoxLayout(this);
  L->setContentsMargins(12, 12, 12, 12);
  L->setSpacing(10);
  L->addLayout(FPages);
  L->addLayout(Sizes);
  L->addStretch();
  L->addLayout(Buttons);

  connect(ChkExpand, &QCheckBox::clicked, this, [this] { ChkExpandClick(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
  RefitAfterOk = false;
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

void TExpandCanvas::showEvent(QShowEvent *Event) {
  TEditDialog::showEvent(Event);
  if (!Shown)
    FormShow();
}

// Fills the controls once, from the image and the stored settings. W0 and H0 come first because
// each setValue below can trigger UpdateNewSize, which adds the margins to them.
void TExpandCanvas::FormShow() {
  if (Shown)
    return;
  Shown = true;
  TAppServices &F = App();
  const QSize Original = OriginalImageSize();
  W0 = Original.width();
  H0 = Original.height();
  const TProgramSettings &S = F.Settings();
  PixelWidth->setValue(W0);
  PixelHeight->setValue(H0);
  LeftV->setValue(S.ExpandCanvasL);
  RightV->setValue(S.ExpandCanvasR);
  TopV->setValue(S.ExpandCanvasT);
  BottomV->setValue(S.ExpandCanvasB);
  LBLOriginalSize->setText(SizeText(W0, H0));
  OldMP->setText(MegapixelText(W0, H0));
  // The stored number is used as an array index, so anything outside 1..9 is skipped.
  if (S.ExpandCanvasPos >= 1 && S.ExpandCanvasPos <= 9)
    SpeedButton[S.ExpandCanvasPos - 1]->setChecked(true);
  CanvasBK1->SetColor(S.ExpandCanvasColor);
  CanvasBK2->SetColor(S.ExpandCanvasColor);
  PlaceSharedForm(this, 370, 230);
  ChkExpand->setChecked(S.ExpandCanvasMode);
  // setChecked does not emit clicked, so the title, page and new size have to be brought in line
  // by hand.
  ChkExpandClick();
}

void TExpandCanvas::ChkExpandClick() {
  const bool Expand = ChkExpand->isChecked();
  setWindowTitle(Msg(Expand ? 2 : 1));
  FPages->setCurrentWidget(Expand ? FExpandPage : FResizePage);
  UpdateNewSize();
}

// Margins are added to the original size: 800 wide with 10 left and 20 right shows 830. In the
// other mode the typed size is the result itself.
void TExpandCanvas::UpdateNewSize() {
  int W, H;
  if (ChkExpand->isChecked()) {
    W = LeftV->value() + W0 + RightV->value();
    H = TopV->value() + H0 + BottomV->value();
  } else {
    W = PixelWidth->value();
    H = PixelHeight->value();
  }
  LBLNewSize->setText(SizeText(W, H));
  NewMP->setText(MegapixelText(W, H));
}

// The picked colour goes to both panels, so the modes share one background. BntOKClick and
// StoreSettings rely on this and read CanvasBK1 alone, whichever page is visible.
void TExpandCanvas::CanvasBKClick() {
  TColorPanel *Panel = ChkExpand->isChecked() ? CanvasBK2 : CanvasBK1;
  if (PickColor(Panel)) {
    CanvasBK1->SetColor(Panel->Color());
    CanvasBK2->SetColor(Panel->Color());
  }
}

int TExpandCanvas::AnchorPos() const {
  for (int I = 0; I < 9; ++I)
    if (SpeedButton[I]->isChecked())
      return I + 1;
  // Same centre default as elsewhere, for the case that no button is checked.
  return 5;
}

// Starts from the target's own bitmap size, not from W0 and H0. The step list is complete before
// the first resize, so the growing bitmap does not alter it. With all margins at 0 the list is
// empty and the target stays as it is.
void TExpandCanvas::ApplyChain(TImgView &Target, bool Final) {
  Q_UNUSED(Final);
  TPxBitmap *B = Target.PxBitmap();
  for (const TCanvasStep &S : ExpandCanvasSteps(B->GetWidth(), B->GetHeight(), LeftV->value(), RightV->value(),
                                                TopV->value(), BottomV->value()))
    Target.Proc()->ImageResize(S.Width, S.Height, S.HorizAlign, S.VertAlign);
}

// Applies the chosen mode to the viewer's image and closes the dialog if that succeeded. An empty
// viewer, or a size equal to the present one, closes it with no change.
void TExpandCanvas::BntOKClick() {
  TAppServices &F = App();
  TImgView &V = Viewer();
  if (V.IsEmpty()) {
    accept();
    return;
  }
  try {
    // Pending updates are flushed before the size is read, since the comparison below decides from
    // it whether there is anything to do.
    F.Viewer().FlushDelayedImageUpdates(true);
  } catch (...) {
  }
  const int W = V.PxBitmap()->GetWidth(), H = V.PxBitmap()->GetHeight();
  bool Done = true;
  {
    TBackgroundScope Background(V);
    // The background is assigned before either resize runs, because that is the colour the new
    // areas are filled with.
    V.Proc()->AssignBackground(CanvasBK1->Color());
    TPaintLock Lock(V);
    // Whether the viewer is at fit has to be asked before the resize, as the new canvas size would
    // change the answer.
    RefitAfterOk = ViewerAtFit();
    if (ChkExpand->isChecked()) {
      Done = OkWithChain();
    } else if (PixelWidth->value() != W || PixelHeight->value() != H) {
      // Centre values for the case that CanvasAnchorAlign rejects the position and leaves them
      // alone.
      int HA = 1, VA = 1;
      CanvasAnchorAlign(AnchorPos(), HA, VA);
      const int NW = PixelWidth->value(), NH = PixelHeight->value();
      Done = OkWithEngine([&] { V.Proc()->ImageResize(NW, NH, HA, VA); });
    }
  }
  if (Done)
    accept();
}

// The typed width and height are not stored: FormShow takes them from the image each time. Mode,
// margins, colour and anchor carry over to the next use.
void TExpandCanvas::StoreSettings() {
  TProgramSettings &S = App().Settings();
  S.ExpandCanvasMode = ChkExpand->isChecked();
  S.ExpandCanvasL = LeftV->value();
  S.ExpandCanvasR = RightV->value();
  S.ExpandCanvasT = TopV->value();
  S.ExpandCanvasB = BottomV->value();
  S.ExpandCanvasColor = CanvasBK1->Color();
  S.ExpandCanvasPos = AnchorPos();
}

// Enter on either part of the keyboard acts as OK and is reported as handled; all other keys go to
// the base dialog.
bool TExpandCanvas::FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    BntOKClick();
    return true;
  }
  return TEditDialog::FormKeyDown(Key, Modifiers);
}
