/*
 * Picks the next or previous slide for a show and, when the item list runs out, moves on to
 * further folders of the tree. Each step first turns a page of a multi-page TIFF, then looks for
 * another item, and the forward steps may then play the next folder or end the show. The random
 * steps walk FSlideOrder with FSlidePos, so that order must match the frame's item count. The step
 * routines catch exceptions, so a throwing forward step returns false.
 */
#include "SlideOrder.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "controls/ShellFolderTree.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/RandomGenerator.h"
#include "platform/base/strnatcmp.h"
#include "slideshow/SlideshowFrame.h"

namespace {

// The tree's order of sibling folders.
bool TreeLess(const QString &A, const QString &B) {
  // Case is ignored first and decides only a tie, so "Photos" and "photos" still have a fixed
  // order. The sibling lists must be sorted the same way for the binary search in
  // NextFolderDepthFirst.
  const int R = NatCompareText(A.toUpper(), B.toUpper());
  return R != 0 ? R < 0 : A < B;
}

// The size check keeps the root: "/a//" becomes "/a", but "/" stays "/".
QString NoTrailingSlash(QString Path) {
  while (Path.size() > 1 && Path.endsWith(QLatin1Char('/')))
    Path.chop(1);
  return Path;
}

// Under the root this gives "/a", not "//a".
QString JoinPath(const QString &Folder, const QString &Name) {
  return Folder.endsWith(QLatin1Char('/')) ? Folder + Name : Folder + QLatin1Char('/') + Name;
}

// The sub-folders the walk may enter: no symbolic links.
QStringList Subfolders(const QString &Folder, bool ShowHidden) {
  QStringList Names = ListSubfolders(Folder, ShowHidden);
  // A link to a parent folder would otherwise make the depth-first walk go round forever.
  Names.erase(std::remove_if(Names.begin(), Names.end(),
                             [&](const QString &N) { return QFileInfo(JoinPath(Folder, N)).isSymLink(); }),
              Names.end());
  return Names;
}

} // namespace

QString NextFolderDepthFirst(const QString &Folder, bool ShowHidden) {
  QString F = NoTrailingSlash(Folder);
  if (F.isEmpty())
    return {};
  const QStringList Children = Subfolders(F, ShowHidden);
  if (!Children.isEmpty())
    return JoinPath(F, Children.first());
  // Climbs one level per turn until a later sibling turns up. With /p/a, /p/b and /q, none having
  // sub-folders, /p/a gives /p/b, and /p/b climbs to /p and gives /q.
  while (F != QLatin1String("/")) {
    const QFileInfo Info(F);
    const QString Parent = NoTrailingSlash(Info.path());
    const QString Name = Info.fileName();
    // Also stops a relative path, whose parent ends up as "." again and again.
    if (Parent.isEmpty() || Parent == F || Name.isEmpty())
      break;
    const QStringList Siblings = Subfolders(Parent, ShowHidden);
    // The first sibling after this folder in the tree's order (the folder itself may be absent
    // from the list: hidden, or a link).
    const auto It = std::upper_bound(Siblings.begin(), Siblings.end(), Name, TreeLess);
    if (It != Siblings.end())
      return JoinPath(Parent, *It);
    F = Parent;
  }
  return {};
}

bool OnSameMount(const QString &A, const QString &B) {
  return QStorageInfo(A).rootPath() == QStorageInfo(B).rootPath();
}

TSlideOrder::TSlideOrder() : FRandom(&RandomGenerator()) {}

// The start folder counts as the first one played. If it has no images, FLoopFolder stays empty
// and PlayNextFolder sets it to the first folder that has some.
void TSlideOrder::StartFolders() {
  FStartFolder = FMainFrame->SelectedFolder();
  FFoldersPlayed = 1;
  FLoopFolderCount = 1;
  FLoopFolder = FMainFrame->ImageItemCount() > 0 ? FStartFolder : QString();
}

