/*
 * Runs the dialog that edits two slideshow settings: the checked effects and the duration step.
 * The constructor builds the controls and wires the signals. Each non-spontaneous show event then
 * loads the settings into the controls and starts the preview. From there the timer alternates the
 * two sample pictures, each step composing the next one in ImgView1 and running it into PicShow
 * with the highlighted effect. The settings are read in FormShow and written in BntOKClick, so
 * leaving through done by any other route changes nothing.
 */
#include "TransitionalEffectsList.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "controls/TransitionEffectsNumbering.h"
#include "controls/TransitionView.h"
#include "platform/WindowPlacement.h"
#include "platform/base/Timer.h"

namespace {

// The preview view, the hidden view and the composed picture share this size, so a sample is drawn
// at one pixel to one. Panel1 adds 4 to each side for its 2 pixel margins: 164 x 124.
constexpr int SampleWidth = 160, SampleHeight = 120;
constexpr int ClientWidth = 590, ClientHeight = 437;
// The checked set of "Default".
constexpr int DefaultEffects[] = {1};

// Enter and Escape reach the form before its controls.
class TKeyPreview : public QObject {
public:
  // The form is also the QObject parent, so the filter is freed with it and FForm cannot outlive
  // its target.
  TKeyPreview(TTransitionalEffectsList *Form) : QObject(Form), FForm(Form) {}

protected:
  // Returning true swallows the key, so the focused control does not act on it as well. Enter
  // therefore means OK whichever of the filtered controls has the focus, BntCancel included.
  bool eventFilter(QObject *, QEvent *Event) override {
    if (Event->type() != QEvent::KeyPress)
      return false;
    switch (static_cast<QKeyEvent *>(Event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: FForm->BntOKClick(); return true;
    case Qt::Key_Escape: FForm->BntCancelClick(); return true;
    default: return false;
    }
  }

private:
  TTransitionalEffectsList *FForm;
};

QPushButton *Button(const QString &Name, const QString &Text, QWidget *Parent) {
  auto *B = new QPushButton(Text, Parent);
  B->setObjectName(Name);
  // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would take the
  // default role away from BntOK.
  B->setAutoDefault(false);
  B->setMinimumWidth(80);
  return B;
}

QLabel *Label(const QString &Name, const QString &Text, QWidget *Parent) {
  auto *L = new QLabel(Text, Parent);
  L->setObjectName(Name);
  return L;
}

} // namespace

// Each call with Suspend true needs a later one with false, or the list stays frozen on screen. A
// null List is ignored.
void SetListRedraw(QWidget *List, bool Suspend) {
  if (!List)
    return;
  try {
    List->setUpdatesEnabled(!Suspend);
    if (!Suspend)
      List->update();
  } catch (...) {
  }
}

TTransitionalEffectsList::TTransitionalEffectsList(TProgramSettings &Settings, const QImage &Sample1,
                                                   const QImage &Sample2, QWidget *Parent)
    : QDialog(Parent), FSettings(Settings), FSamples{Sample1, Sample2} {
  setObjectName(QStringLiteral("TransitionalEffectsList"));
  setWindowTitle(QStringLiteral("Transition Effects Selection"));
  // CustomizeWindowHint with only the title hint leaves a title bar without system menu or close
  // button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  Label1 = Label(QStringLiteral("Label1"), QStringLiteral("Transition Effects List:"), this);
  EList = new QListWidget(this);
  EList->setObjectName(QStringLiteral("EList"));
  EList->setSelectionMode(QAbstractItemView::SingleSelection);
  EList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (const char *Name : EffectListNames) {
    auto *Item = new QListWidgetItem(QString::fromUtf8(Name), EList);
    Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    Item->setCheckState(Qt::Unchecked);
  }
  BntAll = Button(QStringLiteral("BntAll"), QStringLiteral("All"), this);
  BntNone = Button(QStringLiteral("BntNone"), QStringLiteral("None"), this);
  BntDefault = Button(QStringLiteral("BntDefault"), QStringLiteral("Default"), this);

  Label12 = Label(QStringLiteral("Label12"), QStringLiteral("Preview:"), this);
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(2);
  PicShow = new TTransitionView(Panel1);
  PicShow->setObjectName(QStringLiteral("PicShow"));
  PicShow->SetStretch(true);
  PicShow->setFixedSize(SampleWidth, SampleHeight);
  auto *PanelLayout = new QHBoxLayout(Panel1);
  PanelLayout->setContentsMargins(2, 2, 2, 2);
  PanelLayout->addWidget(PicShow);
  Panel1->setFixedSize(SampleWidth + 4, SampleHeight + 4);
  // ImgView1 stays hidden: it only holds the composed picture that PreviewSample hands on to
  // PicShow.
  ImgView1 = new TTransitionView(this);
  ImgView1->setObjectName(QStringLiteral("ImgView1"));
  ImgView1->hide();

  Label4 = Label(QStringLiteral("Label4"), QStringLiteral("Effect Duration:"), this);
  TransitionalTime = new QComboBox(this);
  TransitionalTime->setObjectName(QStringLiteral("TransitionalTime"));
  TransitionalTime->addItems({QStringLiteral("1:Shortest"), QStringLiteral("2:Shorter"),
                              QStringLiteral("3:Medium"), QStringLiteral("4:Longer"),
                              QStringLiteral("5:Longest")});
  // Index 2 stands for step 0, the middle of the steps -2 to 2.
  TransitionalTime->setCurrentIndex(2);
  TransitionalTime->setToolTip(QStringLiteral("Effect Duration"));
  TextTips = Label(QStringLiteral("TextTips"),
                   QStringLiteral("1. Click on an effect to preview it in the window below\n\n"
                                  "2. Check the effects you want to use in slideshows\n\n"
                                  "3. Uncheck if unwanted\n\n"
                                  "4. Click OK button to save the settings\n"),
                   this);
  TextTips->setWordWrap(true);
  TextTips->setFixedWidth(180);
  TextTips->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  BntOK = Button(QStringLiteral("BntOK"), QStringLiteral("OK"), this);
  BntOK->setDefault(true);
  BntCancel = Button(QStringLiteral("BntCancel"), QStringLiteral("Cancel"), this);

  // The interval stays 0 until FormShow sets the first real one.
  Timer = new TTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->SetInterval(0);

  // Layout: the list with its buttons on the left; preview, duration, tips and OK/Cancel right.
  auto *Left = new QVBoxLayout;
  Left->setSpacing(6);
  Left->addWidget(Label1);
  Left->addWidget(EList, 1);
  auto *ListButtons = new QHBoxLayout;
  ListButtons->addWidget(BntAll);
  ListButtons->addWidget(BntNone);
  ListButtons->addWidget(BntDefault);
  ListButtons->addStretch(1);
  Left->addLayout(ListButtons);
  auto *Right = new QVBoxLayout;
  Right->setSpacing(6);
  Right->addWidget(Label12);
  Right->addWidget(Panel1, 0, Qt::AlignHCenter);
  Right->addSpacing(8);
  Right->addWidget(Label4);
  Right->addWidget(TransitionalTime);
  Right->addSpacing(8);
  Right->addWidget(TextTips, 1);
  auto *OkCancel = new QHBoxLayout;
  OkCancel->addStretch(1);
  OkCancel->addWidget(BntOK);
  OkCancel->addWidget(BntCancel);
  Right->addLayout(OkCancel);
  auto *Main = new QHBoxLayout(this);
  Main->setContentsMargins(10, 10, 10, 10);
  Main->setSpacing(12);
  Main->addLayout(Left, 1);
  Main->addLayout(Right, 0);

  // A key press goes to the focused child first, and the form's keyPressEvent sees only what that
  // child lets through. Hence the filter on each control that can take the focus.
  auto *Preview = new TKeyPreview(this);
  for (QWidget *W : std::initializer_list<QWidget *>{EList, TransitionalTime, BntAll, BntNone, BntDefault,
                                                     BntOK, BntCancel})
    W->installEventFilter(Preview);
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  connect(BntAll, &QPushButton::clicked, this, [this] { BntAllClick(); });
  connect(BntNone, &QPushButton::clicked, this, [this] { BntNoneClick(); });
  connect(BntDefault, &QPushButton::clicked, this, [this] { BntDefaultClick(); });
  Timer->OnTimer = [this](QObject *) { TimerTimer(); };
  // Comes last because FormCreate passes the whole form to ApplyLanguage and uses ImgView1, so the
  // controls must exist by then.
  FormCreate();
}

TTransitionalEffectsList::~TTransitionalEffectsList() {
  // The timer's handler captures this. A dialog deleted without having been closed has not passed
  // through done, so the timer is stopped here too.
  Timer->SetEnabled(false);
}

// reject and the OK handler both end here, which makes it the one place where the preview has to
// be stopped.
void TTransitionalEffectsList::done(int Result) {
  // Closing in any way ends the preview.
  Timer->SetEnabled(false);
  PicShow->Transition().Stop();
  QDialog::done(Result);
}

void TTransitionalEffectsList::FormCreate() {
  if (MainWin)
    MainWin->ApplyLanguage(this);
  ImgView1->resize(SampleWidth, SampleHeight);
  QImage Blank(SampleWidth, SampleHeight, QImage::Format_RGB32);
  Blank.fill(Qt::black);
  ImgView1->SetPicture(Blank);
}

void TTransitionalEffectsList::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored. Reloading then would throw away the checks the user has just changed.
  if (!Event->spontaneous())
    FormShow();
}

