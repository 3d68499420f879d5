// TSlideShowWindow: the text layer over each slide.
#include "SlideShowWindow.h"

#include <QRegularExpression>

#include "app/InfoVariables.h"
#include "app/ProgramSettings.h"
#include "controls/ImgView.h"
#include "controls/SlideText.h"
#include "imagecore/PxBitmap.h"
#include "slideshow/SlideShowTextSettings.h"
#include "slideshow/SlideshowFrame.h"

namespace {

int SlideImageWidth(TImgView *View) {
  TPxBitmap *B = View->PxBitmap();
  return B && !B->IsEmpty() ? B->GetWidth() : 0;
}

} // namespace

void TSlideShowWindow::ExpandTextLines() {
  QString Text = FTextLines.join(QLatin1Char('\n'));
  if (Text.contains(QLatin1String("($T)"))) {
    int N = 0, Count = 0;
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
    Text = ExpandFileIndex(Text, N, Count);
  }
  FTextLines = ExpandInfoVariables(Text, Img2, FPreparedFile, FPreparedFile).split(QLatin1Char('\n'));
}

QRect TSlideShowWindow::MeasureTextLine(const QString &Line) const {
  return MeasureSlideTextLine(Line, SlideTextStyleOf(FSettings), SlideImageWidth(Img2));
}

void TSlideShowWindow::RenderTextBitmap() {
  FTextLines = FSettings.SS_Text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  ExpandTextLines();
  FTextBitmap = RenderSlideTextBlock(FTextLines, SlideTextStyleOf(FSettings), SlideImageWidth(Img2));
}

TPoint TSlideShowWindow::GetTextPosition(bool Shadow, int Position, int X, int Y) const {
  TPxBitmap *B = Img2->PxBitmap();
  const int W = B && !B->IsEmpty() ? B->GetWidth() : 0, H = B && !B->IsEmpty() ? B->GetHeight() : 0;
  return SlideTextPosition(Position, FTextBitmap.width(), FTextBitmap.height(), W, H, Shadow, true, X, Y);
}

void TSlideShowWindow::BuildTextLayer(bool Render) {
  try {
    if (Render)
      RenderTextBitmap();
    if (Img2->LayersCount() > 1)
      Img2->LayersRemove(1);
    if (SlideTextIsBlank(FTextLines))
      return;
    const TSlideTextStyle Style = SlideTextStyleOf(FSettings);
    auto Layer = MakeSlideTextLayer(FTextBitmap, Style);
    if (!Layer)
      return;
    const int Index = Img2->LayersAdd(Layer->GetWidth(), Layer->GetHeight());
    TImgViewLayer *L = Img2->Layer(Index);
    L->Bitmap = std::move(Layer);
    L->Transparency = SlideTextTransparency(Style.Opacity);
    const TPoint P = GetTextPosition(Style.Shadow, Style.Position, Style.X, Style.Y);
    L->PosX = P.X;
    L->PosY = P.Y;
    Img2->SetLayersCurrent(0);
  } catch (...) {
  }
}
