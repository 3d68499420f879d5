// The File, Edit and Select menu commands. Every handler runs inside the menu's guard, which
// drops an escaping error.

#include "MainWin.h"
#include "browser/FrameWidgets.h"

#include "app/MainWinCommands_p.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "viewer/Viewer.h"
#include "editing/Editing.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

// ---- File

TW_FRAME_COMMAND(NewFile1Click, Viewer().PrepareNewImage(0, 0, 0xFFFFFF))
TW_FRAME_COMMAND(OpenFile1Click, Rooms().View().BntOpenClick())
TW_FRAME_COMMAND(SaveAs1Click, Rooms().Editing().BntSaveAsClick())
TW_FRAME_COMMAND(Reload1Click, Rooms().View().Reload1Click())
TW_FRAME_COMMAND(Email1Click, Rooms().Tools().EmailImages1Click())
TW_FRAME_COMMAND(Print1Click, Rooms().Editing().Print1Click())
TW_FRAME_COMMAND(DownloadfrmMemoryCard1Click, Rooms().Tools().OpenPhotoDownload(QString()))
TW_FRAME_COMMAND(Acquire1Click, Rooms().Editing().Acquire1Click())
TW_FRAME_COMMAND(CaptureForegroundWIndowMenuClick, CaptureForegroundWIndowMenuClick())
TW_FRAME_COMMAND(CaptureAwindowOrObjectMenuClick, CaptureAwindowOrObjectMenuClick())
TW_FRAME_COMMAND(CaptureRectangleMenuClick, CaptureRectangleMenuClick())
TW_FRAME_COMMAND(CaptureFreeHandMenuClick, CaptureFreeHandMenuClick())
TW_FRAME_COMMAND(CapturetheEntireScreenMenuClick, CapturetheEntireScreenMenuClick())
TW_FRAME_ITEM_COMMAND(PopupMenuToViewerClick, Rooms().Form().PopupMenuToViewerClick)

void TMainWin::d1Click(QObject *) {
  // Leaving goes through QWidget::close() rather than ending the application directly, because
  // close() first sends a close event to the window's closeEvent override. If that event is
  // ignored, the window stays open and close() returns false; the result is dropped here, so a
  // refused close simply leaves the program running. Quitting the event loop or deleting the
  // window at this point would bypass that chance to stay open. The handler tests neither the
  // frame nor the sender, so the command also works before the deferred start has built the main
  // frame.
  close();
}

// ---- Edit

