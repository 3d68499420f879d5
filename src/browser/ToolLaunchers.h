#pragma once
// TToolLaunchers: the tool windows the browser and the viewer open on their files (compare,
// e-mail, contact sheet, multi-page and slideshow builders, photo download, wallpaper windows),
// the wallpaper files those windows write, and running the slideshow.
// Owns: the slideshow's running state, the two sample photographs, the tool-window flag.
// Calls: the list and the viewer through the hub (FrameRooms.h), the app services for the
// settings, messages and modal forms. Tells: others read SlideshowActive() and the flags.
// GUI thread only.

#include <atomic>
#include <functional>

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

class TFrameRooms;
class TImgView;
class TSlideShowWindow;

class TToolLaunchers : public QObject {
public:
  explicit TToolLaunchers(TFrameRooms &R);

  // ---- Tool launchers (ToolLaunchers.cpp)
  // The selected files of the active list in list order; with none, the shown file when
  // OrShownFile and it exists.
  QStringList LauncherSelection(bool OrShownFile) const;
  // Every selected item has its thumbnail.
  bool SelectedThumbnailsReady() const;
  void BntCompareImageClick();
  void CompareSelectedImages1Click();
  void EmailImages1Click();
  void EmailImages2Click();
  void OpenContactSheet();
  void OpenPhotoDownload(const QString &Folder);
  void DownloadPhotosHere1Click();
  // The tree pop-up's: the photo download into the tree's context folder, not a volume's root.
  void DownloadPhotosHere2Click();
  void OpenMultipageBuilder(int Mode);
  void OpenSlideshowBuilder();
  void Context_ImageCopyClick();
  // A tool window that keeps the viewer's hot edges quiet is open.
  bool ToolWindowShown() const { return FToolWindowShown; }

  // ---- Wallpaper files (ToolLaunchersWallpaper.cpp)
  // The wallpaper bitmap "REVedudoDuvaRizar.odu" in the settings folder.
  QString WallpaperFileName() const;
  // Write Source for a style into the wallpaper file (Scratch receives a changed copy; Source's
  // image stays) and hand it to the desktop, tiled only for "Tile". True when written and taken.
  bool MakeWallpaperCentered(TImgView *Source, TImgView *Scratch);
  bool MakeWallpaperFitted(TImgView *Source, TImgView *Scratch);
  bool MakeWallpaperTiled(TImgView *Source, TImgView *Scratch);
  // "Cover": the part seen at Zoom (a factor, 1 = 100 %) scrolled to the fractions of the size.
  bool MakeWallpaperAsSeen(TImgView *Source, TImgView *Scratch, double Zoom, double VertFraction,
                           double HorzFraction);
  void SetWallpaper1Click(QObject *Sender);
  void OpenWallpaperAnywhere();
  void Context_ClearClick();

  // ---- Slideshow (slideshow/SlideshowRunner.cpp)
  // Binds the slideshow button and loads the two sample photographs (called by the frame's
  // constructor).
  void BindSlideshowCommands();
  // The two built-in 160 x 120 sample photographs (preview samples of the effect list and others).
  const QImage &SampleJPEGImage1() const { return FSampleJPEGImage1; }
  const QImage &SampleJPEGImage2() const { return FSampleJPEGImage2; }
  // Replaces the two samples (tests pin them).
  void SetSampleJPEGImages(const QImage &Sample1, const QImage &Sample2) {
    FSampleJPEGImage1 = Sample1;
    FSampleJPEGImage2 = Sample2;
  }
  // Plays the list as a slideshow with the settings' options; the frame runs it modally.
  void StartSlideshow();
  void BntSlideShowClick();
  void Slideshow1Click();
  // Runs the slideshow window modally (its exec() unless replaced, as tests do).
  void SetSlideshowRunner(std::function<void(TSlideShowWindow &Window)> Runner) {
    FSlideshowRunner = std::move(Runner);
  }
  // A slideshow runs (the viewer's loads and layouts hold still for it).
  bool SlideshowActive() const { return FSlideshowActive; }
  // A slideshow runs; with tagging allowed in it (read by the thumbnail thread's checks).
  bool SlideshowRunning() const { return FSlideshowRunning; }
  bool SlideshowTagging() const { return FSlideshowTagging; }

private:
  TFrameRooms &R;
  bool FToolWindowShown = false;
  QImage FSampleJPEGImage1, FSampleJPEGImage2;
  std::function<void(TSlideShowWindow &Window)> FSlideshowRunner;
  bool FSlideshowActive = false;
  std::atomic<bool> FSlideshowRunning{false}, FSlideshowTagging{false};
};
