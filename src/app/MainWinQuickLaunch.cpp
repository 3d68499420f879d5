// The quick full-screen launch: a file given on the command line in full-screen launch mode is
// shown on a bare borderless form before the browser is built.

#include "MainWin.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "app/HandOver.h"
#include "settings/ProgramSettings.h"
#include "controls/ImgView.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/Graphics.h"
#include "platform/ShellUtils.h"
#include "platform/WindowPlacement.h"

#include "app/BenchHooks.h"

namespace {

// The quick form's activation runs QuickLaunchFormActivate. Keys typed while it stands in for
// the full-screen viewer are kept for the viewer.
class TQuickLaunchForm : public QWidget {
public:
  // With Qt::Window the form is a top-level window although it has a parent. The main window still
  // owns it and would delete it along with its other children.
  explicit TQuickLaunchForm(TMainWin *Owner) : QWidget(Owner, Qt::Window | Qt::FramelessWindowHint), FOwner(Owner) {}

  // Posts the kept keys to To, in their order.
  void PassKeysOn(QObject *To) {
    // postEvent takes ownership of each released event and Qt deletes it after delivery. With a
    // null To nothing is released, so clearing the list deletes the keys instead.
    if (To)
      for (std::unique_ptr<QEvent> &E : FKeys)
        QCoreApplication::postEvent(To, E.release());
    FKeys.clear();
  }

protected:
  // Key events are cloned because Qt owns E only for the length of this call. Returning true ends
  // their handling here, while the activation event still goes on to QWidget::event.
  bool event(QEvent *E) override {
    if (E->type() == QEvent::WindowActivate)
      FOwner->QuickLaunchFormActivate();
    if (E->type() == QEvent::KeyPress || E->type() == QEvent::KeyRelease) {
      FKeys.emplace_back(E->clone());
      return true;
    }
    return QWidget::event(E);
  }

private:
  TMainWin *FOwner;
  std::vector<std::unique_ptr<QEvent>> FKeys;
};

} // namespace

// Judges by the last suffix alone, without opening the file: "SCAN.JPG" passes, a name without a
// suffix does not. The real format is looked up later with FindFileFormat.
bool TMainWin::QuickLaunchShows(const QString &FileName) {
  static const char *const Shown[] = {"png", "jpg", "jpeg", "jpe", "bmp", "gif", "tif", "tiff", "pcx", "jp2", "j2k"};
  const QString Ext = QFileInfo(FileName).suffix().toLower();
  return std::any_of(std::begin(Shown), std::end(Shown), [&](const char *E) { return Ext == QLatin1String(E); });
}

// Returns the value for JPEG_SCALE: 1 full, 2 half, 3 quarter. On a 1920x1080 monitor in mode 1
// with Smooth, 6000x4000 has a quarter of 1500x1000, which would need enlarging by 1.08, so the
// result is 2. For 8000x6000 the quarter is 2000x1500, X is 0.72 and the result is 3.
int TMainWin::QuickLaunchJpegScale(int W0, int H0, int MonitorWidth, int MonitorHeight, int BestFitWhenOpen,
                                   bool Smooth) {
  // Compared in the monitor's orientation.
  if ((MonitorHeight < MonitorWidth && W0 < H0) || (MonitorWidth < MonitorHeight && H0 < W0))
    std::swap(W0, H0);
  const bool FitMode = BestFitWhenOpen == 1 || BestFitWhenOpen == 2 || BestFitWhenOpen == 5;
  // An image whose half fits the monitor both ways is decoded in full, as 3000x2000 is on
  // 1920x1080. The lower limit of 20 also keeps the divisions by W0 / 4 and H0 / 4 below away from
  // zero, and gives 1 for the 0x0 left by a failed probe.
  const bool Reduced =
      FitMode && Smooth && (W0 / 2 > MonitorWidth || H0 / 2 > MonitorHeight) && W0 > 20 && H0 > 20;
  if (!Reduced)
    return 1;
  // A quarter that would have to be enlarged decodes at half scale.
  const double X = std::min(double(MonitorWidth) / (W0 / 4), double(MonitorHeight) / (H0 / 4));
  return X > 1.0 ? 2 : 3;
}

