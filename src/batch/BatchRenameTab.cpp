// The rename page: its naming panel, settings and texts, and the start of a preview or a run.
// The shared lists are TBatchListPage's; the walk is TRenameRun's.

#include "batch/BatchRenameTab.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ResizerSettings.h"
#include "settings/StringCollection30.h"
#include "batch/BatchConvert.h"
#include "batch/BatchPageWidgets_p.h"
#include "platform/WindowUtils.h"
#include "batch/BatchRenameDialog.h"
#include "batch/InputListModel.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "platform/Messager.h"
#include "platform/RenameSeam.h"
#include "platform/base/TextFormat.h"

using namespace batchpage;

namespace {

// Msg() numbers count from 1 in this order, so 7 is the start question and 14 to 17 are the result
// texts. Inserting, removing or moving an entry shifts the numbers used throughout this page and
// in RenamePageOptions.
const char *const RenameMessages[] = {
    "\"%1%\" is already in the Input List, replace ?",
    "",
    "No files or folders are selected in the \"Source\" list.",
    "#  - One digit of the sequential number\n*  - Original file name\n$P - Parent folder name\n$Y -  Year\n"
    "$M -  Month\n$D -  Day\n$H -  Hour\n$N -  Minute\n$S -  Second\n\n"
    "Example1: when using Image#####, the 32nd JPEG image will be renamed as Image00032.jpg\n"
    "Example2: when using $P_#####, the 32nd JPEG image in folder ABC will be renamed as ABC_00032.jpg\n"
    "Example3: when using $Y-$M-$D_#####, the 32nd JPEG image created on 2004/09/30 will be renamed as "
    "2004-09-30_00032.jpg\n"
    "Example4: when using *_tn, an image called John.jpg will be renamed as John_tn.jpg",
    "Input List is empty.",
    "At least one # or a * should be used in rename format string.",
    "Are you sure you want to rename the files in the Input List ?",
    "%1% Files",
    "Adding to Input List ...",
    "%1% Folders",
    "Specify \"Search for\" and \"Replace with\" first.",
    "Search for %1% and replace with %2%",
    "Building the Preview list ...",
    "OK",
    "Failed",
    "No Change",
    "Exist, Skip",
};

// The three message numbers point into RenameMessages: 8 counts files, 9 is the progress text
// while adding, 10 counts folders.
TListPageOptions RenamePageOptions() {
  TListPageOptions O;
  O.MsgFiles = 8;
  O.MsgFolders = 10;
  O.MsgAdding = 9;
  O.OwnFolders = false;
  O.DropsAtTopLevel = true;
  O.AddsAtTopLevel = true;
  return O;
}

// The browser's background work waits while files are renamed; undone on every path.
class TBrowserPause {
public:
  // Without the application's services there is nothing to pause, and both constructor and
  // destructor do nothing.
  explicit TBrowserPause(TAppServices *App) : FApp(App) {
    if (!FApp)
      return;
    FApp->Viewer().SuspendPreload(true);
    FApp->Viewer().PauseDelayedImageUpdates(true, 0);
    FApp->Browser().SetBusy(true);
  }
  // Being a destructor, this also runs when the walk throws. Delayed image updates resume last,
  // once preloading is allowed again and the browser is no longer busy.
  ~TBrowserPause() {
    if (!FApp)
      return;
    FApp->Viewer().SuspendPreload(false);
    FApp->Browser().SetBusy(false);
    FApp->Viewer().PauseDelayedImageUpdates(false, 100);
  }
  // A copy would lift the pause a second time, possibly while the walk still runs.
  TBrowserPause(const TBrowserPause &) = delete;
  TBrowserPause &operator=(const TBrowserPause &) = delete;

private:
  TAppServices *FApp;
};

} // namespace

