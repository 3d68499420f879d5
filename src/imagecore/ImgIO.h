#pragma once
// TImgIO: the component through which images are loaded and saved. It holds a pixel container
// (WorkBitmap, its own or borrowed from an attached view, picture holder or TPxBitmap) and a
// parameter record (IOParams), finds a file's or stream's format through the format registry
// and content detection, and ends every load and save in one per-format method (the built-in
// codecs, ImgIOCodecs.h) or in a registry record's routines (plug-ins).
//
// Failure: AbortFlag, which callers test after each call. The dispatch operations and the
// probes swallow exceptions (and then set AbortFlag); the per-format methods let exceptions from
// opening a file or from a codec pass, after setting AbortFlag and running DoFinishWork. Every
// load and save ends with DoFinishWork (progress 100, then OnFinishWork). Saves to files write a
// temporary file in the target's folder and rename it over the target only on success.
// Threads: one thread at a time, except in asynchronous mode: a load or save of an engine that
// works on a bitmap it does not own then runs on an I/O thread of its own (TPxIOThread) and the
// call returns at once (counting loaders with -1). Queued calls run at the same time on the
// engine's WorkBitmap, IOParams and events; callers reuse the engine only after WaitThreads
// (or once ThreadsCount is 0). OnProgress and OnFinishWork then fire on the I/O thread, and the
// attached view is never touched there: it is posted IOM_VIEWUPDATE instead.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

#include "imagecore/ImgIODefs.h"
#include "imagecore/PxAttachment.h"
#include "imagecore/PxDirectShow.h"
#include "imagecore/PxTWainParams.h"
#include "imagecore/PxWia.h"
#include "platform/Graphics.h"
#include "platform/base/Component.h"
#include "platform/base/Events.h"

class TBitmap;
class TCanvas;
class TIOParamsVals;
class TMediaReader;
class TPxBitmap;
class TPrinter;
class TPxIOThread;
class TPxWia;
class TStream;
struct TIOLoadFormat;
struct TPxFileFormatEntry;
struct TIOSaveFormat;

// The open document of CreatePDFFile (ImgIOPdf.cpp).
struct TImgIOPdfBuild;
struct TImgIOPdfBuildDeleter {
  void operator()(TImgIOPdfBuild *Build) const;
};

using TPxAcquireBitmapEvent = std::function<void(QObject *Sender, TPxBitmap *ABitmap, bool &Handled)>;
using TPxIOPreviewEvent = std::function<void(QObject *Sender, QObject *PreviewForm)>;
using TPxDoPreviewsEvent = std::function<void(QObject *Sender, bool &Handled)>;

// ---- Printing
// An image's place on a page: lengths in inches; positions 0 top / left, 1 centre, 2 bottom /
// right (other values: the page's corner); Size 0 the image's own size from its DPI, 1 fit the
// area inside the margins keeping proportions, 2 stretch to that area, 3 Width x Height; Gamma 1
// is none.
struct TIOPrintLayout {
  double LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
  int VerticalPosition = 1, HorizontalPosition = 1;
  int Size = 1;
  double Width = 0, Height = 0;
  double Gamma = 1;
};

// The print-preview settings the engine owns (nothing reads them).
struct TIOPrintPreviewParams {
  double MarginTop = 1, MarginLeft = 1, MarginRight = 1, MarginBottom = 1;
  int Position = 4;
  int Size = 1;
  double Width = 6, Height = 4;
  double Gamma = 1;
};

// Preview options of the format-options dialog.
constexpr uint8_t ioppDefaultLockPreview = 1;
constexpr uint8_t ioppApplyButton = 2;