// Returns a percentage. For a 4000x1000 image in a 2000x1000 view, mode 3 looks at the width and
// gives 50, mode 4 looks at the height and gives 100, and the other modes fit both sides and give
// 50.
double TMainWin::QuickLaunchZoomFor(int IW, int IH, int VW, int VH, int BestFitWhenOpen) {
  if (IW <= 0 || IH <= 0)
    return 100;
  // The cap matters for tiny images: 10x10 in 1920x1080 would need 10800 percent and gets 5000.
  const double Fit = std::min(std::min(double(VW) / IW, double(VH) / IH) * 100, 5000.0);
  if (IW > VW || IH > VH) {
    if (BestFitWhenOpen == 3)
      return IW <= VW ? 100 : std::min(double(VW) / IW * 100, 5000.0);
    if (BestFitWhenOpen == 4)
      return IH <= VH ? 100 : std::min(double(VH) / IH * 100, 5000.0);
    return Fit;
  }
  // The image fits here, and mode 2 alone enlarges it: 960x540 in 1920x1080 gives 200, in other
  // modes 100.
  return BestFitWhenOpen == 2 ? Fit : 100;
}

// Only a bar across the whole bottom edge shortens the form: on 1920x1080 a bar from 1040 to 1080
// leaves 1040 rows. A bar at the top or at a side fails the edge tests and is covered. The height
// test keeps a bar as tall as the monitor from leaving no form at all.
QRect TMainWin::QuickLaunchFormRect(const QRect &Monitor, bool Primary, bool ShowWindowTaskBar, const TRect *Taskbar) {
  QRect R = Monitor;
  if (ShowWindowTaskBar && Primary && Taskbar) {
    const TRect &T = *Taskbar;
    const int Height = T.Bottom - T.Top;
    if (T.Left == 0 && T.Right == Monitor.width() && T.Bottom == Monitor.height() && Height < Monitor.height())
      R.setHeight(Monitor.height() - Height);
  }
  return R;
}

