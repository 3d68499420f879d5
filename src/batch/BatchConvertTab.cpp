// The convert page: its controls and layout, the settings it shows and stores, and the output
// options' handlers. The lists' work is in BatchConvertTabLists.cpp.

#include "BatchConvertTab.h"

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
#include "app/ProgramSettings.h"
#include "app/ResizerSettings.h"
#include "app/StringCollection30.h"
#include "batch/BatchConvert.h"
#include "batch/InputListModel.h"
#include "browser/FolderListComboBox.h"
#include "browser/MainFrame.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "platform/DropTarget.h"
#include "platform/FileProperties.h"
#include "platform/Messager.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"

namespace {

const char SourceFilter[] = "*.jpg;*.jpe;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.cur;*.ico;*.png;*.pcx;*.jp2;*.j2k;*.tga;"
                            "*.ppm;*.wmf;*.psd;*.crw;*.nef;*.cr2;*.orf;*.raf;*.dng;*.mrw;*.pef;*.srf;*.arw;*.rw2;*.x3f";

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

QToolButton *FlatButton(QWidget *Parent, const char *Name, QStyle::StandardPixmap Icon, const char *Hint) {
  auto *B = new QToolButton(Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setAutoRaise(true);
  B->setIcon(Parent->style()->standardIcon(Icon));
  B->setToolTip(QString::fromLatin1(Hint));
  B->setIconSize(QSize(18, 18));
  return B;
}

QPushButton *Button(QWidget *Parent, const char *Name, const char *Caption) {
  auto *B = new QPushButton(QString::fromLatin1(Caption), Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->setAutoDefault(false);
  return B;
}

QCheckBox *Check(QWidget *Parent, const char *Name, const char *Caption) {
  auto *C = new QCheckBox(QString::fromLatin1(Caption), Parent);
  C->setObjectName(QString::fromLatin1(Name));
  return C;
}

QComboBox *List(QWidget *Parent, const char *Name, const QStringList &Items) {
  auto *C = new QComboBox(Parent);
  C->setObjectName(QString::fromLatin1(Name));
  C->addItems(Items);
  return C;
}

QLabel *Label(QWidget *Parent, const char *Name, const char *Caption) {
  auto *L = new QLabel(QString::fromLatin1(Caption), Parent);
  L->setObjectName(QString::fromLatin1(Name));
  return L;
}

QAction *MenuItem(QMenu *Menu, const char *Name, const char *Caption) {
  QAction *A = Menu->addAction(QString::fromLatin1(Caption));
  A->setObjectName(QString::fromLatin1(Name));
  return A;
}

// A 103 x 78 preview box with a white background.
QLabel *PreviewBox(QWidget *Parent, const char *Name) {
  auto *L = Label(Parent, Name, "");
  L->setFixedSize(103, 78);
  L->setAlignment(Qt::AlignCenter);
  L->setFrameShape(QFrame::StyledPanel);
  L->setAutoFillBackground(true);
  QPalette P = L->palette();
  P.setColor(QPalette::Window, Qt::white);
  L->setPalette(P);
  return L;
}

} // namespace

TBatchConvertTab::TBatchConvertTab(TBatchConvert *Window, QWidget *Parent)
    : QWidget(Parent), FWindow(Window), FPreviewPool(new QThreadPool(this)), FThumbPool(new QThreadPool(this)) {
  setObjectName(QStringLiteral("BatchConvertTab"));
  FPreviewPool->setMaxThreadCount(1);
  FThumbPool->setMaxThreadCount(2);
  MyStringCollection = new TMyStringCollection30(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  for (int I = 0; I < int(std::size(Messages)); ++I)
    MyStringCollection->setProperty(QStringLiteral("S%1").arg(I + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(QString::fromUtf8(Messages[I]))));

  auto *PP1 = new QWidget;
  PP1->setObjectName(QStringLiteral("PP1"));
  auto *PP2 = new QWidget;
  PP2->setObjectName(QStringLiteral("PP2"));
  auto *PP3 = new QWidget;
  PP3->setObjectName(QStringLiteral("PP3"));
  BuildSourcePanel(PP1);
  BuildInputPanel(PP2);
  BuildOutputPanel(PP3);
  BuildMenus();

  auto *Split = new QSplitter(Qt::Horizontal, this);
  Split->setObjectName(QStringLiteral("Splitter"));
  Split->setChildrenCollapsible(false);
  Split->addWidget(PP1);
  Split->addWidget(PP2);
  Split->addWidget(PP3);
  Split->setStretchFactor(0, 5);
  Split->setStretchFactor(1, 5);
  Split->setStretchFactor(2, 0);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(8, 8, 8, 8);
  Layout->addWidget(Split);

  DropFileTarget = new TDropFileTarget(this);
  DropFileTarget->setObjectName(QStringLiteral("DropFileTarget"));
  DropFileTarget->Dragtypes = TDragTypes(dtCopy) | dtMove;
  DisplayFileNumberTimer = new QTimer(this);
  DisplayFileNumberTimer->setObjectName(QStringLiteral("DisplayFileNumberTimer"));
  DisplayFileNumberTimer->setInterval(500);
  HandleDropTimer = new QTimer(this);
  HandleDropTimer->setObjectName(QStringLiteral("HandleDropTimer"));
  HandleDropTimer->setSingleShot(true);
  HandleDropTimer->setInterval(100);
  Connect();

  if (MainWin)
    MainWin->ApplyLanguage(this);
  RefreshButton->setToolTip(Refresh1->text());
  FSourceFilter = TInputListModel::ExtListFromFilter(FiletypeList->itemText(0));
  DisplayFileNumberTimerTimer();
}

TBatchConvertTab::~TBatchConvertTab() {
  StopSourceWork();
  WaitForPreviews();
  DropFileTarget->UnregisterControl();
}

QString TBatchConvertTab::Msg(int Number) const {
  return MyStringCollection->property(QStringLiteral("S%1").arg(Number, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>();
}

int TBatchConvertTab::FileCount() const {
  return InputList->FileCount();
}

int TBatchConvertTab::FolderCount() const {
  return InputList->FolderCount();
}

void TBatchConvertTab::BuildSourcePanel(QWidget *Panel) {
  SourceFolder = new QLineEdit(Panel);
  SourceFolder->setObjectName(QStringLiteral("SourceFolder"));
  SourceFolder->setCompleter(CreateFolderCompleter(this));
  BntSourceFolder = new QToolButton(Panel);
  BntSourceFolder->setObjectName(QStringLiteral("BntSourceFolder"));
  BntSourceFolder->setText(QStringLiteral("..."));
  BntSourceFolder->setToolTip(QStringLiteral("Select Source Folder"));
  ParentButton = FlatButton(Panel, "ParentButton", QStyle::SP_FileDialogToParent, "Up");
  RefreshButton = FlatButton(Panel, "RefreshButton", QStyle::SP_BrowserReload, "Refresh");
  DetailsButton = FlatButton(Panel, "DetailsButton", QStyle::SP_FileDialogDetailedView, "Report View");
  IconListButton = FlatButton(Panel, "IconListButton", QStyle::SP_FileDialogListView, "Small Icon View");
  TumbnailsButton = FlatButton(Panel, "TumbnailsButton", QStyle::SP_FileDialogContentsView, "Thumbnail View");
  for (QToolButton *B : {DetailsButton, IconListButton, TumbnailsButton})
    B->setCheckable(true);
  DetailsButton->setChecked(true);

  QStringList Types{QStringLiteral("All Formats (%1)").arg(QLatin1String(SourceFilter))};
  for (const char *T : {"BMP Format (*.bmp)", "CUR Format (*.cur)", "GIF Format (*.gif)", "ICO Format (*.ico)",
                        "JPEG Format (*.jpg;*.jpeg;*.jpe)", "JPEG2000 Format (*.jp2;*.j2k)", "PCX Format (*.pcx)",
                        "PNG Format (*.png)", "PPM Format (*.ppm)", "PSD Format (*.psd)", "TGA Format (*.tga)",
                        "TIFF Format (*.tif;*.tiff)", "WMF Format (*.wmf)",
                        "Camera RAW (*.crw;*.nef;*.cr2;*.orf;*.raf;*.dng;*.mrw;*.pef;*.srf;*.arw;*.rw2;*.x3f)"})
    Types << QString::fromLatin1(T);
  FiletypeList = List(Panel, "FiletypeList", Types);
  FiletypeList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  FiletypeList->setMinimumContentsLength(12);

  ShellList = new TFileListView(Panel);
  ShellList->setObjectName(QStringLiteral("ShellList"));
  ShellList->SetViewStyle(vsReport);
  // The page makes no thumbnails: type and dimension stay unknown.
  ShellList->ReportView()->setColumnHidden(TFileListModel::colType, true);
  ShellList->ReportView()->setColumnHidden(TFileListModel::colDimension, true);
  SourceFileCount = Label(Panel, "SourceFileCount", "");

  auto *Title = Label(Panel, "LabelSource", "Source");
  QFont F = Title->font();
  F.setBold(true);
  Title->setFont(F);
  auto *FolderRow = new QHBoxLayout;
  FolderRow->setSpacing(4);
  FolderRow->addWidget(SourceFolder, 1);
  FolderRow->addWidget(BntSourceFolder);
  auto *Tools = new QHBoxLayout;
  Tools->setSpacing(2);
  Tools->addWidget(FiletypeList, 1);
  Tools->addSpacing(6);
  for (QToolButton *B : {ParentButton, RefreshButton, DetailsButton, IconListButton, TumbnailsButton})
    Tools->addWidget(B);
  auto *L = new QVBoxLayout(Panel);
  L->setContentsMargins(0, 0, 4, 0);
  L->setSpacing(6);
  L->addWidget(Title);
  L->addLayout(FolderRow);
  L->addLayout(Tools);
  L->addWidget(ShellList, 1);
  L->addWidget(SourceFileCount);
  Panel->setMinimumWidth(220);
}

void TBatchConvertTab::BuildInputPanel(QWidget *Panel) {
  BntAdd = Button(Panel, "BntAdd", "Add =>");
  BntAddAll = Button(Panel, "BntAddAll", "Add All ==>");
  BntRemove = Button(Panel, "BntRemove", "Remove");
  BntClear = Button(Panel, "BntClear", "Clear");
  InputList = new TInputListModel(this);
  TreeView = new QTreeView(Panel);
  TreeView->setObjectName(QStringLiteral("TreeView"));
  TreeView->setModel(InputList);
  TreeView->setHeaderHidden(true);
  TreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  TreeView->setIconSize(QSize(16, 16));
  TreeView->setUniformRowHeights(true);
  TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  LabelFileNumber = Label(Panel, "LabelFileNumber", "");
  LabelSort = Label(Panel, "LabelSort", "Sort:");
  SortList = List(Panel, "SortList",
                  {"No Sort", "Name", "Size", "Date Taken", "Type", "(Name)", "(Size)", "(Date Taken)", "(Type)"});
  ChkPreview = Check(Panel, "ChkPreview", "Preview");
  ThumbIOView1 = PreviewBox(Panel, "ThumbIOView1");
  ThumbIOView2 = PreviewBox(Panel, "ThumbIOView2");
  FileInfo1 = Label(Panel, "FileInfo1", "");
  FileInfo2 = Label(Panel, "FileInfo2", "");
  FileInfo3 = Label(Panel, "FileInfo3", "");

  auto *Title = Label(Panel, "LabelInput", "Input List");
  QFont F = Title->font();
  F.setBold(true);
  Title->setFont(F);
  auto *Buttons = new QVBoxLayout;
  Buttons->setSpacing(6);
  Buttons->addStretch();
  for (QPushButton *B : {BntAdd, BntAddAll}) {
    B->setMinimumWidth(96);
    Buttons->addWidget(B);
  }
  Buttons->addSpacing(18);
  for (QPushButton *B : {BntRemove, BntClear}) {
    B->setMinimumWidth(96);
    Buttons->addWidget(B);
  }
  Buttons->addStretch();
  auto *Counts = new QHBoxLayout;
  Counts->addWidget(LabelFileNumber, 1);
  Counts->addWidget(LabelSort);
  Counts->addWidget(SortList);
  auto *Info = new QVBoxLayout;
  Info->setSpacing(2);
  Info->addWidget(ChkPreview);
  for (QLabel *L : {FileInfo1, FileInfo2, FileInfo3})
    Info->addWidget(L);
  Info->addStretch();
  auto *PreviewRow = new QHBoxLayout;
  PreviewRow->setSpacing(8);
  PreviewRow->addWidget(ThumbIOView1);
  PreviewRow->addWidget(ThumbIOView2);
  PreviewRow->addLayout(Info, 1);
  auto *ListColumn = new QVBoxLayout;
  ListColumn->setSpacing(6);
  ListColumn->addWidget(Title);
  ListColumn->addWidget(TreeView, 1);
  ListColumn->addLayout(Counts);
  ListColumn->addLayout(PreviewRow);
  auto *L = new QHBoxLayout(Panel);
  L->setContentsMargins(4, 0, 4, 0);
  L->setSpacing(8);
  L->addLayout(Buttons);
  L->addLayout(ListColumn, 1);
  HidePreviews();
}

void TBatchConvertTab::BuildOutputPanel(QWidget *Panel) {
  LabelFormat = Label(Panel, "LabelFormat", "Output Format:");
  OutputFormat = List(Panel, "OutputFormat",
                      {"JPEG Format (*.jpg)", "BMP Format (*.bmp)", "GIF Format (*.gif)", "PNG Format (*.png)",
                       "JPEG 2000 Format (*.jp2)", "TIFF Format (*.tif)"});
  skSkinButton3 = Button(Panel, "skSkinButton3", "Settings");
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
  NameEdit = List(Panel, "NameEdit", {"Image#####", "$P_#####", "$Y-$M-$D_#####", "*_tn"});
  NameEdit->setEditable(true);
  StartFromNO = new QSpinBox(Panel);
  StartFromNO->setObjectName(QStringLiteral("StartFromNO"));
  StartFromNO->setRange(0, 100000);
  StartFromNO->setValue(1);
  BntRename = Button(Panel, "BntRename", "?");
  BntRename->setFixedWidth(28);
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
  // Their windows come with a later issue.
  for (QPushButton *B : {skSkinButton3, BntAdvancedOptions, BntPreview})
    B->setEnabled(false);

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
  L->addStretch(1);
  L->addLayout(Bottom);
  Panel->setMinimumWidth(300);
}

void TBatchConvertTab::BuildMenus() {
  TreeViewMenu = new QMenu(this);
  TreeViewMenu->setObjectName(QStringLiteral("TreeViewMenu"));
  Preview1 = MenuItem(TreeViewMenu, "Preview1", "Conversion Preview");
  Preview1->setEnabled(false);
  TreeViewMenu->addSeparator();
  CreateFolder1 = MenuItem(TreeViewMenu, "CreateFolder1", "Create Folder");
  TreeViewMenu->addSeparator();
  Remove1 = MenuItem(TreeViewMenu, "Remove1", "Remove");
  Remove1->setShortcut(QKeySequence(Qt::Key_Delete));
  Remmove1 = MenuItem(TreeViewMenu, "Remmove1", "Clear (Remove all)");

  LVMenu = new QMenu(this);
  LVMenu->setObjectName(QStringLiteral("LVMenu"));
  AddtoInputList1 = MenuItem(LVMenu, "AddtoInputList1", "Add to Input List");
  Open1 = MenuItem(LVMenu, "Open1", "View Image");
  LVMenu->addSeparator();
  OpenWindowsExplorer1 = MenuItem(LVMenu, "OpenWindowsExplorer1", "Open Windows Explorer");
  Properties1 = MenuItem(LVMenu, "Properties1", "Properties");
  LVMenu->addSeparator();
  Refresh1 = MenuItem(LVMenu, "Refresh1", "Refresh");
}

// ---- Settings

void TBatchConvertTab::ApplySettings(const TResizerSettings &S) {
  OutputFormat->setCurrentIndex(S.OutputFormat < 0 || S.OutputFormat >= OutputFormat->count() ? 0 : S.OutputFormat);
  const QString Folder = S.OutputFolder;
  OutputFolder->setText(!Folder.isEmpty() && FolderExistsQuiet(Folder) ? Folder : QString());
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
    const QSignalBlocker Block(ChkPreview);
    ChkPreview->setChecked(S.MainPreviewEnabled);
  }
  ChkSaveInSameFolderClick();
  ChkRenameClick();
}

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
}

TConvertChoices TBatchConvertTab::Choices() const {
  TConvertChoices C;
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
  if (FWindow && FWindow->Frame())
    C.ShownFile = FWindow->Frame()->CurrentFile;
  C.Settings = FWindow ? FWindow->Settings.get() : nullptr;
  return C;
}

// ---- Output options

void TBatchConvertTab::ChkSaveInSameFolderClick() {
  const bool Specified = ChkSaveInSameFolder->isChecked();
  OutputFolder->setVisible(Specified);
  BntSelectFolder->setVisible(Specified);
  OriFolderTips->setVisible(!Specified);
  DisplayFileNumberTimerTimer();
}

void TBatchConvertTab::ChkRenameClick() {
  const bool On = ChkRename->isChecked();
  NameEdit->setVisible(On);
  BntRename->setVisible(On);
  CaseList->setVisible(On);
  LabelCase->setVisible(On);
  NameEditChange();
}

void TBatchConvertTab::NameEditChange() {
  StartFromNO->setVisible(ChkRename->isChecked() && NameEdit->currentText().contains(QLatin1Char('#')));
  DisplayFileNumberTimerTimer();
}

void TBatchConvertTab::BntRenameClick() {
  Ask(Msg(4), mtInformation, mbOKOnly);
}

void TBatchConvertTab::BntSelectFolderClick() {
  const QString Current = OutputFolder->text().trimmed();
  const bool Hidden = MainWin && MainWin->ProgramSettings() && MainWin->ProgramSettings()->ShowHiddenFiles;
  const QString Folder =
      BrowseForFolder(BntSelectFolder->toolTip(), FolderExistsQuiet(Current) ? Current : QString(), Hidden);
  if (!Folder.isEmpty())
    OutputFolder->setText(Folder);
}

void TBatchConvertTab::ContinueSNClick() {
  if (FWindow && FWindow->Settings)
    FWindow->Settings->ContinueSN = ContinueSN->isChecked();
}

void TBatchConvertTab::ChkPreviewClick() {
  if (FWindow && FWindow->Settings)
    FWindow->Settings->MainPreviewEnabled = ChkPreview->isChecked();
  if (!ChkPreview->isChecked())
    HidePreviews();
  else
    PreviewSelected(TreeView->hasFocus() ? 1 : 2);
}

void TBatchConvertTab::BntCloseClick() {
  if (FWindow)
    FWindow->close();
}

void TBatchConvertTab::DisplayFileNumberTimerTimer() {
  LabelFileNumber->setText(FillMessageArgs(Msg(20), QString::number(FileCount())));
  const bool HasFolders = FolderCount() > 0;
  ChkFolderStructure->setVisible(HasFolders && ChkSaveInSameFolder->isChecked());
  TreeView->setRootIsDecorated(HasFolders);
  ContinueSN->setVisible(ChkRename->isChecked() && HasFolders && NameEdit->currentText().contains(QLatin1Char('#')));
}

int TBatchConvertTab::Ask(const QString &Text, int Type, unsigned Buttons) const {
  TMainFrame *Fr = FWindow ? FWindow->Frame() : nullptr;
  if (Fr && Fr->Messager)
    return Fr->Messager->MessageDlg(Text, TMsgDlgType(Type), Buttons);
  return MessageDlg(Text, TMsgDlgType(Type), Buttons);
}

void TBatchConvertTab::Connect() {
  connect(BntSourceFolder, &QToolButton::clicked, this, [this] { BntSourceFolderClick(); });
  connect(ParentButton, &QToolButton::clicked, this, [this] { ParentButtonClick(); });
  connect(RefreshButton, &QToolButton::clicked, this, [this] { RefreshSourceList(); });
  const std::pair<QToolButton *, TViewStyle> Views[] = {
      {DetailsButton, vsReport}, {IconListButton, vsList}, {TumbnailsButton, vsIcon}};
  for (const auto &[B, Style] : Views)
    connect(B, &QToolButton::clicked, this, [this, Style = Style] {
      ShellList->SetViewStyle(Style);
      DetailsButton->setChecked(Style == vsReport);
      IconListButton->setChecked(Style == vsList);
      TumbnailsButton->setChecked(Style == vsIcon);
      MakeSourceThumbnails();
    });
  connect(ShellList, &TFileListView::SelectionChanged, this, [this] { PreviewSelected(2); });
  connect(TreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { PreviewSelected(1); });
  connect(ShellList, &TFileListView::RowDoubleClicked, this, [this](int Row) { ShellListDblClick(Row); });
  for (QWidget *V : {static_cast<QWidget *>(ShellList->IconView()), static_cast<QWidget *>(ShellList->ReportView())}) {
    V->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(V, &QWidget::customContextMenuRequested, this, [this, V](const QPoint &P) {
      LVMenuPopup();
      LVMenu->popup(V->mapToGlobal(P));
    });
  }
  SourceFolder->installEventFilter(this);
  TreeView->installEventFilter(this);
  connect(FiletypeList, &QComboBox::currentIndexChanged, this, [this] { FiletypeListChange(); });
  connect(AddtoInputList1, &QAction::triggered, this, [this] { BntAddClick(); });
  connect(OpenWindowsExplorer1, &QAction::triggered, this, [this] {
    const QList<int> Rows = ShellList->SelectedRows();
    const TMyMCThumbnail *R = Rows.isEmpty() ? nullptr : ShellList->Model()->Record(Rows.first());
    ShellOpenFile(R && R->IsFolder ? R->FullPath() : FSourceFolder);
  });
  connect(Properties1, &QAction::triggered, this, [this] {
    const QList<int> Rows = ShellList->SelectedRows();
    if (const TMyMCThumbnail *R = Rows.isEmpty() ? nullptr : ShellList->Model()->Record(Rows.first()))
      ShowFileProperties(R->FullPath());
  });
  connect(Refresh1, &QAction::triggered, this, [this] { RefreshSourceList(); });

  connect(BntAdd, &QPushButton::clicked, this, [this] { BntAddClick(); });
  connect(BntAddAll, &QPushButton::clicked, this, [this] { BntAddAllClick(); });
  connect(BntRemove, &QPushButton::clicked, this, [this] { BntRemoveClick(); });
  connect(BntClear, &QPushButton::clicked, this, [this] { BntClearClick(); });
  connect(Remove1, &QAction::triggered, this, [this] { BntRemoveClick(); });
  connect(Remmove1, &QAction::triggered, this, [this] { BntClearClick(); });
  connect(CreateFolder1, &QAction::triggered, this, [this] { CreateFolder1Click(); });
  connect(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) {
    const QModelIndex I = TreeView->indexAt(P);
    TreeView->selectionModel()->clearSelection();
    if (I.isValid())
      TreeView->selectionModel()->setCurrentIndex(I, QItemSelectionModel::ClearAndSelect);
    TreeViewMenuPopup();
    TreeViewMenu->popup(TreeView->viewport()->mapToGlobal(P));
  });
  connect(SortList, &QComboBox::activated, this, [this] { SortListClick(); });
  InputList->OnRenameRefused = [this] { Ask(Msg(2), mtInformation, mbOKOnly); };
  connect(InputList, &QAbstractItemModel::rowsInserted, this, [this] { DisplayFileNumberTimerTimer(); });
  connect(InputList, &QAbstractItemModel::rowsRemoved, this, [this] { DisplayFileNumberTimerTimer(); });
  connect(InputList, &QAbstractItemModel::modelReset, this, [this] { DisplayFileNumberTimerTimer(); });

  connect(ChkSaveInSameFolder, &QCheckBox::clicked, this, [this] { ChkSaveInSameFolderClick(); });
  Label6->installEventFilter(this);
  connect(ChkRename, &QCheckBox::clicked, this, [this] { ChkRenameClick(); });
  connect(NameEdit, &QComboBox::editTextChanged, this, [this] { NameEditChange(); });
  connect(BntRename, &QPushButton::clicked, this, [this] { BntRenameClick(); });
  connect(BntSelectFolder, &QPushButton::clicked, this, [this] { BntSelectFolderClick(); });
  connect(ContinueSN, &QCheckBox::clicked, this, [this] { ContinueSNClick(); });
  connect(ChkPreview, &QCheckBox::clicked, this, [this] { ChkPreviewClick(); });
  connect(BntStart, &QPushButton::clicked, this, [this] { BntStartClick(); });
  connect(BntClose, &QPushButton::clicked, this, [this] { BntCloseClick(); });
  connect(DisplayFileNumberTimer, &QTimer::timeout, this, [this] { DisplayFileNumberTimerTimer(); });
  connect(HandleDropTimer, &QTimer::timeout, this, [this] { HandleDropTimerTimer(); });

  DropFileTarget->RegisterControl(TreeView);
  DropFileTarget->OnDragOver = [this](QObject *, TShiftState, QPoint Point, int &Effect) {
    Effect = DROPEFFECT_COPY | DROPEFFECT_SCROLL;
    const QModelIndex I = TreeView->indexAt(Point);
    TreeView->setCurrentIndex(I.isValid() && InputList->Node(I)->Entry.IsFolder ? I : QModelIndex());
  };
  DropFileTarget->OnDrop = [this](QObject *, TShiftState, QPoint Point, int &) {
    const QModelIndex I = TreeView->indexAt(Point);
    TInputNode *Parent = I.isValid() && InputList->Node(I)->Entry.IsFolder ? InputList->Node(I) : nullptr;
    DropFileTargetDrop(DropFileTarget->Files, Parent);
  };
}

bool TBatchConvertTab::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == Label6 && Event->type() == QEvent::MouseButtonRelease) {
    ChkSaveInSameFolder->toggle();
    ChkSaveInSameFolderClick();
  } else if (Watched == SourceFolder && Event->type() == QEvent::KeyPress) {
    auto *K = static_cast<QKeyEvent *>(Event);
    if (K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter) {
      SourceFolderKeyDown(K);
      return true;
    }
  } else if (Watched == TreeView && Event->type() == QEvent::KeyPress) {
    auto *K = static_cast<QKeyEvent *>(Event);
    if (K->key() == Qt::Key_Delete) {
      BntRemoveClick();
      return true;
    }
    if (K->modifiers() == Qt::ControlModifier && K->key() == Qt::Key_A) {
      SelectAllEntries();
      return true;
    }
    if (K->modifiers() == Qt::ControlModifier && K->key() == Qt::Key_D) {
      ClearEntrySelection();
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}
