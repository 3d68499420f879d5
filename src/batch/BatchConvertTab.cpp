// The convert page: its controls and layout, the settings it shows and stores, and the output
// options' handlers. The lists' work is in BatchConvertTabLists.cpp.

#include "BatchConvertTab.h"

#include <cerrno>

#include <QDir>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "app/MyBrowseForFolder.h"
#include "settings/ProgramSettings.h"
#include "settings/ResizerSettings.h"
#include "settings/StringCollection30.h"
#include "batch/AOPreview.h"
#include "batch/AdvancedOptions.h"
#include "batch/BatchConvert.h"
#include "batch/BatchPageWidgets_p.h"
#include "platform/WindowUtils.h"
#include "batch/InputListModel.h"
#include "batch/OutputFormatOptions.h"
#include "browser/FolderListComboBox.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "platform/DropTarget.h"
#include "platform/FileProperties.h"
#include "platform/Messager.h"
#include "platform/ShellFileOps.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"

using namespace batchpage;

namespace {

// Msg counts these from 1: Msg(6) is "Input List is empty." and Msg(8) the question about a
// missing output folder. The position is the number, so an entry put in or taken out shifts those
// after it and the calls that name them. FillMessageArgs replaces %1%.
const char *const Messages[] = {
    "\"%1%\" is already in the Input List, replace ?",
    "Name failed to change. It cannot contain \"/\" or \"\\\", it must be unique and its file extension cannot be "
    "changed.",
    "No files or folders are selected in the \"Source\" list.",
    "#  - One digit of the sequential number\n*  - Original file name\n$P - Parent folder name\n$Y -  Year\n"
    "$M -  Month\n$D -  Day\n$H -  Hour\n$N -  Minute\n$S -  Second\n\n"
    "Examples (the 32nd image, DSC01234.JPG in the folder Holiday, taken 2009-05-13):\n"
    "Image#####  ->  Image00032.jpg\n$P_#####  ->  Holiday_00032.jpg\n"
    "$Y-$M-$D_#####  ->  2009-05-13_00032.jpg\n*_tn  ->  DSC01234_tn.jpg",
    "\"%1%\" already exists, overwrite?",
    "Input List is empty.",
    "Output folder has not been specified.",
    "Output folder \"%1%\" does NOT exist.\n\nDo you want to create it?",
    "Failed to create the folder.",
    "At least one # or a * should be used in rename format string.",
    "",
    "Adding to Input List ...",
    "Processing",
    "Not Exist",
    "Canceled",
    "Skipped",
    "Unknown format",
    "Replaced",
    "OK",
    "%1% Files",
    "",
    "Failed",
    "%1% Folders",
    "Save in original folder!!!",
};

} // namespace