// Names go to the disk through Fs, which starts out as the real disk's seam. The base class has
// already made the source and input panels by the time the body runs; here they are only placed
// and wired.
TBatchRenameTab::TBatchRenameTab(TBatchConvert *Window, QWidget *Parent)
    : TBatchListPage(Window, RenamePageOptions(), Parent), Fs(&DiskRenameSeam()) {
  setObjectName(QStringLiteral("BatchRenameTab"));
  SetMessages(RenameMessages, int(std::size(RenameMessages)));
  LabelSort->setText(QStringLiteral("Sort Files By:"));
  LabelSort->setObjectName(QStringLiteral("TxtSort"));
  // Made without a parent; adding it to the layout of Right below gives it one, and with it an
  // owner.
  auto *PP3 = new QWidget;
  PP3->setObjectName(QStringLiteral("PP3"));
  BuildNamingPanel(PP3);

  auto *Right = new QWidget;
  Right->setObjectName(QStringLiteral("PP4"));
  auto *RightLayout = new QVBoxLayout(Right);
  RightLayout->setContentsMargins(0, 0, 0, 0);
  RightLayout->setSpacing(10);
  RightLayout->addWidget(InputPanel, 1);
  RightLayout->addWidget(PP3);
  auto *Split = new QSplitter(Qt::Horizontal, this);
  Split->setObjectName(QStringLiteral("Splitter"));
  Split->setChildrenCollapsible(false);
  Split->addWidget(SourcePanel);
  Split->addWidget(Right);
  Split->setStretchFactor(0, 4);
  Split->setStretchFactor(1, 5);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(8, 8, 8, 8);
  Layout->addWidget(Split);

  for (QRadioButton *R : {ChkFileTemplate, ChkReplace})
    connect(R, &QRadioButton::clicked, this, [this] { ChkFileTemplateClick(); });
  connect(NameEdit, &QComboBox::editTextChanged, this, [this] { NameEditChange(); });
  for (int I = 0; I < 3; ++I) {
    connect(SF[I], &QLineEdit::textChanged, this, [this, I] { SFChange(I); });
    connect(RS[I], &QPushButton::clicked, this, [this, I] { RSClick(I); });
  }
  connect(BntRename, &QPushButton::clicked, this, [this] { BntRenameClick(); });
  connect(BntPreview, &QPushButton::clicked, this, [this] { BntStartClick(true); });
  connect(BntStart, &QPushButton::clicked, this, [this] { BntStartClick(false); });
  connect(BntClose, &QPushButton::clicked, this, [this] { BntCloseClick(); });
  // Uses clicked, which setChecked does not emit, so only the user's own click writes the setting
  // at once.
  connect(ContinueSN, &QCheckBox::clicked, this, [this] {
    if (FWindow && FWindow->Settings)
      FWindow->Settings->ContinueSN = ContinueSN->isChecked();
  });

  if (MainWin)
    MainWin->ApplyLanguage(this);
  // Taken after the language pass, so the button's hint matches the menu item's text in the
  // current language.
  RefreshButton->setToolTip(Refresh1->text());
  for (int I = 0; I < 3; ++I) {
    SF[I]->clear();
    RW[I]->clear();
  }
  // Brings the visibility of both modes' controls in line with the checked radio button. It reads
  // nearly all the panel's widgets, so it must come after BuildNamingPanel.
  ChkFileTemplateClick();
  DisplayFileNumberTimerTimer();
}

TBatchRenameTab::~TBatchRenameTab() = default;

