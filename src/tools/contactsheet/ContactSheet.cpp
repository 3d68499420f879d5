/*
 * Runs the contact-sheet dialog: a source folder view on the left feeds an input list on the
 * right, from which the sheet engine gets its files. Files enter by button, drop or start paths,
 * and each way ends in AddPath, which filters and sorts them into InputList. UpdateCounts must
 * follow a change of that list, because it copies the rows to the engine and has the pages counted
 * again. Source thumbnails are made on a small thread pool, where a generation number marks older
 * work as stale. That pool has to be emptied before the window's widgets go away.
 */
#include "tools/contactsheet/ContactSheet.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QSpinBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QListView>
#include <QTabWidget>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "app/MyBrowseForFolder.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/FolderRows.h"
#include "controls/FolderScan.h"
#include "controls/MyMCThumbnail.h"
#include "controls/ThumbnailDelegate.h"
#include "settings/ProgramSettings.h"
#include "platform/DropFileSource.h"
#include "platform/Messager.h"
#include "platform/WindowUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/strnatcmp.h"
#include "thumbdb/ListThumbs.h"
#include "tools/common/MonitorSize.h"
#include "tools/common/ToolWindowParts.h"
#include "tools/contactsheet/CSOptions.h"

namespace {

// Upper case with the dot, the form in which UpperExtension's result is looked up. AddPath takes
// files of these types only.
const char *const Extensions[] = {".JPG", ".JPE", ".JPEG", ".BMP", ".GIF", ".TIF", ".TIFF", ".ICO", ".PNG", ".PCX",
                                  ".JP2", ".J2K", ".TGA", ".PPM", ".WMF", ".PSD", ".CRW", ".NEF", ".CR2", ".ORF",
                                  ".RAF", ".DNG", ".MRW", ".PEF", ".SRF", ".ARW", ".RW2", ".X3F"};
// The source list's filter leaves out ".JPE", ".PPM", ".WMF" and ".ARW".
const char *const Hidden[] = {".JPE", ".PPM", ".WMF", ".ARW"};

// The theme's icon, else the style's own (a desktop without an icon theme has no "folder-open").
QToolButton *ToolButton(QWidget *Parent, const char *Name, const char *Icon, QStyle::StandardPixmap Fallback,
                        const QString &Hint) {
  auto *B = Named(new QToolButton(Parent), Name);
  B->setIcon(QIcon::fromTheme(QString::fromLatin1(Icon), Parent->style()->standardIcon(Fallback)));
  B->setToolTip(Hint);
  B->setAutoRaise(true);
  return B;
}

} // namespace