TW_FRAME_COMMAND(Undo1Click, Rooms().Editing().ImageUndoClick())
TW_FRAME_COMMAND(Redo1Click, Rooms().Editing().ImageRedoClick())
TW_FRAME_COMMAND(AddRemovePrograms1Click, Rooms().Form().Context_AddRemoveProgramsClick())
TW_FRAME_COMMAND(Copy1Click, Rooms().Editing().CopyBitmap1Click())
TW_FRAME_COMMAND(Paste1Click, Rooms().Editing().Paste2Click())
TW_FRAME_COMMAND(RotateLeft1Click, Rooms().Editing().RotateLeft1Click())
TW_FRAME_COMMAND(RotateRight1Click, Rooms().Editing().RotateRight1Click())
TW_FRAME_COMMAND(FlipHorizontal1Click, Rooms().Editing().FlipHorizontal1Click())
TW_FRAME_COMMAND(FlipVertical1Click, Rooms().Editing().FlipVertical1Click())
TW_FRAME_COMMAND(Rotate1Click, Rooms().Editing().ImageRotate1Click())
TW_FRAME_COMMAND(ResizeResample1Click, Rooms().Editing().ImageResize1Click())
TW_FRAME_COMMAND(CanvasSize1Click, Rooms().Editing().ImageCanvasSizeClick())
TW_FRAME_COMMAND(CropSelectingBoard1Click, Rooms().Editing().CropSelecting2Click())
TW_FRAME_COMMAND(TextBoard1Click, Rooms().Editing().OpenDrawBoard())
TW_FRAME_COMMAND(SetDPI1Click, Rooms().Editing().SetDPI1Click())
TW_FRAME_COMMAND(EnhanceColor1Click, Rooms().Editing().EnhanceColors1Click())
TW_FRAME_COMMAND(SharpenBlur1Click, Rooms().Editing().SharpenBlur1Click())
TW_FRAME_COMMAND(CountColors1Click, Rooms().Editing().CountColors1Click())
TW_FRAME_COMMAND(GrayScale1Click, Rooms().Editing().GrayScale1Click())
TW_FRAME_COMMAND(Sepia1Click, Rooms().Editing().Sepia1Click())
TW_FRAME_COMMAND(Negative1Click, Rooms().Editing().Nagetive1Click())
TW_FRAME_COMMAND(BorderEffects1Click, Rooms().Editing().BorderEffects1Click())
TW_FRAME_COMMAND(SoftShadow1Click, Rooms().Editing().SoftShadow1Click())
TW_FRAME_COMMAND(Frame1Click, Rooms().Editing().Frame1Click())
TW_FRAME_COMMAND(ObscureBlur1Click, Rooms().Editing().ObscureBlur1Click())
TW_FRAME_COMMAND(BumpMap1Click, Rooms().Editing().BumpMap2Click())
TW_FRAME_COMMAND(EdgeDetect1Click, Rooms().Editing().EdgeDetect1Click())
TW_FRAME_COMMAND(Lens1Click, Rooms().Editing().Lens2Click())
TW_FRAME_COMMAND(Morph1Click, Rooms().Editing().Morph2Click())
TW_FRAME_COMMAND(RedEyeRemoval1Click, Rooms().Editing().RedEyeRemoval2Click())
TW_FRAME_COMMAND(JPEGComment1Click, Rooms().Info().Comment1Click())

// The colour count is the item's tag.
void TMainWin::N256Colors8bit1Click(QObject *Sender) {
  // The frame pointer stays null until the frame is built, and a null Sender has no tag to read,
  // so either case makes the command do nothing. The items share this handler and differ only in
  // the dynamic property "Tag": an item with Tag 16 leads to ReduceColors(16). The name is
  // case-sensitive, and an object without the property yields an invalid QVariant, whose toInt()
  // is 0, so ReduceColors(0) would still be called. Whatever RunMenuHandler passes as Sender, such
  // as a context menu's copy of the item, must therefore carry the same Tag.
  if (FFrameShell && Sender)
    FFrameShell->Rooms().Editing().ReduceColors(Sender->property("Tag").toInt());
}

// ---- Select

TW_FRAME_COMMAND(DragMode1Click, Rooms().Editing().SetPanSelectMode(0))
TW_FRAME_COMMAND(SelectRectangle1Click, Rooms().Editing().SetPanSelectMode(1))
TW_FRAME_COMMAND(SelectCircleMode1Click, Rooms().Editing().SetPanSelectMode(2))
TW_FRAME_COMMAND(SelectFreehand1Click, Rooms().Editing().SetPanSelectMode(3))
TW_FRAME_COMMAND(All1Click, W().Img.SelectAll())
TW_FRAME_COMMAND(None1Click, Rooms().Editing().ClearSelection1Click())
TW_FRAME_COMMAND(Copy2Click, Rooms().Editing().CopytoClip1Click())
TW_FRAME_COMMAND(Cut1Click, Rooms().Editing().CuttoClipboard1Click())
TW_FRAME_COMMAND(Paste2Click, Rooms().Editing().Paste1Click())
TW_FRAME_COMMAND(Crop1Click, Rooms().Editing().Crop1Click())
TW_FRAME_COMMAND(Delete1Click, Rooms().Editing().Delete1Click())
TW_FRAME_COMMAND(SavetoFile1Click, Rooms().Editing().SaveSelectiontoFile1Click())
TW_FRAME_COMMAND(SaveSelectionusingJPEGLosslessCrop1Click, Rooms().Editing().JPEGLosslessCrop1Click())

TW_FRAME_COMMAND(InvertSelection1Click, Rooms().Editing().InvertSelection1Click())
TW_FRAME_COMMAND(ZoomtoWindow1Click, Rooms().Editing().ZoomIn2Click())