void TMainWin::QuickLaunch() {
  const TProgramSettings &S = *FProgramSettings;
  FShowMainForm = false;
  // With exactly two arguments the second is the file, otherwise the first; an empty list gives an
  // empty string.
  const QString P = FArgs.size() == 2 ? FArgs[1] : FArgs.value(0);
  FQuickLaunchFile = QFileInfo(ExpandStartArgument(P, CurrentFolder())).absoluteFilePath();
  QScreen *Monitor = MainFormScreen();
  // Other formats wait for the full-screen viewer.
  if (!Monitor || !QuickLaunchShows(FQuickLaunchFile))
    return;
  auto *Form = new TQuickLaunchForm(this);
  Form->setObjectName(QStringLiteral("QuickLaunchForm"));
  FQuickLaunchForm = Form;
  Form->setWindowOpacity(0.0); // opaque once painted (QuickLaunchFormActivate)
  Form->setCursor(Qt::BlankCursor);
  Form->setAutoFillBackground(true);
  QPalette Pal = Form->palette();
  Pal.setColor(QPalette::Window, ToQColor(S.FullBKColor));
  Form->setPalette(Pal);
  TRect Taskbar;
  const bool HasTaskbar = GetTaskbarRect(Taskbar);
  const QRect Bounds = QuickLaunchFormRect(Monitor->geometry(), Monitor == QGuiApplication::primaryScreen(),
                                           S.ShowWindowTaskBar, HasTaskbar ? &Taskbar : nullptr);
  Form->setGeometry(Bounds);

  auto *View = new TImgView(Form);
  View->setObjectName(QStringLiteral("QuickLaunchView"));
  View->setFocusPolicy(Qt::NoFocus); // keys go to the form
  auto *Layout = new QVBoxLayout(Form);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(View);
  // The zoom is set before the form is shown: lay the hidden view out now.
  View->resize(Bounds.size());
  // Qt holds back the resize event of a hidden widget until it is shown. Sending it here lets the
  // view react before QuickLaunchZoom reads its client size.
  QResizeEvent Resized(View->size(), QSize());
  QCoreApplication::sendEvent(View, &Resized);
  // Must be set before QuickLaunchLoad runs, which takes the view from this field.
  FQuickLaunchView = View;
  BenchTrace("quickform");

  // A failure in here is swallowed so that the form is still shown, if need be without an image.
  try {
    View->setCursor(Qt::BlankCursor);
    View->setFrameShape(QFrame::NoFrame);
    View->SetScrollBars(ivsbNone);
    View->SetMouseInteract(TPxMouseInteract());
    View->SetEnableAlphaChannel(true);
    View->SetBackground(clBlack);
    View->SetZoomFilter(S.SmoothView2 ? (S.ViewerZoomFilter > 0 ? rfLanczos3 : rfHermite) : rfNone);
    TIOParamsVals *Params = View->IO()->IOParams();
    Params->JPEG_ENABLEADJUSTORIENTATION = S.AutoOrientation;
    Params->TIFF_AUTOORIENT = S.AutoOrientation;
    Params->SetImageIndex(0);
    View->IO()->SetBackground(S.FullBKColor);
    Params->SetImageIndex(0);

    // Zero stands for an unknown size. Other formats and a failed probe keep it, and
    // QuickLaunchJpegScale then chooses the full decode.
    FQuickLaunchW0 = FQuickLaunchH0 = 0;
    FQuickLaunchKind = FindFileFormat(FQuickLaunchFile, false);
    // An unrecognised file is still offered to the automatic loader; if that throws, the view
    // stays cleared.
    if (FQuickLaunchKind == 0) {
      View->Clear();
      View->Update();
      try {
        View->IO()->LoadFromFileAuto(FQuickLaunchFile);
      } catch (...) {
      }
    } else {
      try {
        // The file's size is needed before decoding because the scale depends on it, so a separate
        // reader fetches the parameters first.
        if (FQuickLaunchKind == ioJPEG) {
          TImgIO Probe;
          Probe.IOParams()->JPEG_SKIPMETADATA = true;
          Probe.ParamsFromFile(FQuickLaunchFile);
          FQuickLaunchW0 = Probe.IOParams()->JPEG_FILEWIDTH;
          FQuickLaunchH0 = Probe.IOParams()->JPEG_FILEHEIGHT;
        }
      } catch (...) {
      }
      QuickLaunchLoad();
    }
    // Runs after loading, since both branches work from the decoded bitmap. For a reduced JPEG the
    // zoom therefore refers to the reduced pixels, not to those in the file.
    if (S.BestFitWhenOpen == 0)
      QuickLaunchPlaceImage(View, S.ResetImagePosition);
    else
      View->SetZoom(QuickLaunchZoom(View));
  } catch (...) {
  }
  BenchTrace("decoded");
#ifdef TW_BENCH_HOOKS
  BenchStampOnFirstImagePaint(View);
#endif

  // A Wayland client cannot choose its own position, so the geometry set above does not pick the
  // monitor. winId creates the native window, without which windowHandle would be null.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    Form->winId(); // the native window, to place it
    Form->windowHandle()->setScreen(Monitor);
    Form->showFullScreen();
  } else {
    Form->show();
  }
  Form->raise();
  Form->activateWindow();
  BenchTrace("shown");
  // The deferred start follows at once: paint before it, as soon as the form is exposed (Qt
  // paints it then). Input stays queued for the event loop, when the whole window is built.
  if (QWindow *Handle = Form->windowHandle()) {
    // The timer also wakes the blocking processEvents below, so the wait ends after about 200 ms
    // even if no window event arrives.
    QTimer Limit; // a window manager that never maps the form
    Limit.setSingleShot(true);
    Limit.start(200);
    while (!Handle->isExposed() && Limit.isActive())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
  }
  // Called directly as well, because the activation event may not have arrived and the form would
  // stay transparent. A second run only repaints.
  QuickLaunchFormActivate();
}