// App may be null, and each use of it here allows for that. The order matters: the extension set
// and the pages come first, then the options, then the engine built from them, and the first
// source folder last.
TContactSheet::TContactSheet(TAppServices *App, QWidget *Owner, const QString &ConfigFolder)
    : QDialog(Owner), FApp(App), FConfigFolder(ConfigFolder) {
  setObjectName(QStringLiteral("ContactSheet"));
  FThumbPool = new QThreadPool(this);
  // At most two thumbnail tasks run at the same time.
  FThumbPool->setMaxThreadCount(2);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Filled before a folder is opened, since OpenSourceFolder and AddPath both filter by this set.
  for (const char *E : Extensions)
    FExtensionList.insert(QString::fromLatin1(E));
  auto *Root = new QVBoxLayout(this);
  Root->setContentsMargins(10, 10, 10, 10);
  Root->setSpacing(8);
  Pages = Named(new QTabWidget(this), "Pages");
  Page1 = BuildFileListPage();
  Page2 = BuildSettingsPage();
  Page3 = BuildPreviewPage();
  Pages->addTab(Page1, QIcon::fromTheme(QStringLiteral("view-list-details")), QStringLiteral("File List"));
  Pages->addTab(Page2, QIcon::fromTheme(QStringLiteral("preferences-system")), QStringLiteral("Settings"));
  Pages->addTab(Page3, QIcon::fromTheme(QStringLiteral("document-preview")), QStringLiteral("Preview"));
  Root->addWidget(Pages, 1);

  auto *Bar = new QHBoxLayout;
  BntReset = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("edit-undo")), QStringLiteral("Reset"), this), "BntReset");
  BntLoad = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("document-open")), QStringLiteral("Load Settings"), this),
                  "BntLoad");
  BntSave = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("document-save-as")), QStringLiteral("Save Settings As"),
                                  this),
                  "BntSave");
  BntOK = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")), QStringLiteral("Create"), this), "BntOK");
  BntClose = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("Close"), this), "BntClose");
  Bar->addWidget(BntReset);
  Bar->addWidget(BntLoad);
  Bar->addWidget(BntSave);
  Bar->addStretch(1);
  Bar->addWidget(BntOK);
  Bar->addWidget(BntClose);
  Root->addLayout(Bar);
  BntOK->setDefault(true);
  connect(BntReset, &QPushButton::clicked, this, [this] { BntResetClick(); });
  connect(BntLoad, &QPushButton::clicked, this, [this] { BntLoadClick(); });
  connect(BntSave, &QPushButton::clicked, this, [this] { BntSaveClick(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntClose, &QPushButton::clicked, this, &QDialog::close);
  connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesChange(); });

  ProgressDialog = new QProgressDialog(this);
  ProgressDialog->setWindowTitle(App ? App->Msg(61) : QStringLiteral("Processing"));
  ProgressDialog->setCancelButtonText(QStringLiteral("Cancel"));
  ProgressDialog->setAutoClose(false);
  ProgressDialog->setAutoReset(false);
  ProgressDialog->setMinimumDuration(0);
  ProgressDialog->reset();
  ProgressDialog->hide();
  // The flag is only raised here; the engine sees it through its Cancelled callback below.
  connect(ProgressDialog, &QProgressDialog::canceled, this, [this] { FCancelled = true; });

  LoadOptions(QString(), false);
  // FOptions is dereferenced here, so LoadOptions has to come before this line.
  FEngine = std::make_unique<TSheetEngine>(*FOptions);
  // idealThreadCount() may be less than 1 when the number of cores is unknown, hence the lower
  // limit of one worker.
  FEngine->Workers = std::max(1, QThread::idealThreadCount());
  // Each step moves the progress bar and lets waiting events run. Without processEvents a click on
  // Cancel would not arrive during a run on this thread, and FCancelled would stay false. It
  // touches widgets, so it belongs on the GUI thread.
  FEngine->OnStep = [this] {
    ProgressDialog->setValue(++FProgress);
    QCoreApplication::processEvents();
  };
  FEngine->Cancelled = [this] { return FCancelled; };
  resize(900, 600);
  if (App && FolderExistsQuiet(App->Browser().GetCurrentFolder()))
    OpenSourceFolder(App->Browser().GetCurrentFolder());
  // Called by hand because the tabs were added before currentChanged was connected, so the first
  // page raised no call.
  PagesChange();
}

// Running tasks use ShellList and this object, so they must end before either is destroyed.
TContactSheet::~TContactSheet() {
  StopSourceWork();
}

// The show event comes again each time the window reappears; FShown keeps the layout and centring
// to the first one, so a size or place chosen by the user stays.
void TContactSheet::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  LayoutOnFirstShow(FShown, this, [this](const QSize &Monitor) { ApplyScreenLayout(Monitor); });
}