// The source and input panels come ready from TBatchListPage; this class adds the output panel as
// the third part of the splitter. BuildOutputPanel must run before the connections, which use the
// controls it makes.
TBatchConvertTab::TBatchConvertTab(TBatchConvert *Window, QWidget *Parent)
    : TBatchListPage(Window, TListPageOptions(), Parent) {
  setObjectName(QStringLiteral("BatchConvertTab"));
  SetMessages(Messages, int(std::size(Messages)));
  auto *PP3 = new QWidget;
  PP3->setObjectName(QStringLiteral("PP3"));
  BuildOutputPanel(PP3);

  auto *Split = new QSplitter(Qt::Horizontal, this);
  Split->setObjectName(QStringLiteral("Splitter"));
  Split->setChildrenCollapsible(false);
  Split->addWidget(SourcePanel);
  Split->addWidget(InputPanel);
  Split->addWidget(PP3);
  // The two list panels share extra width equally, while the output panel with factor 0 keeps its
  // own as the window grows.
  Split->setStretchFactor(0, 5);
  Split->setStretchFactor(1, 5);
  Split->setStretchFactor(2, 0);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(8, 8, 8, 8);
  Layout->addWidget(Split);

  // The check boxes are wired to clicked, which a click by the user emits but setChecked and
  // toggle do not. Code that changes a box itself therefore has to call the handler, as
  // ApplySettings and eventFilter do.
  connect(ChkSaveInSameFolder, &QCheckBox::clicked, this, [this] { ChkSaveInSameFolderClick(); });
  // A label has no clicked signal, so its mouse events are caught in eventFilter.
  Label6->installEventFilter(this);
  connect(ChkRename, &QCheckBox::clicked, this, [this] { ChkRenameClick(); });
  connect(NameEdit, &QComboBox::editTextChanged, this, [this] { NameEditChange(); });
  connect(BntRename, &QPushButton::clicked, this, [this] { BntRenameClick(); });
  connect(BntSelectFolder, &QPushButton::clicked, this, [this] { BntSelectFolderClick(); });
  connect(ContinueSN, &QCheckBox::clicked, this, [this] { ContinueSNClick(); });
  connect(skSkinButton3, &QPushButton::clicked, this, [this] { skSkinButton3Click(); });
  connect(ChkAdvancedOptions, &QCheckBox::clicked, this, [this] { ChkAdvancedOptionsClick(); });
  connect(BntAdvancedOptions, &QPushButton::clicked, this, [this] { BntAdvancedOptionsClick(); });
  connect(BntStart, &QPushButton::clicked, this, [this] { BntStartClick(); });
  connect(BntPreview, &QPushButton::clicked, this, [this] { BntPreviewClick(); });
  connect(Preview1, &QAction::triggered, this, [this] { BntPreviewClick(); });
  // A double click previews a file; on a folder it is left to the tree's own expanding.
  connect(TreeView, &QTreeView::doubleClicked, this, [this](const QModelIndex &Index) {
    if (const TInputNode *N = InputList->Node(Index); N && !N->Entry.IsFolder)
      BntPreviewClick();
  });
  connect(BntClose, &QPushButton::clicked, this, [this] { BntCloseClick(); });

  if (MainWin)
    MainWin->ApplyLanguage(this);
  // Copied after ApplyLanguage, so that the tool tip takes the action's text as it stands after
  // translation.
  RefreshButton->setToolTip(Refresh1->text());
  // Sets the first visibility of the boxes that depend on folders in the list. It reads controls
  // of the output panel, so it comes last.
  DisplayFileNumberTimerTimer();
}

TBatchConvertTab::~TBatchConvertTab() = default;

