// One-step commands on the viewer's image: quarter turns and flips, negative, grey scale, sepia,
// colour reduction, colour count, obscuring the selection, edge detection; and the busy panel.

#include "browser/FileCommands.h"
#include "browser/MainFrame.h"

#include <cmath>

#include <QLabel>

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

namespace {

// The busy panel for a scope; hidden again on every path.
class TProcessingPanel {
public:
  explicit TProcessingPanel(TMainFrame &Frame) : FFrame(Frame) { FFrame.ShowProcessingPanel(true); }
  ~TProcessingPanel() { FFrame.ShowProcessingPanel(false); }
  TProcessingPanel(const TProcessingPanel &) = delete;
  TProcessingPanel &operator=(const TProcessingPanel &) = delete;

private:
  TMainFrame &FFrame;
};

} // namespace

// Writes the two texts under padded keys, S06 and S90, replacing whatever is there.
// BindToolLaunchers, by contrast, only fills texts that are empty.
void TMainFrame::SetQuickOpsTexts() {
  const std::pair<int, const char *> Texts[] = {
      {6, "Did you know?\r\n\r\nIn select mode, pressing and holding the Ctrl key will change the mouse cursor\r\n"
          "to a cross shape, and then you can use the mouse to define a selection area."},
      {90, "This feature works only on selections. \r\rTo make a selection in the image:\r1)Change to \"Rectangle "
           "Select Mode\" under menu \"Edit\"->\"Select\"\r2)Press Ctrl key and drag mouse to make a rectangle "
           "selection"}};
  for (const auto &[N, Text] : Texts)
    MyStringCollection->setProperty(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(Text)));
}

// Centred in the image view while shown (halves to the even neighbour); back in the frame at 0, 0
// while hidden. Painted at once: the engine then holds the main thread.
void TMainFrame::ShowProcessingPanel(bool Show) {
  if (!Show) {
    InnerProcessingPanel->hide();
    // Taken out of the image view again, so that the panel is the frame's own child whenever it is
    // hidden.
    if (InnerProcessingPanel->parentWidget() != this)
      InnerProcessingPanel->setParent(this);
    InnerProcessingPanel->move(0, 0);
    return;
  }
  if (InnerProcessingPanel->parentWidget() != &Img)
    InnerProcessingPanel->setParent(&Img);
  // Sized before it is centred, because the position depends on the final width and height.
  InnerProcessingPanel->adjustSize();
  // A difference of 5 gives 2 and a difference of 7 gives 4, as both halves go to the even number.
  const auto Centre = [](int Outer, int Inner) { return static_cast<int>(std::nearbyint((Outer - Inner) / 2.0)); };
  InnerProcessingPanel->move(Centre(Img.width(), InnerProcessingPanel->width()),
                             Centre(Img.height(), InnerProcessingPanel->height()));
  // Needed even for a panel that was visible before: setParent hides a widget.
  InnerProcessingPanel->show();
  InnerProcessingPanel->raise();
  InnerProcessingPanel->repaint();
}

// Both sides must be at least 2 pixels, so a 1 x 50 image is refused here although
// ViewerImageNotEmpty accepts it.
bool TMainFrame::ImageEditableSize() {
  TPxBitmap *B = Img.PxBitmap();
  return B && !B->IsEmpty() && B->GetWidth() >= 2 && B->GetHeight() >= 2;
}

bool TMainFrame::EditableImageReady() {
  return EditableImageShown && !PreviewIsMinimized() && ImageEditableSize();
}

// Shared by the turn and flip commands. The view stays locked until the zoom has been fitted to
// the new shape, so the steps between are not painted. Errors are swallowed, which lets the unlock
// and the undo refresh below run on both paths.
void TMainFrame::QuickRotateFlip(char Code) {
  EnsurePreviewShown(true);
  if (!ImageEditableSize())
    return;
  TProcessingPanel Busy(*this);
  Img.LockUpdate();
  try {
    {
      TNoAutoUndo NoUndo(Img.Proc());
      // One explicit undo step, saved while automatic undo is off, so the turn does not add a
      // second.
      Img.Proc()->SaveUndo(1);
      switch (Code) {
      case 'L': Img.Proc()->Rotate(90, true, 0, clWhite); break;
      case 'R': Img.Proc()->Rotate(-90, true, 0, clWhite); break;
      case '8': Img.Proc()->Rotate(180, true, 0, clWhite); break;
      case 'H': Img.Proc()->Flip(0); break;
      case 'V': Img.Proc()->Flip(1); break;
      default: break;
      }
      UpdateMagnifierSource(true);
    }
    ZoomBestFit(true);
  } catch (...) {
  }
  Img.UnlockUpdate();
  UpdateUndoRedoCommands();
}

