/*
 * Builds the dialog in code and runs its actions on the TThumbCache passed in, which may be null.
 * The first showing fills in the folder count and the file size; after that the slider and the
 * spin box mirror each other, and the slider's value is the number of folders that optimizing
 * keeps. Optimizing runs as a worker job with a progress bar, while emptying deletes and recreates
 * the file directly. Both disable the controls first and finish by closing the dialog, so nothing
 * here enables them again.
 */
#include "ThumbnailDatabaseManager.h"

#include <cmath>
#include <algorithm>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/StringCollection10.h"
#include "platform/Messager.h"
#include "platform/WorkerJob.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/engine/MiniDB.h"

namespace {

// The number is padded to two digits to form the property name, so 1 reads "S01" and 12 would read
// "S12". The properties are read at the time of use, which lets a language applied after the
// constructor's defaults take effect.
QString Text(TMyStringCollection10 *C, int N) {
  return C->property(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData()).value<AnsiString>();
}

} // namespace

TThumbnailDatabaseManager::TThumbnailDatabaseManager(QWidget *Owner, TThumbCache *Cache)
    : QDialog(Owner), FCache(Cache) {
  setObjectName(QStringLiteral("ThumbnailDatabaseManager"));
  setWindowTitle(QStringLiteral("Thumbnail Database Manager"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // Owned by the dialog and kept in no field; the click handlers get it back with findChild.
  auto *Texts = new TMyStringCollection10(this);
  Texts->SetName(QStringLiteral("MyStringCollection"));
  const std::pair<const char *, const char *> Messages[] = {
      {"S01", "Database optimization has finished, the current Size of Database is: %1% MB (%2% MB saved)."},
      {"S02", "Do you want to empty the database (No changes will be made to the settings) ?"},
      {"S03", "Database is empty, the current Size of Database is: %1% MB."},
      {"S04", "Failed to empty the database"}};
  // Stored as AnsiString because Text reads the property back as that type.
  for (const auto &[Name, Msg] : Messages)
    Texts->setProperty(Name, QVariant::fromValue(AnsiString(Msg)));
  Messager = new TMessager(this);
  OpenFolder = [](const QString &Folder) { ShellOpenFile(Folder); };
  DeleteDBFile = [](const QString &FileName) { return QFile::remove(FileName); };

  // Returns a plain QWidget, so each caller casts back to the type it has just created in the same
  // expression.
  auto Named = [](QWidget *W, const char *Name) {
    W->setObjectName(QLatin1String(Name));
    return W;
  };
  SizeLabel1 = static_cast<QLabel *>(Named(new QLabel(QStringLiteral("Database Size:"), this), "SizeLabel1"));
  SizeLabel = static_cast<QLabel *>(Named(new QLabel(this), "SizeLabel"));
  QFont Bold = SizeLabel->font();
  Bold.setBold(true);
  SizeLabel->setFont(Bold);
  Label12 = static_cast<QLabel *>(Named(new QLabel(QStringLiteral("Number of Cached Folders:"), this), "Label12"));
  NLabel = static_cast<QLabel *>(Named(new QLabel(this), "NLabel"));
  NSlide = static_cast<QSlider *>(Named(new QSlider(Qt::Horizontal, this), "NSlide"));
  NSlide->setSingleStep(1);
  NSlide->setPageStep(1);
  NSlide->setToolTip(QStringLiteral("Drag the slider to remove (first in first out) a number of cached folders "
                                    "from the database."));
  // Sends the slider's events through eventFilter, which replaces its wheel handling.
  NSlide->installEventFilter(this);
  NEdit = static_cast<QSpinBox *>(Named(new QSpinBox(this), "NEdit"));
  NEdit->setMinimumWidth(80);
  ProcessingLabel = static_cast<QLabel *>(Named(new QLabel(QStringLiteral("Processing ..."), this), "ProcessingLabel"));
  ProcessingLabel->hide();
  PBar = static_cast<QProgressBar *>(Named(new QProgressBar(this), "PBar"));
  PBar->setRange(0, 100);
  PBar->hide();
  BntOK = static_cast<QPushButton *>(Named(new QPushButton(QStringLiteral("Optimize"), this), "BntOK"));
  BntEmpty = static_cast<QPushButton *>(Named(new QPushButton(QStringLiteral("Empty"), this), "BntEmpty"));
  BntCancel = static_cast<QPushButton *>(Named(new QPushButton(QStringLiteral("Close"), this), "BntCancel"));
  BntOpen =
      static_cast<QPushButton *>(Named(new QPushButton(QStringLiteral("Open Containing Folder"), this), "BntOpen"));
  // QDialog would otherwise let Return press one of these buttons; here FormKeyDown alone decides
  // what Return does.
  for (QPushButton *B : {BntOK, BntEmpty, BntCancel, BntOpen})
    B->setAutoDefault(false);

  auto *Grid = new QGridLayout;
  Grid->setHorizontalSpacing(10);
  Grid->setVerticalSpacing(10);
  // The size stands 10 pixels right of its caption.
  auto *SizeRow = new QHBoxLayout;
  SizeRow->setSpacing(10);
  SizeRow->addWidget(SizeLabel1);
  SizeRow->addWidget(SizeLabel);
  SizeRow->addStretch(1);
  // Beside the size of the file it shows, so that the buttons below fit the 400-pixel window.
  SizeRow->addWidget(BntOpen);
  Grid->addLayout(SizeRow, 0, 0, 1, 3);
  Grid->addWidget(Label12, 1, 0);
  Grid->addWidget(NLabel, 1, 1, 1, 2);
  Grid->addWidget(NSlide, 2, 0, 1, 2);
  Grid->addWidget(NEdit, 2, 2);
  Grid->addWidget(ProcessingLabel, 3, 0);
  Grid->addWidget(PBar, 3, 1, 1, 2);
  Grid->setColumnStretch(1, 1);
  auto *Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntEmpty);
  Buttons->addWidget(BntCancel);
  auto *Main = new QVBoxLayout(this);
  Main->setContentsMargins(14, 14, 14, 12);
  Main->addLayout(Grid);
  Main->addStretch(1);
  Main->addLayout(Buttons);

  connect(NSlide, &QSlider::valueChanged, this, [this] { NSlideChange(); });
  connect(NEdit, &QSpinBox::valueChanged, this, [this] { NEditChange(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntEmpty, &QPushButton::clicked, this, [this] { BntEmptyClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  connect(BntOpen, &QPushButton::clicked, this, [this] { BntOpenClick(); });
  // Comes after all widgets and messages exist, so that they can be translated. Without a main
  // window the English texts stay.
  if (MainWin)
    MainWin->ApplyLanguage(this);
  resize(400, 186);
}

TThumbnailDatabaseManager::~TThumbnailDatabaseManager() = default;

// Rounds once, in hundredths of a megabyte, and then splits the number, so that a fraction
// rounding up carries into the whole part. 1,500,000 bytes give 143 and read "1.43", while
// 2,097,000 bytes give 200 and read "2.00". A negative count reads "0.00", as for the saving when
// the file has grown.
QString TThumbnailDatabaseManager::MegaBytes(int64_t Bytes) {
  const int64_t Hundredths = std::llround(static_cast<double>(std::max<int64_t>(Bytes, 0)) * 100 / 1048576);
  return FormatThousands(Hundredths / 100) + QLatin1Char('.') +
         QStringLiteral("%1").arg(Hundredths % 100, 2, 10, QLatin1Char('0'));
}

void TThumbnailDatabaseManager::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // A dialog hidden and shown again keeps the values chosen in it, because FormShow runs for the
  // first showing only.
  if (!FShown) {
    FShown = true;
    FormShow();
  }
}

void TThumbnailDatabaseManager::FormShow() {
  try {
    PlaceSharedForm(this, 400, 186);
    const int N = FCache ? FCache->CountCachedFolders() : 0;
    // Both ranges are set before either value, since setValue cuts to the range and a change of
    // the slider is passed on to the spin box at once. Both start at N, so optimizing without
    // touching them keeps all cached folders.
    NSlide->setRange(0, N);
    NEdit->setRange(0, N);
    NSlide->setValue(N);
    NEdit->setValue(N);
    NLabel->setText(QString::number(N));
    SizeLabel->setText(MegaBytes(FCache ? FCache->GetThumbDBFileSize() : 0) + QStringLiteral(" MB"));
  } catch (...) {
  }
}

void TThumbnailDatabaseManager::NSlideChange() {
  // The comparison ends the round trip: setting the spin box calls NEditChange, which finds the
  // two values equal and stops.
  if (NEdit->value() != NSlide->value())
    NEdit->setValue(NSlide->value());
}

void TThumbnailDatabaseManager::NEditChange() {
  if (NSlide->value() != NEdit->value())
    NSlide->setValue(NEdit->value());
}

bool TThumbnailDatabaseManager::eventFilter(QObject *Watched, QEvent *Event) {
  if (Watched == NSlide) {
    // Focus on entry lets the arrow keys move the slider without a click first.
    if (Event->type() == QEvent::Enter)
      NSlide->setFocus();
    if (Event->type() == QEvent::Wheel) {
      // Wheel down adds one, wheel up takes one away.
      const int Delta = static_cast<QWheelEvent *>(Event)->angleDelta().y();
      NSlide->setValue(NSlide->value() + (Delta < 0 ? 1 : -1));
      // Reported as handled, or the slider would add its own wheel step to this one.
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TThumbnailDatabaseManager::keyPressEvent(QKeyEvent *Event) {
  FormKeyDown(Event->key());
  // These keys were dealt with in FormKeyDown. Passed on, Escape would make QDialog reject a
  // second time.
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter || Event->key() == Qt::Key_Escape)
    return;
  QDialog::keyPressEvent(Event);
}

void TThumbnailDatabaseManager::FormKeyDown(int Key) {
  if (Key == Qt::Key_Escape) {
    reject();
  } else if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
    // Return optimizes wherever the focus is, except on the Close button. The test of BntOK stops
    // a second run from starting while SetBusy has the buttons off.
    if (focusWidget() == BntCancel)
      BntCancelClick();
    else if (BntOK->isEnabled())
      BntOKClick();
  }
}

void TThumbnailDatabaseManager::SetBusy(bool Busy) {
  // The slider and the spin box are included so that the number of folders to keep cannot change
  // during the work.
  for (QWidget *W : std::initializer_list<QWidget *>{BntOK, BntEmpty, BntCancel, BntOpen, NSlide, NEdit})
    W->setEnabled(!Busy);
}

void TThumbnailDatabaseManager::ShowCompactProgress(int Percent) {
  PBar->setValue(std::clamp(Percent, 0, 100));
  // Draws at once instead of waiting for the event loop to get to it.
  PBar->repaint();
}

void TThumbnailDatabaseManager::BntOKClick() {
  auto *Texts = findChild<TMyStringCollection10 *>();
  ProcessingLabel->show();
  SetBusy(true);
  QCoreApplication::processEvents();
  // Measured before trimming, as the base for the saving reported at the end.
  const int64_t Before = FCache ? FCache->GetThumbDBFileSize() : 0;
  if (FCache) {
    PBar->setValue(0);
    PBar->show();
    // On a worker, the gauge following; nothing else uses the database meanwhile.
    TThumbCache *Cache = FCache;
    // Read here because widgets may be used on the GUI thread only; the job gets copies of the
    // number and the cache pointer.
    const int Keep = NSlide->value();
    TWorkerJob::Run(this,
                    {QString(), false, [this](int Percent) { ShowCompactProgress(std::max(Percent, 0)); }},
                    [Cache, Keep](TJobState &State) {
                      // Trimming comes before compacting, so that the space of the removed folders
                      // can be given up in the same run.
                      Cache->TrimFolderSlots(Keep);
                      TMiniDatabase *Db = Cache->DataBase;
                      // The callback refers to the job's State, which does not outlast the job, so
                      // it is taken off again below.
                      Db->OnOperationProgress = [&State](QObject *, int Percent) { State.Percent = Percent; };
                      // Each step has its own try block: a failure in one does not skip the next,
                      // and the callback is removed in each case.
                      try {
                        Db->Open();
                      } catch (...) {
                      }
                      try {
                        Db->Compact();
                      } catch (...) {
                      }
                      try {
                        Db->FlushFile();
                      } catch (...) {
                      }
                      Db->OnOperationProgress = nullptr;
                    });
    // Leaves the finished gauge in view for 0.3 seconds before it is hidden and reset.
    QThread::msleep(300);
    PBar->hide();
    PBar->setValue(0);
  }
  hide();
  QCoreApplication::processEvents();
  const int64_t After = FCache ? FCache->GetThumbDBFileSize() : 0;
  // A file that went from 40 MB to 31.5 MB is reported as "31.50" with "8.50" saved.
  Messager->MessageDlg(FillMessageArgs(Text(Texts, 1), MegaBytes(After), MegaBytes(Before - After)), mtInformation,
                       mbOKOnly);
  accept();
}

void TThumbnailDatabaseManager::BntEmptyClick() {
  auto *Texts = findChild<TMyStringCollection10 *>();
  if (Messager->MessageDlg(Text(Texts, 2), mtConfirmation, mbOKCancel) != mrOk)
    return;
  SetBusy(true);
  if (!FCache) {
    reject();
    return;
  }
  // Taken before CloseAll, as the name is needed both to delete the file and to create the new one
  // in its place.
  const QString FileName = FCache->FileName();
  FCache->CloseAll();
  const bool Deleted = DeleteDBFile(FileName);
  // A file that was already missing is no failure; the new database is created all the same.
  if (!Deleted && QFileInfo::exists(FileName)) {
    Messager->MessageDlg(Text(Texts, 4), mtError, mbOKOnly);
    reject();
    return;
  }
  FCache->CreateThumbDB(FileName, 2);
  // The thumbnail size was stored in the deleted database and has to be written to the new one.
  // Its index is found from the width that the cache still holds.
  FCache->StoreDBThumbnailSize(ThumbnailSizeIndexOfWidth(FCache->ThumbnailWidth));
  FCache->CloseAll();
  Messager->MessageDlg(FillMessageArgs(Text(Texts, 3), MegaBytes(FCache->GetThumbDBFileSize())), mtInformation,
                       mbOKOnly);
  accept();
}

void TThumbnailDatabaseManager::BntCancelClick() {
  reject();
}

void TThumbnailDatabaseManager::BntOpenClick() {
  if (!FCache)
    return;
  const QString Folder = QFileInfo(FCache->FileName()).absolutePath();
  // OpenFolder can be replaced from outside, even by an empty function, so it is tested before the
  // call.
  if (FolderExistsQuiet(Folder) && OpenFolder)
    OpenFolder(Folder);
}