class TImgIO : public TComponent, protected TPxAttachment {
  Q_OBJECT
  Q_PROPERTY(TColor Background READ Background WRITE SetBackground)
  Q_PROPERTY(bool StreamHeaders MEMBER FStreamHeaders)
  Q_PROPERTY(TPxDialogsMeasureUnit DialogsMeasureUnit MEMBER FDialogsMeasureUnit)
  Q_PROPERTY(bool AutoAdjustDPI MEMBER FAutoAdjustDPI)
  Q_PROPERTY(bool FilteredAdjustDPI MEMBER FFilteredAdjustDPI)
  Q_PROPERTY(bool SimplifiedParamsDialogs MEMBER FSimplifiedParamsDialogs)
  Q_PROPERTY(bool NativePixelFormat READ NativePixelFormat WRITE SetNativePixelFormat)

public:
  enum TPxDialogsMeasureUnit { pxduInches, pxduCm, pxduSelectableDefInches, pxduSelectableDefCm };
  Q_ENUM(TPxDialogsMeasureUnit)

  explicit TImgIO(QObject *AOwner = nullptr);
  ~TImgIO() override;

  // Attachment (PxAttachment.h). A view or picture holder must outlive the attachment or be
  // destroyed (the engine then forgets it); a TPxBitmap given to SetAttachedPxBitmap must
  // outlive its use. SetAttachedPxBitmap(nullptr) changes nothing while a view or picture holder
  // is attached; a view going away leaves an own empty bitmap; view changes copy the view's DPI
  // into IOParams.
  using TPxAttachment::AttachedImg;
  using TPxAttachment::SetAttachedImg;
  using TPxAttachment::AttachedTImage;
  using TPxAttachment::SetAttachedTImage;
  using TPxAttachment::SetAttachedPxBitmap;
  using TPxAttachment::WorkBitmap;
  using TPxAttachment::OwnsBitmap;
  using TPxAttachment::AttachedBitmap;
  // The platform bitmap behind WorkBitmap when it is stored in one, else AttachedBitmap.
  virtual TBitmap *GetTBitmap();

  TIOParamsVals *IOParams() const { return FParams.get(); }
  // Copies every parameter of another engine or record.
  void AssignParams(TImgIO *Source);
  void AssignParams(const TIOParamsVals *Source);

  bool AbortFlag() const { return FAbortFlag; }
  void SetAbortFlag(bool Value) { FAbortFlag = Value; }
  // Why the last load failed, in the reader's words ("BigTIFF files are not supported"), or the
  // last save (an unknown format); empty after a load that succeeded. Read it once the call (or its I/O thread) has ended.
  const QString &LastError() const { return FLastError; }
  // For loaders outside the engine that fill its bitmap (the Photoshop reader).
  void SetLastError(const QString &Why) { FLastError = Why; }
  // The attached view's background, else the component's own. Assignments reach a view only
  // with ApplyBackgroundToView (never a multi-image view).
  TColor Background() const;
  void SetBackground(TColor Value);
  bool ApplyBackgroundToView() const { return FApplyBackgroundToView; }
  void SetApplyBackgroundToView(bool Value) { FApplyBackgroundToView = Value; }
  bool StreamHeaders() const { return FStreamHeaders; }
  void SetStreamHeaders(bool Value) { FStreamHeaders = Value; }
  bool AutoAdjustDPI() const { return FAutoAdjustDPI; }
  void SetAutoAdjustDPI(bool Value) { FAutoAdjustDPI = Value; }
  bool FilteredAdjustDPI() const { return FFilteredAdjustDPI; }
  void SetFilteredAdjustDPI(bool Value) { FFilteredAdjustDPI = Value; }
  bool SimplifiedParamsDialogs() const { return FSimplifiedParamsDialogs; }
  TPxDialogsMeasureUnit DialogsMeasureUnit() const { return FDialogsMeasureUnit; }
  // Kept in IOParams: readers keep the file's own pixel format.
  bool NativePixelFormat() const;
  void SetNativePixelFormat(bool Value);
  // Loads and saves on I/O threads (see above).
  bool Asynchronous() const { return FAsynchronous; }
  void SetAsynchronous(bool Value) { FAsynchronous = Value; }
  TMsgLanguage MsgLanguage() const { return FMsgLanguage; }
  uint8_t PreviewsParams() const { return FPreviewsParams; }
  void SetPreviewsParams(uint8_t Value) { FPreviewsParams = Value; }
  const TFont &PreviewFont() const { return FPreviewFont; }
  void SetPreviewFont(const TFont &Value) { FPreviewFont = Value; }
  TResampleFilter PrintFilter() const { return FPrintFilter; }
  void SetPrintFilter(TResampleFilter Value) { FPrintFilter = Value; }
  uint8_t BWConversionMode() const { return FBWConversionMode; }
  QString HttpProxy, HttpUser, HttpPassword;

