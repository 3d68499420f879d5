// The editing tools' routines as the main window calls them, until the editing tools replace
// them.

#include "MainFrame.h"

#include "app/StubLog.h"

#define TW_EDITING_STUB(Name)                                                                                \
  void TMainFrame::Name() {                                                                                  \
    NoteStub("TMainFrame::" #Name);                                                                          \
  }

TW_EDITING_STUB(Print1Click)
TW_EDITING_STUB(Acquire1Click)
TW_EDITING_STUB(ImageRotate1Click)
TW_EDITING_STUB(ImageResize1Click)
TW_EDITING_STUB(ImageCanvasSizeClick)
TW_EDITING_STUB(CropSelecting2Click)
TW_EDITING_STUB(OpenDrawBoard)
TW_EDITING_STUB(SetDPI1Click)
TW_EDITING_STUB(EnhanceColors1Click)
TW_EDITING_STUB(SharpenBlur1Click)
TW_EDITING_STUB(BorderEffects1Click)
TW_EDITING_STUB(SoftShadow1Click)
TW_EDITING_STUB(Frame1Click)
TW_EDITING_STUB(BumpMap2Click)
TW_EDITING_STUB(Lens2Click)
TW_EDITING_STUB(Morph2Click)
TW_EDITING_STUB(RedEyeRemoval2Click)
TW_EDITING_STUB(JPEGLosslessCrop1Click)
