// Camera RAW in the frame: the plug-in's registration, the loaders by RAW view size, the first
// stage that captures the embedded preview, and the RAW developer run in a private folder.

#include "viewer/Viewer.h"

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"

#include <algorithm>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/ProgramSettings.h"
#include "controls/ImgView.h"
#include "formats/plugins/ExtIOPlugin.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxExifOrientation.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Stream.h"
#include "viewer/MainFrameViewer_p.h"
#include "formats/media/RawLoaders.h"
#include "browser/ToolLaunchers.h"

namespace {

// Makes camera RAW files viewable: it registers the RAW plug-in on demand, then loads a file
// straight into an image or view, or by the configured RAW view size with an external developer
// tool at hand. The loaders call RegisterRawPlugin first, because it settles the temporary folder
// and the permission flag that RawDeveloperSetup then copies. LoadRawFirstStage adds quick
// display: it keeps the embedded preview in RawPreviewStream and arms a second stage that decodes
// that stream later.
const char PluginName[] = "zuvodede01.so";
const char DeveloperName[] = "twplugin03";

} // namespace

// True once the plug-in is registered, after which calls only repeat the developer check. A
// failure is not remembered, so the next call tries again.
bool TViewer::RegisterRawPlugin() {
  if (TempFolder.isEmpty())
    TempFolder = GetTempFolder();
  const QString Folder = RawHelperFolder.isEmpty() ? ExeFolder() : RawHelperFolder;
  // Tested before the early return, so a tool that appears or vanishes later is noticed. The tool
  // may be allowed even when this method returns false for the plug-in.
  RawDeveloperAllowed = QFileInfo(QDir(Folder).filePath(QLatin1String(DeveloperName))).isExecutable();
  if (RawPluginReady)
    return true;
  const QString Plugin = QDir(Folder).filePath(QLatin1String(PluginName));
  if (!QFileInfo(TempFolder).isDir() || !QFileInfo(Plugin).isFile())
    return false;
  // The built-in type 20 gives its suffixes up to the plug-in's formats (back when that fails).
  std::unique_ptr<TPxFileFormatEntry> Builtin;
  // Copied by value because the entry is about to leave the registry, and a failed plug-in
  // registration puts the copy back.
  if (const TPxFileFormatEntry *E = FindFormatEntryByType(ioRAW))
    Builtin = std::make_unique<TPxFileFormatEntry>(*E);
  UnregisterFileFormat(ioRAW);
  if (AddExtIOPlugin(Plugin) == 0) {
    if (Builtin)
      RegisterFileFormat(*Builtin);
    return false;
  }
  RawPluginReady = true;
  return true;
}

bool TViewer::LoadRawToIO(const QString &FileName, TImgIO *IO, int &Width, int &Height) {
  Width = Height = 0;
  if (!RegisterRawPlugin()) {
    // Without the plug-in the caller gets a 1 x 1 bitmap, not an empty one, so success must be
    // judged by the return value.
    IO->WorkBitmap()->Allocate(1, 1, pxRGB24);
    return false;
  }
  return LoadRawIntoIO(FileName, IO, TRawOptions::FromSettings(R.App().Settings()), Width, Height);
}

bool TViewer::LoadRawToView(const QString &FileName, TImgView *View, int &Width, int &Height) {
  Width = Height = 0;
  if (!View->IsEmpty())
    View->Clear();
  if (!RegisterRawPlugin())
    return false;
  TIOParamsVals *P = View->IO()->IOParams();
  // Orientation is switched on here whatever the AutoOrientation setting says, unlike in
  // BeginFirstStage.
  P->JPEG_ENABLEADJUSTORIENTATION = true;
  P->TIFF_AUTOORIENT = true;
  const bool Result = LoadRawIntoIO(FileName, View->IO(), TRawOptions::FromSettings(R.App().Settings()), Width, Height);
  View->Update();
  return Result;
}

bool TViewer::LoadCrwToView(const QString &FileName, TImgView *View, int &Width, int &Height) {
  return LoadRawToView(FileName, View, Width, Height);
}

bool TViewer::LoadCrwToIO(const QString &FileName, TImgIO *IO, int &Width, int &Height) {
  return LoadRawToIO(FileName, IO, Width, Height);
}