// Creates the controls first and lays them out afterwards. Qt's default Tab order follows
// creation, so moving a line in the first half also moves that control in the keyboard order.
void TBatchConvertTab::BuildOutputPanel(QWidget *Panel) {
  LabelFormat = Label(Panel, "LabelFormat", "Output Format:");
  // The index in this list is what gets stored in the settings, passed on in Choices and used to
  // pick the tab in the format dialog. Reordering the entries would change the meaning of saved
  // values, and a seventh format would also need the clamp to 0..5 in Choices raised.
  OutputFormat = List(Panel, "OutputFormat",
                      {"JPEG Format (*.jpg)", "BMP Format (*.bmp)", "GIF Format (*.gif)", "PNG Format (*.png)",
                       "JPEG 2000 Format (*.jp2)", "TIFF Format (*.tif)"});
  skSkinButton3 = Button(Panel, "skSkinButton3", "Settings");
  // Has no text of its own: Label6 beside it acts as its caption, and a click there toggles it
  // too. Ticked means that the output folder is specified, the opposite of what the name suggests.
  ChkSaveInSameFolder = Check(Panel, "ChkSaveInSameFolder", "");
  ChkSaveInSameFolder->setToolTip(QStringLiteral("Specify Output Folder"));
  Label6 = Label(Panel, "Label6", "Output Folder:");
  OutputFolder = new QLineEdit(Panel);
  OutputFolder->setObjectName(QStringLiteral("OutputFolder"));
  OutputFolder->setCompleter(CreateFolderCompleter(this));
  BntSelectFolder = Button(Panel, "BntSelectFolder", "Browse");
  BntSelectFolder->setToolTip(QStringLiteral("Select Output Folder"));
  OriFolderTips = Label(Panel, "OriFolderTips", "( NOT specified.  Files will be saved in original folder!!! )");
  OriFolderTips->setWordWrap(true);
  ChkFolderStructure = Check(Panel, "ChkFolderStructure", "Preserve folder structure of Input List");
  ChkFolderStructure->setChecked(true);
  ChkAdvancedOptions = Check(Panel, "ChkAdvancedOptions", "Use Advanced Options ( Resize ... )");
  BntAdvancedOptions = Button(Panel, "BntAdvancedOptions", "Advanced Options");
  ChkRename = Check(Panel, "ChkRename", "Rename");
  // These are only suggestions; the box is editable and the text, not the index, is what the rest
  // of the page reads.
  NameEdit = List(Panel, "NameEdit", {"Image#####", "$P_#####", "$Y-$M-$D_#####", "*_tn"});
  NameEdit->setEditable(true);
  NameEdit->setCompleter(nullptr); // what is typed stays as typed
  StartFromNO = new QSpinBox(Panel);
  StartFromNO->setObjectName(QStringLiteral("StartFromNO"));
  StartFromNO->setRange(0, 100000);
  StartFromNO->setValue(1);
  BntRename = Button(Panel, "BntRename", "?");
  FitSmallButton(BntRename, 28);
  LabelCase = Label(Panel, "LabelCase", "Ext Case:");
  CaseList = List(Panel, "CaseList", {"lower", "UPPER"});
  ContinueSN = Check(Panel, "ContinueSN", "Continuous sequential numbering across folders");
  ChkKeepDataTime = Check(Panel, "ChkKeepDataTime", "Keep original date / time attributes");
  BntAsk = Check(Panel, "BntAsk", "Ask before overwrite");
  ChkKeepDataTime->setChecked(true);
  BntAsk->setChecked(true);
  BntStart = Button(Panel, "BntStart", "Convert");
  BntStart->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  BntStart->setMinimumWidth(110);
  BntPreview = Button(Panel, "BntPreview", "");
  BntPreview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  BntPreview->setToolTip(QStringLiteral("Conversion Preview"));
  BntClose = Button(Panel, "BntClose", "Close");
  BntClose->setMinimumWidth(90);

  auto *Title = Label(Panel, "LabelOutput", "Output");
  QFont F = Title->font();
  F.setBold(true);
  Title->setFont(F);
  auto *FormatRow = new QHBoxLayout;
  FormatRow->addWidget(OutputFormat, 1);
  FormatRow->addWidget(skSkinButton3);
  auto *FolderHead = new QHBoxLayout;
  FolderHead->setSpacing(4);
  FolderHead->addWidget(ChkSaveInSameFolder);
  FolderHead->addWidget(Label6, 1);
  auto *FolderRow = new QHBoxLayout;
  FolderRow->addWidget(OutputFolder, 1);
  FolderRow->addWidget(BntSelectFolder);
  auto *AdvancedRow = new QHBoxLayout;
  AdvancedRow->addWidget(ChkAdvancedOptions, 1);
  AdvancedRow->addWidget(BntAdvancedOptions);
  auto *NameRow = new QHBoxLayout;
  NameRow->setSpacing(4);
  NameRow->addWidget(NameEdit, 1);
  NameRow->addWidget(StartFromNO);
  NameRow->addWidget(BntRename);
  auto *CaseRow = new QHBoxLayout;
  CaseRow->addWidget(ChkRename);
  CaseRow->addStretch();
  CaseRow->addWidget(LabelCase);
  CaseRow->addWidget(CaseList);
  auto *Bottom = new QHBoxLayout;
  Bottom->addWidget(BntPreview);
  Bottom->addStretch();
  Bottom->addWidget(BntStart);
  Bottom->addWidget(BntClose);

  auto *L = new QVBoxLayout(Panel);
  L->setContentsMargins(8, 0, 0, 0);
  L->setSpacing(6);
  L->addWidget(Title);
  L->addWidget(LabelFormat);
  L->addLayout(FormatRow);
  L->addSpacing(6);
  L->addLayout(FolderHead);
  L->addLayout(FolderRow);
  L->addWidget(OriFolderTips);
  L->addWidget(ChkFolderStructure);
  L->addSpacing(6);
  L->addLayout(AdvancedRow);
  L->addSpacing(6);
  L->addLayout(CaseRow);
  L->addLayout(NameRow);
  L->addWidget(ContinueSN);
  L->addWidget(ChkKeepDataTime);
  L->addWidget(BntAsk);
  // Takes up the spare height, so the buttons stay at the bottom edge even when rows above are
  // hidden.
  L->addStretch(1);
  L->addLayout(Bottom);
  Panel->setMinimumWidth(300);
}

// ---- Settings