// The order matters: PreviewSample reads the duration box, so the saved step has to be in place
// before the first preview.
void TTransitionalEffectsList::FormShow() {
  setFixedSize(ClientWidth, ClientHeight);
  CenterWindowOnMainMonitor(this);
  LoadCheckedEffects();
  const int Step = FSettings.SS_TransitionalTime;
  // The saved step runs from -2 to 2 and the box index from 0 to 4: step -1 gives index 1,
  // "2:Shorter". A value outside the range gives index 2.
  TransitionalTime->setCurrentIndex(Step >= -2 && Step <= 2 ? Step + 2 : 2);
  FSampleNo = 1;
  PreviewSample(1);
  Timer->SetInterval(2000);
}

// Reads one effect number per line: "1\r\n7\r\n" checks rows 0 and 6, and the empty piece after
// the last break fails toInt and is dropped. Numbers outside 1 to EffectListCount are skipped too,
// which keeps item(N - 1) within the list. Duplicates do no harm.
void TTransitionalEffectsList::LoadCheckedEffects() {
  const QStringList Lines =
      FSettings.SS_EffectList.str().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  std::vector<int> Checked;
  for (const QString &Line : Lines) {
    bool Ok = false;
    const int N = Line.toInt(&Ok);
    if (Ok && N >= 1 && N <= EffectListCount)
      Checked.push_back(N);
  }
  SetListRedraw(EList, true);
  for (int I = 0; I < EList->count(); ++I)
    EList->item(I)->setCheckState(Qt::Unchecked);
  for (int N : Checked)
    EList->item(N - 1)->setCheckState(Qt::Checked);
  SetListRedraw(EList, false);
}

