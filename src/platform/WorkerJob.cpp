#include "platform/WorkerJob.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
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
  // Asynchronous: the process reports its end and errors by signal into this thread's own loop,
  // and a short timer looks at Cancel and the time limit meanwhile.
  QEventLoop Loop;
  QProcess P;
  P.setProgram(Program);
  P.setArguments(Arguments);
  P.setStandardInputFile(QProcess::nullDevice());
  P.setStandardOutputFile(QProcess::nullDevice());
  P.setStandardErrorFile(QProcess::nullDevice());
  bool Failed = false, Stopped = false;
  QObject::connect(&P, &QProcess::finished, &Loop, &QEventLoop::quit);
  QObject::connect(&P, &QProcess::errorOccurred, &Loop, [&](QProcess::ProcessError E) {
    if (E == QProcess::FailedToStart) {
      Failed = true;
      Loop.quit();
    }
  });
  QElapsedTimer Clock;
  QTimer Watch;
  Watch.setInterval(20);
  QObject::connect(&Watch, &QTimer::timeout, &Loop, [&] {
    if (P.state() == QProcess::Running &&
        (State.Cancelled || (TimeoutMs >= 0 && Clock.elapsed() >= TimeoutMs))) {
      Stopped = true;
      P.kill();
    }
  });
  Clock.start();
  Watch.start();
  P.start();
  if (!Failed && P.state() != QProcess::NotRunning)
    Loop.exec();
  Watch.stop();
  if (Failed || Stopped || P.exitStatus() != QProcess::NormalExit)
    return -1;
  return P.exitCode();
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
    Shared->Work = nullptr;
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
  if (FWindow && Percent != FShownPercent) {
    FShownPercent = Percent;
    // Unknown progress: a busy bar.
    FBar->setRange(0, Percent < 0 ? 0 : 100);
    if (Percent >= 0)
      FBar->setValue(Percent);
  }
}

void TWorkerJob::ShowWindow() {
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
    Job->deleteLater();
    if (OnDone)
      OnDone(Cancelled);
  };
  Job->Begin(true);
}

bool TWorkerJob::Run(QWidget *Context, const TOptions &Options, const TWork &Work) {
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
    QCoreApplication::processEvents(Job.FWindow ? Flags : Flags | QEventLoop::ExcludeUserInputEvents);
    std::unique_lock<std::mutex> Lock(Job.FShared->Mutex);
    Job.FShared->Ended.wait_for(Lock, std::chrono::milliseconds(20), [&] { return bool(Job.FShared->Done); });
    Lock.unlock();
    Job.Poll();
  }
  return !Cancelled;
}