void TBatchConvertTab::ApplySettings(const TResizerSettings &S) {
  // An index outside the list, such as one from a damaged settings file, falls back to the first
  // format.
  OutputFormat->setCurrentIndex(S.OutputFormat < 0 || S.OutputFormat >= OutputFormat->count() ? 0 : S.OutputFormat);
  const QString Folder = S.OutputFolder;
  // A remembered folder that has gone is shown as empty, so the user is asked for one at the start
  // instead of being offered to create it again.
  OutputFolder->setText(!Folder.isEmpty() && FolderExistsQuiet(Folder) ? Folder : QString());
  // The setting and the box have opposite senses: SaveInSameFolder true means the source folder,
  // which is the unticked box. StoreSettings and BntStartClick turn it round in the same way.
  ChkSaveInSameFolder->setChecked(!S.SaveInSameFolder);
  ChkFolderStructure->setChecked(S.UsefolderStructure);
  ChkAdvancedOptions->setChecked(S.UseAdvancedOptions);
  ChkRename->setChecked(S.UseRename);
  NameEdit->setEditText(S.RenameFormatString);
  if (S.CaseNo >= 0 && S.CaseNo < CaseList->count())
    CaseList->setCurrentIndex(S.CaseNo);
  BntAsk->setChecked(S.AskBeforeOverwrite);
  ChkKeepDataTime->setChecked(S.KeepOriginalDate);
  {
    // Blocks the signals of the box, so that loading the setting does not act like the user
    // switching the preview.
    const QSignalBlocker Block(ChkPreview);
    ChkPreview->setChecked(S.MainPreviewEnabled);
  }
  // setChecked did not run the click handlers, so they are called here to bring the visible
  // controls in line with the loaded values. The last one also builds the advanced options window
  // if its box is ticked.
  ChkSaveInSameFolderClick();
  ChkRenameClick();
  ChkAdvancedOptionsClick();
}

// The counterpart of ApplySettings. A folder that doesn't exist is stored as empty.
void TBatchConvertTab::StoreSettings(TResizerSettings &S) const {
  S.OutputFormat = OutputFormat->currentIndex();
  const QString Folder = OutputFolder->text().trimmed();
  S.OutputFolder = !Folder.isEmpty() && FolderExistsQuiet(Folder) ? Folder : QString();
  S.SaveInSameFolder = !ChkSaveInSameFolder->isChecked();
  S.UsefolderStructure = ChkFolderStructure->isChecked();
  S.UseAdvancedOptions = ChkAdvancedOptions->isChecked();
  S.UseRename = ChkRename->isChecked();
  S.RenameFormatString = NameEdit->currentText();
  S.CaseNo = CaseList->currentIndex();
  S.AskBeforeOverwrite = BntAsk->isChecked();
  S.KeepOriginalDate = ChkKeepDataTime->isChecked();
  // Without the window no page was chosen in this session, and the stored number is left as it
  // was.
  if (FAdvancedOptions)
    S.AdvancedPageNo = FAdvancedOptions->Pages->currentIndex();
}

// Takes a snapshot of the controls for one run. SaveInSourceFolder is the copy made by
// BntStartClick and not the box itself, and the folder text is expected to be the full path which
// that method writes back, so the values are settled only after its checks.
TConvertChoices TBatchConvertTab::Choices() const {
  TConvertChoices C;
  // The combo box reports -1 when nothing is selected; the clamp turns that into the first format.
  C.OutputFormat = std::clamp(OutputFormat->currentIndex(), 0, 5);
  C.SaveInSourceFolder = SaveInSourceFolder;
  C.OutputFolder = SaveInSourceFolder ? QString() : OutputFolder->text().trimmed();
  C.UseAdvancedOptions = ChkAdvancedOptions->isChecked();
  C.UseRename = ChkRename->isChecked();
  C.Template = NameEdit->currentText();
  C.CaseNo = CaseList->currentIndex();
  C.AskBeforeOverwrite = BntAsk->isChecked();
  C.KeepDate = ChkKeepDataTime->isChecked();
  C.FolderStructure = ChkFolderStructure->isChecked();
  C.ContinueSN = ContinueSN->isChecked();
  C.StartFromNO = StartFromNO->value();
  if (MainWin && MainWin->ProgramSettings())
    C.ProcessRaw = MainWin->ProgramSettings()->ProcessRaw;
  if (FWindow && FWindow->App())
    C.ShownFile = FWindow->App()->Viewer().GetCurrentFile();
  // A plain pointer to the window's settings, not a copy: the window must outlive the run, and
  // changes made to the settings meanwhile are visible through it.
  C.Settings = FWindow ? FWindow->Settings.get() : nullptr;
  return C;
}

// ---- Output options

