// The conversion walk: numbering restarts per folder unless numbering runs on, output
// sub-folders are made one level at a time, and a name this run already wrote takes the next
// number instead of replacing that output.

#include "batch/ConvertRun.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include "batch/BatchTypes.h"
#include "batch/ConvertChain.h"
#include "batch/ConvertFile.h"
#include "batch/RenameRun.h"
#include "platform/base/TextFormat.h"

namespace {

QString WithSlash(const QString &Folder) {
  return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

} // namespace

struct TConvertRun::TInFlight {
  std::shared_ptr<TBatchConverter::TFileRun> Run;
  QString FullTarget;
  std::unique_ptr<TConvertWork> Work;
  bool Done = false; // guarded by FLock
};

TConvertRun::TConvertRun(TBatchConverter &Converter) : FConverter(Converter) {}

TConvertRun::~TConvertRun() {
  // Normally empty: ProcessInputList completes every file it started.
  if (FPool)
    FPool->waitForDone();
}

void TConvertRun::ProcessMessages() {
  if (FConverter.Callbacks().ProcessMessages)
    FConverter.Callbacks().ProcessMessages();
}

bool TConvertRun::Stop() {
  return FConverter.IsCancelled();
}

void TConvertRun::Restart() {
  const TConvertChoices &C = FConverter.Choices();
  if (!C.ContinueSN)
    FConverter.Counter = static_cast<int>(std::nearbyint(C.StartFromNO)) - 1;
}

void TConvertRun::ProcessInputList(const TInputNode &Root) {
  const TConvertChoices &C = FConverter.Choices();
  FConverter.OverwriteAnswer = 0;
  FConverter.Counter = static_cast<int>(std::nearbyint(C.StartFromNO)) - 1;
  FConverter.OutputRoot = C.SaveInSourceFolder ? QString() : WithSlash(C.OutputFolder);
  FConverter.CanCropLossless();
  FConverter.CheckWatermark();
  if (Threads > 1) {
    FPool = std::make_unique<QThreadPool>();
    FPool->setMaxThreadCount(Threads);
  }
  for (int I = 0; I < Root.Count(); ++I) {
    if (Stop())
      break;
    ProcessMessages();
    const TInputNode &Node = *Root.Child(I);
    if (Node.Entry.IsFolder)
      ProcessFolder(Node, Node.Entry.Name, FConverter.OutputRoot + Node.Entry.Name);
    else
      ProcessFile(Node, FConverter.OutputRoot);
  }
  Drain();
}

void TConvertRun::ProcessFolderEntry(const TInputNode &Node, const QString &RelativePath) {
  const TConvertChoices &C = FConverter.Choices();
  const QString &Root = FConverter.OutputRoot;
  for (int I = 0; I < Node.Count(); ++I) {
    if (Stop())
      return;
    ProcessMessages();
    const TInputNode &Child = *Node.Child(I);
    if (Child.Entry.IsFolder) {
      const QString Relative = RelativePath + QLatin1Char('/') + Child.Entry.Name;
      ProcessFolder(Child, Relative, Root + Relative);
    } else {
      const bool Structure = C.FolderStructure && !C.SaveInSourceFolder;
      ProcessFile(Child, Structure ? Root + RelativePath + QLatin1Char('/') : Root);
    }
  }
}

void TConvertRun::ProcessFile(const TInputNode &Node, const QString &Folder) {
  const TConvertChoices &C = FConverter.Choices();
  const QString &Source = Node.Entry.Path;
  const auto FullPath = [&](const QString &Name) {
    return C.SaveInSourceFolder ? QFileInfo(Source).path() + QLatin1Char('/') + Name : Folder + Name;
  };
  QString Name = FConverter.OutputNameOf(Source);
  // A template name must stay a file name in the output folder, as on the rename page.
  if (C.UseRename && !TRenameRun::IsValidName(Name)) {
    FailFile(Source, FullPath(Name),
             FConverter.Texts().S22 + QStringLiteral(": ") + FillMessageArgs(TRenameTexts().BadName, Name));
    return;
  }
  WaitForTarget(FullPath(Name));
  // A restarted counter must not make the run replace its own output: the next free number.
  if (C.UseRename && C.Template.contains(QLatin1Char('#')))
    while (FConverter.WroteInThisRun(FullPath(Name))) {
      Name = FConverter.BuildTemplateName(Source, C.Template);
      WaitForTarget(FullPath(Name));
    }
  const QString Target = C.SaveInSourceFolder ? Name : Folder + Name;
  // The question about an existing output comes after the rows before it are final: the user
  // sees what was written before answering (Cancel ends the run there).
  if (C.AskBeforeOverwrite && QFileInfo::exists(FullPath(Name)))
    Drain();
  if (!FPool || !FConverter.CanRunOnWorker(Source)) {
    Drain();
    if (FConverter.ConvertFile(Source, Target))
      ++Converted;
    return;
  }
  Dispatch(Source, Target, FullPath(Name));
}

void TConvertRun::Dispatch(const QString &Source, const QString &Target, const QString &FullTarget) {
  if (static_cast<int>(FInFlight.size()) >= Threads)
    CompleteFront();
  auto J = std::make_unique<TInFlight>();
  J->Run = FConverter.BeginFile(Source, Target);
  J->FullTarget = FullTarget;
  TInFlight *Job = J.get();
  if (TBatchConverter::Ended(*J->Run)) {
    J->Done = true;
  } else {
    if (FFreeWorks.empty())
      FFreeWorks.push_back(std::make_unique<TConvertWork>());
    J->Work = std::move(FFreeWorks.back());
    FFreeWorks.pop_back();
    FPool->start([this, Job] {
      FConverter.RunOnWorker(*Job->Run, *Job->Work);
      {
        std::lock_guard<std::mutex> L(FLock);
        Job->Done = true;
      }
      FDone.notify_all();
    });
  }
  FInFlight.push_back(std::move(J));
}

// Waits for the oldest file in work, letting events through, and completes its row.
void TConvertRun::CompleteFront() {
  if (FInFlight.empty())
    return;
  TInFlight &J = *FInFlight.front();
  for (;;) {
    {
      std::unique_lock<std::mutex> L(FLock);
      if (FDone.wait_for(L, std::chrono::milliseconds(20), [&J] { return J.Done; }))
        break;
    }
    ProcessMessages();
  }
  if (FConverter.FinishFile(*J.Run))
    ++Converted;
  if (J.Work)
    FFreeWorks.push_back(std::move(J.Work));
  FInFlight.pop_front();
}

void TConvertRun::Drain() {
  while (!FInFlight.empty())
    CompleteFront();
}

void TConvertRun::WaitForTarget(const QString &FullTarget) {
  for (;;) {
    bool Pending = false;
    for (const auto &J : FInFlight)
      Pending = Pending || J->FullTarget == FullTarget;
    if (!Pending)
      return;
    CompleteFront();
  }
}

void TConvertRun::ProcessFolder(const TInputNode &Node, const QString &RelativePath, const QString &OutputPath) {
  const TConvertChoices &C = FConverter.Choices();
  if (C.SaveInSourceFolder) {
    Restart();
    ProcessFolderEntry(Node, RelativePath);
    Restart();
  } else if (C.FolderStructure) {
    QString Why;
    if (!QFileInfo(OutputPath).isDir()) {
      if (::mkdir(QFile::encodeName(OutputPath).constData(), 0777) == 0)
        FoldersCreated = true;
      else
        Why = QString::fromLocal8Bit(std::strerror(errno));
    }
    Restart();
    if (QFileInfo(OutputPath).isDir())
      ProcessFolderEntry(Node, RelativePath);
    else
      FailFolder(Node, OutputPath,
                 FConverter.Texts().S22 + QStringLiteral(": ") +
                     FillMessageArgs(FConverter.Texts().FolderNotMade, OutputPath) +
                     (Why.isEmpty() ? QString() : QStringLiteral(" (") + Why + QLatin1Char(')')));
    Restart();
  } else {
    ProcessFolderEntry(Node, RelativePath);
  }
}

// Every file below a folder whose output folder cannot be made gets a "Failed" row saying so.
void TConvertRun::FailFolder(const TInputNode &Node, const QString &OutputPath, const QString &Failed) {
  for (int I = 0; I < Node.Count(); ++I) {
    if (Stop())
      return;
    const TInputNode &Child = *Node.Child(I);
    if (Child.Entry.IsFolder) {
      FailFolder(Child, OutputPath + QLatin1Char('/') + Child.Entry.Name, Failed);
      continue;
    }
    FailFile(Child.Entry.Path, WithSlash(OutputPath) + FConverter.OutputNameOf(Child.Entry.Path), Failed);
  }
}

// A row that failed before any work: Failed says why.
void TConvertRun::FailFile(const QString &Source, const QString &Target, const QString &Failed) {
  Drain(); // rows stay in input order
  TConvertCallbacks &CB = FConverter.Callbacks();
  if (CB.AddProcessingRow)
    CB.AddProcessingRow(Source, FConverter.Texts().S13, Target);
  if (CB.FinishRow)
    CB.FinishRow(crkSkipped, Source, 0, 0, Failed, Target);
}