// Width and height are judged separately: a 1024 x 600 monitor gives a 900 x 520 window, 800 x 600
// gives 800 x 520, and 1366 x 768 gives 900 x 600.
void TContactSheet::ApplyScreenLayout(const QSize &Monitor) {
  const bool Narrow = Monitor.width() <= 800, Low = Monitor.height() <= 600;
  // Low: rows and groups packed closer, the folder-separation label hidden.
  for (QGridLayout *G : Page2->findChildren<QGridLayout *>()) {
    // -1 hands the spacing back to the style's default, as unsetContentsMargins does for the
    // margins.
    G->setVerticalSpacing(Low ? 2 : -1);
    if (Low)
      G->setContentsMargins(6, 2, 6, 2);
    else
      G->unsetContentsMargins();
  }
  CaptionText->setFixedHeight(Low ? 36 : 44);
  if (FSeparateLabel)
    FSeparateLabel->setVisible(!Low);
  // The pages may be hidden, which holds back their layouts' updates: the new minimum sizes are
  // passed up by hand before the resize.
  for (QGroupBox *Box : Page2->findChildren<QGroupBox *>())
    Box->updateGeometry();
  // Works from the inside out, so each outer level measures minimum sizes that are already up to
  // date. Otherwise resize could be held at the old, larger minimum.
  Page2->layout()->activate();
  Page2->updateGeometry();
  Pages->updateGeometry();
  layout()->activate();
  resize(Narrow ? 800 : 900, Low ? 520 : 600);
}

