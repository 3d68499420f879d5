#pragma once
// TSlideOrder: which slide comes next in the slideshow window (its base class): the four step
// routines (forward and backward, in list order or in random order), the pages of multi-page
// TIFF files, the random orders and the playing of the next folders of the folder tree. The
// routines never load images: they move the frame's selection and the frame shows the file.
// The window supplies the cursor, timer and message hooks. GUI thread only.

#include <vector>

#include <QString>

#include "controls/SlidePlayRules.h"

class TRandomGenerator;
class TSlideshowFrame;

// The folder after Folder in the tree's depth-first order, from the file system: its first
// sub-folder, else the next sibling of it or of its nearest parent that has one; natural order,
// dot-folders only with ShowHidden, symbolic links never entered. Empty when there is none.
QString NextFolderDepthFirst(const QString &Folder, bool ShowHidden);
// Both paths lie on the same mounted volume.
bool OnSameMount(const QString &A, const QString &B);

class TSlideOrder {
public:
  TSlideOrder();
  virtual ~TSlideOrder() = default;

  // ---- Configuration, set before the show.
  TSlideshowFrame *FMainFrame = nullptr;
  bool FRandomOrder = false;
  bool FLoop = false;
  bool FAutoNextFolder = false;
  // SS_AutoMax: the most folders played, 0 for no limit.
  int FAutoMax = 0;

  // ---- State.
  std::vector<int> FSlideOrder;
  int FSlidePos = 0;
  QString FStartFolder;
  QString FLoopFolder;
  int FLoopFolderCount = 1;
  int FFoldersPlayed = 1;
  bool FEnded = false;
  bool FBackward = false;

  // The folder fields at show time.
  void StartFolders();
  // Forward steps: false ends the show (the window closes).
  bool StepSequentialNext();
  void StepSequentialPrevious();
  bool StepRandomNext();
  bool StepRandomPrevious();
  bool PlayNextFolder();
  void ShuffleSlideOrder(int Count);
  void ResetSlideOrder();
  // Below the item count, no folder, and an existing file.
  bool IsPlayable(int Index) const;
  // The generator of the shuffles (the process-wide one by default).
  void SetRandomGenerator(TRandomGenerator &Random) { FRandom = &Random; }
  TRandomGenerator &Random() const { return *FRandom; }

protected:
  // The end of the show: FEnded, default cursors, the step timer stopped, message S01.
  void EndOfShow();
  // Hooks of the window.
  virtual void ShowDefaultCursors() {}
  virtual void HideSlideCursor() {}
  virtual void StopStepTimer() {}
  // An information message with an OK button: 1 S01 "End of the slide show.", 3 S03.
  virtual void ShowShowMessage(int Number) { (void)Number; }

private:
  TRandomGenerator *FRandom;
};
