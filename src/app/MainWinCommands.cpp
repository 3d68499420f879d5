// The File, Edit and Select menu commands. Every handler runs inside the menu's guard, which
// drops an escaping error.

#include "MainWin.h"

#include "app/MainWinCommands_p.h"
#include "browser/MainFrame.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

// ---- File

TW_FRAME_COMMAND(NewFile1Click, PrepareNewImage(0, 0, 0xFFFFFF))
TW_FRAME_COMMAND(OpenFile1Click, BntOpenClick())
TW_FRAME_COMMAND(SaveAs1Click, BntSaveAsClick())
TW_FRAME_COMMAND(Reload1Click, Reload1Click())
TW_FRAME_COMMAND(Email1Click, Rooms().Tools().EmailImages1Click())
TW_FRAME_COMMAND(Print1Click, Print1Click())
TW_FRAME_COMMAND(DownloadfrmMemoryCard1Click, Rooms().Tools().OpenPhotoDownload(QString()))
TW_FRAME_COMMAND(Acquire1Click, Acquire1Click())
TW_FRAME_COMMAND(CaptureForegroundWIndowMenuClick, CaptureForegroundWIndowMenuClick())
TW_FRAME_COMMAND(CaptureAwindowOrObjectMenuClick, CaptureAwindowOrObjectMenuClick())
TW_FRAME_COMMAND(CaptureRectangleMenuClick, CaptureRectangleMenuClick())
TW_FRAME_COMMAND(CaptureFreeHandMenuClick, CaptureFreeHandMenuClick())
TW_FRAME_COMMAND(CapturetheEntireScreenMenuClick, CapturetheEntireScreenMenuClick())
TW_FRAME_ITEM_COMMAND(PopupMenuToViewerClick, PopupMenuToViewerClick)

void TMainWin::d1Click(QObject *) {
  close();
}

// ---- Edit

TW_FRAME_COMMAND(Undo1Click, ImageUndoClick())
TW_FRAME_COMMAND(Redo1Click, ImageRedoClick())
TW_FRAME_COMMAND(AddRemovePrograms1Click, Context_AddRemoveProgramsClick())
TW_FRAME_COMMAND(Copy1Click, CopyBitmap1Click())
TW_FRAME_COMMAND(Paste1Click, Paste2Click())
TW_FRAME_COMMAND(RotateLeft1Click, RotateLeft1Click())
TW_FRAME_COMMAND(RotateRight1Click, RotateRight1Click())
TW_FRAME_COMMAND(FlipHorizontal1Click, FlipHorizontal1Click())
TW_FRAME_COMMAND(FlipVertical1Click, FlipVertical1Click())
TW_FRAME_COMMAND(Rotate1Click, ImageRotate1Click())
TW_FRAME_COMMAND(ResizeResample1Click, ImageResize1Click())
TW_FRAME_COMMAND(CanvasSize1Click, ImageCanvasSizeClick())
TW_FRAME_COMMAND(CropSelectingBoard1Click, CropSelecting2Click())
TW_FRAME_COMMAND(TextBoard1Click, OpenDrawBoard())
TW_FRAME_COMMAND(SetDPI1Click, SetDPI1Click())
TW_FRAME_COMMAND(EnhanceColor1Click, EnhanceColors1Click())
TW_FRAME_COMMAND(SharpenBlur1Click, SharpenBlur1Click())
TW_FRAME_COMMAND(CountColors1Click, CountColors1Click())
TW_FRAME_COMMAND(GrayScale1Click, GrayScale1Click())
TW_FRAME_COMMAND(Sepia1Click, Sepia1Click())
TW_FRAME_COMMAND(Negative1Click, Nagetive1Click())
TW_FRAME_COMMAND(BorderEffects1Click, BorderEffects1Click())
TW_FRAME_COMMAND(SoftShadow1Click, SoftShadow1Click())
TW_FRAME_COMMAND(Frame1Click, Frame1Click())
TW_FRAME_COMMAND(ObscureBlur1Click, ObscureBlur1Click())
TW_FRAME_COMMAND(BumpMap1Click, BumpMap2Click())
TW_FRAME_COMMAND(EdgeDetect1Click, EdgeDetect1Click())
TW_FRAME_COMMAND(Lens1Click, Lens2Click())
TW_FRAME_COMMAND(Morph1Click, Morph2Click())
TW_FRAME_COMMAND(RedEyeRemoval1Click, RedEyeRemoval2Click())
TW_FRAME_COMMAND(JPEGComment1Click, Rooms().Info().Comment1Click())

// The colour count is the item's tag.
void TMainWin::N256Colors8bit1Click(QObject *Sender) {
  if (FMainFrame && Sender)
    FMainFrame->ReduceColors(Sender->property("Tag").toInt());
}

// ---- Select

TW_FRAME_COMMAND(DragMode1Click, SetPanSelectMode(0))
TW_FRAME_COMMAND(SelectRectangle1Click, SetPanSelectMode(1))
TW_FRAME_COMMAND(SelectCircleMode1Click, SetPanSelectMode(2))
TW_FRAME_COMMAND(SelectFreehand1Click, SetPanSelectMode(3))
TW_FRAME_COMMAND(All1Click, Img.SelectAll())
TW_FRAME_COMMAND(None1Click, ClearSelection1Click())
TW_FRAME_COMMAND(Copy2Click, CopytoClip1Click())
TW_FRAME_COMMAND(Cut1Click, CuttoClipboard1Click())
TW_FRAME_COMMAND(Paste2Click, Paste1Click())
TW_FRAME_COMMAND(Crop1Click, Crop1Click())
TW_FRAME_COMMAND(Delete1Click, Delete1Click())
TW_FRAME_COMMAND(SavetoFile1Click, SaveSelectiontoFile1Click())
TW_FRAME_COMMAND(SaveSelectionusingJPEGLosslessCrop1Click, JPEGLosslessCrop1Click())

TW_FRAME_COMMAND(InvertSelection1Click, InvertSelection1Click())
TW_FRAME_COMMAND(ZoomtoWindow1Click, ZoomIn2Click())