  TPxProgressEvent OnProgress;
  TNotifyEvent OnFinishWork;
  TPxAcquireBitmapEvent OnAcquireBitmap;
  TPxIOPreviewEvent OnIOPreview;
  TPxDoPreviewsEvent OnDoPreviews;

  // Dispatch (ImgIODispatch.cpp).
  void LoadFromFile(const QString &FileName);
  void LoadFromFileAuto(const QString &FileName);
  void LoadFromFileFormat(const QString &FileName, int FileType);
  void LoadFromStream(TStream *Stream);
  void LoadFromStreamFormat(TStream *Stream, int FileType);
  // FileType 0 detects the content.
  void LoadFromBuffer(const void *Buffer, int64_t BufferSize, int FileType);
  void SaveToFile(const QString &FileName);
  // Whether SaveToFile has a writer for the name's suffix.
  static bool SavesFileName(const QString &FileName);
  void SaveToStreamFormat(TStream *Stream, int FileType);
  // Parameters only (ImgIOProbe.cpp); FILETYPE 0 and AbortFlag when they cannot be read.
  void ParamsFromFile(const QString &FileName);
  void ParamsFromFileFormat(const QString &FileName, int FileType);
  void ParamsFromStream(TStream *Stream);
  void ParamsFromStreamFormat(TStream *Stream, int FileType);

  // Printing (ImgIOPrint.cpp). DrawToPage lays WorkBitmap out on a page of PageWidth x
  // PageHeight inches drawn at DpiX x DpiY pixels per inch on Canvas; false when nothing was
  // drawn. PrintImage draws on Canvas (nullptr: the printer's, only while it prints) with the
  // canvas's resolution and size; the caller starts and ends the job. PreviewPrintImage draws
  // the page of APrinter (nullptr: the process's printer) into Target, scaled to fit MaxWidth x
  // MaxHeight, with the area inside the margins outlined; false (Target untouched) when the
  // printer has no page size.
  bool DrawToPage(TCanvas *Canvas, int DpiX, int DpiY, double PageWidth, double PageHeight,
                  const TIOPrintLayout &Layout);
  bool PrintImage(TCanvas *Canvas, const TIOPrintLayout &Layout);
  bool PreviewPrintImage(TBitmap *Target, int MaxWidth, int MaxHeight, TPrinter *APrinter,
                         const TIOPrintLayout &Layout);
  TIOPrintPreviewParams &PrintPreviewParams() { return FPrintPreviewParams; }

  // Progress 100, then OnFinishWork.
  virtual void DoFinishWork();
  // False without a WorkBitmap; re-wraps AttachedBitmap; with formats, true only for those.
  using TPxAttachment::MakeConsistentBitmap;
  // After the pixels changed: drops the alpha a platform bitmap cannot hold, tells the view
  // (update and image-changed notice) or marks the picture holder modified.
  using TPxAttachment::UpdateAttached;
  // DPIX or DPIY below 2 becomes DefaultDPIX / DefaultDPIY.
  void ApplyDefaultDPI();
  // Waits until no I/O thread of the engine runs (setting AbortFlag first with Abort, so a
  // running read stops at its next progress check) and frees the finished threads.
  void WaitThreads(bool Abort);
  // The I/O threads running now.
  int ThreadsCount() const;
  // True on one of the engine's running I/O threads.
  bool IsInIOThread() const;
  // True when an I/O thread can be made.
  bool CanCreateThread();

