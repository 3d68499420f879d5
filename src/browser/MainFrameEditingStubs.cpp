// The editing tools' routines as the main window calls them, until the editing tools replace
// them.

#include "MainFrame.h"

#include "app/StubLog.h"

#define TW_EDITING_STUB(Name)                                                                                \
  void TMainFrame::Name() {                                                                                  \
    NoteStub("TMainFrame::" #Name);                                                                          \
  }

TW_EDITING_STUB(BntSaveAsClick)
TW_EDITING_STUB(Acquire1Click)
TW_EDITING_STUB(ImageUndoClick)
TW_EDITING_STUB(ImageRedoClick)
TW_EDITING_STUB(CopyBitmap1Click)
TW_EDITING_STUB(Paste2Click)
TW_EDITING_STUB(RotateLeft1Click)
TW_EDITING_STUB(RotateRight1Click)
TW_EDITING_STUB(FlipHorizontal1Click)
TW_EDITING_STUB(FlipVertical1Click)
TW_EDITING_STUB(CountColors1Click)
TW_EDITING_STUB(GrayScale1Click)
TW_EDITING_STUB(Sepia1Click)
TW_EDITING_STUB(Nagetive1Click)
TW_EDITING_STUB(ObscureBlur1Click)
TW_EDITING_STUB(EdgeDetect1Click)
TW_EDITING_STUB(ClearSelection1Click)
TW_EDITING_STUB(CopytoClip1Click)
TW_EDITING_STUB(CuttoClipboard1Click)
TW_EDITING_STUB(Paste1Click)
TW_EDITING_STUB(Crop1Click)
TW_EDITING_STUB(Delete1Click)
TW_EDITING_STUB(SaveSelectiontoFile1Click)
TW_EDITING_STUB(JPEGLosslessCrop1Click)

void TMainFrame::ReduceColors(int Count) {
  NoteStub("TMainFrame::ReduceColors", QString::number(Count));
}