void TMainFrame::RotateLeft1Click() {
  QuickRotateFlip('L');
}

void TMainFrame::RotateRight1Click() {
  QuickRotateFlip('R');
}

void TMainFrame::FlipHorizontal1Click() {
  QuickRotateFlip('H');
}

void TMainFrame::FlipVertical1Click() {
  QuickRotateFlip('V');
}

// With files selected outside full screen, the command goes to those files as a lossless
// transform; otherwise it turns the shown image.
void TMainFrame::RotateLeftandSave2Click() {
  if (!IsFullScreen() && !LauncherSelection(false).isEmpty())
    Rooms().Files().LosslessTransformSelected(QStringLiteral("L"), 0);
  else
    RotateLeft1Click();
}

void TMainFrame::RotateRightandSave2Click() {
  if (!IsFullScreen() && !LauncherSelection(false).isEmpty())
    Rooms().Files().LosslessTransformSelected(QStringLiteral("R"), 0);
  else
    RotateRight1Click();
}

// Common frame for one-step operations. EditableCheck picks the stricter test, which also wants
// the editable image shown and the preview not minimized. The undo commands are refreshed even
// after an error, since Operation may already have saved an undo step.
void TMainFrame::RunImageOperation(bool EditableCheck, const std::function<void()> &Operation) {
  EnsurePreviewShown(true);
  if (EditableCheck ? !EditableImageReady() : !ImageEditableSize())
    return;
  try {
    TProcessingPanel Busy(*this);
    Operation();
    UpdateMagnifierSource(true);
  } catch (...) {
  }
  UpdateUndoRedoCommands();
}

void TMainFrame::Nagetive1Click() {
  RunImageOperation(false, [this] { Img.Proc()->Negative(); });
}

void TMainFrame::GrayScale1Click() {
  RunImageOperation(false, [this] { Img.Proc()->ConvertToGray(); });
}

void TMainFrame::Sepia1Click() {
  RunImageOperation(false, [this] {
    TPxBitmap *B = Img.PxBitmap();
    // ApplySepia works on the bitmap itself, so the undo step is saved by hand, before the
    // conversion, and the change is announced by hand afterwards.
    Img.Proc()->SaveUndo(1);
    // The toning works on 24-bit pixels only: a grey or palette image is made 24-bit first.
    if (B->GetPixelFormat() != pxRGB24)
      B->ConvertTo(pxRGB24);
    if (Img.Selected()) {
      const TRect R = Img.SelectionRect();
      // The selection's right and bottom are inclusive while ApplySepia takes exclusive ends:
      // columns 10 to 19 are passed as 10 and 20.
      ApplySepia(B, R.Left, R.Top, R.Right + 1, R.Bottom + 1, 40, 40, 8);
    } else {
      ApplySepia(B, 0, 0, B->GetWidth(), B->GetHeight(), 40, 40, 8);
    }
    Img.Proc()->NotifyImageChanged();
    Img.Update();
  });
}

void TMainFrame::ReduceColors(int Count) {
  RunImageOperation(true, [this, Count] {
    if (Count == 2)
      Img.Proc()->ConvertToBWThreshold(-1);
    else
      Img.Proc()->ConvertTo(Count, false);
  });
  // Tested again because RunImageOperation returns without a sign when the image was not ready.
  if (EditableImageReady())
    UpdateFileInfoPanel();
}

// Does not go through RunImageOperation, as the image stays unchanged and the result has to be
// shown. The inner scope ends before the message, so the panel and the busy cursor are gone when
// it opens. If counting fails, no number is shown.
void TMainFrame::CountColors1Click() {
  EnsurePreviewShown(true);
  if (!EditableImageShown || PreviewIsMinimized() || Img.IsEmpty())
    return;
  int Count = 0;
  try {
    TProcessingPanel Busy(*this);
    TViewerBusyCursor Hourglass;
    Count = Img.Proc()->CountColors();
  } catch (...) {
    return;
  }
  Messager->MessageDlg(FillMessageArgs(Msg(92), QString::number(Count)), mtInformation, mbOKOnly);
  UpdateMagnifierSource(true);
}

void TMainFrame::ObscureBlur1Click() {
  EnsurePreviewShown(true);
  if (!EditableImageReady())
    return;
  // Asked before the operation starts, so the hint appears without the busy panel.
  if (!Img.Selected()) {
    Messager->MessageDlg(Msg(90), mtInformation, mbOKOnly);
    return;
  }
  RunImageOperation(true, [this] { Img.Proc()->Blur(3.5); });
}

void TMainFrame::EdgeDetect1Click() {
  RunImageOperation(false, [this] { Img.Proc()->EdgeDetect(7, 0, 0.99, 0.9, true); });
}
