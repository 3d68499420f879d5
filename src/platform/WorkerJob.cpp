/*
 * Runs long work on a pool thread while the GUI thread polls its state. Begin hands the callable
 * to the pool together with a shared state. Poll, driven by a timer after Start or by the loop in
 * Run, reads that state, reports progress or shows the window, and delivers the end. Atomics carry
 * percent, cancel and done between the threads; the mutex and condition variable serve to wake Run
 * early.
 */
#include "platform/WorkerJob.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

int TWorkerJob::ProgressDelayMs = 1000;

int RunJobProgram(const QString &Program, const QStringList &Arguments, int TimeoutMs, TJobState &State) {
  if (Program.isEmpty())
    return -1;
  // Started and waited for without an event loop: the end is polled with waitpid, so the wait
  // holds its limit on any thread, with or without an application object.
  std::vector<QByteArray> Args;
  Args.push_back(QFile::encodeName(Program));
  for (const QString &A : Arguments)
    Args.push_back(A.toLocal8Bit());
  // These pointers lead into the buffers of Args, which must stay untouched until the spawn call
  // has returned.
  std::vector<char *> Argv;
  for (QByteArray &A : Args)
    Argv.push_back(A.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Files;
  posix_spawn_file_actions_init(&Files);
  for (int Fd : {0, 1, 2})
    posix_spawn_file_actions_addopen(&Files, Fd, "/dev/null", Fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t Pid = -1;
  const int Started = posix_spawnp(&Pid, Argv[0], &Files, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Files);
  if (Started != 0)
    return -1;
  QElapsedTimer Clock;
  Clock.start();
  int Status = 0;
  bool Stopped = false;
  // Naps last 1, 2, 4, 8, 16 and then 20 ms, so a short program is noticed quickly and a long one
  // costs little polling.
  for (int Nap = 1;; Nap = std::min(Nap * 2, 20)) {
    const pid_t Done = waitpid(Pid, &Status, WNOHANG);
    if (Done == Pid)
      break;
    if (Done < 0 && errno != EINTR)
      return -1;
    // After the kill the loop goes on until waitpid has collected the process, so no zombie
    // remains; Stopped keeps the signal from being sent twice.
    if (!Stopped && (State.Cancelled || (TimeoutMs >= 0 && Clock.elapsed() >= TimeoutMs))) {
      Stopped = true;
      kill(Pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(Nap));
  }
  if (Stopped || !WIFEXITED(Status))
    return -1;
  return WEXITSTATUS(Status);
}

struct TWorkerJob::TShared {
  TJobState State;
  TWork Work;
  std::atomic<bool> Done{false};
  std::mutex Mutex;
  std::condition_variable Ended;
};

TWorkerJob::TWorkerJob(QWidget *Context, TOptions Options, TWork Work)
    : FContext(Context), FOptions(std::move(Options)), FShared(std::make_shared<TShared>()),
      FClock(std::make_unique<QElapsedTimer>()) {
  FShared->Work = std::move(Work);
}

TWorkerJob::~TWorkerJob() {
  // Work still running finishes unobserved; work that can stop, stops.
  FShared->State.Cancelled = !FShared->Done;
  delete FWindow;
}

void TWorkerJob::Begin(bool PollTimer) {
  FClock->start();
  if (PollTimer) {
    FPoll = new QTimer(this);
    FPoll->setInterval(25);
    connect(FPoll, &QTimer::timeout, this, [this] { Poll(); });
    FPoll->start();
  }
  // The work holds its state, so it may outlive the job.
  QThreadPool::globalInstance()->start([Shared = FShared] {
    try {
      Shared->Work(Shared->State);
    } catch (...) {
    }
    // Destroys this copy of the callable and its captures on the worker thread, before the end is
    // published.
    Shared->Work = nullptr;
    // Done changes under the mutex so that the notification cannot fall between the check and the
    // sleep of the wait in Run.
    const std::lock_guard<std::mutex> Lock(Shared->Mutex);
    Shared->Done = true;
    Shared->Ended.notify_all();
  });
}

void TWorkerJob::Poll() {
  if (FEnded)
    return;
  const int Percent = FShared->State.Percent;
  if (FShared->Done) {
    // Set before any callback: one that lets events through may enter Poll again, and must not
    // deliver the end twice.
    FEnded = true;
    if (FPoll)
      FPoll->stop();
    if (FOptions.OnProgress && Percent != FShownPercent)
      FOptions.OnProgress(Percent);
    delete FWindow;
    if (FOnDone)
      FOnDone(FShared->State.Cancelled);
    return;
  }
  if (FOptions.OnProgress) {
    if (Percent != FShownPercent)
      FOptions.OnProgress(FShownPercent = Percent);
    return;
  }
  if (!FWindow && FClock->elapsed() >= ProgressDelayMs)
    ShowWindow();
  // FShownPercent stays at -2 until the window exists, so the first pass fills the bar. With 40
  // percent reached when the window appears, the same call sets the range to 0..100 and the value
  // to 40.
  if (FWindow && Percent != FShownPercent) {
    FShownPercent = Percent;
    // Unknown progress: a busy bar.
    FBar->setRange(0, Percent < 0 ? 0 : 100);
    if (Percent >= 0)
      FBar->setValue(Percent);
  }
}

void TWorkerJob::ShowWindow() {
  // The dialog is a child of that window and may be destroyed with it. FWindow is a QPointer and
  // then turns null, so FBar may be used only while FWindow is set.
  auto *W = new QDialog(FContext ? FContext->window() : QApplication::activeWindow(),
                        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  W->setObjectName(QStringLiteral("JobProgress"));
  W->setAttribute(Qt::WA_DeleteOnClose, false);
  W->setWindowModality(Qt::ApplicationModal);
  W->setWindowTitle(FOptions.Caption);
  auto *Text = new QLabel(FOptions.Caption, W);
  FBar = new QProgressBar(W);
  FBar->setObjectName(QStringLiteral("PBar"));
  FBar->setMinimumWidth(300);
  auto *L = new QVBoxLayout(W);
  L->addWidget(Text);
  L->addWidget(FBar);
  if (FOptions.Cancellable) {
    FCancel = new QPushButton(QStringLiteral("Cancel"), W);
    FCancel->setObjectName(QStringLiteral("BntCancel"));
    connect(FCancel, &QPushButton::clicked, this, [this] {
      FShared->State.Cancelled = true;
      FCancel->setEnabled(false);
    });
    auto *Row = new QHBoxLayout;
    Row->addStretch(1);
    Row->addWidget(FCancel);
    L->addLayout(Row);
  }
  // Escape and closing the window stop the work when it can stop; nothing else.
  connect(W, &QDialog::rejected, this, [this] {
    if (FOptions.Cancellable)
      FShared->State.Cancelled = true;
    // Rejecting has hidden the dialog. It comes back because a cancel is only a request and the
    // work may still be running.
    if (FWindow && !FEnded)
      FWindow->show();
  });
  FWindow = W;
  W->show();
}

void TWorkerJob::Start(QWidget *Context, TOptions Options, TWork Work,
                       std::function<void(bool Cancelled)> OnDone) {
  auto *Job = new TWorkerJob(Context, std::move(Options), std::move(Work));
  Job->setParent(Context);
  Job->FOnDone = [Job, OnDone = std::move(OnDone)](bool Cancelled) {
    // Poll is still running on this job, and this lambda is stored in it, so the deletion waits
    // for the event loop. It also frees a job that has no Context as parent.
    Job->deleteLater();
    if (OnDone)
      OnDone(Cancelled);
  };
  Job->Begin(true);
}

bool TWorkerJob::Run(QWidget *Context, const TOptions &Options, const TWork &Work) {
  // On this path Options plays no part: no window is shown and OnProgress is not called.
  if (!qApp || QThread::currentThread() != qApp->thread()) {
    TJobState State;
    Work(State);
    return !State.Cancelled;
  }
  TWorkerJob Job(Context, Options, Work);
  bool Cancelled = false;
  Job.FOnDone = [&](bool C) { Cancelled = C; };
  Job.Begin(false);
  // Repaints go on; timers, sockets and (until the progress window shows) user input wait, as
  // they would for work on this thread.
  const auto Flags = QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers;
  while (!Job.FEnded) {
    // Input is let in once the window exists, so that Cancel can be clicked; its modality keeps
    // the other windows out of reach.
    QCoreApplication::processEvents(Job.FWindow ? Flags : Flags | QEventLoop::ExcludeUserInputEvents);
    std::unique_lock<std::mutex> Lock(Job.FShared->Mutex);
    Job.FShared->Ended.wait_for(Lock, std::chrono::milliseconds(20), [&] { return bool(Job.FShared->Done); });
    // Poll runs the caller's callbacks; with the mutex still held, the worker could not publish
    // its end meanwhile.
    Lock.unlock();
    Job.Poll();
  }
  return !Cancelled;
}
