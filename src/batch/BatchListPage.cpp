// The batch pages' shared part: the source browser, the input list and the previews, their
// controls, layout and wiring. The lists' work is in BatchListPageLists.cpp, the previews' in
// BatchListPagePreview.cpp.

#include "batch/BatchListPage.h"

#include <QApplication>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ResizerSettings.h"
#include "settings/StringCollection30.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertTab.h"
#include "batch/BatchPageWidgets_p.h"
#include "batch/BatchRenameTab.h"
#include "batch/InputListModel.h"
#include "browser/FolderListComboBox.h"
#include "app/AppServices.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "platform/DropFileSource.h"
#include "platform/DropTarget.h"
#include "platform/FileProperties.h"
#include "platform/Messager.h"
#include "platform/ShellUtils.h"
#include "platform/base/TextFormat.h"

using namespace batchpage;

namespace {

// Semicolon-separated patterns put into the "All Formats" entry of FiletypeList, from which the
// constructor takes the starting filter. It repeats every pattern of the single-format entries in
// BuildSourcePanel, so a new format has to be added in both places, or "All Formats" would leave
// it out.
const char SourceFilter[] = "*.jpg;*.jpe;*.jpeg;*.bmp;*.gif;*.tif;*.tiff;*.cur;*.ico;*.png;*.pcx;*.jp2;*.j2k;*.tga;"
                            "*.ppm;*.wmf;*.psd;*.crw;*.nef;*.cr2;*.orf;*.raf;*.dng;*.mrw;*.pef;*.srf;*.arw;*.rw2;*.x3f";

} // namespace