// Creates the widgets of both naming modes and lays them out in one grid; ChkFileTemplateClick
// later shows one set and hides the other. The constructor connects their signals afterwards, so
// nothing set here runs a handler of this page.
void TBatchRenameTab::BuildNamingPanel(QWidget *Panel) {
  ChkFileTemplate = new QRadioButton(QStringLiteral("Use Filename Template"), Panel);
  ChkFileTemplate->setObjectName(QStringLiteral("ChkFileTemplate"));
  ChkFileTemplate->setChecked(true);
  ChkReplace = new QRadioButton(QStringLiteral("Search and Replace"), Panel);
  ChkReplace->setObjectName(QStringLiteral("ChkReplace"));
  LabelTemplate = Label(Panel, "LabelTemplate", "Template:");
  NameEdit = List(Panel, "NameEdit", {"Image#####", "$P_#####", "$Y-$M-$D_#####", "*_tn"});
  NameEdit->setEditable(true);
  NameEdit->setCompleter(nullptr); // what is typed stays as typed
  NameEdit->setMinimumContentsLength(16);
  StartFromNO = new QSpinBox(Panel);
  StartFromNO->setObjectName(QStringLiteral("StartFromNO"));
  StartFromNO->setRange(0, 100000);
  StartFromNO->setValue(1);
  StartFromNO->setToolTip(QStringLiteral("Sequential number starts from"));
  BntRename = Button(Panel, "BntRename", "?");
  FitSmallButton(BntRename, 28);
  LabelCase = Label(Panel, "LabelCase", "Ext Case:");
  CaseList = List(Panel, "CaseList", {"No Change", "lower", "UPPER"});
  ContinueSN = Check(Panel, "ContinueSN", "Continuous sequential numbering across folders");
  LabelTips = Label(Panel, "LabelTips", "Tips:");
  TipsLabel = Label(Panel, "TipsLabel",
                    "#  - One digit of the sequential number \n*   - Original file name\n$P - Parent folder name\n"
                    "$Y - Year,     $M - Month,     $D - Day\n$H - Hour,      $N - Minute,     $S - Second");
  for (QLabel *L : {LabelTips, TipsLabel}) {
    QPalette P = L->palette();
    P.setColor(QPalette::WindowText, QColor(89, 89, 89));
    L->setPalette(P);
  }
  LabelTips->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  LabelSearch = Label(Panel, "LabelSearch", "Search for:");
  LabelReplace = Label(Panel, "LabelReplace", "Replace with:");
  for (int I = 0; I < 3; ++I) {
    // Object names count from 1 and the arrays from 0: SF[0] is named "SF1" and its label reads
    // "Text 1:".
    const QByteArray N = QByteArray::number(I + 1);
    TX[I] = Label(Panel, "TX" + N, ("Text " + N + ":").constData());
    SF[I] = new QLineEdit(Panel);
    SF[I]->setObjectName(QStringLiteral("SF%1").arg(I + 1));
    RW[I] = new QLineEdit(Panel);
    RW[I]->setObjectName(QStringLiteral("RW%1").arg(I + 1));
    RS[I] = Button(Panel, "RS" + N, "x");
    FitSmallButton(RS[I], 24);
  }
  ChkSearchCase = Check(Panel, "ChkSearchCase", "Case Sensitive");
  BntPreview = Button(Panel, "BntPreview", "");
  BntPreview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  // BntStartClick uses this hint as the preview window's title, so changing it, or translating it,
  // changes both.
  BntPreview->setToolTip(QStringLiteral("Renaming Preview"));
  BntStart = Button(Panel, "BntStart", "Rename");
  BntStart->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  BntStart->setMinimumWidth(110);
  BntClose = Button(Panel, "BntClose", "Close");
  BntClose->setMinimumWidth(90);

  auto *Title = Label(Panel, "LabelNaming", "New Names");
  QFont F = Title->font();
  F.setBold(true);
  Title->setFont(F);
  auto *Modes = new QHBoxLayout;
  Modes->setSpacing(16);
  Modes->addWidget(Title);
  Modes->addSpacing(8);
  Modes->addWidget(ChkFileTemplate);
  Modes->addWidget(ChkReplace);
  Modes->addStretch();

  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(8);
  Grid->setVerticalSpacing(6);
  auto *NameRow = new QHBoxLayout;
  NameRow->setSpacing(2);
  NameRow->addWidget(NameEdit, 1);
  NameRow->addWidget(StartFromNO);
  NameRow->addWidget(BntRename);
  NameRow->addSpacing(12);
  NameRow->addWidget(LabelCase);
  NameRow->addWidget(CaseList);
  Grid->addWidget(LabelTemplate, 0, 0);
  Grid->addLayout(NameRow, 0, 1, 1, 3);
  Grid->addWidget(ContinueSN, 1, 1, 1, 3);
  Grid->addWidget(LabelTips, 2, 0);
  Grid->addWidget(TipsLabel, 2, 1, 1, 3);
  // Search and replace share the rows.
  Grid->addWidget(LabelSearch, 3, 1);
  Grid->addWidget(LabelReplace, 3, 2);
  for (int I = 0; I < 3; ++I) {
    // The pairs take rows 4 to 6. Hidden widgets take no room in a grid, so the rows of the other
    // mode leave no gap.
    Grid->addWidget(TX[I], 4 + I, 0);
    Grid->addWidget(SF[I], 4 + I, 1);
    Grid->addWidget(RW[I], 4 + I, 2);
    Grid->addWidget(RS[I], 4 + I, 3);
  }
  Grid->addWidget(ChkSearchCase, 7, 1);
  Grid->setColumnStretch(1, 1);
  Grid->setColumnStretch(2, 1);

  auto *Bottom = new QHBoxLayout;
  Bottom->addWidget(BntPreview);
  Bottom->addStretch();
  Bottom->addWidget(BntStart);
  Bottom->addWidget(BntClose);

  auto *L = new QVBoxLayout(Panel);
  L->setContentsMargins(0, 0, 0, 0);
  L->setSpacing(8);
  L->addLayout(Modes);
  L->addLayout(Grid);
  L->addStretch(1);
  L->addLayout(Bottom);
}

