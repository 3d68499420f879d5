// One-step commands on the viewer's image: quarter turns and flips, negative, grey scale, sepia,
// colour reduction, colour count, obscuring the selection, edge detection; and the busy panel.

#include "editing/Editing.h"
#include "browser/FileCommands.h"

#include <cmath>

#include <QLabel>

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerDocument.h"

#include "settings/ProgramSettings.h"
#include "settings/StringCollection99.h"
#include "imagecore/BorderEffects.h"
#include "imagecore/ImgProc.h"
#include "imagecore/NoAutoUndo.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/Colors.h"
#include "platform/base/TextFormat.h"
#include "viewer/MainFrameViewer_p.h"
#include "viewer/InfoPanel.h"

namespace {

// The busy panel for a scope; hidden again on every path.
class TProcessingPanel {
public:
  // The destructor also runs while an exception unwinds, so a failing operation does not leave the
  // panel on the image.
  explicit TProcessingPanel(TEditing &Editing) : FEditing(Editing) { FEditing.ShowProcessingPanel(true); }
  ~TProcessingPanel() { FEditing.ShowProcessingPanel(false); }
  TProcessingPanel(const TProcessingPanel &) = delete;
  TProcessingPanel &operator=(const TProcessingPanel &) = delete;

private:
  TEditing &FEditing;
};

} // namespace

// Builds property names with two digits, 6 giving "S06" and 90 giving "S90". The texts are set
// without looking at what the properties held before.
void TEditing::SetQuickOpsTexts() {
  const std::pair<int, const char *> Texts[] = {
      {6, "Did you know?\r\n\r\nIn select mode, pressing and holding the Ctrl key will change the mouse cursor\r\n"
          "to a cross shape, and then you can use the mouse to define a selection area."},
      {90, "This feature works only on selections. \r\rTo make a selection in the image:\r1)Change to \"Rectangle "
           "Select Mode\" under menu \"Edit\"->\"Select\"\r2)Press Ctrl key and drag mouse to make a rectangle "
           "selection"}};
  for (const auto &[N, Text] : Texts)
    R.W().MyStringCollection->setProperty(
        QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
        QVariant::fromValue(AnsiString(Text)));
}

// Centred in the image view while shown (halves to the even neighbour); back in the frame at 0, 0
// while hidden. Painted at once: the engine then holds the main thread.
void TEditing::ShowProcessingPanel(bool Show) {
  QWidget &F = R.Form().FormWidget();
  QWidget *InnerProcessingPanel = R.View().GetProcessingPanel();
  TImgView &Img = R.W().Img;
  if (!Show) {
    InnerProcessingPanel->hide();
    // As a child of the frame the panel no longer depends on the image view.
    if (InnerProcessingPanel->parentWidget() != &F)
      InnerProcessingPanel->setParent(&F);
    InnerProcessingPanel->move(0, 0);
    return;
  }
  // With the view as parent, the position set below counts from the view's own corner. Qt hides a
  // widget whose parent changes, so show() has to come after this.
  if (InnerProcessingPanel->parentWidget() != &Img)
    InnerProcessingPanel->setParent(&Img);
  // The size must be settled before centring, which reads the panel's width and height.
  InnerProcessingPanel->adjustSize();
  // Halves go to the even number: 51 spare pixels give 25.5 and so 26, 49 give 24.5 and so 24.
  const auto Centre = [](int Outer, int Inner) { return static_cast<int>(std::nearbyint((Outer - Inner) / 2.0)); };
  InnerProcessingPanel->move(Centre(Img.width(), InnerProcessingPanel->width()),
                             Centre(Img.height(), InnerProcessingPanel->height()));
  InnerProcessingPanel->show();
  InnerProcessingPanel->raise();
  // An update request would wait for the event loop, which does not run while the operation works.
  InnerProcessingPanel->repaint();
}

bool TEditing::ImageEditableSize() {
  TPxBitmap *B = R.W().Img.PxBitmap();
  return B && !B->IsEmpty() && B->GetWidth() >= 2 && B->GetHeight() >= 2;
}

bool TEditing::EditableImageReady() {
  // The cheap state checks come first; the bitmap is looked at only when they hold.
  return R.View().IsEditableImageShown() && !R.App().Viewer().PreviewIsMinimized() && ImageEditableSize();
}

// Unlike RunImageOperation, this holds painting for the whole change, so the view does not show
// the turned image before its zoom is fitted again.
void TEditing::QuickRotateFlip(char Code) {
  R.Form().EnsurePreviewShown(true);
  if (!ImageEditableSize())
    return;
  TImgView &Img = R.W().Img;
  TProcessingPanel Busy(*this);
  Img.LockUpdate();
  try {
    {
      // With automatic undo off, the single SaveUndo below is the one entry for the turn. The
      // block ends before the zoom is fitted, giving the former undo mode back by then.
      TNoAutoUndo NoUndo(Img.Proc());
      Img.Proc()->SaveUndo(1);
      switch (Code) {
      // Positive angles turn to the left, so 'L' is 90 and 'R' is -90.
      case 'L': Img.Proc()->Rotate(90, true, 0, clWhite); break;
      case 'R': Img.Proc()->Rotate(-90, true, 0, clWhite); break;
      case '8': Img.Proc()->Rotate(180, true, 0, clWhite); break;
      case 'H': Img.Proc()->Flip(0); break;
      case 'V': Img.Proc()->Flip(1); break;
      default: break;
      }
      R.App().Viewer().UpdateMagnifierSource(true);
    }
    R.App().Viewer().ZoomBestFit(true);
  } catch (...) {
  }
  // The catch swallows failures, so this line is reached on both paths and pairs with LockUpdate.
  Img.UnlockUpdate();
  UpdateUndoRedoCommands();
}

