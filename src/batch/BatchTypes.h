#pragma once
// Types shared by the batch pages and the conversion run: the input-list entry and the tree of
// entries (widget-free; the page's model wraps it, the run walks it), the convert page's choices
// as a plain record, and the callbacks through which a run shows rows and asks questions.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QString>

#include "platform/base/DateTime.h"

class TResizerSettings;

// One entry of an input list; zero-filled when made.
struct TMyFileObject {
  QString Path;      // full path; for a folder of the user's own making just its name
  QString Name;      // the text shown
  bool IsFolder = false;
  int64_t Size = 0;  // 0 for folders
  TDateTime FileDate = 0;  // last change, 0 for folders
  TDateTime DateTaken = 0; // 0 until a date sort fills it
};

// A node of the input tree: the root holds no entry; children stay in list order. A node owns
// its children; Parent is null for the root only.
class TInputNode {
public:
  TInputNode() = default;
  explicit TInputNode(TMyFileObject AEntry) : Entry(std::move(AEntry)) {}
  TInputNode(const TInputNode &) = delete;
  TInputNode &operator=(const TInputNode &) = delete;

  TMyFileObject Entry;

  TInputNode *Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FChildren.size()); }
  TInputNode *Child(int Index) const { return FChildren[static_cast<size_t>(Index)].get(); }
  // Position among the parent's children, -1 for the root.
  int Row() const {
    if (!FParent)
      return -1;
    for (int I = 0; I < FParent->Count(); ++I)
      if (FParent->Child(I) == this)
        return I;
    return -1;
  }
  // Inserts at Index (clamped; -1 appends) and returns the new node.
  TInputNode *Insert(int Index, TMyFileObject AEntry) {
    auto Node = std::make_unique<TInputNode>(std::move(AEntry));
    Node->FParent = this;
    if (Index < 0 || Index > Count())
      Index = Count();
    TInputNode *Result = Node.get();
    FChildren.insert(FChildren.begin() + Index, std::move(Node));
    return Result;
  }
  TInputNode *Add(TMyFileObject AEntry) { return Insert(-1, std::move(AEntry)); }
  // Takes the child at Index out of the tree (its subtree with it).
  std::unique_ptr<TInputNode> Take(int Index) {
    std::unique_ptr<TInputNode> Node = std::move(FChildren[static_cast<size_t>(Index)]);
    FChildren.erase(FChildren.begin() + Index);
    Node->FParent = nullptr;
    return Node;
  }
  void Remove(int Index) { Take(Index); }
  // Removes Count children from Index on (their subtrees with them).
  void Remove(int Index, int Count) {
    FChildren.erase(FChildren.begin() + Index, FChildren.begin() + Index + Count);
  }
  void Clear() { FChildren.clear(); }
  // Puts the children into a new order (a permutation of the current ones).
  void Reorder(const std::vector<int> &NewOrder) {
    std::vector<std::unique_ptr<TInputNode>> Sorted;
    Sorted.reserve(FChildren.size());
    for (int I : NewOrder)
      Sorted.push_back(std::move(FChildren[static_cast<size_t>(I)]));
    FChildren = std::move(Sorted);
  }
  // Files and folders below this node, all levels.
  int FileCount() const { return CountBelow(false); }
  int FolderCount() const { return CountBelow(true); }

private:
  int CountBelow(bool Folders) const {
    int N = 0;
    for (const auto &C : FChildren)
      N += (C->Entry.IsFolder == Folders ? 1 : 0) + C->CountBelow(Folders);
    return N;
  }
  TInputNode *FParent = nullptr;
  std::vector<std::unique_ptr<TInputNode>> FChildren;
};

// Output formats of the convert page's list, in its order.
enum TBatchOutputFormat { bofJPEG = 0, bofBMP = 1, bofGIF = 2, bofPNG = 3, bofJP2 = 4, bofTIFF = 5 };

// The convert page's choices at the press of Convert.
struct TConvertChoices {
  int OutputFormat = bofJPEG;     // OutputFormat list index
  QString OutputFolder;           // checked, absolute; unused when SaveInSourceFolder
  bool SaveInSourceFolder = false;
  bool UseAdvancedOptions = false; // ChkAdvancedOptions
  bool UseRename = false;          // ChkRename
  QString Template = "Image#####"; // NameEdit
  int CaseNo = 0;                  // CaseList: 0 "lower", 1 "UPPER"
  bool AskBeforeOverwrite = true;  // BntAsk
  bool KeepDate = true;            // ChkKeepDataTime
  bool FolderStructure = true;     // ChkFolderStructure
  bool ContinueSN = false;         // ContinueSN
  double StartFromNO = 1;          // StartFromNO (0..100000)
  int ProcessRaw = 2;              // the program setting ProcessRaw, handed to the RAW loader
  QString ShownFile;               // the file the main frame shows (ShownFileReplaced), may be empty
  // The output-format options (IOPara) and the chain's options (AdvancedOptions); not owned.
  TResizerSettings *Settings = nullptr;
};

// Row kinds of the progress dialog.
enum TConvertRowKind {
  crkConverted = 1,
  crkReplaced = 2,
  crkSkipped = 3, // skipped or failed
  crkUnknownFormat = 4,
  crkCancelled = 5,
  crkMissing = 6, // processing, or the source is missing
};

// What a run reports and asks. Every member may be empty: no row, no question (the answer is
// Yes), no error box, never cancelled.
struct TConvertCallbacks {
  // A file starts: its row with the status "Processing".
  std::function<void(const QString &Source, const QString &Status, const QString &Target)> AddProcessingRow;
  // The file's row is complete.
  std::function<void(int Kind, const QString &Source, int64_t NewSize, int64_t OldSize, const QString &Status,
                     const QString &Target)>
      FinishRow;
  // "Overwrite?" for an existing target: the text is ready to show; answers mrYes, mrNo,
  // mrCancel, mrNoToAll or mrYesToAll.
  std::function<int(const QString &Text)> AskOverwrite;
  // A failed file: the error box's text (the reason on its first line); answers mrOk to
  // go on, mrCancel to stop the run.
  std::function<int(const QString &Text)> ShowError;
  // A warning before the run (a watermark that does not load).
  std::function<void(const QString &Text)> ShowWarning;
  // Checked before every file; true stops the run.
  std::function<bool()> Cancelled;
  // Called between files (the run lets pending events through here).
  std::function<void()> ProcessMessages;
};
