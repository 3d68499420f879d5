// twbench saveopts IN QUALITY [OUT.ppm]: the viewer's "Options…" dialog on IN's image (IN
// "photo": the benchmarks' 4000 x 3000 photo-like image), offscreen, as the I/O engine opens it
// for a JPEG (4:2:0, optimised Huffman); QUALITY set as the track bar sets it and the preview
// updated at once. Best of five warm runs: ms to the new size (the in-memory encode) and to the
// decoded "After"; also the dialog's cold opening encode. OUT.ppm receives the image, for the outside tools.
// twbench adjuststep IN: "Design and Preview" at 1920 x 1080 on IN with every value off neutral
// and Sepia on; best of five slider steps (value, the slider timer, "After" painted) in ms, and
// the "After" size.

#include <algorithm>
#include <cstdio>
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSlider>

#include "settings/OptionsInfo.h"
#include "settings/ResizerSettings.h"
#include "batch/AdvancedOptions.h"
#include "batch/BatchConvert.h"
#include "batch/BatchConvertTab.h"
#include "batch/InputListModel.h"
#include "batch/PreviewForAdjustments.h"
#include "batch/fIOPreviews.h"
#include "controls/ImgView.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"

#include "PhotoImage.h"

namespace {

bool LoadImage(const QString &File, TPxBitmap &Bitmap) {
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Bitmap);
  IO.LoadFromFile(File);
  const bool Ok = !IO.AbortFlag() && !Bitmap.IsEmpty();
  IO.SetAttachedPxBitmap(nullptr);
  if (!Ok)
    std::fprintf(stderr, "twbench: cannot load %s\n", qPrintable(File));
  return Ok;
}

} // namespace

int SaveOpts(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  const QStringList Args = App.arguments().mid(1);
  if (Args.size() != 3 && Args.size() != 4)
    return 2;
  bool Ok = false;
  const int Quality = Args[2].toInt(&Ok);
  if (!Ok || Quality < 5 || Quality > 100) {
    std::fprintf(stderr, "twbench saveopts: bad quality %s\n", qPrintable(Args[2]));
    return 1;
  }
  TPxBitmap Image;
  if (Args[1] == QLatin1String("photo"))
    MakePhotoImage(Image, 4000, 3000, false);
  else if (!LoadImage(Args[1], Image))
    return 1;
  if (Args.size() == 4) {
    TImgIO Out;
    Out.SetAttachedPxBitmap(&Image);
    Out.SaveToFilePXM(Args[3]);
    Out.SetAttachedPxBitmap(nullptr);
  }
  if (Image.GetPixelFormat() != pxRGB24 && Image.GetPixelFormat() != px1Bit)
    Image.ConvertTo(pxRGB24);
  TIOParamsVals Params;
  Params.FILETYPE = ioJPEG;
  Params.JPEG_QUALITY = Quality == 75 ? 80 : 75;
  Params.JPEG_COLORSPACE = 2;
  Params.JPEG_CROMASUBSAMPLING = 2;
  Params.JPEG_OPTIMALHUFFMAN = true;
  double Encode = std::numeric_limits<double>::max(), Update = Encode, FirstEncode = 0;
  int64_t Size = 0;
  for (int Run = 0; Run < 6; ++Run) {
    TfIOPreviews D;
    D.Params = &Params;
    D.SelectPages(2);
    D.SetImage(&Image);
    D.Img1->IO()->AssignParams(&Params);
    D.resize(1200, 800);
    D.FormActivate();
    if (Run == 0)
      FirstEncode = D.EncodeMs; // the opening encode, before anything is warm
    D.TrackBar13->setValue(Quality);
    D.UpdatePreview();
    Size = D.NewSize;
    if (Run > 0) { // the first run warms the caches
      Encode = std::min(Encode, D.EncodeMs);
      Update = std::min(Update, D.UpdateMs);
    }
  }
  std::printf("saveopts: %dx%d Q%d, %lld bytes, encode %.1f ms, update %.1f ms (cold opening encode %.1f ms)\n",
              Image.GetWidth(), Image.GetHeight(), Quality, static_cast<long long>(Size), Encode, Update, FirstEncode);
  return 0;
}

int AdjustStep(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  const QStringList Args = App.arguments().mid(1);
  if (Args.size() != 2)
    return 2;
  TBatchConvert Window(nullptr, nullptr);
  Window.BuildConvertTab();
  if (!Window.ConvertTab->InputList->AddPaths(nullptr, {Args[1]}) || Window.ConvertTab->InputList->FileCount() != 1) {
    std::fprintf(stderr, "twbench adjuststep: cannot add %s\n", qPrintable(Args[1]));
    return 1;
  }
  TAdvancedOptionsWindow *Options = Window.ConvertTab->AdvancedOptionsWindow();
  double Best = std::numeric_limits<double>::max();
  int AfterW = 0, AfterH = 0;
  PreviewForAdjustmentsRunner() = [&](TPreviewForAdjustments &P) {
    P.setWindowState(Qt::WindowNoState);
    P.resize(1920, 1080);
    P.show();
    QApplication::processEvents();
    const int Values[TPreviewForAdjustments::AdjustCount] = {20, 10, 120, 5, 10, -5, 8, -6, 4, 2};
    for (int I = 0; I < TPreviewForAdjustments::AdjustCount; ++I)
      P.Slides[size_t(I)]->setValue(Values[I]);
    P.ChkSepia->setChecked(true);
    P.SliderTimerTimer();
    for (int Step = 0; Step < 6; ++Step) {
      QElapsedTimer T;
      T.start();
      P.Slides[0]->setValue(P.Slides[0]->value() + 1);
      P.SliderTimerTimer();
      P.Img2->repaint();
      if (Step > 0)
        Best = std::min(Best, T.nsecsElapsed() / 1e6);
    }
    AfterW = P.Img2->PxBitmap()->GetWidth();
    AfterH = P.Img2->PxBitmap()->GetHeight();
    P.accept();
  };
  Options->BntEffectsPreviewClick();
  PreviewForAdjustmentsRunner() = nullptr;
  std::printf("adjuststep: After %dx%d, slider step %.2f ms\n", AfterW, AfterH, Best);
  return 0;
}
