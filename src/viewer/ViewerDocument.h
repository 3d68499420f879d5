#pragma once
// The viewer and the image it shows, as the other windows see it: the shown view with its undo
// history, the shown file, the layout the viewer sits in, and the loading, zoom and refresh
// calls an editing or tool window makes after it changed the image or needs one of its own.
// The main frame provides it today. GUI thread only.

#include <cstdint>
#include <map>
#include <memory>

#include <QString>

#include "platform/base/DateTime.h"

class QWidget;
class TImgView;
class TIOParamsVals;
class TMemoryStream;
struct TRawDeveloper;

class TViewerDocument {
public:
  virtual ~TViewerDocument() = default;

  // The tag of the shown view while the rotation's reference lines are drawn.
  static constexpr int GuideLinesTag = 422;

  // ---- The shown image and file.
  // The shown still image, its parameters and undo history.
  virtual TImgView &GetImg() = 0;
  // The shown file, exactly as given (empty: none).
  virtual QString GetCurrentFile() const = 0;
  // The file the preloader holds (empty: none); dropped by ClearNextImageCache.
  virtual QString GetPreloadedFile() const = 0;
  virtual void ClearNextImageCache() = 0;
  // The shown file's type by its content, as the information panel has it (3: JPEG).
  virtual int GetInfoFileType() const = 0;
  // The shown file's list index (-1 none).
  virtual int GetCurrentIndex() const = 0;
  // The file's size when the view holds a reduced first stage, else 0.
  virtual int GetReducedFromWidth() const = 0;
  virtual int GetReducedFromHeight() const = 0;
  // The rotation's reference lines, fractions of the image size.
  virtual void SetGuideLines(double GuideX, double GuideY) = 0;
  // The draw board's kept object streams by key; they live as long as the undo history that
  // names them.
  virtual std::map<QString, std::unique_ptr<TMemoryStream>> &GetKeptObjectStreams() = 0;
  virtual bool HasUnsavedChanges() const = 0;
  // Asks S02 when the image has unsaved changes; false when the caller stops.
  virtual bool SaveChangesPrompt() = 0;
  // Writes NewText as the shown JPEG's comment; false when nothing was written.
  virtual bool SaveJpegComment(const QString &NewText) = 0;
  // Readies the viewer for a new image, asking about unsaved changes first; false when the
  // user stops.
  virtual bool PrepareNewImage(int Width, int Height, uint32_t Color) = 0;
  virtual void ShowImageFile(const QString &FileName, int64_t FileSize, int Width, int Height,
                             TDateTime FileTime, int KnownType, bool Force, const QString &NextFile,
                             int NextWidth, int NextHeight, bool ApplyOpenZoom, bool LockView,
                             bool DecodeWhenMinimised, bool ForViewer) = 0;
  virtual void ShowNextImage(bool Wrap) = 0;
  virtual void ShowPreviousImage(bool Wrap) = 0;
  virtual QString GetExifSummaryText(TIOParamsVals &Params, bool OmitIdentity) = 0;
  // What the information panel shows of the shown file, and the value of an EXIF grid row
  // (exiftexts' row numbers; empty when the grid has no such row).
  enum class TInfoText { Attributes, Size, DateTime, Comment };
  virtual QString InfoPanelText(TInfoText Which) const = 0;
  virtual QString ExifGridValue(int Row) const = 0;

  // ---- Where the viewer is shown.
  virtual bool IsFullScreen() const = 0;
  virtual bool IsBrowserView() const = 0;
  virtual bool IsWindowedViewer() const = 0;
  virtual bool PreviewIsMinimized() const = 0;
  // The full-screen window, null when it was never made.
  virtual QWidget *GetFullScreenWindow() const = 0;
  // Rolls the browser's preview panel up.
  virtual void RollUpPreview() = 0;
  virtual void RepaintHostWindow() = 0;

  // ---- After the image changed.
  virtual void UpdateUndoRedoCommands() = 0;
  virtual void UpdateImageSizeInfo() = 0;
  virtual void UpdateImageCaption() = 0;
  virtual void UpdateMagnifierSource(bool Force) = 0;
  virtual void InvalidateMagnifierSource() = 0;
  virtual void ReloadGifPicture() = 0;
  virtual void ZoomBestFit(bool Set = true) = 0;
  virtual void ZoomToOriginalSize(bool Corner) = 0;
  virtual void ShowProcessingPanel(bool Show) = 0;

  // ---- Loading and the viewer's background work.
  virtual void FlushDelayedImageUpdates(bool RestoreCursor) = 0;
  virtual void PauseDelayedImageUpdates(bool Pause, int Delay) = 0;
  virtual void CompleteFullQualityLoad(bool ShowHourglass) = 0;
  virtual void SuspendPreload(bool Suspend) = 0;
  // Loads a file (a page of it) into another window's view, or fitted into a box.
  virtual void LoadFileIntoView(const QString &FileName, TImgView *View, int Page) = 0;
  virtual void LoadFileIntoViewFitted(const QString &FileName, TImgView *View, int MaxWidth,
                                      int MaxHeight) = 0;
  // The before and after views of an effect dialog, from the shown image.
  virtual void FillEffectPreviews(TImgView *Before, TImgView *After) = 0;
  // The zoom a view opens with, and the zoom that fits a preview.
  virtual double GetOpenZoom(TImgView *View) const = 0;
  virtual double GetPreviewFitZoom(TImgView *View) const = 0;
  // The resolution into the file: JPEG patched in place, others saved again through View.
  virtual void WriteFileDPI(const QString &FileName, int DpiX, int DpiY, TImgView *View) = 0;
  // The RAW plug-in registered (true once it is), and the developer's run as the settings say.
  virtual bool RegisterRawPlugin() = 0;
  virtual TRawDeveloper RawDeveloperSetup() = 0;
};