// Builds the three columns (source, buttons, input list) and connects them. The widgets it stores
// in members are used by eventFilter and the click handlers, so they must exist before the first
// event filter is installed.
QWidget *TContactSheet::BuildFileListPage() {
  auto *Page = new QWidget(this);
  auto *L = new QHBoxLayout(Page);
  L->setSpacing(10);

  auto *Source = new QVBoxLayout;
  auto *FolderRow = new QHBoxLayout;
  SourceFolder = Named(new QLineEdit(Page), "SourceFolder");
  BntSourceFolder = ToolButton(Page, "BntSourceFolder", "folder-open", QStyle::SP_DirOpenIcon,
                               QStringLiteral("Browse for Folder"));
  ParentButton =
      ToolButton(Page, "ParentButton", "go-up", QStyle::SP_FileDialogToParent, QStringLiteral("Up"));
  IconListButton = ToolButton(Page, "IconListButton", "view-list-text", QStyle::SP_FileDialogListView,
                              QStringLiteral("Small Icon View"));
  DetailsButton = ToolButton(Page, "DetailsButton", "view-list-details", QStyle::SP_FileDialogDetailedView,
                             QStringLiteral("Report View"));
  TumbnailsButton = ToolButton(Page, "TumbnailsButton", "view-list-icons", QStyle::SP_FileDialogContentsView,
                               QStringLiteral("Thumbnail View"));
  RefreshButton =
      ToolButton(Page, "RefreshButton", "view-refresh", QStyle::SP_BrowserReload, QStringLiteral("Refresh"));
  FolderRow->addWidget(SourceFolder, 1);
  for (QToolButton *B : {BntSourceFolder, ParentButton, IconListButton, DetailsButton, TumbnailsButton, RefreshButton})
    FolderRow->addWidget(B);
  for (QToolButton *B : {IconListButton, DetailsButton, TumbnailsButton})
    B->setCheckable(true);
  DetailsButton->setChecked(true);
  Source->addLayout(FolderRow);
  ShellList = Named(new TFileListView(Page), "ShellList");
  // The settings are taken as a copy, changed and set back, so the delegate's other values stay as
  // they were.
  TThumbCellSettings Cells = ShellList->ThumbDelegate()->Settings();
  Cells.ThumbnailWidth = 100;
  Cells.ThumbnailHeight = 90;
  ShellList->ThumbDelegate()->SetSettings(Cells);
  ShellList->SetViewStyle(vsReport);
  Source->addWidget(ShellList, 1);
  auto *Tip = new QLabel(QStringLiteral("Tip: Use mouse to drag and drop selected files from Source to Input List"), Page);
  Tip->setWordWrap(true);
  Tip->setEnabled(false);
  Source->addWidget(Tip);
  L->addLayout(Source, 1);

  auto *Middle = new QVBoxLayout;
  Middle->addStretch(1);
  BntAdd = Named(new QPushButton(QStringLiteral("Add =>"), Page), "BntAdd");
  BntRemove = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("list-remove")), QStringLiteral("Remove"), Page),
                    "BntRemove");
  BntClear = Named(new QPushButton(QIcon::fromTheme(QStringLiteral("edit-clear")), QStringLiteral("Clear"), Page), "BntClear");
  for (QPushButton *B : {BntAdd, BntRemove, BntClear})
    Middle->addWidget(B);
  Middle->addStretch(1);
  L->addLayout(Middle);

  auto *Input = new QVBoxLayout;
  FileNumber = Named(new QLabel(Page), "FileNumber");
  Input->addWidget(FileNumber);
  InputList = Named(new QTreeWidget(Page), "InputList");
  InputList->setHeaderLabels({QStringLiteral("No"), QStringLiteral("Filename"), QStringLiteral("Folder")});
  InputList->setRootIsDecorated(false);
  InputList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  InputList->setUniformRowHeights(true);
  InputList->header()->resizeSection(0, 50);
  InputList->header()->resizeSection(1, 160);
  InputList->setAcceptDrops(true);
  InputList->viewport()->setAcceptDrops(true);
  // Both filters are needed: Qt delivers drag and drop events to the viewport of a scroll area,
  // but key presses to the list itself.
  InputList->viewport()->installEventFilter(this);
  InputList->installEventFilter(this);
  Input->addWidget(InputList, 1);
  DropFileSource1 = new TDropFileSource(this);
  // INT_MAX in x means that no drag is waiting to start; eventFilter tests for this value.
  FSourcePress = QPoint(INT_MAX, INT_MAX);
  // A drag can start in either view, since the style buttons switch between them.
  for (QAbstractItemView *V : {static_cast<QAbstractItemView *>(ShellList->IconView()),
                               static_cast<QAbstractItemView *>(ShellList->ReportView())})
    V->viewport()->installEventFilter(this);
  L->addLayout(Input, 1);

  connect(BntAdd, &QPushButton::clicked, this, [this] { BntAddClick(); });
  connect(BntRemove, &QPushButton::clicked, this, [this] { BntRemoveClick(); });
  connect(BntClear, &QPushButton::clicked, this, [this] { BntClearClick(); });
  // A folder that does not exist changes nothing, and the typed text stays for correction.
  connect(SourceFolder, &QLineEdit::returnPressed, this, [this] {
    const QString F = AddTrailingBackslash(SourceFolder->text().trimmed());
    if (FolderExistsQuiet(F)) {
      OpenSourceFolder(F);
      ShellList->setFocus();
    }
  });
  connect(BntSourceFolder, &QToolButton::clicked, this, [this] {
    const QString Folder = BrowseForFolder(BntSourceFolder->toolTip(), SourceFolder->text(), false);
    if (!Folder.isEmpty())
      OpenSourceFolder(AddTrailingBackslash(Folder));
  });
  connect(ParentButton, &QToolButton::clicked, this, [this] { ParentButtonClick(); });
  const std::pair<QToolButton *, TViewStyle> Styles[] = {
      {IconListButton, vsList}, {DetailsButton, vsReport}, {TumbnailsButton, vsIcon}};
  for (const auto &[Button, Style] : Styles) {
    // Plain copies, because a lambda cannot portably capture structured bindings before C++20.
    // They also keep the handler free of the local Styles array, which is gone once this method
    // returns.
    QToolButton *B = Button;
    const TViewStyle S = Style;
    connect(B, &QToolButton::clicked, this, [this, B, S] {
      // Makes the three buttons act as one choice. A click on the button already checked would
      // uncheck it, so its state is set again here too.
      for (QToolButton *Other : {IconListButton, DetailsButton, TumbnailsButton})
        Other->setChecked(Other == B);
      ShellList->SetViewStyle(S);
      if (S == vsIcon)
        SetListViewIconSpacing(ShellList->IconView(), 105, 135);
      // Thumbnails are made in icon view only, so a switch to it has to start them and a switch
      // away drops the waiting ones.
      MakeSourceThumbnails();
    });
  }
  // Lists whatever folder the edit line names now, so typed text counts as well.
  connect(RefreshButton, &QToolButton::clicked, this, [this] { OpenSourceFolder(SourceFolder->text()); });
  // Double-clicking enters folders; a file row does nothing.
  connect(ShellList, &TFileListView::RowDoubleClicked, this, [this](int Row) {
    if (const TMyMCThumbnail *R = ShellList->Model()->Record(Row); R && R->IsFolder)
      OpenSourceFolder(R->FullPath());
  });
  return Page;
}