// ---- Settings

void TBatchRenameTab::ApplySettings(const TResizerSettings &S) {
  NameEdit->setEditText(S.RenameFormatString2);
  // A stored index outside the list leaves the current choice as it is.
  if (S.CaseNo2 >= 0 && S.CaseNo2 < CaseList->count())
    CaseList->setCurrentIndex(S.CaseNo2);
  {
    // Restoring the box must not act like a click by the user, so its signals are held back.
    const QSignalBlocker Block(ChkPreview);
    ChkPreview->setChecked(S.MainPreviewEnabled);
  }
  // Called directly because the edit sends no change signal when the stored text equals the one
  // already shown.
  NameEditChange();
}

void TBatchRenameTab::StoreSettings(TResizerSettings &S) const {
  S.RenameFormatString2 = NameEdit->currentText();
  S.ContinueSN = ContinueSN->isChecked();
  S.CaseNo2 = CaseList->currentIndex();
}

// Takes a snapshot of the panel for one run. Both modes' fields are filled whatever the mode;
// UseTemplate tells the run which ones count.
TRenameChoices TBatchRenameTab::Choices() const {
  TRenameChoices C;
  C.UseTemplate = TemplateMode();
  C.Template = NameEdit->currentText();
  C.StartFromNO = StartFromNO->value();
  C.CaseNo = CaseList->currentIndex();
  C.ContinueSN = ContinueSN->isChecked();
  for (int I = 0; I < 3; ++I) {
    C.Search[I] = SF[I]->text();
    C.Replace[I] = RW[I]->text();
  }
  C.SearchCase = ChkSearchCase->isChecked();
  return C;
}

// The order matters, as the values are filled in by position: OK, Failed, No Change, and Exist,
// Skip.
TRenameTexts TBatchRenameTab::Texts() const {
  return {Msg(14), Msg(15), Msg(16), Msg(17)};
}

bool TBatchRenameTab::TemplateMode() const {
  return ChkFileTemplate->isChecked();
}

// ---- Naming panel

