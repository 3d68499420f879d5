/*
 * Runs one prepared download from plan to summary. Showing the dialog starts a short timer whose
 * handler passes FWindow.Items to PrepareDownload; FillList then shows the plan, and Start hands
 * the work to FRun, whose callbacks update the table item by item. Row R of the table stands for
 * FWindow.Items[R], so the two must change together. The work runs on the GUI thread with events
 * let through, so FRunning marks the stretches in which a request to close sets cancel flags and
 * the closing itself waits for the loop to end.
 */
#include "DownloadDialog.h"

#include <cerrno>
#include <cstring>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ImageFileRoutines.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection30.h"
#include "app/AppServices.h"
#include "platform/CameraSource.h"
#include "platform/Messager.h"
#include "platform/base/TextFormat.h"
#include "tools/download/DownloadMemoryCard.h"
#include "tools/download/DownloadNaming.h"
#include "tools/download/DownloadPlan.h"
#include "tools/download/DownloadRun.h"
#include "tools/download/DuplicateNameWin.h"

namespace {

// Order is the numbering: entry 0 becomes S01 and is read by Msg(1), so Msg(19) gives the
// nineteenth entry, "No new files found !". An entry put in the middle would shift the numbers
// used below; new texts belong at the end.
const char *const Texts[] = {
    "Failed to create the destination folder",
    "Preparing to transfer files",
    "Click on \"Start\" button to start the download process",
    "It only deletes original files that have been successfully downloaded. No such files found!",
    "%1% of %2% original files in the source folder have been downloaded successfully.\n\nAre you sure you want "
    "to DELETE these %3% files?",
    "%1% original files in the source folder have been deleted!",
    "downloaded",
    "DIFF SIZE",
    "DIFF TIME",
    "new",
    "replaced",
    "skipped",
    "failed",
    "Transferring : %1%",
    "Close",
    "%1% file(s) SKIPPED.",
    "%1% of %2% file(s) successfully transferred.",
    "%1% file(s) FAILED to be transferred.     %2% of %3% file(s) successfully transferred.",
    "No new files found !",
    "the card or camera is gone",
    "a file of that name is already in the destination",
    "another file of this download has the same new name",
    "cannot read the original: %1%",
    "cannot write the copy: %1%",
    "the destination folder is read-only",
    "the destination is full",
};

// One width per column, in the order of the header labels. Together they make 1555 pixels, more
// than the 900 the dialog opens with, so the table scrolls sideways.
const int DefaultWidths[] = {150, 180, 80, 145, 100, 600, 300};

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole text; that is how a camera
// item's bare file name passes through unchanged.
QString NameOf(const QString &Path) {
  return Path.mid(Path.lastIndexOf(u'/') + 1);
}

// Keeps the final slash: "/a/b.jpg" gives "/a/", and a name without a slash gives an empty text.
QString FolderOf(const QString &Path) {
  return Path.left(Path.lastIndexOf(u'/') + 1);
}

} // namespace