// The range check comes first, so the frame is never asked about an index outside its list. The
// file is looked up on disk at each call, because it may vanish during the show.
bool TSlideOrder::IsPlayable(int Index) const {
  return Index >= 0 && Index < FMainFrame->ItemCount() && !FMainFrame->ItemIsFolder(Index) &&
         FileExistsNotDir(FMainFrame->ItemPath(Index));
}

void TSlideOrder::EndOfShow() {
  FEnded = true;
  ShowDefaultCursors();
  StopStepTimer();
  ShowShowMessage(1);
}

bool TSlideOrder::StepSequentialNext() {
  try {
    if (FMainFrame->IsMultiPageTiff() && FMainFrame->PageIndex() < FMainFrame->PageCount() - 1) {
      FMainFrame->ShowNextPage();
      return true;
    }
    // Loop wraps only over a list that still has a playable item; an emptied folder ends the show.
    bool Wrap = FLoop && !FAutoNextFolder;
    // The scan touches the disk for each item until one is playable, so it runs only at the end of
    // the list.
    if (Wrap && !FMainFrame->HasNextImage()) {
      bool Any = false;
      for (int I = 0; I < FMainFrame->ItemCount() && !Any; ++I)
        Any = IsPlayable(I);
      Wrap = Any;
    }
    if (FMainFrame->HasNextImage() || Wrap) {
      FMainFrame->ShowNextImage(true);
      return true;
    }
    if (FAutoNextFolder && PlayNextFolder())
      return true;
    EndOfShow();
  } catch (...) {
  }
  return false;
}

void TSlideOrder::StepSequentialPrevious() {
  try {
    if (FMainFrame->IsMultiPageTiff() && FMainFrame->PageIndex() > 0) {
      FMainFrame->ShowPreviousPage();
      return;
    }
    // With FLoop the frame is asked to step back even from the first image.
    if (!FLoop && !FMainFrame->HasPreviousImage())
      return;
    FMainFrame->ShowPreviousImage(true);
  } catch (...) {
  }
}

bool TSlideOrder::StepRandomNext() {
  try {
    if (FMainFrame->IsMultiPageTiff() && FMainFrame->PageIndex() < FMainFrame->PageCount() - 1) {
      FMainFrame->ShowNextPage();
      return true;
    }
    // A different count means the list has changed and old indexes could lie outside it. FSlidePos
    // is kept.
    if (int(FSlideOrder.size()) != FMainFrame->ItemCount())
      ShuffleSlideOrder(FMainFrame->ItemCount());
    const int L = int(FSlideOrder.size());
    // One pass at most, so a list without playable files cannot loop endlessly. The position
    // advances before it is read: with 5 items and FSlidePos 4 it becomes 5, which wraps to 0 when
    // looping, else leaves the loop at 5.
    for (int Try = 0; Try < L; ++Try) {
      ++FSlidePos;
      if (FSlidePos >= L) {
        if (!FLoop || FAutoNextFolder)
          break;
        FSlidePos = 0;
      }
      const int Index = FSlideOrder[size_t(FSlidePos)];
      if (IsPlayable(Index)) {
        FMainFrame->SelectItem(Index);
        return true;
      }
    }
    // A position still inside the list means the pass found nothing playable; only running off the
    // end leads on to the next folder.
    if (FSlidePos < L || (FLoop && !FAutoNextFolder))
      return false;
    if (FAutoNextFolder && PlayNextFolder())
      return true;
    EndOfShow();
  } catch (...) {
  }
  return false;
}