void TBatchConvertTab::ChkSaveInSameFolderClick() {
  // Ticked shows the folder line and its button, unticked the note that files go to their original
  // folder. The last call then brings ChkFolderStructure up to date, as it depends on this box as
  // well.
  const bool Specified = ChkSaveInSameFolder->isChecked();
  OutputFolder->setVisible(Specified);
  BntSelectFolder->setVisible(Specified);
  OriFolderTips->setVisible(!Specified);
  DisplayFileNumberTimerTimer();
}

// The start number and ContinueSN depend on both this box and the typed template, so they are left
// to NameEditChange, which also goes on to DisplayFileNumberTimerTimer.
void TBatchConvertTab::ChkRenameClick() {
  const bool On = ChkRename->isChecked();
  NameEdit->setVisible(On);
  BntRename->setVisible(On);
  CaseList->setVisible(On);
  LabelCase->setVisible(On);
  NameEditChange();
}

void TBatchConvertTab::NameEditChange() {
  // A start number has meaning only where the template has digits to fill: "Image#####" shows the
  // field, "*_tn" hides it.
  StartFromNO->setVisible(ChkRename->isChecked() && NameEdit->currentText().contains(QLatin1Char('#')));
  DisplayFileNumberTimerTimer();
}

// Returns the folder as a full path without changing the edit. With /photos/2009 as the source
// folder, typing "small" gives /photos/2009/small. Empty text stays empty, so callers can tell
// that nothing was typed.
QString TBatchConvertTab::TypedOutputFolder() const {
  // ~ is home; a relative folder is taken from the source folder.
  const QString Typed = ExpandHomePath(OutputFolder->text().trimmed());
  return Typed.isEmpty() || QDir::isAbsolutePath(Typed)
             ? Typed
             : ExpandPathFromFolder(FolderExistsQuiet(FSourceFolder) ? FSourceFolder : QString(), Typed);
}

void TBatchConvertTab::BntSelectFolderClick() {
  const bool Hidden = MainWin && MainWin->ProgramSettings() && MainWin->ProgramSettings()->ShowHiddenFiles;
  // Browsing starts from the folder typed so far. An empty result means nothing was chosen, and
  // the text is then kept.
  const QString Folder = BrowseForFolder(BntSelectFolder->toolTip(), TypedOutputFolder(), Hidden);
  if (!Folder.isEmpty())
    OutputFolder->setText(Folder);
}

// StoreSettings leaves this box out, so the click itself writes the value to the settings.
void TBatchConvertTab::ContinueSNClick() {
  if (FWindow && FWindow->Settings)
    FWindow->Settings->ContinueSN = ContinueSN->isChecked();
}

// Runs after the base class has done its own update, and is called whenever one of the controls it
// reads changes. Preserving the structure needs folders in the list and a specified output folder;
// numbering across folders needs folders, renaming and a # in the template. Hiding a box does not
// untick it, and Choices still reads its state.
void TBatchConvertTab::DisplayFileNumberTimerTimer() {
  TBatchListPage::DisplayFileNumberTimerTimer();
  const bool HasFolders = FolderCount() > 0;
  ChkFolderStructure->setVisible(HasFolders && ChkSaveInSameFolder->isChecked());
  ContinueSN->setVisible(ChkRename->isChecked() && HasFolders && NameEdit->currentText().contains(QLatin1Char('#')));
}

bool TBatchConvertTab::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == Label6 && Event->type() == QEvent::MouseButtonRelease) {
    // toggle does not emit clicked, hence the direct call of the handler. The event then goes on
    // to the base class as usual.
    ChkSaveInSameFolder->toggle();
    ChkSaveInSameFolderClick();
  }
  return TBatchListPage::eventFilter(Watched, Event);
}

// ---- Start