void TBatchRenameTab::ChkFileTemplateClick() {
  // StartFromNO and ContinueSN are missing from the lists below because they also depend on the
  // template's text; the NameEditChange call at the end settles them.
  const bool T = TemplateMode();
  for (QWidget *W : std::initializer_list<QWidget *>{NameEdit, LabelTemplate, BntRename, CaseList, LabelCase,
                                                      LabelTips, TipsLabel})
    W->setVisible(T);
  for (QWidget *W : std::initializer_list<QWidget *>{LabelSearch, LabelReplace, ChkSearchCase})
    W->setVisible(!T);
  for (int I = 0; I < 3; ++I) {
    TX[I]->setVisible(!T);
    SF[I]->setVisible(!T);
    RW[I]->setVisible(!T);
    // The clear button shows only beside a pair that has a search text to clear.
    RS[I]->setVisible(!T && !SF[I]->text().isEmpty());
  }
  NameEditChange();
  if (!T)
    SF[0]->setFocus();
}

void TBatchRenameTab::NameEditChange() {
  // The start number matters only to a template with a counter: "Image#####" shows the box, "*_tn"
  // hides it.
  StartFromNO->setVisible(TemplateMode() && NameEdit->currentText().contains(QLatin1Char('#')));
  DisplayFileNumberTimerTimer();
}

// The bold label marks a pair as in use. Only the search text decides this; a replacement without
// one does not count.
void TBatchRenameTab::SFChange(int Pair) {
  const bool Filled = !SF[Pair]->text().isEmpty();
  QFont F = TX[Pair]->font();
  F.setBold(Filled);
  TX[Pair]->setFont(F);
  RS[Pair]->setVisible(!TemplateMode() && Filled);
}

void TBatchRenameTab::RSClick(int Pair) {
  SF[Pair]->clear();
  RW[Pair]->clear();
  RS[Pair]->hide();
  // The button just pressed is now hidden, so the focus goes to the field the user most likely
  // fills next.
  SF[Pair]->setFocus();
}

// Extends the base page's update of the file counts, so it runs both when the list changes and
// when the template or mode does. Numbering across folders is offered only if the list holds a
// folder and the template has a "#".
void TBatchRenameTab::DisplayFileNumberTimerTimer() {
  TBatchListPage::DisplayFileNumberTimerTimer();
  ContinueSN->setVisible(TemplateMode() && FolderCount() > 0 && NameEdit->currentText().contains(QLatin1Char('#')));
}

// ---- Runs

QString TBatchRenameTab::StartQuestion() const {
  // In search mode the question also lists the pairs in use, one line each, such as Search for "a"
  // and replace with "b". An empty replacement shows as two quotes; a pair without a search text
  // is left out.
  QString Question = Msg(7);
  if (TemplateMode())
    return Question;
  QString Lines;
  for (int I = 0; I < 3; ++I)
    if (!SF[I]->text().isEmpty())
      Lines += QStringLiteral("\r     ") + FillMessageArgs(Msg(12), QLatin1Char('"') + SF[I]->text() + QLatin1Char('"'),
                                                           QLatin1Char('"') + RW[I]->text() + QLatin1Char('"'));
  return Lines.isEmpty() ? Question : Question + QLatin1Char('\r') + Lines;
}

