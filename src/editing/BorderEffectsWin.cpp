/*
 * Edits the border settings with the controls themselves as the working state. The constructor
 * builds the controls, then fills them from the first source that can be read: the batch window's
 * object, the saved text, or a default object. Changes made by the user redraw the sample picture
 * through DrawBorderEffects. OK passes the same values to the viewer's image by way of ApplyChain
 * and then stores them. FLoading and FShown hold the preview back while values are set in bulk and
 * before the first show.
 */
#include "editing/BorderEffectsWin.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "settings/CommonClass.h"
#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/OptionsInfo.h"
#include "settings/ProgramSettings.h"
#include "settings/ResizerSettings.h"
#include "app/SettingsWindow.h"
#include "batch/BatchConvert.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgView.h"
#include "controls/ImgViewRoutines.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"

namespace {

// The batch window, kept after its first use, holds its own option object and writes it back
// when the program ends.
TOptionsInfo *BatchWindowOptions() {
  if (!MainWin)
    return nullptr;
  // Both the window and its Settings can be missing; the result is then null and callers turn to
  // the saved text. The pointer stays the batch window's property.
  auto *Batch = MainWin->findChild<TBatchConvert *>(QString(), Qt::FindDirectChildrenOnly);
  return Batch && Batch->Settings ? Batch->Settings->AdvancedOptions() : nullptr;
}

std::unique_ptr<TOptionsInfo> OptionsFromText(const QString &Text) {
  if (Text.isEmpty())
    return nullptr;
  // Text that cannot be read ends in null instead of an exception, so LoadOptions can go on to its
  // next source.
  try {
    RegisterConverterClasses();
    std::unique_ptr<TComponent> C = TextToComponent(AnsiString(Text));
    if (auto *O = qobject_cast<TOptionsInfo *>(C.get())) {
      // C and O point to the same object, so C has to let go before the new pointer takes it over.
      // An object of another class stays with C and is deleted.
      C.release();
      return std::unique_ptr<TOptionsInfo>(O);
    }
  } catch (...) {
  }
  return nullptr;
}

QSpinBox *NewSpin(QWidget *Parent, const char *Name, int Min, int Max) {
  auto *S = new QSpinBox(Parent);
  S->setObjectName(QString::fromLatin1(Name));
  S->setRange(Min, Max);
  S->setMinimumWidth(72);
  return S;
}

} // namespace