// Builds in a fixed order: the text collection, the two panels, the menus, the drop and timer
// objects, and only then the wiring, because Connect dereferences all of these. SourcePanel and
// InputPanel are made without a parent and are not placed here; the code that lays out the page
// has to take them in. Window may be null: the handlers in this file that use it test it first.
TBatchListPage::TBatchListPage(TBatchConvert *Window, const TListPageOptions &Options, QWidget *Parent)
    : QWidget(Parent), FWindow(Window), FOptions(Options), FPreviewPool(new QThreadPool(this)),
      FThumbPool(new QThreadPool(this)) {
  // A single thread makes preview jobs run one after another. Thumbnails have a pool of their own,
  // so a long run of them does not hold up the preview of a newly selected file.
  FPreviewPool->setMaxThreadCount(1);
  FThumbPool->setMaxThreadCount(2);
  MyStringCollection = new TMyStringCollection30(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  SourcePanel = new QWidget;
  SourcePanel->setObjectName(QStringLiteral("PP1"));
  InputPanel = new QWidget;
  InputPanel->setObjectName(QStringLiteral("PP2"));
  BuildSourcePanel(SourcePanel);
  BuildInputPanel(InputPanel);
  BuildMenus();
  // Has to follow BuildInputPanel and BuildMenus: it hides two menu items made there and replaces
  // the edit triggers set there, so that entries cannot be renamed in place.
  if (!FOptions.OwnFolders) {
    Preview1->setVisible(false);
    CreateFolder1->setVisible(false);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }

  DropFileTarget = new TDropFileTarget(this);
  DropFileTarget->setObjectName(QStringLiteral("DropFileTarget"));
  DropFileTarget->Dragtypes = TDragTypes(dtCopy) | dtMove;
  SourceDrag = new TDropFileSource(this);
  SourceDrag->setObjectName(QStringLiteral("SourceDrag"));
  DisplayFileNumberTimer = new QTimer(this);
  DisplayFileNumberTimer->setObjectName(QStringLiteral("DisplayFileNumberTimer"));
  // Only the interval is set here; the constructor does not start this timer. Until it runs, the
  // counts are refreshed by the model signals wired in Connect.
  DisplayFileNumberTimer->setInterval(500);
  HandleDropTimer = new QTimer(this);
  HandleDropTimer->setObjectName(QStringLiteral("HandleDropTimer"));
  // Single shot, so each start of the timer gives one call of HandleDropTimerTimer, 100 ms later,
  // when control is back in the event loop.
  HandleDropTimer->setSingleShot(true);
  HandleDropTimer->setInterval(100);
  Connect();
  // FiletypeList was filled before its signal was connected, so FiletypeListChange has not run for
  // the first entry. The filter is therefore taken by hand from entry 0, "All Formats".
  FSourceFilter = TInputListModel::ExtListFromFilter(FiletypeList->itemText(0));
}

// Background work is stopped and waited for while the page's members still exist; the child
// objects, pools and tree included, go only later in the QWidget destructor. The drop target is
// likewise unregistered while the tree it was registered on is still there.
TBatchListPage::~TBatchListPage() {
  StopSourceWork();
  WaitForPreviews();
  DropFileTarget->UnregisterControl();
}

// Stores Texts[I], read as UTF-8, under the property "S" plus I + 1 padded to two digits: Texts[0]
// becomes S01 and Texts[11] becomes S12, the default MsgAdding. Texts must hold at least Count
// entries. The value is wrapped as an AnsiString because Msg reads it back as exactly that type.
void TBatchListPage::SetMessages(const char *const *Texts, int Count) {
  for (int I = 0; I < Count; ++I)
    MyStringCollection->setProperty(QStringLiteral("S%1").arg(I + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(QString::fromUtf8(Texts[I]))));
}

int TBatchListPage::FileCount() const {
  return InputList->FileCount();
}

int TBatchListPage::FolderCount() const {
  return InputList->FolderCount();
}

// Runs on the box's clicked signal, which setChecked does not send, so ticking the box from code
// neither stores the setting nor touches the other page. Turning previews off hides them on both
// pages; turning them on shows one on this page only, the other just gets its box ticked.
void TBatchListPage::ChkPreviewClick() {
  const bool On = ChkPreview->isChecked();
  if (FWindow && FWindow->Settings)
    FWindow->Settings->MainPreviewEnabled = On;
  // One switch for both pages.
  if (FWindow)
    for (TBatchListPage *Other : {static_cast<TBatchListPage *>(FWindow->ConvertTab),
                                  static_cast<TBatchListPage *>(FWindow->RenameTab)})
      if (Other && Other != this) {
        // Keeps the other box's change signals from reaching anything connected to them while it
        // is brought in line.
        const QSignalBlocker Block(Other->ChkPreview);
        Other->ChkPreview->setChecked(On);
        if (!On)
          Other->HidePreviews();
      }
  if (!On)
    HidePreviews();
  else
    PreviewSelected(TreeView->hasFocus() ? 1 : 2);
}

void TBatchListPage::BntRenameClick() {
  Ask(Msg(4), mtInformation, mbOKOnly);
}

void TBatchListPage::BntCloseClick() {
  if (FWindow)
    FWindow->close();
}

// One "#" or "*" anywhere in the text is enough: "IMG_##" and "*_small" pass, while "photo" or an
// empty box brings up message Number and returns false, on which the caller should stop.
bool TBatchListPage::CheckTemplate(QComboBox *Edit, int Number) {
  const QString T = Edit->currentText();
  if (T.contains(QLatin1Char('#')) || T.contains(QLatin1Char('*')))
    return true;
  Ask(Msg(Number), mtInformation, mbOKOnly);
  // The message is shown in either case, but the focus moves only to a box that can be seen.
  if (Edit->isVisible())
    Edit->setFocus();
  return false;
}

// Called by the timer and also from the model's insert, remove and reset signals, so it can run
// many times while a long list is being added. It, and any override, should stay quick and must
// not change the list.
void TBatchListPage::DisplayFileNumberTimerTimer() {
  LabelFileNumber->setText(FillMessageArgs(Msg(FOptions.MsgFiles), QString::number(FileCount())));
  // Without folders there is nothing to expand at the top level, so the space for the expanders is
  // given up and file names start at the left edge.
  TreeView->setRootIsDecorated(FolderCount() > 0);
}

// Builds the same key as SetMessages, for instance 4 gives "S04"; the two formats have to stay
// alike or the texts are no longer found.
QString TBatchListPage::Msg(int Number) const {
  return MyStringCollection->property(QStringLiteral("S%1").arg(Number, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>();
}

// Creates and arranges the widgets but connects no signals, so the starting states set here do not
// call the page's handlers.
void TBatchListPage::BuildSourcePanel(QWidget *Panel) {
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
  // There is no button group: the click handler in Connect keeps exactly one of the three checked.
  // The starting choice, DetailsButton, has to match the vsReport style given to ShellList below.
  for (QToolButton *B : {DetailsButton, IconListButton, TumbnailsButton})
    B->setCheckable(true);
  DetailsButton->setChecked(true);

  // "All Formats" must stay first, since the constructor reads itemText(0). The visible text
  // doubles as the filter: ExtListFromFilter is given the whole entry, so the patterns in brackets
  // are more than a label.
  QStringList Types{QStringLiteral("All Formats (%1)").arg(QLatin1String(SourceFilter))};
  for (const char *T : {"BMP Format (*.bmp)", "CUR Format (*.cur)", "GIF Format (*.gif)", "ICO Format (*.ico)",
                        "JPEG Format (*.jpg;*.jpeg;*.jpe)", "JPEG2000 Format (*.jp2;*.j2k)", "PCX Format (*.pcx)",
                        "PNG Format (*.png)", "PPM Format (*.ppm)", "PSD Format (*.psd)", "TGA Format (*.tga)",
                        "TIFF Format (*.tif;*.tiff)", "WMF Format (*.wmf)",
                        "Camera RAW (*.crw;*.nef;*.cr2;*.orf;*.raf;*.dng;*.mrw;*.pef;*.srf;*.arw;*.rw2;*.x3f)"})
    Types << QString::fromLatin1(T);
  FiletypeList = List(Panel, "FiletypeList", Types);
  // Sizes the box for about 12 characters instead of its longest entry; otherwise the pattern list
  // in "All Formats" would force the whole panel wide.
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

// Like BuildSourcePanel, this leaves the signals to Connect. The model belongs to the page, not to
// the panel, and is set on the tree here because setModel creates the selection model that Connect
// wires.
void TBatchListPage::BuildInputPanel(QWidget *Panel) {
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
  // Lets an entry be edited by the platform's edit key or by a click on an already selected entry.
  // The constructor switches this off for pages without folders of their own.
  TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  TreeView->setIconSize(QSize(16, 16));
  // Spares the tree from measuring each row, which matters with long lists. It holds only while
  // all rows have the same height.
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
  // Comes last because the preview boxes and info labels must exist before they can be hidden.
  HidePreviews();
}

void TBatchListPage::BuildMenus() {
  TreeViewMenu = new QMenu(this);
  TreeViewMenu->setObjectName(QStringLiteral("TreeViewMenu"));
  Preview1 = MenuItem(TreeViewMenu, "Preview1", "Conversion Preview");
  TreeViewMenu->addSeparator();
  CreateFolder1 = MenuItem(TreeViewMenu, "CreateFolder1", "Create Folder");
  TreeViewMenu->addSeparator();
  Remove1 = MenuItem(TreeViewMenu, "Remove1", "Remove");
  // The tree's event filter handles Delete as well and ends in the same BntRemoveClick, so another
  // key would have to be changed in both places.
  Remove1->setShortcut(QKeySequence(Qt::Key_Delete));
  Remmove1 = MenuItem(TreeViewMenu, "Remmove1", "Clear (Remove all)");

  LVMenu = new QMenu(this);
  LVMenu->setObjectName(QStringLiteral("LVMenu"));
  AddtoInputList1 = MenuItem(LVMenu, "AddtoInputList1", "Add to Input List");
  LVMenu->addSeparator();
  Open1 = MenuItem(LVMenu, "Open1", "View Image");
  OpenWindowsExplorer1 = MenuItem(LVMenu, "OpenWindowsExplorer1", "Open in File Manager");
  Properties1 = MenuItem(LVMenu, "Properties1", "Properties");
  LVMenu->addSeparator();
  Refresh1 = MenuItem(LVMenu, "Refresh1", "Refresh");
}

// Goes through the application's messager when the window, its services and the messager all
// exist, and otherwise through the plain MessageDlg, so questions also work on a page without a
// window. Returns the dialog's result.
int TBatchListPage::Ask(const QString &Text, int Type, unsigned Buttons) const {
  TAppServices *Fr = FWindow ? FWindow->App() : nullptr;
  if (Fr && Fr->GetMessager())
    return Fr->GetMessager()->MessageDlg(Text, TMsgDlgType(Type), Buttons);
  return MessageDlg(Text, TMsgDlgType(Type), Buttons);
}

// Must run once, after all widgets, actions, timers and the drop target are made. The handlers are
// called through lambdas on this, so a virtual one such as DisplayFileNumberTimerTimer reaches the
// derived page's version once that page is constructed.
void TBatchListPage::Connect() {
  connect(BntSourceFolder, &QToolButton::clicked, this, [this] { BntSourceFolderClick(); });
  connect(ParentButton, &QToolButton::clicked, this, [this] { ParentButtonClick(); });
  connect(RefreshButton, &QToolButton::clicked, this, [this] { RefreshSourceList(); });
  const std::pair<QToolButton *, TViewStyle> Views[] = {
      {DetailsButton, vsReport}, {IconListButton, vsList}, {TumbnailsButton, vsIcon}};
  // The style is captured as "Style = Style" because a structured binding cannot be captured
  // directly in C++17.
  for (const auto &[B, Style] : Views)
    connect(B, &QToolButton::clicked, this, [this, Style = Style] {
      ShellList->SetViewStyle(Style);
      // A click on a checkable button toggles it, so clicking the view already in use would leave
      // it unchecked. Setting all three from Style corrects that: with vsReport, DetailsButton is
      // ticked again and the other two are cleared.
      DetailsButton->setChecked(Style == vsReport);
      IconListButton->setChecked(Style == vsList);
      TumbnailsButton->setChecked(Style == vsIcon);
      MakeSourceThumbnails();
    });
  connect(ShellList, &TFileListView::SelectionChanged, this, [this] { PreviewSelected(2); });
  // This selection model was created by setModel in BuildInputPanel. Giving the tree another model
  // later would replace it, and this connection would no longer see the tree's selection.
  connect(TreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { PreviewSelected(1); });
  connect(ShellList, &TFileListView::RowDoubleClicked, this, [this](int Row) { ShellListDblClick(Row); });
  // ShellList switches between two views, so each gets the context menu, whichever is shown at the
  // moment.
  for (QWidget *V : {static_cast<QWidget *>(ShellList->IconView()), static_cast<QWidget *>(ShellList->ReportView())}) {
    V->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(V, &QWidget::customContextMenuRequested, this, [this, V](const QPoint &P) {
      LVMenuPopup();
      LVMenu->popup(V->mapToGlobal(P));
    });
  }
  // The completer's pop-up hands Enter to the box past any event filter: the signal sees it.
  connect(SourceFolder, &QLineEdit::returnPressed, this, [this] { SourceFolderKeyDown(nullptr); });
  SourceFolder->installEventFilter(this);
  TreeView->installEventFilter(this);
  for (QAbstractItemView *V : {static_cast<QAbstractItemView *>(ShellList->IconView()),
                               static_cast<QAbstractItemView *>(ShellList->ReportView())}) {
    // Key events arrive at the view itself but mouse events at its viewport, so eventFilter has to
    // be installed on both.
    V->installEventFilter(this);
    V->viewport()->installEventFilter(this);
  }
  connect(FiletypeList, &QComboBox::currentIndexChanged, this, [this] { FiletypeListChange(); });
  connect(AddtoInputList1, &QAction::triggered, this, [this] { BntAddClick(); });
  connect(OpenWindowsExplorer1, &QAction::triggered, this, [this] {
    const QList<int> Rows = ShellList->SelectedRows();
    const TMyMCThumbnail *R = Rows.isEmpty() ? nullptr : ShellList->Model()->Record(Rows.first());
    // Only the first selected row counts. A selected folder is opened itself; for a selected file,
    // or with nothing selected, the folder being listed is opened.
    ShellOpenFile(R && R->IsFolder ? R->FullPath() : FSourceFolder);
  });
  connect(Properties1, &QAction::triggered, this, [this] {
    const QList<int> Rows = ShellList->SelectedRows();
    // With nothing selected, or no record for the row, the item does nothing.
    if (const TMyMCThumbnail *R = Rows.isEmpty() ? nullptr : ShellList->Model()->Record(Rows.first()))
      ShowFileProperties(R->FullPath());
  });
  connect(Refresh1, &QAction::triggered, this, [this] { RefreshSourceList(); });
  connect(Open1, &QAction::triggered, this, [this] { Open1Click(); });

  connect(BntAdd, &QPushButton::clicked, this, [this] { BntAddClick(); });
  connect(BntAddAll, &QPushButton::clicked, this, [this] { BntAddAllClick(); });
  connect(BntRemove, &QPushButton::clicked, this, [this] { BntRemoveClick(); });
  connect(BntClear, &QPushButton::clicked, this, [this] { BntClearClick(); });
  connect(Remove1, &QAction::triggered, this, [this] { BntRemoveClick(); });
  connect(Remmove1, &QAction::triggered, this, [this] { BntClearClick(); });
  connect(CreateFolder1, &QAction::triggered, this, [this] { CreateFolder1Click(); });
  // A right click first reduces the selection to the entry under the cursor, or to none on empty
  // space, so the menu's commands do not act on entries selected earlier. If five entries are
  // selected and one is right-clicked, "Remove" is left with that one.
  connect(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) {
    const QModelIndex I = TreeView->indexAt(P);
    TreeView->selectionModel()->clearSelection();
    if (I.isValid())
      TreeView->selectionModel()->setCurrentIndex(I, QItemSelectionModel::ClearAndSelect);
    // Runs before the menu is shown, so that it can prepare the items; popup itself returns at
    // once without waiting for a choice.
    TreeViewMenuPopup();
    TreeViewMenu->popup(TreeView->viewport()->mapToGlobal(P));
  });
  // activated is sent for a choice by the user only, even of the entry already shown, so the same
  // order can be applied again after additions. Setting the box from code does not sort, unlike
  // FiletypeList, whose currentIndexChanged also answers to code.
  connect(SortList, &QComboBox::activated, this, [this] { SortListClick(); });
  InputList->OnRenameRefused = [this] { Ask(Msg(2), mtInformation, mbOKOnly); };
  // These three keep the file count and the root lines up to date right after a change, without
  // waiting for the next timer tick.
  connect(InputList, &QAbstractItemModel::rowsInserted, this, [this] { DisplayFileNumberTimerTimer(); });
  connect(InputList, &QAbstractItemModel::rowsRemoved, this, [this] { DisplayFileNumberTimerTimer(); });
  connect(InputList, &QAbstractItemModel::modelReset, this, [this] { DisplayFileNumberTimerTimer(); });

  connect(ChkPreview, &QCheckBox::clicked, this, [this] { ChkPreviewClick(); });
  connect(DisplayFileNumberTimer, &QTimer::timeout, this, [this] { DisplayFileNumberTimerTimer(); });
  connect(HandleDropTimer, &QTimer::timeout, this, [this] { HandleDropTimerTimer(); });

  DropFileTarget->RegisterControl(TreeView);
  DropFileTarget->OnDragOver = [this](QObject *, TShiftState, QPoint Point, int &Effect) {
    // Reports a copy whatever the source offers, so the program dragged from is not told that its
    // files were moved.
    Effect = DROPEFFECT_COPY | DROPEFFECT_SCROLL;
    const QModelIndex I = FOptions.DropsAtTopLevel ? QModelIndex() : TreeView->indexAt(Point);
    if (FOptions.DropsAtTopLevel)
      ClearEntrySelection();
    // Marks the folder entry that would receive the drop. Over a file or empty space the current
    // entry is cleared, which stands for the top level.
    TreeView->setCurrentIndex(I.isValid() && InputList->Node(I)->Entry.IsFolder ? I : QModelIndex());
  };
  DropFileTarget->OnDrop = [this](QObject *, TShiftState, QPoint Point, int &) {
    // Works out the target again from the drop point instead of relying on the current entry. The
    // rule must match OnDragOver, or a drop would land somewhere other than the entry marked.
    const QModelIndex I = FOptions.DropsAtTopLevel ? QModelIndex() : TreeView->indexAt(Point);
    // Only a folder entry becomes the parent. A drop on a file inside a folder therefore goes to
    // the top level, not into that file's folder.
    TInputNode *Parent = I.isValid() && InputList->Node(I)->Entry.IsFolder ? InputList->Node(I) : nullptr;
    DropFileTargetDrop(DropFileTarget->Files, Parent);
  };
}

// Serves the folder box, the tree and both source views with their viewports. Returning true
// swallows the event; anything else goes on to the widget. Source events are compared with
// ShellList's active view, so changing the view style needs no new filter.
bool TBatchListPage::eventFilter(QObject *Watched, QEvent *Event) {
  // The focus also leaves the box when a pop-up such as its completer list opens. Resetting the
  // text then would wipe out what is being typed, so that reason is left out.
  if (Watched == SourceFolder && Event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent *>(Event)->reason() != Qt::PopupFocusReason) {
    // Text not opened by Enter goes: the box always names the folder the list shows.
    if (SourceFolder->text() != FSourceFolder)
      SourceFolder->setText(FSourceFolder);
  } else if (Watched == ShellList->ActiveView() && Event->type() == QEvent::KeyPress) {
    // Enter acts on the focused item as a double click does.
    auto *K = static_cast<QKeyEvent *>(Event);
    // Without a current row the key is passed on to the view instead of being swallowed.
    if ((K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter) && ShellList->CurrentRow() >= 0) {
      ShellListDblClick(ShellList->CurrentRow());
      return true;
    }
  } else if (Watched == ShellList->ActiveView()->viewport() &&
             (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonRelease ||
              Event->type() == QEvent::MouseMove)) {
    // A left press on an item and a move past the drag distance drag the selection.
    auto *M = static_cast<QMouseEvent *>(Event);
    // Remembers where a possible drag began; (-1, -1) means none is pending. A press with another
    // button or on empty space stores that too. The press is not swallowed, so the view still
    // selects the item before a drag takes the selection.
    if (Event->type() == QEvent::MouseButtonPress) {
      FSourcePress = M->button() == Qt::LeftButton && ShellList->RowAt(M->position().toPoint()) >= 0
                         ? M->position().toPoint()
                         : QPoint(-1, -1);
    } else if (Event->type() == QEvent::MouseButtonRelease) {
      FSourcePress = QPoint(-1, -1);
    } else if (FSourcePress.x() >= 0 && (M->buttons() & Qt::LeftButton) &&
               (M->position().toPoint() - FSourcePress).manhattanLength() >=
                   QApplication::startDragDistance()) {
      // Cleared before the drag starts, as the release that ends a drag may not reach this filter,
      // and a later move would start a second one. The distance is the sum of both offsets: with a
      // drag distance of 10, a press at (40, 60) starts a drag at (46, 65), 6 + 5 = 11, but not at
      // (44, 63), 4 + 3 = 7.
      FSourcePress = QPoint(-1, -1);
      StartSourceDrag();
      return true;
    }
  } else if (Watched == TreeView && Event->type() == QEvent::KeyPress) {
    auto *K = static_cast<QKeyEvent *>(Event);
    // Works with any modifier held. While an entry is being renamed, the in-place editor is a
    // widget of its own and takes Delete first, so the entry stays.
    if (K->key() == Qt::Key_Delete) {
      BntRemoveClick();
      return true;
    }
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+A goes on to the tree. Swallowing the key
    // keeps the tree's own select-all from running after SelectAllEntries.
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
