// twbench rename [--engine] [--desc] FOLDER TEMPLATE PAIRS: FOLDER's files (not its sub-folders)
// renamed by the rename page's run with TEMPLATE, as the run window's timer does it: the window
// shown offscreen, no questions. --engine runs the walk without the window; --desc lists the
// files in descending natural order (a renumbering then moves files aside). The wall time and
// the row counts go to stdout, every rename made ("old\tnew" lines, in order, moves aside
// included) to PAIRS.

#include <cstdio>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "batch/BatchRenameDialog.h"
#include "batch/BatchTypes.h"
#include "batch/RenameRun.h"
#include "platform/RenameSeam.h"
#include "platform/base/strnatcmp.h"

namespace {

// CPU time of the process in ms (user and system): steadier than wall time on a loaded machine.
double CpuMs() {
  timespec T;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return double(T.tv_sec) * 1e3 + double(T.tv_nsec) / 1e6;
}

// The disk, noting every rename made (moves aside included), for the peers to repeat.
class TRecordingSeam final : public TRenameSeam {
public:
  std::vector<std::pair<QString, QString>> Done;
  TEntry Exists(const QString &Path) override { return DiskRenameSeam().Exists(Path); }
  bool SameFile(const QString &A, const QString &B) override { return DiskRenameSeam().SameFile(A, B); }
  bool Rename(const QString &From, const QString &To) override {
    if (!DiskRenameSeam().Rename(From, To))
      return false;
    Done.emplace_back(From, To);
    return true;
  }
  QStringList List(const QString &Folder) override { return DiskRenameSeam().List(Folder); }
};

} // namespace

int Rename(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  QStringList Args = App.arguments().mid(2);
  const bool Engine = Args.removeAll(QStringLiteral("--engine")) > 0;
  const bool Descending = Args.removeAll(QStringLiteral("--desc")) > 0;
  if (Args.size() != 3) {
    std::fprintf(stderr, "usage: twbench rename [--engine] [--desc] FOLDER TEMPLATE PAIRS\n");
    return 2;
  }
  const QString Folder = QFileInfo(Args[0]).absoluteFilePath();
  if (!QFileInfo(Folder).isDir()) {
    std::fprintf(stderr, "twbench rename: no folder %s\n", qPrintable(Folder));
    return 1;
  }
  QStringList Names = QDir(Folder).entryList(QDir::Files, QDir::NoSort);
  std::sort(Names.begin(), Names.end(), [Descending](const QString &A, const QString &B) {
    const int C = NatCompareText(A.toUpper(), B.toUpper());
    return Descending ? C > 0 : C < 0;
  });
  TInputNode Root;
  for (const QString &Name : Names) {
    TMyFileObject E;
    E.Path = Folder + QLatin1Char('/') + Name;
    E.Name = Name;
    Root.Add(E);
  }
  TRenameChoices C;
  C.Template = Args[1];

  TRecordingSeam Fs;
  Fs.Done.reserve(size_t(Names.size()) * 2);
  int Rows[4] = {};
  const auto Record = [&](const TRenameRow &R) {
    if (R.Kind >= 0 && R.Kind <= 3)
      ++Rows[R.Kind];
  };
  QElapsedTimer T;
  double Cpu = 0;
  if (Engine) {
    TRenameCallbacks Callbacks;
    Callbacks.AddResultRow = Record;
    TRenameRun Run(C, Callbacks, Fs);
    T.start();
    Cpu = CpuMs();
    Run.ProcessInputList(Root);
  } else {
    TBatchRenameDialog Dialog;
    Dialog.FileCount = Root.FileCount();
    TRenameCallbacks Callbacks = Dialog.Callbacks();
    const auto Show = Callbacks.AddResultRow;
    Callbacks.AddResultRow = [&](const TRenameRow &R) {
      Record(R);
      Show(R);
    };
    TRenameRun Run(C, Callbacks, Fs);
    Dialog.Job = [&] { Run.ProcessInputList(Root); };
    Dialog.show();
    QCoreApplication::processEvents();
    T.start();
    Cpu = CpuMs();
    Dialog.Timer1Timer();
  }
  const double Ms = double(T.nsecsElapsed()) / 1e6;
  Cpu = CpuMs() - Cpu;
  std::printf("rename: %d files (%s%s) in %.1f ms, cpu %.1f ms (renamed %d, failed %d, skipped %d)\n",
              int(Names.size()), Engine ? "engine" : "dialog", Descending ? ", descending" : "", Ms, Cpu,
              Rows[1], Rows[2], Rows[3]);
  QByteArray Pairs;
  for (const auto &[From, To] : Fs.Done)
    Pairs += QFile::encodeName(From) + '\t' + QFile::encodeName(To) + '\n';
  QFile Out(Args[2]);
  if (!Out.open(QIODevice::WriteOnly | QIODevice::Truncate) || Out.write(Pairs) != Pairs.size()) {
    std::fprintf(stderr, "twbench rename: cannot write %s\n", qPrintable(Args[2]));
    return 1;
  }
  return 0;
}