void TBatchConvertTab::BntStartClick() {
  TAppServices *Fr = FWindow ? FWindow->App() : nullptr;
  if (Fr)
    Fr->Viewer().CompleteFullQualityLoad(false);
  // Fixed before the checks, since the folder test below and Choices both go by this copy.
  SaveInSourceFolder = !ChkSaveInSameFolder->isChecked();
  if (FileCount() == 0) {
    Ask(Msg(6), mtInformation, mbOKOnly);
    return;
  }
  if (!SaveInSourceFolder) {
    const QString Typed = OutputFolder->text().trimmed();
    if (Typed.isEmpty()) {
      Ask(Msg(7), mtInformation, mbOKOnly);
      OutputFolder->setFocus();
      return;
    }
    const QString Folder = TypedOutputFolder();
    // Choices reads the edit and not TypedOutputFolder, so the full path has to be written back.
    // It also shows the user where a relative name or ~ leads before the question about creating
    // it.
    if (Folder != Typed)
      OutputFolder->setText(Folder);
    if (!FolderExistsQuiet(Folder)) {
      // The path exists but is not a folder, so creating it could not succeed; this gets its own
      // message instead of the offer to create it.
      if (QFileInfo::exists(Folder)) {
        Ask(NotAFolderText(Folder), mtError, mbOKOnly);
        OutputFolder->setFocus();
        return;
      }
      if (Ask(FillMessageArgs(Msg(8), Folder), mtConfirmation, mbYesNo) != mrYes) {
        OutputFolder->setFocus();
        return;
      }
      // errno is cleared so that an older error cannot be reported as the reason, and is saved
      // straight after mkpath because the folder test that follows may change it.
      errno = 0;
      const bool Made = QDir().mkpath(Folder);
      const int Error = errno;
      // The folder is looked up again even when mkpath reports success. In that case there is no
      // error code to explain the failure, and 0 is passed.
      if (!Made || !FolderExistsQuiet(Folder)) {
        Ask(Msg(9) + u'\n' + MakeFolderFailureReason(Folder, Made ? 0 : Error), mtError, mbOKOnly);
        OutputFolder->setFocus();
        return;
      }
      // Noted at once, because the folder stays on disk even if the template check below stops the
      // start.
      if (FWindow)
        FWindow->FoldersCreated = true;
    }
  }
  // The 10 is the number of the message that asks for at least one # or a *. Without renaming the
  // template isn't used and isn't checked.
  if (ChkRename->isChecked() && !CheckTemplate(NameEdit, 10))
    return;
  // The page doesn't run the conversion itself: the handler receives the page and the choices, and
  // with no handler set nothing happens.
  if (OnStartRun)
    OnStartRun(*this, Choices());
}


void TBatchConvertTab::BntPreviewClick() {
  // When the preview returns false, the click goes on as if Start had been pressed, with the same
  // checks.
  if (!TAOPreview::RunConversionPreview(FWindow, BntPreview->toolTip()))
    BntStartClick();
}

// Built on first use and then reused, so the settings' IOPara is handed over just once, at that
// moment.
TOutputFormatOptions *TBatchConvertTab::OutputFormatOptions() {
  if (!FOutputFormatOptions) {
    TResizerSettings *S = FWindow ? FWindow->Settings.get() : nullptr;
    // The cast gives both branches of the conditional one pointer type; the window and the page
    // are different classes and would not compile together without it.
    FOutputFormatOptions = new TOutputFormatOptions(S ? S->IOPara() : nullptr, FWindow ? static_cast<QWidget *>(FWindow) : this);
  }
  return FOutputFormatOptions;
}

void TBatchConvertTab::skSkinButton3Click() {
  TOutputFormatOptions *D = OutputFormatOptions();
  // The combo index selects the tab directly, so the dialog's tabs must stay in the order of the
  // format list.
  D->ShowOnlyTab(OutputFormat->currentIndex());
  D->exec();
}

// Built on first use and then kept. Returns null as long as there is no window, no settings or no
// advanced options in them, so callers have to test the result.
TAdvancedOptionsWindow *TBatchConvertTab::AdvancedOptionsWindow() {
  TResizerSettings *S = FWindow ? FWindow->Settings.get() : nullptr;
  if (!FAdvancedOptions && S && S->AdvancedOptions()) {
    FAdvancedOptions = new TAdvancedOptionsWindow(S->AdvancedOptions(), FWindow->App(), FWindow);
    // The page from the last session is restored only when the window is built; afterwards it
    // stays where the user left it. A number outside the existing pages is ignored.
    if (S->AdvancedPageNo >= 0 && S->AdvancedPageNo < FAdvancedOptions->Pages->count())
      FAdvancedOptions->Pages->setCurrentIndex(S->AdvancedPageNo);
  }
  return FAdvancedOptions;
}

void TBatchConvertTab::ChkAdvancedOptionsClick() {
  BntAdvancedOptions->setVisible(ChkAdvancedOptions->isChecked());
  // Ticking the box builds the window without showing it; the button opens it.
  if (ChkAdvancedOptions->isChecked())
    AdvancedOptionsWindow();
}

void TBatchConvertTab::BntAdvancedOptionsClick() {
  if (TAdvancedOptionsWindow *W = AdvancedOptionsWindow())
    W->exec();
}