TPxTransitionType TTransitionalEffectsList::HighlightedEffect() const {
  // The highlighted item is the selected one (focus alone marks none).
  const QList<QListWidgetItem *> Selected = EList->selectedItems();
  const int Index = Selected.isEmpty() ? -1 : EList->row(Selected.first());
  if (Index < 0 || Index >= EffectListCount)
    return pxttNone;
  return ListNumberToTransition(Index + 1);
}

// Cross dissolve starts lower and climbs faster than the other effects: index 0 gives 200 against
// 400, index 2 gives 1200 for both, index 4 gives 2200 against 2000.
int TTransitionalEffectsList::PreviewDuration(TPxTransitionType Effect, int Index) {
  return Effect == pxttCrossDissolve ? Index * 500 + 200 : Index * 400 + 400;
}

void TTransitionalEffectsList::PreviewSample(int Sample) {
  const TPxTransitionType Effect = HighlightedEffect();
  // The sample is painted on a black canvas of the preview's size, so a smaller picture leaves
  // black at the right and bottom and a larger one is cut off.
  QImage Next(SampleWidth, SampleHeight, QImage::Format_RGB32);
  Next.fill(Qt::black);
  {
    // The inner block ends the painter before Next is passed on; an image should not be handed
    // over while a painter is still active on it.
    QPainter P(&Next);
    P.drawImage(0, 0, FSamples[Sample == 2 ? 1 : 0]);
  }
  ImgView1->SetPicture(Next);
  // PrepareTransition must run while PicShow still holds the old picture, because SetPicture
  // replaces it.
  PicShow->PrepareTransition();
  PicShow->SetPicture(ImgView1->Picture());
  // currentIndex is -1 when nothing is chosen; it counts as index 0 here so that the duration
  // cannot turn negative.
  PicShow->RunTransition(Effect, PreviewDuration(Effect, std::max(TransitionalTime->currentIndex(), 0)));
}