  // Per-format loaders (ImgIOLoad.cpp). TIFF and GIF return the page or frame count.
  int LoadFromFileTIFF(const QString &FileName);
  int LoadFromStreamTIFF(TStream *Stream);
  int LoadFromFileGIF(const QString &FileName);
  int LoadFromStreamGIF(TStream *Stream);
  void LoadFromFileJpeg(const QString &FileName);
  void LoadFromStreamJpeg(TStream *Stream);
  void LoadFromFilePCX(const QString &FileName);
  void LoadFromStreamPCX(TStream *Stream);
  void LoadFromFileBMP(const QString &FileName);
  void LoadFromStreamBMP(TStream *Stream);
  void LoadFromFileICO(const QString &FileName);
  void LoadFromStreamICO(TStream *Stream);
  void LoadFromFileCUR(const QString &FileName);
  void LoadFromStreamCUR(TStream *Stream);
  void LoadFromFilePNG(const QString &FileName);
  void LoadFromStreamPNG(TStream *Stream);
  void LoadFromFileTGA(const QString &FileName);
  void LoadFromStreamTGA(TStream *Stream);
  void LoadFromFilePXM(const QString &FileName);
  void LoadFromStreamPXM(TStream *Stream);
  void LoadFromFileJP2(const QString &FileName);
  void LoadFromStreamJP2(TStream *Stream);
  void LoadFromFileJ2K(const QString &FileName);
  void LoadFromStreamJ2K(TStream *Stream);
  void LoadFromFileWBMP(const QString &FileName);
  void LoadFromStreamWBMP(TStream *Stream);
  void LoadFromFileDCX(const QString &FileName);
  void LoadFromStreamDCX(TStream *Stream);

  // Per-format savers (ImgIOSave.cpp).
  void SaveToFileTIFF(const QString &FileName);
  void SaveToStreamTIFF(TStream *Stream);
  void SaveToFileGIF(const QString &FileName);
  void SaveToStreamGIF(TStream *Stream);
  void SaveToFileJpeg(const QString &FileName);
  void SaveToStreamJpeg(TStream *Stream);
  void SaveToFilePCX(const QString &FileName);
  void SaveToStreamPCX(TStream *Stream);
  void SaveToFileDCX(const QString &FileName);
  void SaveToStreamDCX(TStream *Stream);
  void SaveToFileBMP(const QString &FileName);
  void SaveToStreamBMP(TStream *Stream);
  void SaveToFileICO(const QString &FileName);
  void SaveToStreamICO(TStream *Stream);
  void SaveToFilePNG(const QString &FileName);
  void SaveToStreamPNG(TStream *Stream);
  void SaveToFileTGA(const QString &FileName);
  void SaveToStreamTGA(TStream *Stream);
  void SaveToFilePXM(const QString &FileName);
  void SaveToStreamPXM(TStream *Stream);
  void SaveToFileJP2(const QString &FileName);
  void SaveToStreamJP2(TStream *Stream);
  void SaveToFileJ2K(const QString &FileName);
  void SaveToStreamJ2K(TStream *Stream);
  void SaveToFileWBMP(const QString &FileName);
  void SaveToStreamWBMP(TStream *Stream);
  void SaveToFilePS(const QString &FileName);
  void SaveToStreamPS(TStream *Stream);
  void SaveToFilePDF(const QString &FileName);
  void SaveToStreamPDF(TStream *Stream);

  // A PDF page by page (ImgIOPdf.cpp). CreatePDFFile opens a new file in the target's folder
  // (an open document is closed first); SaveToPDF adds WorkBitmap as the next page (pxRGB24 or
  // px1Bit; others are converted in place); ClosePDFFile (or the destructor) writes the document
  // and renames it over the target. A page that fails marks the document failed: the close then
  // discards it, leaving the target untouched. Each failure sets AbortFlag; none runs
  // DoFinishWork.
  void CreatePDFFile(const QString &FileName);
  void SaveToPDF();
  void ClosePDFFile();
  // Drops the open document without writing it (the target stays as it was).
  void AbortPDFFile() { FPdf.reset(); }
  bool PDFFileOpen() const { return FPdf != nullptr; }

