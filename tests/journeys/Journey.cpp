/*
 * Runs the program and a simulated user in one test process, on two threads. SetUp points HOME and
 * the XDG folders into a new temporary folder, so photos and preset settings are made after it and
 * before Run. Run keeps the program's event loop on the main thread while the script plays on a
 * second one. The script's looks at widgets go through OnGui, which queues a step to the program's
 * thread and blocks until it is done or has opened a nested loop.
 */
#include "Journey.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "TestUtils.h"
#include "app/Application.h"
#include "settings/AssociationBackend.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/ProgramStart.h"
#include "settings/SettingsFile.h"
#include "platform/Messager.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"

namespace journey {

namespace {

constexpr int AnswerMs = 30000;

void SetEnv(const char *Name, const QString &Value) {
  qputenv(Name, QFile::encodeName(Value));
}

} // namespace

// ---- Set-up

TJourney::TJourney() = default;
TJourney::~TJourney() = default;

void TJourney::SetUp() {
  // A fresh HOME per journey, also when one process runs several.
  QByteArray Root = QFile::encodeName(twtest::TestRoot() + QStringLiteral("/jXXXXXX"));
  // mkdtemp writes the unique name over the X's in place, so Root holds the real path only after
  // this call.
  ASSERT_NE(mkdtemp(Root.data()), nullptr);
  FRoot = QFile::decodeName(Root);
  Home = FRoot + QStringLiteral("/home");
  SetEnv("HOME", Home);
  SetEnv("XDG_CONFIG_HOME", Home + QStringLiteral("/.config"));
  SetEnv("XDG_DATA_HOME", Home + QStringLiteral("/.local/share"));
  SetEnv("XDG_CACHE_HOME", Home + QStringLiteral("/.cache"));
  SetEnv("XDG_RUNTIME_DIR", FRoot + QStringLiteral("/run"));
  for (const char *Sub : {"/home/.config", "/home/.local/share", "/home/.cache", "/run"})
    QDir().mkpath(FRoot + QLatin1String(Sub));
  // The XDG rules want the runtime folder open to its owner alone (0700).
  QFile::setPermissions(FRoot + QStringLiteral("/run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ProgramFile = HelperFile(QStringLiteral("tallowick"));
  // The user answers the program's dialogs with the mouse, also on the offscreen platform.
  SetModalDialogsOffscreen(true);
}

void TJourney::TearDown() {
  // A journey that never called Run, or failed before it, has no FStart.
  if (FStart)
    FStart->Finish();
  FStart.reset();
  SetModalDialogsOffscreen(false);
}

QString TJourney::Folder(const QString &Name) {
  const QString F = Home + u'/' + Name;
  QDir().mkpath(F);
  return F + u'/';
}

void TJourney::MakeImage(const QString &FileName, const QColor &Color, int Width, int Height) {
  QImage I(Width, Height, QImage::Format_RGB32);
  I.fill(Color);
  QPainter P(&I);
  // A 4-pixel pen is centred on its line, so the inset of 2 puts the frame on the outermost 4
  // pixels. At a width of 320 it covers columns 0 to 3 and 316 to 319.
  P.setPen(QPen(Qt::black, 4));
  P.drawRect(I.rect().adjusted(2, 2, -2, -2));
  P.end();
  ASSERT_TRUE(I.save(FileName, nullptr, 95)) << FileName.toStdString();
}

QColor TJourney::PhotoColor(int Number) {
  static const QColor Colors[] = {{220, 30, 30},  {30, 200, 40},  {30, 50, 220},
                                  {230, 220, 30}, {200, 40, 200}, {30, 200, 210}};
  // Six colours, then they repeat: photo 7 gives (7 - 1) % 6 = 0, the red of photo 1.
  return Colors[(Number - 1) % std::size(Colors)];
}

QString TJourney::PhotoName(int Number) {
  return QStringLiteral("a%1.%2").arg(Number).arg(Number % 2 ? QStringLiteral("jpg") : QStringLiteral("png"));
}

QString TJourney::MakePhotos(const QString &Name, int Count) {
  const QString F = Folder(Name);
  for (int I = 1; I <= Count; ++I)
    MakeImage(F + PhotoName(I), PhotoColor(I));
  return F;
}

void TJourney::PresetSettings(const std::function<void(TProgramSettings &)> &Adjust) {
  const QString Config = SelectSettingsFolder(ExeFolder(), GetOSClass(), GetAppDataFolder());
  // Adjust changes what was loaded, so settings it does not touch keep their loaded values.
  TLoadedSettings L =
      LoadSettingsFile({Config, ExeFolder(), DataFolder()}, QLocale::system(), AssociationBackend());
  Adjust(*L.Settings);
  ASSERT_TRUE(SaveSettingsFile(Config, *L.Settings));
}

void TJourney::Run(const QStringList &Args, const std::function<void()> &Script) {
  auto *App = qobject_cast<TApplication *>(QCoreApplication::instance());
  ASSERT_NE(App, nullptr);
  // A second run of one journey starts the program again: the first one ends before.
  if (FStart)
    FStart->Finish();
  FStart.reset();
  FStart = std::make_unique<TProgramStart>();
  ASSERT_FALSE(FStart->HandsOver());
  FStart->Run(*App, Args);

  std::atomic<bool> Done{false};
  QEventLoop Loop;
  // The script blocks while it waits, so it cannot share the thread that runs the program's loop.
  std::thread User([&] {
    Script();
    // Whatever the script left open (a dialog, a menu, full screen) is closed, so that the
    // program's loop ends where it began.
    for (int I = 0; I < 10; ++I) {
      // One pop-up or modal widget is closed per round, pop-ups first; other windows go only when
      // neither is left. The rounds stop early once nothing was open, and after ten at the latest.
      bool Open = false;
      OnGui([&Open] {
        if (QWidget *P = QApplication::activePopupWidget()) {
          P->close();
          Open = true;
        } else if (QWidget *M = QApplication::activeModalWidget()) {
          M->close();
          Open = true;
        } else {
          for (QWidget *W : QApplication::topLevelWidgets())
            if (W->isVisible() && W != MainWin && W->isWindow() && !qobject_cast<QMenu *>(W)) {
              W->close();
              Open = true;
            }
        }
      });
      if (!Open)
        break;
      Pause(100);
    }
    // Done is set before the quit is queued. The other way round, the loop below could return,
    // find Done still false and enter exec() again with nothing left to end it.
    Done = true;
    QMetaObject::invokeMethod(
        &Loop, [&Loop] { Loop.quit(); }, Qt::QueuedConnection);
  });
  // The program's loop, as main() runs it; a quit by the program (its last window closed) comes
  // back here while the user still looks.
  while (!Done)
    Loop.exec();
  User.join();
}

// ---- The user's thread

void TJourney::OnGui(const std::function<void()> &Fn) {
  // Shared by the step, its watch timer and the waiting caller, because the step may still be
  // running after the caller has gone on.
  struct TState {
    QSemaphore Answered;
    std::atomic<bool> Done{false};
    int Level = 0;
  };
  auto St = std::make_shared<TState>();
  // A step that opens a modal loop has been taken once that loop runs.
  auto WatchPtr = std::make_shared<std::function<void()>>();
  *WatchPtr = [St, W = std::weak_ptr<std::function<void()>>(WatchPtr)] {
    if (St->Done)
      return;
    // If the step began at loop level 1 and opened a dialog with exec(), the timer fires at level
    // 2 and frees the caller while Fn is still inside the dialog.
    if (QThread::currentThread()->loopLevel() > St->Level) {
      St->Answered.release();
      return;
    }
    // The function holds itself only weakly, as a strong pointer would be a cycle that is never
    // freed. The queued step keeps it alive while Fn runs.
    if (auto Again = W.lock())
      QTimer::singleShot(10, qApp, *Again);
  };
  QMetaObject::invokeMethod(
      qApp,
      [St, Fn, WatchPtr] {
        St->Level = QThread::currentThread()->loopLevel();
        // Set before Fn, since a modal Fn does not return until its loop ends; the timer can fire
        // only from that inner loop.
        QTimer::singleShot(10, qApp, *WatchPtr);
        Fn();
        St->Done = true;
        St->Answered.release();
      },
      Qt::QueuedConnection);
  if (!St->Answered.tryAcquire(1, AnswerMs))
    ADD_FAILURE() << "the program did not answer for " << AnswerMs / 1000 << " s";
}

void TJourney::Pause(int Ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

// Check must not call OnGui itself: it would block the very thread that has to answer.
bool TJourney::WaitUntil(const std::function<bool()> &Check, int Ms) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  for (;;) {
    auto Holds = std::make_shared<std::atomic<bool>>(false);
    OnGui([Holds, Check] { *Holds = Check(); });
    if (*Holds)
      return true;
    // The time is looked at after the check, so Check is tried at least once even with Ms = 0.
    if (std::chrono::steady_clock::now() > End)
      return false;
    Pause(30);
  }
}

bool TJourney::Eventually(const std::function<bool()> &Check, int Ms) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  for (;;) {
    if (Check())
      return true;
    if (std::chrono::steady_clock::now() > End)
      return false;
    Pause(50);
  }
}

} // namespace journey