// One preview step. A tick that arrives while a transition still runs is ignored, and a later tick
// tries again.
void TTransitionalEffectsList::TimerTimer() {
  if (PicShow->TransitionRunning())
    return;
  if (Timer->Tag() == 1)
    return;
  // Tag 1 marks a step in progress, so a tick delivered from inside the step returns at once. The
  // interval and the Tag are restored after the catch, so a failed step does not end the preview.
  Timer->SetTag(1);
  try {
    Timer->SetInterval(0);
    FSampleNo = FSampleNo == 1 ? 2 : 1;
    if (TransitionalTime->currentIndex() < 0)
      TransitionalTime->setCurrentIndex(2);
    PreviewSample(FSampleNo);
  } catch (...) {
  }
  Timer->SetInterval(1500);
  Timer->SetTag(0);
}

// Writes the format LoadCheckedEffects reads: rows 0 and 6 checked give "1\r\n7\r\n", and no
// checks give an empty text. Box index 4 is saved as step 2.
void TTransitionalEffectsList::BntOKClick() {
  QString Text;
  for (int I = 0; I < EList->count(); ++I)
    if (EList->item(I)->checkState() == Qt::Checked)
      Text += QString::number(I + 1) + QStringLiteral("\r\n");
  FSettings.SS_EffectList = Text;
  if (TransitionalTime->currentIndex() >= 0)
    FSettings.SS_TransitionalTime = TransitionalTime->currentIndex() - 2;
  // 1 is QDialog::Accepted, the result the modal caller sees.
  done(1);
}

void TTransitionalEffectsList::BntCancelClick() {
  reject();
}

void TTransitionalEffectsList::CheckAll(bool Checked) {
  SetListRedraw(EList, true);
  for (int I = 0; I < EList->count(); ++I)
    EList->item(I)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
  SetListRedraw(EList, false);
}

void TTransitionalEffectsList::BntAllClick() {
  CheckAll(true);
}

void TTransitionalEffectsList::BntNoneClick() {
  CheckAll(false);
}

void TTransitionalEffectsList::BntDefaultClick() {
  // Clears first, so the result is exactly the default set and not an addition to the user's
  // checks.
  CheckAll(false);
  for (int N : DefaultEffects)
    EList->item(N - 1)->setCheckState(Qt::Checked);
}

// Handles the keys that reach the form itself, with the same meaning as in the filter; the rest
// goes to QDialog.
void TTransitionalEffectsList::keyPressEvent(QKeyEvent *Event) {
  switch (Event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter: BntOKClick(); break;
  case Qt::Key_Escape: BntCancelClick(); break;
  default: QDialog::keyPressEvent(Event);
  }
}