void TMainWin::QuickLaunchFormActivate() {
  try {
    if (!FQuickLaunchForm)
      return;
    if (FQuickLaunchForm->windowOpacity() < 1.0)
      FQuickLaunchForm->setWindowOpacity(1.0);
    // repaint draws at once, whereas update would wait for the event loop.
    FQuickLaunchForm->repaint();
  } catch (...) {
  }
}

void TMainWin::QuickLaunchLoad() {
  try {
    const TProgramSettings &S = *FProgramSettings;
    TImgView *View = FQuickLaunchView;
    const QScreen *Monitor = MainFormScreen();
    if (!View || !Monitor)
      return;
    TIOParamsVals *Params = View->IO()->IOParams();
    const int Scale = FQuickLaunchKind == ioJPEG
                          ? QuickLaunchJpegScale(FQuickLaunchW0, FQuickLaunchH0, Monitor->geometry().width(),
                                                 Monitor->geometry().height(), S.BestFitWhenOpen, S.SmoothView2)
                          : 1;
    Params->JPEG_SCALE = uint8_t(Scale);
    Params->SetGetThumbnail(false);
    // A scale above 1 occurs only for a recognised JPEG, so its loader can be called directly.
    if (Scale > 1) {
      Params->WIDTH = View->width();
      Params->HEIGHT = View->height();
      View->IO()->LoadFromFileJpeg(FQuickLaunchFile);
    } else {
      View->IO()->LoadFromFileAuto(FQuickLaunchFile);
    }
  } catch (...) {
  }
}

// Gives 100 when there is no bitmap to measure, as after a failed load.
double TMainWin::QuickLaunchZoom(TImgView *View) {
  try {
    if (!View || View->IsEmpty())
      return 100;
    return QuickLaunchZoomFor(View->PxBitmap()->GetWidth(), View->PxBitmap()->GetHeight(), View->ClientWidth(),
                              View->ClientHeight(), FProgramSettings->BestFitWhenOpen);
  } catch (...) {
    return 100;
  }
}

// Places the image for mode 0. The zoom comes first because the zoomed size depends on it;
// centring a 4000 wide image in a 1920 wide view scrolls to 1040.
void TMainWin::QuickLaunchPlaceImage(TImgView *View, bool ResetPosition) {
  if (!View)
    return;
  View->LockUpdate();
  try {
    View->SetZoom(100);
    if (ResetPosition)
      View->SetViewXY(0, 0);
    else
      View->SetViewXY((View->ZoomedWidth() - View->ClientWidth()) / 2,
                      (View->ZoomedHeight() - View->ClientHeight()) / 2);
  } catch (...) {
  }
  View->UnlockUpdate();
}

// May be called repeatedly, since a missing form ends it at once. The keys must be passed on
// before the delete because the form holds them, and without a Successor they are dropped.
void TMainWin::FreeQuickLaunchForm(QWidget *Successor) {
  if (!FQuickLaunchForm)
    return;
  // Keys typed meanwhile go to the window taking over, where its focus is.
  if (auto *Quick = dynamic_cast<TQuickLaunchForm *>(FQuickLaunchForm))
    Quick->PassKeysOn(Successor && Successor->focusWidget() ? Successor->focusWidget() : Successor);
  FQuickLaunchForm->hide();
  delete FQuickLaunchForm;
  // The view was a child of the form and died with it, so both pointers are cleared together.
  FQuickLaunchForm = nullptr;
  FQuickLaunchView = nullptr;
}
