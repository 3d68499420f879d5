// TSlideShowWindow: the text layer over each slide.
#include "SlideShowWindow.h"

#include "app/InfoVariables.h"
#include "settings/ProgramSettings.h"
#include "controls/ImgView.h"
#include "controls/SlideText.h"
#include "imagecore/PxBitmap.h"
#include "slideshow/SlideShowTextSettings.h"
#include "slideshow/SlideshowFrame.h"

namespace {

// Returns 0 when there is no picture.
int SlideImageWidth(TImgView *View) {
  TPxBitmap *B = View->PxBitmap();
  return B && !B->IsEmpty() ? B->GetWidth() : 0;
}

} // namespace

// Numbers are worked out only if the text contains ($T). In random order position 0 gives 1.
// Otherwise the folders are subtracted, which relies on them standing before the images: index 4
// with 2 folders gives slide 3.
void TSlideShowWindow::ExpandTextLines() {
  const QString Text = FTextLines.join(QLatin1Char('\n'));
  int N = 0, Count = 0;
  if (Text.contains(QLatin1String("($T)"))) {
    if (FRandomOrder) {
      N = FSlidePos + 1;
      Count = int(FSlideOrder.size());
    } else {
      int Folders = 0;
      for (int I = 0; I < FMainFrame->ItemCount(); ++I)
        Folders += FMainFrame->ItemIsFolder(I) ? 1 : 0;
      N = FMainFrame->ShownIndex() - Folders + 1;
      Count = FMainFrame->ImageItemCount();
    }
  }
  FTextLines = ExpandSlideText(Text, N, Count, [this](const QString &T) {
    return ExpandInfoVariables(T, Img2, FPreparedFile, FPreparedFile);
  });
}

QRect TSlideShowWindow::MeasureTextLine(const QString &Line) const {
  return MeasureSlideTextLine(Line, SlideTextStyleOf(FSettings), SlideImageWidth(Img2));
}

void TSlideShowWindow::RenderTextBitmap() {
  // Starts from the setting each time, because ExpandTextLines overwrites FTextLines with the
  // expanded text.
  FTextLines = QStringList{FSettings.SS_Text};
  ExpandTextLines();
  FTextBitmap = RenderSlideTextBlock(FTextLines, SlideTextStyleOf(FSettings), SlideImageWidth(Img2));
}

// Without Render the last text bitmap is placed again. Layer 0 is the slide and layer 1 the text,
// so the old text layer is removed before a new one is added.
void TSlideShowWindow::BuildTextLayer(bool Render) {
  try {
    if (Render)
      RenderTextBitmap();
    if (Img2->LayersCount() > 1)
      Img2->LayersRemove(1);
    TPxBitmap *B = Img2->PxBitmap();
    const int W = B && !B->IsEmpty() ? B->GetWidth() : 0, H = B && !B->IsEmpty() ? B->GetHeight() : 0;
    TSlideTextLayer Text = PlaceSlideTextLayer(FTextBitmap, FTextLines, SlideTextStyleOf(FSettings), W, H);
    if (!Text.Bitmap)
      return;
    // The size is read before the bitmap is moved into the layer, which leaves Text.Bitmap empty.
    const int Index = Img2->LayersAdd(Text.Bitmap->GetWidth(), Text.Bitmap->GetHeight());
    TImgViewLayer *L = Img2->Layer(Index);
    L->Bitmap = std::move(Text.Bitmap);
    L->Transparency = Text.Transparency;
    L->PosX = Text.Pos.X;
    L->PosY = Text.Pos.Y;
    Img2->SetLayersCurrent(0);
  } catch (...) {
  }
}