// Finds the folder by the same rule as RegisterRawPlugin, so Tool is the very path whose
// executable bit was tested.
TRawDeveloper TViewer::RawDeveloperSetup() {
  TRawDeveloper D;
  const QString Folder = RawHelperFolder.isEmpty() ? ExeFolder() : RawHelperFolder;
  D.Tool = QDir(Folder).filePath(QLatin1String(DeveloperName));
  D.Allowed = RawDeveloperAllowed;
  D.TimeoutMs = RawDeveloperTimeout;
  D.TempFolder = TempFolder;
  D.Options = TRawOptions::FromSettings(R.App().Settings());
  return D;
}

void TViewer::LoadCrwFile(TImgView *View, const QString &FileName) {
  View->Clear();
  // The result is ignored on purpose of the flow: the load goes on without the plug-in, and the
  // call still refreshes what RawDeveloperSetup reads below.
  RegisterRawPlugin();
  LoadCrwFileIntoIO(View->IO(), FileName, R.App().Settings().CanonRawViewSize, RawDeveloperSetup());
  View->UpdateNoPaint();
}

void TViewer::LoadCr2File(TImgView *View, const QString &FileName) {
  View->Clear();
  RegisterRawPlugin();
  LoadCr2FileIntoIO(View->IO(), FileName, R.App().Settings().CanonRawViewSize, RawDeveloperSetup());
  View->UpdateNoPaint();
}

// LoadRawFirstStage passes its scale and preview stream through the view's IO parameters, so they
// must not be reset here.
void TViewer::LoadRawFile(TImgView *View, const QString &FileName) {
  RegisterRawPlugin();
  LoadRawFileIntoIO(View->IO(), FileName, R.App().Settings().CanonRawViewSize, RawDeveloperSetup());
  View->UpdateNoPaint();
}

// Does not register anything itself: the permission and folder are those left by the last
// RegisterRawPlugin call.
void TViewer::DevelopRawExternally(TImgView *View, const QString &FileName, bool HalfSize) {
  DevelopRawIntoIO(View->IO(), FileName, HalfSize, RawDeveloperSetup());
  View->UpdateNoPaint();
}

void TViewer::LoadRawFirstStage(const QString &FileName, const QString &NextFile) {
  const TProgramSettings &S = R.App().Settings();
  // 1., 2.
  TIOParamsVals *P = BeginFirstStage(NextFile);
  const QSize Box = DisplayBox(false);
  const QSize Monitor = MonitorSize();
  P->WIDTH = Box.width();
  P->HEIGHT = Box.height();
  P->JPEG_FILEWIDTH = std::max(Monitor.width(), Img.width());
  P->JPEG_FILEHEIGHT = std::max(Monitor.height(), Img.height());
  // 3.
  RawPreviewStream.reset();
  if (R.Tools().SlideshowActive() || NoReducedLoading || (S.BestFitWhenOpen != 1 && S.BestFitWhenOpen != 2 && !IsBrowserPreview()) ||
      !S.SmoothView2 || Img.width() <= 20 || Img.height() <= 20) {
    P->JPEG_SCALE = 1;
  } else {
    RawPreviewStream = std::make_unique<TMemoryStream>();
    P->RAW_PREVIEWSTREAM = RawPreviewStream.get();
    P->JPEG_SCALE = 0;
  }
  // 4.
  P->JPEG_SCALEUSED = 1;
  P->SetGetThumbnail(false);
  Img.PxBitmap()->SetLocation(pxInMemory);
  LoadRawFile(&Img, FileName);
  // The parameter only borrows the stream. It is cleared here so that it cannot dangle once
  // RawPreviewStream is reset.
  P->RAW_PREVIEWSTREAM = nullptr;
  // 5., 6.
  if (P->JPEG_SCALEUSED != 1 && P->JPEG_FILEWIDTH > 0 && P->JPEG_FILEHEIGHT > 0 && RawPreviewStream &&
      RawPreviewStream->Size() > 0 && !Img.IsEmpty()) {
    P->JPEG_SCALE = P->JPEG_SCALEUSED == 2 ? 2 : 3;
    // The stream stays alive from here, since JPEGLoadTimerTimer reads the full image from it.
    ArmSecondStage(P->JPEG_FILEWIDTH, P->JPEG_FILEHEIGHT);
  } else {
    RawPreviewStream.reset();
  }
}