  // Camera RAW (ImgIORaw.cpp). Type 20 reads through a registered RAW format plug-in (the one
  // serving the file's suffix, else the first that recognises the content); without one the
  // load fails with AbortFlag. LoadJpegPreviewFromCRW decodes the largest JPEG embedded in a
  // Canon CRW file (nothing for an empty name; AbortFlag when there is none).
  void LoadFromFileRAW(const QString &FileName);
  void LoadFromStreamRAW(TStream *Stream);
  void LoadJpegPreviewFromCRW(const QString &FileName);

  // Video frames through the platform's media reader (ImgIOMedia.cpp). OpenAVIFile returns the
  // frame count (0 and AbortFlag when the file cannot be read or no reader exists) and closes a
  // video still open; LoadFromAVI loads nothing for a frame outside 0..count - 1.
  int OpenAVIFile(const QString &FileName);
  void LoadFromAVI(int Frame);
  void CloseAVIFile();
  // Video files: media files (ImgIOMedia.cpp). OpenMediaFile closes an open one, then returns
  // the frame count and sets MEDIAFILE_FRAMECOUNT, FILETYPE 0, FILENAME, WIDTH and HEIGHT; 0
  // with AbortFlag when the file cannot be read, is empty or its frames pass the pixel limit.
  // LoadFromMediaFile reads frame Frame (0..count - 1) into WorkBitmap and sets
  // MEDIAFILE_FRAMEDELAYTIME (hundredths of a second); nothing without an open file, AbortFlag
  // when the frame cannot be read.
  int OpenMediaFile(const QString &FileName);
  void CloseMediaFile();
  bool IsMediaFileOpen() const { return FMedia != nullptr; }
  void LoadFromMediaFile(int Frame);
  // Rasterises a WMF or EMF file (ImgIOMedia.cpp). Width and Height negative: the other side in
  // proportion, or both the metafile's own size; either 0: nothing. Sides are capped at 16000.
  // WithAlpha makes every pixel the picture leaves untouched transparent.
  void ImportMetafile(const QString &FileName, int Width, int Height, bool WithAlpha);

  // The AutoAdjustDPI step (ImgIODpi.cpp): WorkBitmap resampled so that DPIX equals DPIY,
  // the shorter side rescaled; nothing when the result would pass the pixel limit.
  void EqualizeDPI();

  // Inserts WorkBitmap as frame GIF_IMAGEINDEX of an existing GIF file (ImgIOSave.cpp), first
  // widening GIF_WINWIDTH / GIF_WINHEIGHT to hold it at GIF_XPOS, GIF_YPOS, then sets the file's
  // screen to that size and its loop to endless. Returns the frames counted in the new file;
  // AbortFlag on failure, the file then unchanged.
  int InsertToFileGIF(const QString &FileName);
  // Pages of multi-page files (ImgIOInsertTIFF.cpp). Inserts WorkBitmap as page TIFF_IMAGEINDEX
  // (or the last page) of an existing little-endian TIFF file; returns the new page count, 0 on
  // failure (AbortFlag set, the file unchanged).
  int InsertToFileTIFF(const QString &FileName);

  // Loading from the web (ImgIOWeb.cpp). LoadFromURL downloads an "http://" or "https://"
  // address (any case) into memory, with HttpProxy ("host[:port]"), HttpUser and HttpPassword
  // when a proxy is set, and loads it as a stream by its content (FILENAME empty). Queued in
  // asynchronous mode (call shape 10). A failed download or a body that is no image sets
  // AbortFlag, keeps the reason in LastWebError and changes nothing else; failures before an
  // HTTP response also run DoFinishWork. LastWebError is cleared at the start of each call.
  void LoadFromURL(const QString &URL);
  QString LastWebError() const;