bool TSlideOrder::StepRandomPrevious() {
  try {
    if (FMainFrame->IsMultiPageTiff() && FMainFrame->PageIndex() > 0) {
      FMainFrame->ShowPreviousPage();
      return true;
    }
    if (int(FSlideOrder.size()) != FMainFrame->ItemCount())
      ShuffleSlideOrder(FMainFrame->ItemCount());
    if (FSlidePos < 0)
      FSlidePos = 0;
    int L = int(FSlideOrder.size());
    for (int Try = 0; Try < L; ++Try) {
      --FSlidePos;
      if (FSlidePos < 0) {
        // Going back past the front continues at the end of a newly drawn order, whatever FLoop
        // says. The position is then limited to the new size, as the item count may have changed.
        FSlidePos = L - 1;
        ShuffleSlideOrder(FMainFrame->ItemCount());
        L = int(FSlideOrder.size());
        if (FSlidePos >= L)
          FSlidePos = L - 1;
        if (FSlidePos < 0)
          break;
      }
      const int Index = FSlideOrder[size_t(FSlidePos)];
      if (IsPlayable(Index)) {
        FMainFrame->SelectItem(Index);
        return true;
      }
    }
    // Reached when none of the tries met a playable item, or the list is empty.
    FEnded = true;
    ShowDefaultCursors();
    ShowShowMessage(3);
  } catch (...) {
  }
  return false;
}

void TSlideOrder::ShuffleSlideOrder(int Count) {
  FSlideOrder = DrawShuffledOrder(Count, *FRandom);
}

void TSlideOrder::ResetSlideOrder() {
  FSlidePos = 0;
  FBackward = false;
  ShuffleSlideOrder(FMainFrame->ItemCount());
  if (!FRandomOrder)
    return;
  // The slide on screen is swapped to position 0. StepRandomNext advances first, so it starts at
  // position 1 and does not show that slide again in this pass. With slide 2 shown, {4, 2, 0}
  // becomes {2, 4, 0}.
  const int Shown = FMainFrame->ShownIndex();
  const auto It = std::find(FSlideOrder.begin(), FSlideOrder.end(), Shown);
  if (It != FSlideOrder.end())
    std::iter_swap(It, FSlideOrder.begin());
}

bool TSlideOrder::PlayNextFolder() {
  bool Success = false;
  try {
    if (FMainFrame->SelectedFolder().isEmpty())
      return false;
    QString FirstTried;
    int FirstTriedCount = FFoldersPlayed;
    if (FAutoMax == 0 || FFoldersPlayed < FAutoMax) {
      // Each turn starts from the folder selected by the turn before, so one call passes over at
      // most 50 folders.
      for (int Try = 0; Try < 50; ++Try) {
        const QString Next = FMainFrame->NextTreeFolder(FMainFrame->SelectedFolder());
        if (Next.isEmpty() || (FAutoMax != 0 && FFoldersPlayed >= FAutoMax))
          continue;
        if (!OnSameMount(Next, FStartFolder))
          break;
        if (!QFileInfo(Next).isDir())
          continue;
        if (FirstTried.isEmpty()) {
          FirstTried = Next;
          FirstTriedCount = FFoldersPlayed;
        }
        FMainFrame->GoToFolder(Next);
        // Folders without images count too: with FAutoMax 3 and one played, two empty folders use
        // up the limit.
        ++FFoldersPlayed;
        if (FMainFrame->ImageItemCount() > 0) {
          if (FLoopFolder.isEmpty()) {
            FLoopFolder = Next;
            FLoopFolderCount = FFoldersPlayed;
          }
          // Must follow GoToFolder, since the new order is drawn from the new folder's items.
          ResetSlideOrder();
          HideSlideCursor();
          Success = true;
          break;
        }
      }
    }
    // Looping returns to the first folder with images and restores its count, so FAutoMax applies
    // afresh to each round.
    if (!Success && FLoop && !FLoopFolder.isEmpty() && QFileInfo(FLoopFolder).isDir()) {
      FMainFrame->GoToFolder(FLoopFolder);
      FFoldersPlayed = FLoopFolderCount;
      if (FMainFrame->ImageItemCount() > 0) {
        ResetSlideOrder();
        HideSlideCursor();
        Success = true;
      }
    }
    // Nothing was found: the selection goes back to the first folder tried instead of staying on
    // the last one. The result is still false.
    if (!Success && FAutoMax == 0 && !FirstTried.isEmpty() && QFileInfo(FirstTried).isDir()) {
      FMainFrame->GoToFolder(FirstTried);
      FFoldersPlayed = FirstTriedCount;
    }
  } catch (...) {
  }
  return Success;
}