void TEditing::RotateLeft1Click() {
  QuickRotateFlip('L');
}

void TEditing::RotateRight1Click() {
  QuickRotateFlip('R');
}

void TEditing::FlipHorizontal1Click() {
  QuickRotateFlip('H');
}

void TEditing::FlipVertical1Click() {
  QuickRotateFlip('V');
}

// With files selected in the browser and no full screen, the files themselves are turned
// losslessly. Otherwise only the image in the viewer turns, as an undoable edit.
void TEditing::RotateLeftandSave2Click() {
  if (!R.App().Viewer().IsFullScreen() && !R.App().Browser().LauncherSelection(false).isEmpty())
    R.Files().LosslessTransformSelected(QStringLiteral("L"), 0);
  else
    RotateLeft1Click();
}

void TEditing::RotateRightandSave2Click() {
  if (!R.App().Viewer().IsFullScreen() && !R.App().Browser().LauncherSelection(false).isEmpty())
    R.Files().LosslessTransformSelected(QStringLiteral("R"), 0);
  else
    RotateRight1Click();
}

// The preview is brought up before the check, since the stricter check asks whether an image is
// shown in it.
void TEditing::RunImageOperation(bool EditableCheck, const std::function<void()> &Operation) {
  R.Form().EnsurePreviewShown(true);
  if (EditableCheck ? !EditableImageReady() : !ImageEditableSize())
    return;
  try {
    // Ends with the try block, so the panel is gone before the undo commands are refreshed.
    TProcessingPanel Busy(*this);
    Operation();
    R.App().Viewer().UpdateMagnifierSource(true);
  } catch (...) {
  }
  // Runs after a failure too, because an operation may have pushed its undo entry before it threw,
  // as Sepia1Click can.
  UpdateUndoRedoCommands();
}

void TEditing::Nagetive1Click() {
  RunImageOperation(false, [this] { R.W().Img.Proc()->Negative(); });
}

void TEditing::GrayScale1Click() {
  RunImageOperation(false, [this] { R.W().Img.Proc()->ConvertToGray(); });
}

void TEditing::Sepia1Click() {
  RunImageOperation(false, [this] {
    TImgView &Img = R.W().Img;
    TPxBitmap *B = Img.PxBitmap();
    // The toning writes to the bitmap directly, so the undo entry and the change notice are made
    // by hand. The entry comes before the 24-bit conversion, so undo also brings the former pixel
    // format back.
    Img.Proc()->SaveUndo(1);
    // The toning works on 24-bit pixels only: a grey or palette image is made 24-bit first.
    if (B->GetPixelFormat() != pxRGB24)
      B->ConvertTo(pxRGB24);
    if (Img.Selected()) {
      // This local R hides the member R inside the block. Its corners are inclusive while
      // ApplySepia takes an end past the last pixel, so 10 to 19 is passed as 10 and 20.
      const TRect R = Img.SelectionRect();
      ApplySepia(B, R.Left, R.Top, R.Right + 1, R.Bottom + 1, 40, 40, 8);
    } else {
      ApplySepia(B, 0, 0, B->GetWidth(), B->GetHeight(), 40, 40, 8);
    }
    Img.Proc()->NotifyImageChanged();
    Img.Update();
  });
}

// Two colours go through the black and white threshold; other counts go to the engine's general
// conversion.
void TEditing::ReduceColors(int Count) {
  RunImageOperation(true, [this, Count] {
    TImgView &Img = R.W().Img;
    if (Count == 2)
      Img.Proc()->ConvertToBWThreshold(-1);
    else
      Img.Proc()->ConvertTo(Count, false);
  });
  // The information panel is refreshed afterwards, as the image's colour format may have changed.
  if (EditableImageReady())
    R.Info().UpdateFileInfoPanel();
}

// Counting changes no pixels, so it does not use RunImageOperation and leaves the undo commands
// alone. A failed count returns without a message.
void TEditing::CountColors1Click() {
  R.Form().EnsurePreviewShown(true);
  TImgView &Img = R.W().Img;
  if (!R.View().IsEditableImageShown() || R.App().Viewer().PreviewIsMinimized() || Img.IsEmpty())
    return;
  int Count = 0;
  try {
    // Panel and hourglass end with this block, before the message box with the count opens.
    TProcessingPanel Busy(*this);
    TViewerBusyCursor Hourglass;
    Count = Img.Proc()->CountColors();
  } catch (...) {
    return;
  }
  R.W().Messager->MessageDlg(FillMessageArgs(R.App().Msg(92), QString::number(Count)), mtInformation,
                             mbOKOnly);
  R.App().Viewer().UpdateMagnifierSource(true);
}

// Readiness is checked before the selection, so the hint about selecting appears only for an image
// that could be blurred. RunImageOperation then checks readiness once more.
void TEditing::ObscureBlur1Click() {
  R.Form().EnsurePreviewShown(true);
  if (!EditableImageReady())
    return;
  if (!R.W().Img.Selected()) {
    R.W().Messager->MessageDlg(R.App().Msg(90), mtInformation, mbOKOnly);
    return;
  }
  RunImageOperation(true, [this] { R.W().Img.Proc()->Blur(3.5); });
}

void TEditing::EdgeDetect1Click() {
  RunImageOperation(false, [this] { R.W().Img.Proc()->EdgeDetect(7, 0, 0.99, 0.9, true); });
}