  // Acquisition (ImgIOAcquire.cpp) and the format-options dialog (ImgIOPreviews.cpp).
  // Acquire: source 0 scans through SANE with TWainParams into WorkBitmap (pixel type, DPI into
  // IOParams), source 1 through the camera object of GetWIAParams; true when an image came. The
  // caller waits in a local event loop; AbortFlag cancels the scan. A failure leaves WorkBitmap
  // as it was (the reason in TWainParams().LastStatusText). Queued in asynchronous mode (call
  // shape 11, true at once). While a modeless acquisition is open it answers true and does
  // nothing.
  bool Acquire(int Source);
  // An image delivered by a modeless acquisition: OnAcquireBitmap, else WorkBitmap takes a copy
  // and Params points at IOParams.
  virtual void AcquireBitmapArrived(TPxBitmap *Bitmap, TIOParamsVals *&Params);
  virtual void AcquireClosed();
  virtual void DoAcquireBitmap(TPxBitmap *Bitmap, bool &Handled);
  TPxTWainParams &TWainParams() { return FTWainParams; }
  // The camera acquisition object, made on first use (its progress fires OnProgress and goes on
  // while AbortFlag is clear).
  virtual TPxWia *GetWIAParams();
  // The video-capture object, made on first use; bound to the attached view's window (new
  // frames and capture events posted as IEM_NEWFRAME and IEM_DSHOWEVENT) when a view is attached.
  virtual TPxDirectShow *GetDShowParams();
  // Also sets WorkBitmap's BlackWhiteConversion.
  void SetBWConversionMode(uint8_t Value);
  // The format-options dialog on WorkBitmap and IOParams for the page set Pages (ppCurrent ...):
  // OnDoPreviews may handle it (true); else WorkBitmap becomes pxRGB24 unless it is 1-bit, and
  // the dialog the program registered (SetIOPreviewsFactory) opens when it has a page to show.
  // True when it closed with OK; false without a bitmap, a dialog or a page.
  virtual bool DoPreviews(int Pages);

  // The image as text (ImgIOText.cpp): kinds 0 Pascal array, 1 C bytes, 2 Base64 of the image
  // saved as ImageType; 3 text art of a pxRGB24 image.
  void SaveToText(const QString &FileName, int ImageType, int TextKind);

protected:
  void Notification(TComponent *AComponent, TOperation Operation) override;
  void ViewPixelsChanged() override;
  bool InIOThread() const override { return IsInIOThread(); }

private:
  friend class TIOFinishGuard;
  friend class TPxIOThread;

  // Asynchronous mode: when the call is to be queued (a borrowed bitmap, Asynchronous, not on
  // an I/O thread of this engine) Call starts on a new I/O thread and true is returned. A file
  // loader that cannot get a thread returns true too, having done nothing.
  bool QueueCall(uint8_t Shape, std::function<void()> Call, bool FileLoader = false);
  // A thread's last step: it leaves the running list for the finished one.
  void ThreadEnded(TPxIOThread *Thread);
  // Frees the finished threads (their runners end at once).
  void ReapThreads();

  TIOProgressState NewProgress();
  // Keeps Why as LastError when none is kept yet.
  void KeepError(const QString &Why);
  // AbortFlag and DoFinishWork: the call cannot run (no codec, no I/O threads).
  void NotAvailable();
  void SetViewDpi();
  void ConvertWorkBitmapTo24();

  int StreamLoad(const TIOLoadFormat &F, TStream *Stream, int64_t DataLength, const QString &FileName);
  int FileLoad(const TIOLoadFormat &F, const QString &FileName);
  int HeaderedStreamLoad(const TIOLoadFormat &F, TStream *Stream);
  void StreamSave(const TIOSaveFormat &F, TStream *Stream);
  void FileSave(const TIOSaveFormat &F, const QString &FileName);
  void WriteWithCodec(const TIOSaveFormat &F, TStream *Stream);
  void ApplyPixelRule(int Rule);
  void NormalizeExif();
  bool UpdateJpegMarkers();
  // Routes a save to the per-format saver of a built-in type; false for other types.
  bool SaveBuiltinFile(int FileType, const QString &FileName);
  bool SaveBuiltinStream(int FileType, TStream *Stream);
  void LoadBuiltinFile(int FileType, const QString &FileName);
  bool LoadBuiltinStream(int FileType, TStream *Stream);
  void LoadWithRecordRoutine(const QString &FileName, TStream *Stream, int FileType);
  void SaveWithRecordRoutine(const QString &FileName, TStream *Stream, const TPxFileFormatEntry &E);
  void ParamsFromStreamOfType(TStream *Stream, int FileType);

