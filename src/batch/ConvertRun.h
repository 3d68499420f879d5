#pragma once
// TConvertRun: the walk of a conversion run over the input tree, in list order: output names
// and numbering, output sub-folders, one TBatchConverter::ConvertFile per file, the cancel check
// and message processing before every entry. Widget-free; one thread.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

class QThreadPool;
class TBatchConverter;
class TConvertWork;
class TInputNode;

class TConvertRun {
public:
  explicit TConvertRun(TBatchConverter &Converter);
  ~TConvertRun();

  // The whole list below Root (Root's children are the top level).
  void ProcessInputList(const TInputNode &Root);
  // The children of the folder entry Node; RelativePath is its path below the output folder,
  // starting with the top-level folder's name.
  void ProcessFolderEntry(const TInputNode &Node, const QString &RelativePath);

  // The run created output folders.
  bool FoldersCreated = false;
  // Files converted (ConvertFile answered true).
  int Converted = 0;
  // Files in work at once (0 or 1: one at a time on the calling thread).
  int Threads = 0;

private:
  void ProcessFile(const TInputNode &Node, const QString &Folder);
  void ProcessFolder(const TInputNode &Node, const QString &RelativePath, const QString &OutputPath);
  void FailFolder(const TInputNode &Node, const QString &OutputPath, const QString &Failed);
  void FailFile(const QString &Source, const QString &Target, const QString &Failed);
  void Restart();
  bool Stop();
  void ProcessMessages();
  // Pooled runs.
  struct TInFlight;
  void Dispatch(const QString &Source, const QString &Target, const QString &FullTarget);
  void CompleteFront();
  void Drain();
  void WaitForTarget(const QString &FullTarget);

  TBatchConverter &FConverter;
  std::deque<std::unique_ptr<TInFlight>> FInFlight;
  std::vector<std::unique_ptr<TConvertWork>> FFreeWorks;
  std::unique_ptr<QThreadPool> FPool;
  std::mutex FLock;
  std::condition_variable FDone;
};
