#pragma once
// TWorkerJob: long work started from a window, run on a worker thread while the window's thread
// keeps serving events (repaints, timers). The work never touches widgets: it reports its percent
// and reads a cancel request through its TJobState. A job that lasts longer than ProgressDelayMs
// shows a small modal progress window over its window (with Cancel when the work can stop),
// unless the caller shows the progress itself (OnProgress). The end is delivered on the window's
// thread. Start and Run are called on the GUI thread.

#include <atomic>
#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QDialog;
class QElapsedTimer;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

// Shared by the work (any thread) and its window.
struct TJobState {
  // 0..100, or -1 while unknown.
  std::atomic<int> Percent{-1};
  std::atomic<bool> Cancelled{false};
};

// Runs Program (looked up in PATH) with Arguments (no shell, no input, output discarded) and
// waits for its end by polling, on any thread and without an event loop or application object:
// its exit code, or -1 when it cannot start, crashes, outlives TimeoutMs (below 0: no limit) or
// State is cancelled; the program is killed in the last two cases.
int RunJobProgram(const QString &Program, const QStringList &Arguments, int TimeoutMs, TJobState &State);

class TWorkerJob : public QObject {
  Q_OBJECT

public:
  using TWork = std::function<void(TJobState &State)>;
  struct TOptions {
    // The progress window's title and text.
    QString Caption;
    // Cancel in the progress window.
    bool Cancellable = false;
    // When set, no progress window: the percent goes here (window's thread) as it changes.
    std::function<void(int Percent)> OnProgress;
  };

  // Starts Work; OnDone(cancelled) runs on the window's thread once Work returned. Destroying
  // Context first asks the work to stop and drops the result.
  static void Start(QWidget *Context, TOptions Options, TWork Work,
                    std::function<void(bool Cancelled)> OnDone);
  // Context: the window the progress window stands over (nullptr: the active window).
  // Runs Work and returns once it returned; meanwhile the window's thread serves events and user
  // input reaches only the progress window. False when cancelled. Work runs at once on a thread
  // other than the GUI thread, or without an application.
  static bool Run(QWidget *Context, const TOptions &Options, const TWork &Work);

  // How long a job runs before its progress window shows.
  static int ProgressDelayMs;

  ~TWorkerJob() override;

private:
  struct TShared;
  TWorkerJob(QWidget *Context, TOptions Options, TWork Work);
  void Begin(bool PollTimer);
  void Poll();
  void ShowWindow();

  QPointer<QWidget> FContext;
  TOptions FOptions;
  std::shared_ptr<TShared> FShared;
  std::function<void(bool Cancelled)> FOnDone;
  QTimer *FPoll = nullptr;
  std::unique_ptr<QElapsedTimer> FClock;
  QPointer<QDialog> FWindow;
  QProgressBar *FBar = nullptr;
  QPushButton *FCancel = nullptr;
  int FShownPercent = -2;
  bool FEnded = false;
};