// Serves three jobs: starting file drags from the source views, taking drops on the input list,
// and the input list's keys. Returning true keeps an event from its widget; the rest goes on to
// QDialog. A press in the source views is only noted, so normal selection still works.
bool TContactSheet::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == ShellList->IconView()->viewport() || Watched == ShellList->ReportView()->viewport()) {
    // A left drag that starts on a selected row drags the selection as it was at the press.
    if (Event->type() == QEvent::MouseButtonPress) {
      auto *M = static_cast<QMouseEvent *>(Event);
      const int Row = ShellList->RowAt(M->position().toPoint());
      // Forgets an older press first, so a press on empty space or with another button cannot
      // start a drag.
      FSourcePress = QPoint(INT_MAX, INT_MAX);
      if (M->button() == Qt::LeftButton && Row >= 0 && ShellList->SelectedRows().contains(Row)) {
        FSourcePress = M->position().toPoint();
        DropFileSource1->Folder = SourceFolder->text();
        // Files holds bare names that go with Folder. They are gathered now because the view
        // handles this press afterwards and may reduce the selection to one row.
        DropFileSource1->Files.clear();
        for (int Selected : ShellList->SelectedRows())
          if (const TMyMCThumbnail *R = ShellList->Model()->Record(Selected))
            DropFileSource1->Files << R->FileName;
      }
    } else if (Event->type() == QEvent::MouseMove && FSourcePress.x() != INT_MAX) {
      auto *M = static_cast<QMouseEvent *>(Event);
      // The distance is the sum of both directions: with a start distance of 10, a move of 6
      // across and 4 down is enough. Smaller moves count as an unsteady click.
      if ((M->buttons() & Qt::LeftButton) &&
          (M->position().toPoint() - FSourcePress).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before Execute, so that later moves of the same press do not start a second
        // drag.
        FSourcePress = QPoint(INT_MAX, INT_MAX);
        DropFileSource1->Execute();
        return true;
      }
    } else if (Event->type() == QEvent::MouseButtonRelease) {
      FSourcePress = QPoint(INT_MAX, INT_MAX);
    }
  }
  if (Watched == InputList->viewport()) {
    if (Event->type() == QEvent::DragEnter || Event->type() == QEvent::DragMove) {
      // The enter and move events both derive from QDropEvent, so one cast serves both. They must
      // be accepted here, or Qt would send no drop.
      auto *E = static_cast<QDropEvent *>(Event);
      if (E->mimeData()->hasUrls()) {
        E->setDropAction(Qt::CopyAction);
        E->accept();
        return true;
      }
    } else if (Event->type() == QEvent::Drop) {
      auto *E = static_cast<QDropEvent *>(Event);
      // Addresses that are not local files are left out. If nothing remains, DropFiles gets an
      // empty list and changes nothing.
      QStringList Paths;
      for (const QUrl &U : E->mimeData()->urls())
        if (U.isLocalFile())
          Paths << U.toLocalFile();
      E->acceptProposedAction();
      DropFiles(Paths);
      return true;
    }
  }
  if (Watched == InputList && Event->type() == QEvent::KeyPress) {
    auto *K = static_cast<QKeyEvent *>(Event);
    if (K->key() == Qt::Key_Delete) {
      BntRemoveClick();
      return true;
    }
    // The modifiers must match exactly, so Ctrl+Shift+A is not taken here.
    if (K->modifiers() == Qt::ControlModifier && K->key() == Qt::Key_A) {
      InputList->selectAll();
      return true;
    }
    if (K->modifiers() == Qt::ControlModifier && K->key() == Qt::Key_D) {
      InputList->clearSelection();
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

// Makes Folder the listed source folder; an empty or missing one leaves the present list
// untouched. The path is stored absolute, without "." or ".." parts and with an ending separator,
// the form in which other methods read it back from SourceFolder.
void TContactSheet::OpenSourceFolder(const QString &Folder) {
  if (Folder.isEmpty() || !FolderExistsQuiet(Folder))
    return;
  const QString F = AddTrailingBackslash(QDir(Folder).absolutePath());
  SourceFolder->setText(F);
  // Works on a copy, so the types in Hidden are missing from the source view only. A dropped
  // ".WMF" file still passes AddPath, which uses the full set.
  QSet<QString> Shown = FExtensionList;
  for (const char *H : Hidden)
    Shown.remove(QString::fromLatin1(H));
  ListFolderRows(*ShellList->Model(), F, Shown, false);
  // The rows are new, so thumbnail work for the former ones has to be dropped and started again.
  MakeSourceThumbnails();
}

// Starts the thumbnails afresh. Each call takes the next number: after calls 1 and 2, work queued
// by call 1 compares 1 with 2 and finds itself stale. The number rises even outside icon view,
// which makes older work stale without queuing new.
void TContactSheet::MakeSourceThumbnails() {
  const unsigned Generation = ++FThumbGeneration;
  FThumbPool->clear();
  if (ShellList->ViewStyle() != vsIcon)
    return;
  // Orientation counts as on when there is no application object to ask.
  const bool Orientation = !FApp || FApp->Settings().AutoOrientation;
  QueueListThumbnails(*ShellList, *FThumbPool, Orientation,
                      [this, Generation] { return Generation == FThumbGeneration; });
}

// The order matters: the new number makes running work stale, clear() drops tasks that have not
// started, and waitForDone() waits for those already running. A second call finds nothing left to
// do, so closeEvent and the destructor may both use it.
void TContactSheet::StopSourceWork() {
  ++FThumbGeneration;
  FThumbPool->clear();
  FThumbPool->waitForDone();
}

// Goes up one folder and then selects the one just left: from "/home/pics/" Current is
// "/home/pics" and Parent "/home", where the row "pics" becomes current. A folder that is its own
// parent ends the climb.
void TContactSheet::ParentButtonClick() {
  const QString Current = RemoveTrailingBackslash(SourceFolder->text());
  const QString Parent = QFileInfo(Current).path();
  if (Parent.isEmpty() || Parent == Current)
    return;
  OpenSourceFolder(Parent);
  TFileListModel *M = ShellList->Model();
  for (int Row = 0; Row < M->Count(); ++Row)
    if (const TMyMCThumbnail *R = M->Record(Row); R && R->IsFolder && IsSameFolder(R->FullPath(), Current)) {
      ShellList->SetCurrentRow(Row, true);
      ShellList->ScrollToRow(Row, true);
      break;
    }
  ShellList->setFocus();
}

// Adds one file, or a folder with all its subfolders, to the end of InputList. It refreshes no
// counts, so callers add their paths and then call UpdateCounts once. Files of other types and
// missing paths are passed over silently, and a file added twice gets two rows. Each nested call
// catches its own exceptions, so a failing subfolder does not stop its neighbours, and rows
// already added stay.
void TContactSheet::AddPath(const QString &Path) {
  try {
    const QFileInfo Info(Path);
    if (Info.isDir()) {
      // Symlinked folders are not entered (they can loop).
      if (Info.isSymLink())
        return;
      const QString Folder = AddTrailingBackslash(Path);
      QDir Dir(Folder);
      QStringList Folders, Files;
      // Hidden and system entries are included. Leaving out "." and ".." is essential, since "."
      // would make AddPath enter the same folder again and again.
      for (const QFileInfo &E : Dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (E.isDir()) {
          // A linked folder is skipped, while a link to a file is treated like the file.
          if (!E.isSymLink())
            Folders << Folder + E.fileName();
        } else if (FExtensionList.contains(UpperExtension(E.fileName()))) {
          Files << Folder + E.fileName();
        }
      }
      // Natural order ignoring case: "img2" comes before "IMG10". The stable sort keeps names that
      // compare equal in the order the folder gave them.
      const auto Order = [](const QString &A, const QString &B) { return NatCompareText(A.toUpper(), B.toUpper()) < 0; };
      std::stable_sort(Folders.begin(), Folders.end(), Order);
      std::stable_sort(Files.begin(), Files.end(), Order);
      // Subfolders go in before the folder's own files, so the files of one folder form one
      // unbroken run of rows.
      for (const QString &F : Folders)
        AddPath(F);
      for (const QString &F : Files)
        AddPath(F);
    } else if (Info.isFile() && FExtensionList.contains(UpperExtension(Info.fileName()))) {
      auto *Item = new QTreeWidgetItem(InputList);
      // Creating the item with InputList as parent has already appended it, so the count includes
      // it and the first row gets 1.
      Item->setText(0, QString::number(InputList->topLevelItemCount()));
      Item->setText(1, Info.fileName());
      Item->setText(2, AddTrailingBackslash(Info.path()));
    }
  } catch (...) {
  }
}

// InputList is the master copy: the engine's items are rebuilt from its name and folder columns,
// in row order. Without this call after a change the engine would work on the old list.
void TContactSheet::SyncEngineItems() {
  FEngine->Items.clear();
  for (int I = 0; I < InputList->topLevelItemCount(); ++I) {
    const QTreeWidgetItem *Item = InputList->topLevelItem(I);
    FEngine->Items.push_back({Item->text(1), Item->text(2)});
  }
}

// Brings the engine, the title, the labels and the page list in line with InputList. Items and
// options have to be passed on before ComputePageRange, whose result is then read from FPageCount.
void TContactSheet::UpdateCounts() {
  SyncEngineItems();
  const QString Files = FillMessageArgs(QStringLiteral("%1% file(s)"), QString::number(InputList->topLevelItemCount()));
  setWindowTitle(MainMenuCaption(FApp, "ContactSheet1", QStringLiteral("Contact Sheet Builder")) +
                 QStringLiteral(" - ") + Files);
  // On the right stand this window's controls, on the left the settings of the same name. Only the
  // three values needed for counting pages are copied.
  FOptions->ThumbCols = ThumbCols->value();
  FOptions->ThumbRows = ThumbRows->value();
  FOptions->SeparatePerFolder = SeparatePerFolder->isChecked();
  FEngine->ComputePageRange(-1);
  const int Count = FEngine->FPageCount;
  const QString PagesText = FillMessageArgs(QStringLiteral("%1% page(s)"), QString::number(Count));
  TotalPage->setText(PagesText);
  // Files already reads like "12 file(s)", so the label becomes "Input List: 12 file(s) , 1
  // page(s)" for one page.
  FileNumber->setText(FillMessageArgs(QStringLiteral("Input List: %1% , %2%"), Files, PagesText));
  const int Old = PageList->currentIndex();
  {
    // Clearing and refilling would raise change signals for pages the user did not choose. The
    // blocker lasts until the end of this block.
    const QSignalBlocker Mute(PageList);
    PageList->clear();
    for (int P = 0; P < Count; ++P)
      PageList->addItem(QStringLiteral("%1 / %2").arg(P + 1).arg(Count));
    // Keeps the chosen page where possible: index 4 with 3 pages left becomes 2, no choice becomes
    // the first page, and an empty list has no choice.
    PageList->setCurrentIndex(Count == 0 ? -1 : Old < 0 ? 0 : std::min(Old, Count - 1));
  }
  FEngine->PageListCount = Count;
}

// Closes the gaps after a removal: rows numbered 1, 2, 4 become 1, 2, 3.
void TContactSheet::RenumberInputList() {
  for (int I = 0; I < InputList->topLevelItemCount(); ++I)
    InputList->topLevelItem(I)->setText(0, QString::number(I + 1));
}

// Adds the paths and compares the row count to see whether any was accepted. If none was, the
// labels and FInputChanged stay as they are.
void TContactSheet::DropFiles(const QStringList &Paths) {
  const int Before = InputList->topLevelItemCount();
  for (const QString &P : Paths)
    AddPath(P);
  if (InputList->topLevelItemCount() != Before) {
    InputList->scrollToItem(InputList->topLevelItem(InputList->topLevelItemCount() - 1));
    UpdateCounts();
    FInputChanged = true;
  }
}

// Selected folders go in as well, with their subfolders, since AddPath walks them.
void TContactSheet::BntAddClick() {
  QStringList Paths;
  for (int Row : ShellList->SelectedRows())
    if (const TMyMCThumbnail *R = ShellList->Model()->Record(Row))
      Paths << R->FullPath();
  DropFiles(Paths);
}

void TContactSheet::BntRemoveClick() {
  bool Any = false;
  // Runs backwards because taking a row moves the later ones up: going forwards, with rows 2 and 3
  // selected, taking row 2 would make the loop miss the other.
  for (int I = InputList->topLevelItemCount() - 1; I >= 0; --I)
    if (InputList->topLevelItem(I)->isSelected()) {
      // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
      delete InputList->takeTopLevelItem(I);
      Any = true;
    }
  if (!Any)
    return;
  RenumberInputList();
  UpdateCounts();
  FInputChanged = true;
}

// Marks the input as changed even when the list was already empty.
void TContactSheet::BntClearClick() {
  InputList->clear();
  UpdateCounts();
  FInputChanged = true;
}

void TContactSheet::keyPressEvent(QKeyEvent *Event) {
  // Escape is sent through close() so that closeEvent runs. QDialog's own handling calls reject(),
  // which raises no close event, and the settings would not be applied.
  if (Event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(Event);
}

// Applies the settings while the controls still exist, then stops the thumbnail work before the
// window goes.
void TContactSheet::closeEvent(QCloseEvent *Event) {
  ApplySettings(false);
  StopSourceWork();
  QDialog::closeEvent(Event);
  // Ends the dialog with the rejected result, unless the base class refused the close.
  if (Event->isAccepted())
    reject();
}

// Each text is also kept in Messages, in the order shown. The application's messager shows it when
// there is one, else the plain MessageDlg function; both return the button as a number.
int TContactSheet::Say(const QString &Text, int DlgType, unsigned Buttons) {
  Messages << Text;
  if (FApp && FApp->GetMessager())
    return FApp->GetMessager()->MessageDlg(Text, TMsgDlgType(DlgType), TMsgDlgButtons(Buttons));
  return MessageDlg(Text, TMsgDlgType(DlgType), TMsgDlgButtons(Buttons));
}

// Empty when there is no application object or the browser's folder no longer exists; otherwise it
// ends with a separator, ready for a file name.
QString TContactSheet::MainFolder() const {
  return FApp && FolderExistsQuiet(FApp->Browser().GetCurrentFolder())
             ? AddTrailingBackslash(FApp->Browser().GetCurrentFolder())
             : QString();
}

// Opens the builder with Paths already in its input list and returns when the modal window is
// done. The paths go straight to AddPath, so the counts are brought up to date once, after the
// last one.
void RunContactSheet(TAppServices &App, const QStringList &Paths) {
  TContactSheet Window(&App, App.OwnerWindow());
  // The hourglass while the folders are walked.
  if (App.OwnerWindow())
    App.OwnerWindow()->ShowBusyCursor();
  // Its destructor takes the busy cursor away when the block below ends, even through an
  // exception. W may be null, in which case no cursor was set.
  struct TRestore {
    TMainWin *W;
    ~TRestore() {
      if (W)
        W->HideBusyCursor();
    }
  };
  {
    // The block ends before the window is shown, so the busy cursor does not stay over the dialog.
    const TRestore Restore{App.OwnerWindow()};
    for (const QString &P : Paths)
      Window.AddPath(P);
  }
  Window.UpdateCounts();
  // Starts on the settings page, as the files are already chosen. The switch also calls
  // PagesChange through the tab signal, so it comes after UpdateCounts.
  Window.Pages->setCurrentWidget(Window.Page2);
  App.ShowModalForm(&Window);
}