// Builds the widgets first and the run last. Options() is read here for the run and again in
// StartTimerTimer for the plan, so the window's choices must stay the same in between; running
// this dialog modally over the window sees to that.
TDownloadDialog::TDownloadDialog(TDownloadMemoryCard &Window, TAppServices *App, QWidget *Owner)
    : QDialog(Owner), FWindow(Window), FApp(App), FNumbers(std::make_unique<TNextNumbers>()) {
  setObjectName(QStringLiteral("DownloadDialog"));
  setWindowTitle(QStringLiteral("Download Process"));
  MyStringCollection = new TMyStringCollection30(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  // The key is padded to two digits, S01 to S26, exactly as Msg builds it. The texts are set
  // before ApplyLanguage at the end of the constructor, so that it meets the finished widgets and
  // texts.
  for (int I = 0; I < int(std::size(Texts)); ++I)
    MyStringCollection->setProperty(QStringLiteral("S%1").arg(I + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(QString::fromUtf8(Texts[I]))));
  auto *Root = new QVBoxLayout(this);
  Root->setContentsMargins(7, 7, 7, 7);
  Root->setSpacing(6);
  ListView = new QTableWidget(0, 7);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->setHorizontalHeaderLabels({QStringLiteral("Original File Name"), QStringLiteral("New File Name"),
                                       QStringLiteral("Size"), QStringLiteral("Date"), QStringLiteral("Status"),
                                       QStringLiteral("Destination"), QStringLiteral("Source")});
  // Titles sit where their cells do, so a wide column's title shows at its start.
  ListView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // These two titles follow the alignment FillList gives the cells of columns 2 and 4.
  ListView->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ListView->horizontalHeaderItem(4)->setTextAlignment(Qt::AlignCenter);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->verticalHeader()->hide();
  ListView->verticalHeader()->setDefaultSectionSize(ListView->fontMetrics().height() + 6);
  ListView->setWordWrap(false);
  for (int C = 0; C < 7; ++C)
    ListView->setColumnWidth(C, DefaultWidths[C]);
  Root->addWidget(ListView, 1);
  auto *Status = new QHBoxLayout;
  FileNumber = new QLabel;
  FileNumber->setObjectName(QStringLiteral("FileNumber"));
  FilenameCopying = new QLabel;
  FilenameCopying->setObjectName(QStringLiteral("FilenameCopying"));
  Status->addWidget(FileNumber);
  Status->addSpacing(10);
  Status->addWidget(FilenameCopying, 1);
  Root->addLayout(Status);
  ProgressBar1 = new QProgressBar;
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setTextVisible(false);
  Root->addWidget(ProgressBar1);
  auto *Buttons = new QHBoxLayout;
  Tips = new QLabel(QStringLiteral("Tip: Double click on the list to see file information"));
  Tips->setObjectName(QStringLiteral("Tips"));
  BntDownload = new QPushButton(QStringLiteral("Start"));
  BntCancel = new QPushButton(QStringLiteral("Cancel"));
  BntDel = new QPushButton(QStringLiteral("Delete Original Files"));
  BntDownload->setObjectName(QStringLiteral("BntDownload"));
  BntCancel->setObjectName(QStringLiteral("BntCancel"));
  BntDel->setObjectName(QStringLiteral("BntDel"));
  for (QPushButton *B : {BntDownload, BntCancel})
    B->setMinimumWidth(100);
  // Both buttons wait for the plan: FillList turns Start on when there are items, and
  // UpdateDeleteButton decides about the other.
  BntDownload->setEnabled(false);
  BntDel->setEnabled(false);
  BntDownload->setDefault(true);
  Buttons->addWidget(Tips);
  Buttons->addStretch();
  Buttons->addWidget(BntDownload);
  Buttons->addWidget(BntCancel);
  Buttons->addStretch();
  Buttons->addWidget(BntDel);
  Root->addLayout(Buttons);
  StartTimer = new QTimer(this);
  StartTimer->setObjectName(QStringLiteral("StartTimer"));
  StartTimer->setSingleShot(true);
  connect(StartTimer, &QTimer::timeout, this, [this] { StartTimerTimer(); });
  connect(BntDownload, &QPushButton::clicked, this, [this] { BntDownloadClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  connect(BntDel, &QPushButton::clicked, this, [this] { BntDelClick(); });
  connect(ListView, &QTableWidget::cellDoubleClicked, this, [this](int Row) { ListViewDblClick(Row); });

  // For a folder source the path alone is given. A camera item's SourceName is just a file name on
  // the device, so its size, date and thumbnail have to be handed over from the item and the
  // camera.
  AskDuplicate = [this](const TMCOject &Item, const QString &Existing) {
    TDuplicateNameWin W(FApp, this);
    if (FWindow.SourceIsFolder) {
      W.IncomingPath = Item.SourceName;
    } else {
      W.IncomingPath = Item.SourceName;
      W.IncomingSize = Item.FileSize;
      W.IncomingDate = Item.FileDate;
      if (FWindow.Camera)
        W.IncomingThumbnail = FWindow.Camera->Thumbnail(Item.WiaItem);
    }
    W.ExistingPath = Existing;
    // exec() runs its own event loop, so the window's Download button is held off until the
    // question is answered.
    FWindow.BntStart->setEnabled(false);
    W.exec();
    FWindow.BntStart->setEnabled(true);
    if (FApp)
      FApp->LoadCursors();
    return W.Result;
  };
  // The camera is passed as a plain pointer and stays owned by the window, which must therefore
  // outlive this dialog and its run.
  FRun = std::make_unique<TDownloadRun>(FWindow.Options(), FWindow.Items, FWindow.SourceIsFolder, FWindow.SourcePath,
                                        FWindow.Camera.get());
  // Calls through the member instead of copying it, so an AskDuplicate replaced after construction
  // is the one the run uses.
  FRun->AskDuplicate = [this](const TMCOject &Item, const QString &Existing) { return AskDuplicate(Item, Existing); };
  // Lets clicks and paints in while the run holds the GUI thread. Slots of this dialog can
  // therefore start in the middle of a run, which is why they look at FRunning.
  FRun->Tick = [] { QCoreApplication::processEvents(); };
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

// Defined here, where TNextNumbers and TDownloadRun are complete types; the header only declares
// them, and unique_ptr needs the full type to delete its object.
TDownloadDialog::~TDownloadDialog() = default;

// A number with no text set gives a default AnsiString, not an error.
QString TDownloadDialog::Msg(int N) const {
  return MyStringCollection->property(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>()
      .str();
}

// stDownloaded (found from before) and stCopied (made by this run) share the word "downloaded". An
// unknown status gives an empty cell.
QString TDownloadDialog::StatusText(int Status) const {
  switch (Status) {
  case stNew: return Msg(10);
  case stDownloaded:
  case stCopied: return Msg(7);
  case stDiffSize: return Msg(8);
  case stDiffTime: return Msg(9);
  case stReplaced: return Msg(11);
  case stSkipped: return Msg(12);
  case stFailed: return Msg(13);
  default: return QString();
  }
}

// An empty result means that there is no reason to show, and UpdateRow relies on that. The errno
// matters for reads and writes alone: ENOSPC under whWrite reads "the destination is full", while
// under whRead the system's own text for it follows "cannot read the original".
QString TDownloadDialog::WhyText(const TMCOject &Item) const {
  switch (Item.Why) {
  case whSourceGone: return Msg(20);
  case whExists: return Msg(21);
  case whSameName: return Msg(22);
  case whRead: return FillMessageArgs(Msg(23), QString::fromLocal8Bit(std::strerror(Item.WhyError)));
  case whWrite:
    if (Item.WhyError == EACCES || Item.WhyError == EPERM || Item.WhyError == EROFS)
      return Msg(25);
    if (Item.WhyError == ENOSPC || Item.WhyError == EDQUOT)
      return Msg(26);
    return FillMessageArgs(Msg(24), QString::fromLocal8Bit(std::strerror(Item.WhyError)));
  default: return QString();
  }
}

// A dialog can get more than one show event. FShown keeps the size, the saved columns and above
// all the timer to the first, so that the preparation is not started again.
void TDownloadDialog::showEvent(QShowEvent *Event) {
  if (!FShown) {
    FShown = true;
    const QScreen *S = screen() ? screen() : QGuiApplication::primaryScreen();
    const int ScreenWidth = S ? S->geometry().width() : 1920;
    if (MainWin)
      MainWin->SetFormClientSize(this, ScreenWidth > 1023 ? 900 : 735, 528);
    else
      resize(ScreenWidth > 1023 ? 900 : 735, 528);
    // The value is the list that done() writes: the maximized flag, then seven widths, such as
    // "0,150,180,80,145,100,600,300". Column C is therefore entry C + 1, and a width of zero or
    // less leaves the default.
    const QString Pos = FWindow.Settings() ? FWindow.Settings()->MCDialogPos.str().trimmed() : QString();
    if (!Pos.isEmpty()) {
      if (ReadDialogPosValue(Pos, 0, ScreenWidth) == 1)
        setWindowState(windowState() | Qt::WindowMaximized);
      for (int C = 0; C < 7; ++C)
        if (const int W = ReadDialogPosValue(Pos, C + 1, ScreenWidth); W > 0)
          ListView->setColumnWidth(C, W);
    }
    if (MainWin)
      MainWin->CenterOnMainMonitor(this);
    Done = false;
    // The short delay lets the dialog appear before the preparation takes over the GUI thread.
    StartTimer->start(200);
  }
  QDialog::showEvent(Event);
}

// accept(), reject() and the title bar's close button end up here. While work is running the
// dialog stays open and both flags are set; the handler that started the work calls reject() once
// its loop has returned.
void TDownloadDialog::done(int Result) {
  if (FRunning) { // the loop ends at the next item and closes then
    FWindow.Cancel = FRun->Cancel = true;
    return;
  }
  if (TProgramSettings *S = FWindow.Settings()) {
    QStringList L{isMaximized() ? QStringLiteral("1") : QStringLiteral("0")};
    for (int C = 0; C < 7; ++C)
      L << QString::number(ListView->columnWidth(C));
    S->MCDialogPos = L.join(u',');
  }
  // A dialog closed within the first 200 ms must not begin its preparation afterwards.
  StartTimer->stop();
  QDialog::done(Result);
}

// Escape is handled here in full, because QDialog's own handling would call reject() without
// setting the cancel flags.
void TDownloadDialog::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    FWindow.Cancel = FRun->Cancel = true;
    if (!FRunning)
      reject();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TDownloadDialog::BntCancelClick() {
  // Tag 1 means that the button now reads Close: the work is over, so closing must not count as a
  // cancel.
  if (BntCancel->property("Tag").toInt() != 1)
    FWindow.Cancel = FRun->Cancel = true;
  if (!FRunning)
    reject();
}

void TDownloadDialog::StartTimerTimer() {
  // Set before the hooks can run, since Cancelled lets events in and a close may arrive during the
  // preparation.
  FRunning = true;
  TPrepareHooks H;
  H.ExifDate = ExifDateFromHeader;
  H.ExifThreads = TDownloadRun::DefaultCopyWorkers();
  H.Progress = [this](int Percent) {
    FilenameCopying->setText(Msg(2) + QStringLiteral(" (") + QString::number(Percent) + QStringLiteral("%) ..."));
    // Draws at once; a normal update would wait for the next round of events.
    FilenameCopying->repaint();
  };
  // Also serves as the event pump of the preparation: without it a click on Cancel would not
  // arrive until the planning was over.
  H.Cancelled = [this] {
    QCoreApplication::processEvents();
    return FWindow.Cancel;
  };
  PrepareDownload(FWindow.Items, FWindow.Options(), FWindow.SourceIsFolder, FWindow.ChkShowNewFiles->isChecked(),
                  *FNumbers, H);
  // Must be cleared before reject(); otherwise done() would take that call for one more cancel
  // request and leave the dialog open.
  FRunning = false;
  if (FWindow.Cancel) {
    reject();
    return;
  }
  FillList();
}

// Setting the row count to 0 first drops the old cells. Afterwards row R shows item R, the pairing
// that UpdateRow, the deletion and the double click count on.
void TDownloadDialog::FillList() {
  ListView->setRowCount(0);
  const int N = int(FWindow.Items.size());
  ListView->setRowCount(N);
  for (int R = 0; R < N; ++R) {
    const TMCOject &I = *FWindow.Items[size_t(R)];
    const QString Cells[] = {NameOf(I.SourceName), NameOf(I.DestName), FormatFileSize(I.FileSize, QStringLiteral(" ")),
                             I.DateText,           StatusText(I.Status), FolderOf(I.DestName),
                             FWindow.SourceIsFolder ? FolderOf(I.SourceName) : QString()};
    for (int C = 0; C < 7; ++C) {
      auto *Cell = new QTableWidgetItem(Cells[C]);
      if (C == 2)
        Cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (C == 4)
        Cell->setTextAlignment(Qt::AlignCenter);
      ListView->setItem(R, C, Cell);
    }
  }
  UpdateDeleteButton();
  // At least 1, because a range of 0 to 0 turns a QProgressBar into a busy indicator.
  ProgressBar1->setRange(0, std::max(N, 1));
  ProgressBar1->setValue(0);
  FileNumber->setText(QStringLiteral("0 of ") + QString::number(N));
  if (N > 0) {
    FilenameCopying->setText(Msg(3));
    BntDownload->setEnabled(!FWindow.Cancel);
  } else {
    ShowSummary(Msg(19), false);
    TurnCancelIntoClose();
    BntDownload->hide();
  }
}

// The name and folder are written again because they may differ from the plan after a duplicate
// was answered with a new number. The status cell changes from stCopied (10) upwards, so planned
// statuses stay as FillList wrote them. An item with stFailed, whWrite and ENOSPC reads "failed:
// the destination is full".
void TDownloadDialog::UpdateRow(int Row) {
  if (Row < 0 || Row >= ListView->rowCount() || Row >= int(FWindow.Items.size()))
    return;
  const TMCOject &I = *FWindow.Items[size_t(Row)];
  ListView->item(Row, 1)->setText(NameOf(I.DestName));
  ListView->item(Row, 5)->setText(FolderOf(I.DestName));
  if (I.Status >= stCopied) {
    const QString Why = WhyText(I);
    QTableWidgetItem *Cell = ListView->item(Row, 4);
    Cell->setText(Why.isEmpty() ? StatusText(I.Status) : StatusText(I.Status) + QStringLiteral(": ") + Why);
    Cell->setToolTip(Why);
    // A reason shows whole: the column grows to it.
    const int Need = ListView->fontMetrics().horizontalAdvance(Cell->text()) + 16;
    if (!Why.isEmpty() && ListView->columnWidth(4) < Need)
      ListView->setColumnWidth(4, Need);
  }
}

void TDownloadDialog::UpdateDeleteButton() {
  BntDel->setEnabled(FRun->DeletableCount() > 0);
}

// The counter is hidden so that the summary has the whole line. An empty style sheet takes an
// earlier red away.
void TDownloadDialog::ShowSummary(const QString &Text, bool Red) {
  FileNumber->hide();
  QFont F = FilenameCopying->font();
  F.setBold(true);
  FilenameCopying->setFont(F);
  FilenameCopying->setAlignment(Qt::AlignCenter);
  FilenameCopying->setStyleSheet(Red ? QStringLiteral("color: red;") : QString());
  FilenameCopying->setText(Text);
}

void TDownloadDialog::TurnCancelIntoClose() {
  BntCancel->setProperty("Tag", 1);
  BntCancel->setText(Msg(15));
}

// Asks the duplicate questions, copies, and then either closes or turns into the summary. The
// first test stops a second click that arrives through Tick while a run is going.
void TDownloadDialog::BntDownloadClick() {
  if (FWindow.Cancel || FRunning)
    return;
  BntDownload->setEnabled(false);
  // The button may already be on from FillList, so its state is kept and put back when the
  // questions are called off.
  const bool DelWasEnabled = BntDel->isEnabled();
  BntDel->setEnabled(false);
  if (!FRun->AskDuplicatesFirst()) {
    BntDownload->setEnabled(true);
    BntDel->setEnabled(DelWasEnabled);
    return;
  }
  const int N = int(FWindow.Items.size());
  FRun->OnItemStart = [this](int, const QString &Dest) {
    FilenameCopying->setText(FillMessageArgs(Msg(14), NameOf(Dest)));
    FilenameCopying->repaint();
  };
  // Index is the item's position, so Index + 1 is the count done: after item 0 of 12 the label
  // reads "1 of 12".
  FRun->OnItemDone = [this, N](int Index) {
    UpdateRow(Index);
    ProgressBar1->setValue(Index + 1);
    FileNumber->setText(QString::number(Index + 1) + QStringLiteral(" of ") + QString::number(N));
    raise();
  };
  FRunning = true;
  const TDownloadRun::TEnd End = FRun->CopyItems();
  FRunning = false;
  // An empty folder from the run keeps the base folder that Start() stored; the window opens this
  // folder in the browser later.
  FWindow.LastDestFolder = FRun->LastDestFolder.isEmpty() ? FWindow.LastDestFolder : FRun->LastDestFolder;
  UpdateDeleteButton();
  if (End == TDownloadRun::FolderFailed) {
    MessageDlg(Msg(1) + QStringLiteral(": ") + FRun->FailedFolder, mtError, mbOKOnly);
    // Sends a folder failure down the same closing path as a cancel, just below.
    FWindow.Cancel = true;
  }
  // A source gone mid-run failed the rest: the run still ends with its summary.
  if ((End != TDownloadRun::Finished && End != TDownloadRun::SourceGone) || FWindow.Cancel) {
    reject(); // cancelled: closes without the done flag
    return;
  }
  TurnCancelIntoClose();
  BntDownload->hide();
  // Read by the window's RunDialog after exec() returns; it decides whether the window closes too.
  Done = true;
  FWindow.hide(); // only the summary stays up
  // Hiding the window under this dialog drops paints still pending here (the enabled Delete
  // Original Files would stay drawn disabled): draw the whole dialog again.
  update();
  const QString SkippedText =
      FRun->Skipped > 0 ? QStringLiteral("     ") + FillMessageArgs(Msg(16), QString::number(FRun->Skipped)) : QString();
  // One failure is enough for the red text. With 10 items, 1 failed, 7 transferred and 2 skipped
  // it reads "1 file(s) FAILED to be transferred.     7 of 10 file(s) successfully transferred.
  // 2 file(s) SKIPPED."
  if (FRun->Failed > 0)
    ShowSummary(FillMessageArgs(Msg(18), QString::number(FRun->Failed), QString::number(FRun->Transferred),
                                QString::number(N)) +
                    SkippedText,
                true);
  else
    ShowSummary(FillMessageArgs(Msg(17), QString::number(FRun->Transferred), QString::number(N)) + SkippedText,
                false);
}

void TDownloadDialog::BntDelClick() {
  const int Count = FRun->DeletableCount();
  if (Count == 0) {
    MessageDlg(Msg(4), mtInformation, mbOKOnly);
    return;
  }
  const QString Ask = FillMessageArgs(Msg(5), QString::number(Count), QString::number(FWindow.Items.size()),
                                      QString::number(Count));
  // Cancel is the default button, so pressing Enter by habit deletes nothing.
  if (MessageDlgWithDefault(Ask, mtConfirmation, mbOKCancel, 0, mrCancel) != mrOk)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Noted before the deletion changes the number of items: a full bar is to stay full, whatever is
  // left.
  const bool Full = ProgressBar1->value() >= ProgressBar1->maximum();
  // The row goes when its item goes, to keep the pairing. Removing a row moves the later ones up,
  // so the index must be valid for the table as it stands at that call.
  const int Deleted = FRun->DeleteOriginals([this](int Row) {
    if (Row < ListView->rowCount())
      ListView->removeRow(Row);
  });
  const int N = int(FWindow.Items.size());
  if (Full) {
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(1);
  } else {
    // Before a run, with 10 items of which 4 are deleted, the bar becomes 0 to 6 and the label "0
    // of 6".
    ProgressBar1->setRange(0, std::max(N, 1));
    ProgressBar1->setValue(std::min(ProgressBar1->value(), N));
  }
  FileNumber->setText(QString::number(ProgressBar1->value()) + QStringLiteral(" of ") +
                      QString::number(ProgressBar1->maximum()));
  // Restored before the message, which would otherwise open under the wait cursor.
  QApplication::restoreOverrideCursor();
  UpdateDeleteButton();
  MessageDlg(FillMessageArgs(Msg(6), QString::number(Deleted)), mtInformation, mbOKOnly);
}

// Shows the same window as the duplicate question, here for information: its Result is not read
// and the item stays as it is.
void TDownloadDialog::ListViewDblClick(int Row) {
  if (Row < 0 || Row >= int(FWindow.Items.size()))
    return;
  const TMCOject &I = *FWindow.Items[size_t(Row)];
  TDuplicateNameWin W(FApp, this);
  W.Tag = 1;
  W.IncomingPath = I.SourceName;
  W.ExistingPath = I.DestName;
  if (!FWindow.SourceIsFolder) {
    W.IncomingSize = I.FileSize;
    W.IncomingDate = I.FileDate;
    if (FWindow.Camera)
      W.IncomingThumbnail = FWindow.Camera->Thumbnail(I.WiaItem);
  }
  W.exec();
  if (FApp)
    FApp->LoadCursors();
}