TBorderEffectsWin::TBorderEffectsWin(TAppServices &App, QWidget *Owner) : TEditDialog(App, Owner) {
  setObjectName(QStringLiteral("BorderEffectsWin"));
  setWindowTitle(QStringLiteral("Border Effects"));
  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(10);
  Grid->setVerticalSpacing(8);
  int Row = 0;
  // A group: its check box, then a panel of value controls shown while it is checked.
  const auto Group = [&](QCheckBox *&Box, const char *Name, const char *Caption) {
    Box = new QCheckBox(QString::fromLatin1(Caption), this);
    Box->setObjectName(QString::fromLatin1(Name));
    auto *Panel = new QWidget(this);
    auto *L = new QGridLayout(Panel);
    L->setContentsMargins(0, 0, 0, 0);
    L->setHorizontalSpacing(6);
    L->setVerticalSpacing(4);
    Grid->addWidget(Box, Row, 0, Qt::AlignTop);
    Grid->addWidget(Panel, Row, 1);
    // The order of the Group calls fixes the index: 0 to 2 are the frames, 3 the inner frame, 4
    // the shadow. UpdateVisibility relies on this order, and FGroups has room for five.
    FGroups[Row] = Panel;
    ++Row;
    // UpdateVisibility reads all five boxes, so no box may be toggled before the last group has
    // been built.
    connect(Box, &QCheckBox::toggled, this, [this] {
      UpdateVisibility();
      UpdatePreview();
    });
    return std::pair{Panel, L};
  };
  const auto Color = [&](QWidget *Panel, const char *Name) {
    auto *C = new TColorPanel(Panel);
    C->setObjectName(QString::fromLatin1(Name));
    C->setMinimumSize(40, 20);
    C->OnClick = [this, C] {
      if (PickColor(C))
        UpdatePreview();
    };
    return C;
  };
  const auto Add = [](QGridLayout *L, QWidget *Panel, int R, int C, const char *Caption, QWidget *W) {
    L->addWidget(new QLabel(QString::fromLatin1(Caption), Panel), R, C);
    L->addWidget(W, R, C + 1);
  };
  // Each row holds the addresses of the member pointers, so the loop below can create the controls
  // and store them in the members in one pass.
  struct TFrameRow {
    QCheckBox **Box;
    const char *Name, *Caption, *WName, *CName;
    QSpinBox **W;
    TColorPanel **C;
  } const Frames[] = {{&Frame1, "Frame1", "Frame 1", "F1W", "F1C", &F1W, &F1C},
                      {&Frame2, "Frame2", "Frame 2", "F2W", "F2C", &F2W, &F2C},
                      {&Frame3, "Frame3", "Frame 3", "F3W", "F3C", &F3W, &F3C}};
  for (const TFrameRow &F : Frames) {
    auto [Panel, L] = Group(*F.Box, F.Name, F.Caption);
    *F.W = NewSpin(Panel, F.WName, 0, 1000);
    *F.C = Color(Panel, F.CName);
    Add(L, Panel, 0, 0, " Width:", *F.W);
    Add(L, Panel, 0, 2, "Color:", *F.C);
    L->setColumnStretch(4, 1);
  }
  {
    auto [Panel, L] = Group(InFrame, "InFrame", "Inner Frame");
    InFD = NewSpin(Panel, "InFD", 0, 1000);
    InFW = NewSpin(Panel, "InFW", 0, 50);
    InFO = NewSpin(Panel, "InFO", 0, 100);
    InFC = Color(Panel, "InFC");
    InFFC = Color(Panel, "InFFC");
    Add(L, Panel, 0, 0, "Distance:", InFD);
    Add(L, Panel, 0, 2, " Width:", InFW);
    Add(L, Panel, 1, 0, "Color:", InFC);
    Add(L, Panel, 1, 2, "Fill Color:", InFFC);
    Add(L, Panel, 2, 0, "Opacity:", InFO);
    L->setColumnStretch(4, 1);
  }
  {
    auto [Panel, L] = Group(BorderShadow, "BorderShadow", "Shadow");
    RadiusEdit = NewSpin(Panel, "RadiusEdit", 1, 50);
    DepthEdit = NewSpin(Panel, "DepthEdit", -50, 50);
    ShadowBK = Color(Panel, "ShadowBK");
    ShadowColor = Color(Panel, "ShadowColor");
    Add(L, Panel, 0, 0, "Radius:", RadiusEdit);
    Add(L, Panel, 0, 2, "Depth:", DepthEdit);
    Add(L, Panel, 1, 0, "Background:", ShadowBK);
    Add(L, Panel, 1, 2, "Shadow:", ShadowColor);
    L->setColumnStretch(4, 1);
  }
  for (QSpinBox *S : {F1W, F2W, F3W, InFD, InFW, InFO, RadiusEdit, DepthEdit})
    connect(S, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
  BntReset2 = new QPushButton(QStringLiteral("Reset"), this);
  BntReset2->setObjectName(QStringLiteral("BntReset2"));
  connect(BntReset2, &QPushButton::clicked, this, [this] { BntReset2Click(); });
  // Row is 5 after the five groups; the empty row after the button takes up the spare height.
  Grid->addWidget(BntReset2, Row, 0);
  Grid->setRowStretch(Row + 1, 1);
  Grid->setColumnMinimumWidth(1, 300);

  // The preview panel: the sample picture with the effect, the caption below it.
  FPreviewPanel = new QWidget(this);
  FPreviewPanel->setMinimumSize(300, 300);
  Img3 = new TImgView(FPreviewPanel);
  Img3->setObjectName(QStringLiteral("Img3"));
  Img3->SetBackground(clAppWorkSpace);
  Img3->SetEnableAlphaChannel(true);
  Img3->SetScrollBars(ivsbNone);
  Img3->SetMouseInteract({});
  Img3->setFrameShape(QFrame::NoFrame);
  Img3->setFocusPolicy(Qt::NoFocus);
  // Each preview starts again from the sample, so there is nothing here to undo.
  Img3->Proc()->SetAutoUndo(false);
  Label1 = new QLabel(QStringLiteral("Preview on sample image"), FPreviewPanel);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(QStringLiteral("Processing..."), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->hide();
  CreateOkCancelButtons(this, BntOK, BntCancel, 85);
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });

  auto *Top = new QHBoxLayout;
  Top->setSpacing(16);
  Top->addLayout(Grid);
  Top->addWidget(FPreviewPanel, 1);
  auto *Bottom = new QHBoxLayout;
  Bottom->addWidget(Label2);
  Bottom->addStretch(1);
  Bottom->addWidget(BntOK);
  Bottom->addWidget(BntCancel);
  auto *L = new QVBoxLayout(this);
  L->setContentsMargins(12, 12, 12, 12);
  L->setSpacing(10);
  L->addLayout(Top, 1);
  L->addLayout(Bottom);

  // SetValues writes to every value control, so loading has to wait until all of them exist.
  LoadOptions();
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

// Defined here because the header only declares TOptionsInfo, and unique_ptr needs the full class
// to delete it.
TBorderEffectsWin::~TBorderEffectsWin() = default;

void TBorderEffectsWin::LoadOptions() {
  // While the batch window exists its object is the one that lasts.
  if (TOptionsInfo *Batch = BatchWindowOptions()) {
    // The trip through text gives the dialog a copy of its own, so edits do not reach the batch
    // window before OK. A failure leaves FOptions null for the next source.
    try {
      RegisterConverterClasses();
      FOptions = OptionsFromText(ComponentToText(Batch));
    } catch (...) {
    }
  }
  if (!FOptions)
    FOptions = OptionsFromText(App().Settings().ResizerSettings3);
  if (!FOptions)
    FOptions = std::make_unique<TOptionsInfo>();
  // FOptions is set from here on, which StoreOptions relies on when it dereferences it.
  SetValues(BorderOptionsOf(*FOptions));
}

void TBorderEffectsWin::StoreOptions() {
  const TBorderOptions O = Values();
  // The dialog's own object is updated in either case, so Options() gives the new values after OK
  // even when the batch window's object is the one saved.
  SetBorderOptions(*FOptions, O);
  TOptionsInfo *Target = FOptions.get();
  if (TOptionsInfo *Batch = BatchWindowOptions()) {
    SetBorderOptions(*Batch, O);
    Target = Batch;
  }
  // If the conversion throws, the assignment does not happen and the saved text stays as it was.
  try {
    RegisterConverterClasses();
    App().Settings().ResizerSettings3 = ComponentToText(Target);
  } catch (...) {
  }
}

TBorderOptions TBorderEffectsWin::Values() const {
  TBorderOptions O;
  O.Frame1 = Frame1->isChecked();
  O.F1W = F1W->value();
  O.F1C = F1C->Color();
  O.Frame2 = Frame2->isChecked();
  O.F2W = F2W->value();
  O.F2C = F2C->Color();
  O.Frame3 = Frame3->isChecked();
  O.F3W = F3W->value();
  O.F3C = F3C->Color();
  O.InFrame = InFrame->isChecked();
  O.InFD = InFD->value();
  O.InFW = InFW->value();
  O.InFC = InFC->Color();
  O.InFFC = InFFC->Color();
  O.InFO = InFO->value();
  O.BorderShadow = BorderShadow->isChecked();
  O.RadiusEdit = RadiusEdit->value();
  O.DepthEdit = DepthEdit->value();
  O.ShadowBK = ShadowBK->Color();
  O.ShadowColor = ShadowColor->Color();
  return O;
}

void TBorderEffectsWin::SetValues(const TBorderOptions &O) {
  // Setting the controls fires their change signals. Without the flag the preview would be redrawn
  // many times from a mixture of old and new values.
  FLoading = true;
  Frame1->setChecked(O.Frame1);
  F1W->setValue(O.F1W);
  F1C->SetColor(O.F1C);
  Frame2->setChecked(O.Frame2);
  F2W->setValue(O.F2W);
  F2C->SetColor(O.F2C);
  Frame3->setChecked(O.Frame3);
  F3W->setValue(O.F3W);
  F3C->SetColor(O.F3C);
  InFrame->setChecked(O.InFrame);
  InFD->setValue(O.InFD);
  InFW->setValue(O.InFW);
  InFC->SetColor(O.InFC);
  InFFC->SetColor(O.InFFC);
  InFO->setValue(O.InFO);
  BorderShadow->setChecked(O.BorderShadow);
  // Spin boxes clamp to their range: a stored radius of 0 becomes 1 here, and Values() then
  // returns 1.
  RadiusEdit->setValue(O.RadiusEdit);
  DepthEdit->setValue(O.DepthEdit);
  ShadowBK->SetColor(O.ShadowBK);
  ShadowColor->SetColor(O.ShadowColor);
  FLoading = false;
  // The toggled signal comes only from boxes whose state changed, so the panels are brought into
  // line here for the others.
  UpdateVisibility();
  UpdatePreview();
}

void TBorderEffectsWin::UpdateVisibility() {
  const QCheckBox *Boxes[] = {Frame1, Frame2, Frame3, InFrame, BorderShadow};
  for (int I = 0; I < 5; ++I)
    FGroups[I]->setVisible(Boxes[I]->isChecked());
}

void TBorderEffectsWin::showEvent(QShowEvent *Event) {
  TEditDialog::showEvent(Event);
  if (FShown)
    return;
  // Set before the calls below, because UpdatePreview does nothing while it is false. Later shows
  // return above and keep the window's place and size.
  FShown = true;
  PlaceSharedForm(this, 830, 500);
  UpdateVisibility();
  UpdatePreview();
}

void TBorderEffectsWin::resizeEvent(QResizeEvent *Event) {
  TEditDialog::resizeEvent(Event);
  PlacePreview();
}

void TBorderEffectsWin::UpdatePreview() {
  if (FLoading || !FShown)
    return;
  try {
    // The second sample drawn on a bitmap of the first one's size.
    const QImage &S1 = App().GetSampleJPEGImage1(), &S2 = App().GetSampleJPEGImage2();
    // The first sample gives only the size, 160 x 120 if it is missing. A larger second sample is
    // cut off at the right and bottom, a smaller one leaves white.
    QImage Sample(S1.isNull() ? QSize(160, 120) : S1.size(), QImage::Format_ARGB32);
    Sample.fill(Qt::white);
    if (!S2.isNull()) {
      QPainter P(&Sample);
      P.drawImage(0, 0, S2);
    }
    auto B = ArgbToPxBitmap(Sample);
    B->RemoveAlphaChannel();
    TPaintLock Lock(*Img3);
    // The borders are drawn into this bitmap, so it is refilled with the plain sample each time;
    // otherwise every change would add its frames to the earlier ones.
    Img3->PxBitmap()->Assign(B.get());
    Img3->Update();
    DrawBorderEffects(Img3, Values());
    Img3->SetZoomDirect(100);
  } catch (...) {
  }
  // Placed last because the borders can change the bitmap's size, which PlacePreview reads.
  PlacePreview();
}

void TBorderEffectsWin::PlacePreview() {
  if (!Img3 || !FPreviewPanel)
    return;
  TPxBitmap *B = Img3->PxBitmap();
  // The view shrinks to the panel if the bitmap is larger, with 30 pixels of height kept for the
  // caption. In a 300 x 300 panel a 200 x 160 bitmap goes to (50, 57), and the caption's top to 57
  // + 160 + 5 = 222.
  const int W = std::min(B->GetWidth(), FPreviewPanel->width());
  const int H = std::min(B->GetHeight(), std::max(FPreviewPanel->height() - 30, 1));
  const int X = (FPreviewPanel->width() - W) / 2;
  const int Y = std::max((FPreviewPanel->height() - H - 25) / 2, 0);
  Img3->setGeometry(X, Y, W, H);
  Label1->adjustSize();
  Label1->move((FPreviewPanel->width() - Label1->width()) / 2, Y + H + 5);
}

void TBorderEffectsWin::BntReset2Click() {
  // Only the controls return to the defaults; the option objects and the saved text change on OK.
  SetValues(TBorderOptions());
}

void TBorderEffectsWin::ApplyChain(TImgView &Target, bool Final) {
  // Trial and final runs draw the same thing, so the flag makes no difference.
  Q_UNUSED(Final);
  DrawBorderEffects(&Target, Values());
}

void TBorderEffectsWin::BntOKClick() {
  const TBorderOptions O = Values();
  const bool Any = O.Frame1 || O.Frame2 || O.Frame3 || O.InFrame || O.BorderShadow;
  // The image is touched only if at least one effect is checked, the viewer holds a picture and
  // the dialog was not opened just for its options.
  if (!OptionsOnly && Any && !Viewer().IsEmpty()) {
    Label2->show();
    // The work below runs inside this call, before the event loop could deliver an ordinary paint,
    // so the label is painted at once.
    Label2->repaint();
    TBusyScope Busy;
    // The result shows at 100 % on its bottom-right corner, where the frames and the shadow meet.
    RefitAfterOk = false;
    if (OkWithChain()) {
      ShowBottomRightAt100(Viewer());
      Document().UpdateImageSizeInfo();
    }
    Label2->hide();
  }
  // Storing and closing follow in every case, also when no effect was drawn.
  StoreOptions();
  accept();
}

bool TBorderEffectsWin::FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  // Enter takes the same path as the OK button, so the options are stored this way too.
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    BntOKClick();
    return true;
  }
  return TEditDialog::FormKeyDown(Key, Modifiers);
}