// Checks the list first, then the naming choices, and these checks are the same for a preview and
// a run. A preview walks the list before its window opens; a real run hands the walk to the window
// as its Job and renames while that is up.
void TBatchRenameTab::BntStartClick(bool Preview) {
  if (FileCount() == 0) {
    Ask(Msg(5), mtInformation, mbOKOnly);
    return;
  }
  if (TemplateMode()) {
    if (!CheckTemplate(NameEdit, 6))
      return;
  } else if (SF[0]->text().isEmpty() && SF[1]->text().isEmpty() && SF[2]->text().isEmpty()) {
    Ask(Msg(11), mtInformation, mbOKOnly);
    // A hidden field cannot take the focus.
    if (SF[0]->isVisible())
      SF[0]->setFocus();
    return;
  }
  TAppServices *App = FWindow ? FWindow->App() : nullptr;
  if (!Preview) {
    const int Answer = Ask(StartQuestion(), mtConfirmation, mbYesNo);
    repaint();
    if (Answer != mrYes)
      return;
    if (App)
      App->Viewer().CompleteFullQualityLoad(false);
  }

  // Lives on the stack until this method ends, longer than the runs below, whose callbacks point
  // into it.
  TBatchRenameDialog Dialog(FWindow ? static_cast<QWidget *>(FWindow) : this);
  Dialog.FileCount = FileCount();
  Dialog.PreviewOnly = Preview;
  TRenameCallbacks Callbacks = Dialog.Callbacks();
  // This run serves the real rename with the dialog's own callbacks. The preview changes Callbacks
  // below and therefore builds a run of its own.
  TRenameRun Run(Choices(), Callbacks, *Fs, Texts());
  Run.PreviewOnly = Preview;
  TInputNode &Root = *InputList->Root();
  if (Preview) {
    Dialog.Caption = BntPreview->toolTip();
    Dialog.setWindowTitle(Dialog.Caption);
    const QList<TInputNode *> Selected = SelectedNodes();
    // With exactly one node selected in the input list, its row is also selected in the preview;
    // with several, none is.
    const TInputNode *Only = Selected.size() == 1 ? Selected.first() : nullptr;
    const int Total = std::max(1, FileCount());
    // Row selection works here because AddResultRow publishes preview rows at once, so RowCount()
    // - 1 is a row the view already knows. Progress is in percent: 50 rows of 200 give 25.
    Callbacks.AddResultRow = [&](const TRenameRow &R) {
      Dialog.AddResultRow(R.Kind, R.OldPath, R.Info, R.NewPath);
      if (R.Node && R.Node == Only)
        Dialog.ListView->selectRow(Dialog.RowCount() - 1);
      ProgressStep(Dialog.RowCount() * 100 / Total);
    };
    // The dialog is not open yet and its Cancel cannot be pressed, so the walk asks the page's
    // progress flag instead.
    Callbacks.Cancelled = [this] { return FProgressCancelled; };
    Callbacks.ProcessMessages = {};
    TRenameRun PreviewRun(Choices(), Callbacks, *Fs, Texts());
    PreviewRun.PreviewOnly = true;
    ShowProgress(Msg(13));
    // Lets the progress window draw itself before the walk takes over this thread.
    QCoreApplication::processEvents();
    // All rows must be in before the dialog is shown: FormShow looks through them once to decide
    // whether the reasons column is needed.
    PreviewRun.ProcessInputList(Root);
    Dialog.LabelFiles->setText(FillMessageArgs(Msg(8), QString::number(Dialog.RowCount())));
    HideProgress(0);
  } else {
    // Only stored here; Timer1Timer calls it while the dialog is open. It refers to this method's
    // locals, so the dialog must be finished with before the method returns.
    Dialog.Job = [&] {
      {
        // The inner block ends the pause before the source list is refreshed.
        TBrowserPause Pause(App);
        Run.ProcessInputList(Root);
      }
      // The list behind the run's window shows the files as they are now.
      if (Dialog.RenamedCount > 0)
        RefreshSourceList();
    };
  }
  // A handler set here takes the place of exec() and decides how the dialog is shown and run.
  if (OnShowDialog)
    OnShowDialog(Dialog);
  else
    Dialog.exec();
  // A preview has changed nothing, so the input list stays for the real run.
  if (Preview)
    return;
  RenamedCount = Dialog.RenamedCount;
  // The input list is emptied after a cancelled run too, since files renamed before the stop no
  // longer have the paths it holds. Only a completed run closes the batch window.
  if (Dialog.Finished) {
    ClearInputList();
    if (FWindow)
      FWindow->close();
  } else {
    repaint();
    ClearInputList();
    RefreshSourceList();
  }
  // Even a cancelled run may have renamed files, so this depends on the count and not on Finished.
  if (RenamedCount > 0) {
    if (FWindow)
      FWindow->RefreshFolder = true;
    RefreshSourceList();
  }
}