  std::unique_ptr<TIOParamsVals> FParams;
  std::atomic<bool> FAbortFlag{false};
  QString FLastError;
  TColor FBackground = 0;
  bool FApplyBackgroundToView = false;
  bool FStreamHeaders = false;
  TPxDialogsMeasureUnit FDialogsMeasureUnit = pxduInches;
  bool FAutoAdjustDPI = false;
  bool FFilteredAdjustDPI = false;
  bool FSimplifiedParamsDialogs = true;
  bool FAsynchronous = false;
  TMsgLanguage FMsgLanguage = msSystem;
  uint8_t FPreviewsParams = 0;
  TFont FPreviewFont;
  TResampleFilter FPrintFilter = rfFastLinear;
  TIOPrintPreviewParams FPrintPreviewParams;
  uint8_t FBWConversionMode = 1;
  std::unique_ptr<TImgIOPdfBuild, TImgIOPdfBuildDeleter> FPdf;
  std::unique_ptr<TMediaReader> FVideo;
  // Acquisition.
  bool AcquireFromScanner();
  TPxTWainParams FTWainParams;
  std::unique_ptr<TPxWia> FWia;
  std::unique_ptr<TPxDirectShow> FDShow;
  int32_t FModelessAcquisition = 0;
  // Loading from the web.
  mutable std::mutex FWebLock;
  QString FLastWebError;
  // The open media file: frames counted, seek step (1: by frame, else 100-ns units per frame),
  // frame delay in hundredths of a second.
  std::unique_ptr<TMediaReader> FMedia;
  int FMediaFrames = 0;
  int64_t FMediaSeekStep = 1;
  double FMediaFrameDelay = 0;
  // Copies a decoded video frame into WorkBitmap (pxRGB24) with its size parameters.
  void StoreVideoFrame(const QImage &Image);
  // The running and the finished I/O threads, guarded by FThreadsLock.
  mutable std::mutex FThreadsLock;
  std::condition_variable FThreadsDone;
  std::vector<TPxIOThread *> FThreads;
  std::vector<TPxIOThread *> FFinishedThreads;
};

// A copy of Bitmap with equal horizontal and vertical resolution (the shorter side rescaled,
// Params' DPI and size updated): pxRGB24 by fast-linear resampling when Filtered, else the
// source's format by nearest pixels. Null, with Params unchanged, when the DPI are equal or not
// positive, the bitmap is empty, or the new size passes the pixel limit.
std::unique_ptr<TPxBitmap> EqualizeBitmapDPI(TPxBitmap *Bitmap, TIOParamsVals &Params, bool Filtered);

// Counters of files and streams (ImgIOText.cpp). GIFFrameCountOfFile answers 0 for a file it
// cannot read; the others let exceptions pass. The GIF and JPEG ones need their codec (0
// without it).
int GIFFrameCountOfFile(const QString &FileName);
int TIFFPageCountOfFile(const QString &FileName);
int DCXPageCountOfFile(const QString &FileName);
int ICOImageCountOfFile(const QString &FileName);
// Images in a file by its extension's format: TIFF and DCX pages, GIF frames, ICO images, 1
// for any other registered format; a video's frames for AVI and unregistered extensions (0
// when unreadable). Never throws.
int GetFileImageCount(const QString &FileName);
int JpegQualityOfFile(const QString &FileName);
int JpegQualityOfStream(TStream *Stream);

// ImportMetafile's size for a metafile of MetaWidth x MetaHeight pixels and the sizes asked
// (negative: in proportion, or the metafile's own), sides capped at 16000 in proportion; false
// when a side comes out 0.
bool MetafileImportSize(int MetaWidth, int MetaHeight, int Width, int Height, int &OutWidth, int &OutHeight);
