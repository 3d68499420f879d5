// The per-file conversion: load by type, the overwrite question, the chain, the save by output
// format (a multi-page TIFF is built in a temporary file and renamed over the target at the end),
// the file date and the row.

#include "batch/ConvertFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "settings/IOParas.h"
#include "app/ImageFileRoutines.h"
#include "app/MainWin.h"
#include "settings/OptionsInfo.h"
#include "settings/ResizerSettings.h"
#include "batch/ConvertChain.h"
#include "batch/ConvertFile_p.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "controls/FolderScan.h"
#include "formats/jpeg/jpegfilt.h"
#include "formats/psd/GraphicX.h"
#include "formats/tiff/tiffilt.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxNumbers.h"
#include "imagecore/PxSaveStream.h"
#include "platform/Messager.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileReplace.h"
#include "platform/base/FileStream.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Stream.h"
#include "viewer/MainFrameViewer_p.h"
#include "formats/media/RawLoaders.h"

namespace {

// The program's own file types of the loaders outside the I/O engine.
constexpr int ftPSD = 19;

bool IsRawExtension(const QString &Ext) {
  static const char *const Raw[] = {".CRW", ".CR2", ".NEF", ".ORF", ".RAF", ".DNG",
                                    ".MRW", ".PEF", ".SRF", ".ARW", ".RW2", ".X3F"};
  for (const char *R : Raw)
    if (Ext == QLatin1String(R))
      return true;
  return false;
}

// Target's folder + name without extension + "_(n)" + extension.
QString PageName(const QString &Target, int Page) {
  const QFileInfo Info(Target);
  const QString Suffix = Info.suffix();
  QString Name = Info.path() + QLatin1Char('/') + Info.completeBaseName() + QStringLiteral("_(%1)").arg(Page + 1);
  if (!Suffix.isEmpty() || Info.fileName().endsWith(QLatin1Char('.')))
    Name += QLatin1Char('.') + Suffix;
  return Name;
}

// A new, empty file in Folder for a multi-page TIFF under construction; empty on failure.
QString MakeTempFile(const QString &Folder) {
  QTemporaryFile Temp(Folder + QStringLiteral("/.tallowick-XXXXXX.tif"));
  Temp.setAutoRemove(false);
  if (!Temp.open())
    return QString();
  return Temp.fileName();
}

// Why nothing can be written into Target's folder (the system's words), empty when a file can be
// made there.
QString WhyFolderRefuses(const QString &Target) {
  QByteArray Probe = QFile::encodeName(QFileInfo(Target).absolutePath() + QStringLiteral("/.tallowick-probe-XXXXXX"));
  const int Fd = ::mkostemp(Probe.data(), O_CLOEXEC);
  if (Fd < 0)
    return QString::fromLocal8Bit(std::strerror(errno));
  ::close(Fd);
  ::unlink(Probe.constData());
  return QString();
}

// A file its suffix's reader refused whose content no format claims, where that format would be
// known by its content (a text file named .jpg, an empty file): no picture at all.
bool IsNoPicture(const QString &Source) {
  if (FindFileFormat(Source, false) != ioUnknown)
    return false;
  if (GetFileSize64(Source) == 0)
    return true;
  const QString Suffix = FileSuffix(Source);
  const TPxFileFormatEntry *E = Suffix.isEmpty() ? nullptr : FindFormatEntryByExt(Suffix);
  return !E || HasContentTest(E->FileType);
}

} // namespace

struct TBatchConverter::TFileRun {
  QString Source, Target, OutputName;
  bool Preview = false;
  TPxBitmap *Before = nullptr;
  TStream *PreviewStream = nullptr;
  bool TargetExisted = false;
  int Pages = 1, Page = 0;
  int64_t OldSize = 0, NewSize = 0;
  int FileType = 0;
  bool Failed = false;
  QString ReadError;  // why the source could not be read
  QString Damage;     // why the source was read only in part (converted all the same)
  QString FailReason; // the system's reason of a failed save, when known
  bool KeepDate = false;
  bool SourceTimeRead = false;
  struct timespec SourceTime {}; // the source's own modification time, to the nanosecond
  std::unique_ptr<TMemoryStream> Copy;
  QString TiffTemp; // the multi-page TIFF being built
  // A reduced JPEG read: the chain's options with the fit target of the full size.
  std::unique_ptr<TOptionsInfo> ChainOptions;
  int FullWidth = 0, FullHeight = 0;
  QStringList Written;
  TConvertWork *Work = nullptr;
  int SourceWidth = 0, SourceHeight = 0;
  bool InWorker = false;   // on a worker: stop when the file turns out multi-page
  bool NeedsSerial = false;
  bool Ended = false;      // skipped, cancelled or unknown: the row below
  int RowKind = 0;
  QString RowStatus;
};

TBatchConverter::TBatchConverter(const TConvertChoices &Choices, TConvertCallbacks Callbacks, TConvertTexts Texts)
    : FChoices(Choices), FCallbacks(std::move(Callbacks)), FTexts(std::move(Texts)),
      FWork(std::make_unique<TConvertWork>()) {}

TBatchConverter::~TBatchConverter() = default;

bool TBatchConverter::IsCancelled() const {
  return Cancelled || (FCallbacks.Cancelled && FCallbacks.Cancelled());
}

const TIOParas *TBatchConverter::IOParas() const {
  return FChoices.Settings ? FChoices.Settings->IOPara() : nullptr;
}

const TOptionsInfo *TBatchConverter::Options() const {
  return FChoices.Settings ? FChoices.Settings->AdvancedOptions() : nullptr;
}

bool TBatchConverter::ConvertFile(const QString &Source, const QString &Target) {
  TFileRun R;
  R.Source = Source;
  R.Target = Target;
  return Convert(R);
}

bool TBatchConverter::ConvertPreview(const QString &Source, TPxBitmap *Before, TStream *PreviewStream,
                                     const QString &LosslessTarget) {
  TFileRun R;
  R.Source = Source;
  R.Target = LosslessTarget;
  R.Preview = true;
  R.Before = Before;
  R.PreviewStream = PreviewStream;
  return Convert(R);
}

bool TBatchConverter::Convert(TFileRun &R) {
  R.Work = FWork.get();
  if (Prepare(R))
    Body(R);
  return Complete(R);
}

std::shared_ptr<TBatchConverter::TFileRun> TBatchConverter::BeginFile(const QString &Source, const QString &Target) {
  auto R = std::make_shared<TFileRun>();
  R->Source = Source;
  R->Target = Target;
  R->Work = FWork.get();
  Prepare(*R);
  return R;
}

bool TBatchConverter::CanRunOnWorker(const QString &Source) const {
  const QString Ext = UpperExtension(QFileInfo(Source).fileName());
  // The text overlay's fonts and variables stay on the GUI thread.
  if (FChoices.UseAdvancedOptions && Options() && Options()->UseText)
    return false;
  return !LosslessCrop && !IsRawExtension(Ext) && Ext != QLatin1String(".PSD") && Ext != QLatin1String(".TIF") &&
         Ext != QLatin1String(".TIFF") && Ext != QLatin1String(".GIF");
}

bool TBatchConverter::Ended(const TFileRun &R) {
  return R.Ended;
}

void TBatchConverter::RunOnWorker(TFileRun &R, TConvertWork &Work) {
  if (R.Ended)
    return;
  R.Work = &Work;
  R.InWorker = true;
  Body(R);
}

bool TBatchConverter::FinishFile(TFileRun &R) {
  R.Work = FWork.get();
  if (R.NeedsSerial) {
    // A multi-page file found on a worker: again from its first page here, where later pages
    // can be asked about.
    const QString Source = R.Source, Target = R.Target;
    const bool Existed = R.TargetExisted;
    const int64_t OldSize = R.OldSize;
    R = TFileRun();
    R.Source = Source;
    R.Target = R.OutputName = Target;
    R.TargetExisted = Existed;
    R.OldSize = OldSize;
    R.Work = FWork.get();
    Body(R);
  }
  return Complete(R);
}

void TBatchConverter::SetRow(TFileRun &R, int Kind, const QString &Status) {
  R.Ended = true;
  R.RowKind = Kind;
  R.RowStatus = Status;
}

// Before the pixels (GUI thread): the cancel check, the target, the "Processing" row, the
// source and the overwrite question. False when the file ends here.
bool TBatchConverter::Prepare(TFileRun &R) {
  SourceWidth = SourceHeight = 0;
  if (!R.Preview) {
    if (IsCancelled()) {
      R.Ended = true; // no row
      return false;
    }
    if (FChoices.SaveInSourceFolder)
      R.Target = QFileInfo(R.Source).path() + QLatin1Char('/') + R.Target;
    R.TargetExisted = FileExistsNotDir(R.Target);
    if (FCallbacks.AddProcessingRow)
      FCallbacks.AddProcessingRow(R.Source, FTexts.S13, R.Target);
  }
  if (!FileExistsNotDir(R.Source)) {
    SetRow(R, crkMissing, FTexts.S14);
    return false;
  }
  R.OldSize = GetFileSize64(R.Source);
  R.OutputName = R.Target;
  if (!R.Preview) {
    const int Answer = MayWrite(R);
    if (Answer == mrCancel) {
      SetRow(R, crkCancelled, FTexts.S15);
      return false;
    }
    if (Answer != mrYes) {
      SetRow(R, crkSkipped, FTexts.S16 + QStringLiteral(": ") + FTexts.KeptReason);
      return false;
    }
  }
  return true;
}

// The pages: load, chain, save; a multi-page TIFF is renamed over the target at the end. No
// callback runs here unless a later page of a multi-page file needs an answer (never on a
// worker).
void TBatchConverter::Body(TFileRun &R) {
  try {
    for (;;) {
      if (!ConvertPage(R) || R.NeedsSerial || R.Preview || R.Failed)
        break;
      ++R.Page;
      if (R.Pages == 1 || R.Page >= R.Pages)
        break;
    }
    if (!R.Ended && !R.NeedsSerial && !R.Failed && !R.TiffTemp.isEmpty())
      R.Failed = !CommitTiff(R);
    if (!R.Ended && !R.NeedsSerial && !R.Preview && !R.Failed && FChoices.KeepDate && R.SourceTimeRead) {
      const struct timespec Times[2] = {{0, UTIME_OMIT}, R.SourceTime};
      for (const QString &Name : R.Written)
        ::utimensat(AT_FDCWD, QFile::encodeName(Name).constData(), Times, 0);
    }
  } catch (...) {
    R.Failed = true;
  }
  DropTiffTemp(R);
  R.Copy.reset();
}

// After the pixels (GUI thread): the run's bookkeeping and the row.
bool TBatchConverter::Complete(TFileRun &R) {
  if (R.SourceWidth > 0) {
    SourceWidth = R.SourceWidth;
    SourceHeight = R.SourceHeight;
    SourceFile = R.Source;
    OutputFile = R.OutputName;
  }
  if (R.Preview) {
    R.Work->Clear();
    return !R.Ended;
  }
  for (const QString &Name : R.Written) {
    FWritten.insert(Name);
    if (!FChoices.ShownFile.isEmpty() && Name == FChoices.ShownFile)
      ShownFileReplaced = true;
  }
  if (R.Ended) {
    if (R.RowKind != 0)
      Finish(R, R.RowKind, R.RowStatus, 0, 0, R.Target);
    return false;
  }
  const QString Suffix = R.Pages >= 2 ? QStringLiteral(" [%1P]").arg(R.Pages) : QString();
  if (R.Failed) {
    // The row and the box say why: the reader's words for a file that could not be read, the
    // system's for a failed save.
    QString Why = R.ReadError.isEmpty() ? R.FailReason : R.ReadError;
    if (Why.isEmpty())
      Why = WhyFolderRefuses(R.OutputName);
    if (Why.isEmpty())
      Why = FTexts.NotWritten;
    const QString Status = FTexts.S22 + QStringLiteral(": ") + Why;
    Finish(R, crkSkipped, Status, R.NewSize, R.OldSize, R.Target + Suffix);
    // OK goes on with the next file, Cancel stops the run here.
    if (!IsCancelled() && FCallbacks.ShowError &&
        FCallbacks.ShowError(Status + QStringLiteral("\n\n") + R.Source + QStringLiteral(" -> ") + R.OutputName +
                             QLatin1Char('\n')) == mrCancel)
      Cancelled = true;
  } else {
    // A file read in part says so after its word.
    const QString Note = R.Damage.isEmpty() ? QString() : QStringLiteral(": ") + FTexts.Damaged.arg(R.Damage);
    if (R.TargetExisted)
      Finish(R, crkReplaced, FTexts.S18 + Note, R.NewSize, R.OldSize, R.Target + Suffix);
    else
      Finish(R, crkConverted, FTexts.S19 + Note, R.NewSize, R.OldSize, R.Target + Suffix);
  }
  return true;
}

void TBatchConverter::Finish(TFileRun &R, int Kind, const QString &Status, int64_t NewSize, int64_t OldSize,
                             const QString &Target) {
  if (!R.Preview && FCallbacks.FinishRow)
    FCallbacks.FinishRow(Kind, R.Source, NewSize, OldSize, Status, Target);
}

// One page; false ends the file (its row set) or, on a later page not to be written, moves on.
bool TBatchConverter::ConvertPage(TFileRun &R) {
  TConvertWork &W = *R.Work;
  W.Clear();
  if (R.Page > 0) {
    R.OutputName = PageName(R.Target, R.Page);
    if (FChoices.OutputFormat != bofTIFF) {
      const int Answer = MayWrite(R);
      if (Answer == mrCancel) {
        SetRow(R, crkCancelled, FTexts.S15);
        return false;
      }
      if (Answer != mrYes)
        return true; // this page is not written; the next one
    }
  }
  if (!LoadPage(R))
    return false;
  if (R.NeedsSerial || R.Failed)
    return true;
  if (R.Preview && R.Before)
    R.Before->Assign(W.Bitmap());
  if (R.Page == 0) {
    R.SourceWidth = R.FullWidth > 0 ? R.FullWidth : W.Width();
    R.SourceHeight = R.FullHeight > 0 ? R.FullHeight : W.Height();
  }
  if (const TIOParas *P = IOParas())
    ApplyOutputParams(FChoices.OutputFormat, *P, *W.Params());
  struct stat St {};
  if (FChoices.KeepDate && !R.Preview && !R.SourceTimeRead &&
      ::stat(QFile::encodeName(R.Source).constData(), &St) == 0) {
    R.SourceTime = St.st_mtim;
    R.SourceTimeRead = true;
  }
  if (LosslessCrop && (!R.Preview || !R.Target.isEmpty()) && R.FileType == ioJPEG && FindFileFormat(R.Source, false) == ioJPEG) {
    R.Failed = !LosslessPath(R);
  } else {
    W.SourceFile = R.Source;
    W.OutputFile = R.OutputName;
    if (FChoices.UseAdvancedOptions && Options())
      ApplyOperations(W, R.ChainOptions ? *R.ChainOptions : *Options(), FChoices.OutputFormat);
    W.SetBackground(clWhite);
    R.Failed = !SavePage(R);
    if (R.Failed && !R.Preview)
      R.FailReason = TPxSaveStream::LastError();
  }
  if (!R.Failed && !R.Preview && R.TiffTemp.isEmpty()) {
    R.Written << R.OutputName;
    R.NewSize += std::max<int64_t>(0, GetFileSize64(R.OutputName));
  }
  return true;
}

// mrYes when the page's output may be written, else the answer that forbids it.
int TBatchConverter::MayWrite(TFileRun &R) {
  // An output this run wrote is asked about like any other.
  const bool Exists = R.Page == 0 ? R.TargetExisted : FileExistsNotDir(R.OutputName);
  if (!Exists || !FChoices.AskBeforeOverwrite)
    return mrYes;
  if (OverwriteAnswer == 9)
    return mrNo;
  if (OverwriteAnswer == 10)
    return mrYes;
  QString Text = FTexts.S05;
  Text.replace(QLatin1String("%1%"), R.OutputName);
  if (FChoices.SaveInSourceFolder)
    Text = FTexts.S24 + QStringLiteral("\n\n") + Text;
  const int Answer = FCallbacks.AskOverwrite ? FCallbacks.AskOverwrite(Text) : mrYes;
  if (FCallbacks.ProcessMessages)
    FCallbacks.ProcessMessages();
  switch (Answer) {
  case mrCancel:
    Cancelled = true;
    return mrCancel;
  case mrNoToAll:
    OverwriteAnswer = 9;
    return mrNo;
  case mrYesToAll:
    OverwriteAnswer = 10;
    return mrYes;
  case mrYes:
    return mrYes;
  default:
    return mrNo;
  }
}

// Loads the page into the work image; false (row given) for an unknown format. A read error
// marks the file failed.
bool TBatchConverter::LoadPage(TFileRun &R) {
  TConvertWork &W = *R.Work;
  TIOParamsVals &P = *W.Params();
  const QString Ext = UpperExtension(QFileInfo(R.Source).fileName());
  bool ReadFailed = false;
  if (Ext == QLatin1String(".PSD")) {
    // A Photoshop file the reader refuses fails with its reason.
    R.FileType = ftPSD;
    ReadFailed = !LoadPsdFile(W, R.Source, R.ReadError);
  } else if (IsRawExtension(Ext)) {
    // The frame's RAW loaders at the batch's RAW size; the developer runs on this thread only.
    if (R.InWorker) {
      R.NeedsSerial = true;
      return true;
    }
    TAppServices *App = AppServicesOf(MainWin);
    if (App) {
      App->Viewer().RegisterRawPlugin();
      const TRawDeveloper D = App->Viewer().RawDeveloperSetup();
      if (Ext == QLatin1String(".CRW"))
        LoadCrwFileIntoIO(W.IO(), R.Source, FChoices.ProcessRaw, D);
      else if (Ext == QLatin1String(".CR2"))
        LoadCr2FileIntoIO(W.IO(), R.Source, FChoices.ProcessRaw, D);
      else
        LoadRawFileIntoIO(W.IO(), R.Source, FChoices.ProcessRaw, D);
    }
    ReadFailed = W.Bitmap()->IsEmpty() || W.Bitmap()->GetWidth() <= 1;
    R.FileType = ViewerTypeOfExtension(Ext);
  } else {
    P.JPEG_ENABLEADJUSTORIENTATION = true;
    P.TIFF_AUTOORIENT = true;
    if (!R.Preview)
      P.SetImageIndex(R.Page);
    if (R.Page > 0 && R.Copy) {
      R.Copy->SetPosition(0);
      if (R.FileType == ioTIFF)
        W.IO()->LoadFromStreamTIFF(R.Copy.get());
      else
        W.IO()->LoadFromStreamGIF(R.Copy.get());
    } else {
      PlanReducedLoad(R);
      P.JPEG_WARNINGCOUNT = 0;
      P.JPEG_WARNINGCODE = 0;
      W.IO()->LoadFromFileAuto(R.Source);
      R.FileType = P.FILETYPE;
    }
    ReadFailed = W.IO()->AbortFlag() || W.Bitmap()->IsEmpty();
    if (ReadFailed)
      R.ReadError = W.IO()->LastError();
    else if (R.Page == 0 && R.FileType == ioJPEG && P.JPEG_WARNINGCOUNT > 0)
      R.Damage = JpegDamageReason(P.JPEG_WARNINGCODE);
    if (ReadFailed && R.Page == 0 && IsNoPicture(R.Source))
      R.FileType = 0;
    if (R.Page == 0 && !R.Preview && !ReadFailed) {
      const int Count = R.FileType == ioTIFF ? P.TIFF_IMAGECOUNT : R.FileType == ioGIF ? P.GIF_IMAGECOUNT : 1;
      if (Count >= 2 && (R.FileType == ioTIFF || R.FileType == ioGIF)) {
        if (R.InWorker) {
          R.NeedsSerial = true;
          return true;
        }
        R.Pages = Count;
        R.Copy = std::make_unique<TMemoryStream>();
        R.Copy->LoadFromFile(R.Source);
      }
    }
  }
  if (R.FileType == ioTGA || R.FileType == ioBMP)
    W.Bitmap()->RemoveAlphaChannel();
  else if (R.FileType == ioWMF)
    BlendAlphaOntoColor(W.Bitmap(), clWhite);
  if (R.FileType == 0) {
    if (R.Page == 0)
      SetRow(R, crkUnknownFormat,
             GetFileSize64(R.Source) == 0 ? FTexts.S17 + QStringLiteral(": ") + FTexts.EmptyFile : FTexts.S17);
    return false;
  }
  if (ReadFailed) {
    R.Failed = true;
    if (R.ReadError.isEmpty())
      R.ReadError = FTexts.NotRead;
  }
  return true;
}

// A reduced read where the chain first shrinks the JPEG anyway (JPEG_SCALE, else full size).
void TBatchConverter::PlanReducedLoad(TFileRun &R) {
  TIOParamsVals &P = *R.Work->Params();
  P.JPEG_SCALE = 1;
  TReducedLoad Plan;
  if (R.Page != 0 || !FChoices.UseAdvancedOptions || !Options() || LosslessCrop ||
      !PlanReducedJpegLoad(R.Source, *Options(), Plan))
    return;
  P.JPEG_SCALE = static_cast<uint8_t>(Plan.Scale);
  R.FullWidth = Plan.FullWidth;
  R.FullHeight = Plan.FullHeight;
  R.ChainOptions = std::make_unique<TOptionsInfo>();
  CopyOptions(*Options(), *R.ChainOptions);
  R.ChainOptions->resizeWidth = Plan.TargetWidth;
  R.ChainOptions->resizeHeight = Plan.TargetHeight;
  R.ChainOptions->PreserveAspectRatio = false;
  R.ChainOptions->SwitchWH = false;
  R.ChainOptions->ResizeOnlyLargerThan = false;
}

bool TBatchConverter::LoadPsdFile(TConvertWork &W, const QString &Path, QString &Why) {
  try {
    TFileStream S(Path, fmOpenRead | fmShareDenyWrite);
    LoadPSDIntoPxBitmap(&S, W.Bitmap());
    if (!W.Bitmap()->IsEmpty())
      return true;
    Why = QStringLiteral("the Photoshop file holds no image");
  } catch (const Exception &E) {
    Why = E.Message();
  } catch (...) {
    Why = QStringLiteral("not enough memory");
  }
  W.Clear();
  return false;
}

// The crop written straight from the JPEG source.
bool TBatchConverter::LosslessPath(TFileRun &R) {
  TConvertWork &W = *R.Work;
  const TOptionsInfo &O = *Options();
  TAppServices *App = AppServicesOf(MainWin);
  if (!App)
    return false;
  const TCropRect C = CalcCropRect(W, O);
  double PaperW = -1, PaperH = -1;
  if (O.CropMethod == 1) {
    // Read as the crop rectangle reads them: "." or "," both separate decimals.
    PaperW = StrToFloatAnySep(O.CropPW, 1.0);
    PaperH = StrToFloatAnySep(O.CropPH, 1.0);
    if (O.CropUnit == 1) {
      PaperW /= 2.54;
      PaperH /= 2.54;
    }
    const bool Landscape = C.Width > C.Height, Portrait = C.Height > C.Width;
    if ((Landscape && PaperW <= PaperH) || (Portrait && PaperW >= PaperH))
      std::swap(PaperW, PaperH);
  }
  if (!App->Browser().LosslessCropJPEG(R.Source, R.OutputName, false, false, PaperH, PaperW,
                                       W.Params()->EXIF_ORIENTATION, W.Height(), W.Width(), C.Left, C.Top,
                                       C.Left + C.Width - 1, C.Top + C.Height - 1))
    return false;
  if (O.UseDPI && O.DPIX >= 1 && O.DPIY >= 1) {
    TImgIO Probe;
    Probe.ParamsFromFile(R.Source);
    // The crop's own EXIF block takes the resolution: the source's would bring back its size and
    // its uncropped thumbnail.
    if (Probe.IOParams()->EXIF_HASEXIF)
      MainWin->WriteExifDpi(R.OutputName, O.DPIX, O.DPIY);
    else
      MainWin->WriteJfifDpi(R.OutputName, O.DPIX, O.DPIY, false);
  }
  return true;
}

// Saves the work image by output format; false when the save failed.
bool TBatchConverter::SavePage(TFileRun &R) {
  TConvertWork &W = *R.Work;
  TImgIO &IO = *W.IO();
  IO.SetAbortFlag(false);
  try {
    if (R.Preview) {
      const int64_t DibSize = int64_t((W.Width() * 24 + 31) / 32) * 4 * W.Height();
      R.PreviewStream->SetSize(DibSize);
      R.PreviewStream->SetPosition(0);
    }
    switch (FChoices.OutputFormat) {
    case bofBMP:
      R.Preview ? IO.SaveToStreamBMP(R.PreviewStream) : IO.SaveToFileBMP(R.OutputName);
      break;
    case bofGIF:
      R.Preview ? IO.SaveToStreamGIF(R.PreviewStream) : IO.SaveToFileGIF(R.OutputName);
      break;
    case bofPNG:
      R.Preview ? IO.SaveToStreamPNG(R.PreviewStream) : IO.SaveToFilePNG(R.OutputName);
      break;
    case bofJP2:
      R.Preview ? IO.SaveToStreamJP2(R.PreviewStream) : IO.SaveToFileJP2(R.OutputName);
      break;
    case bofTIFF:
      if (!SaveTiff(R))
        return false;
      break;
    default:
      if (!SaveJpeg(R))
        return false;
      break;
    }
    if (R.Preview)
      R.PreviewStream->SetSize(R.PreviewStream->Position());
    return !IO.AbortFlag();
  } catch (...) {
    return false;
  }
}

bool TBatchConverter::SaveTiff(TFileRun &R) {
  TConvertWork &W = *R.Work;
  TImgIO &IO = *W.IO();
  W.Params()->SetEXIFOrientation(1);
  if (R.Preview) {
    IO.SaveToStreamTIFF(R.PreviewStream);
    return true;
  }
  W.Params()->SetImageIndex(R.Page);
  if (R.Pages < 2) {
    IO.SaveToFileTIFF(R.Target);
    return true;
  }
  if (R.Page == 0) {
    R.TiffTemp = MakeTempFile(QFileInfo(R.Target).path());
    if (R.TiffTemp.isEmpty())
      return false; // the folder's refusal is asked for at the row
    IO.SaveToFileTIFF(R.TiffTemp);
    return true;
  }
  return !R.TiffTemp.isEmpty() && IO.InsertToFileTIFF(R.TiffTemp) > 0;
}

bool TBatchConverter::SaveJpeg(TFileRun &R) {
  TConvertWork &W = *R.Work;
  TImgIO &IO = *W.IO();
  TIOParamsVals &P = *W.Params();
  const TIOParas *Paras = IOParas();
  const bool KeepExif = Paras ? Paras->JPEGKeepEXIF : true;
  if (Paras && Paras->JPEGUseOriginalQuality) {
    const int Q = JpegFileQualityOf(R.Source);
    if (Q >= 1 && Q <= 100)
      P.JPEG_QUALITY = Q;
  }
  const bool JpegSource = R.FileType == ioJPEG && FindFileFormat(R.Source, false) == ioJPEG;
  const auto DropMetadata = [&P] {
    P.ResetInfo();
    P.EXIF_HASEXIF = false;
  };
  if (R.Preview) {
    if (!KeepExif)
      DropMetadata();
    if (JpegSource)
      return SaveImageAsJpeg(W.Bitmap(), &IO, QString(), R.PreviewStream);
    IO.SaveToStreamJpeg(R.PreviewStream);
    return true;
  }
  if (JpegSource)
    return SaveImageAsJpegKeepExif(W.Bitmap(), &IO, R.Source, R.OutputName, KeepExif, true);
  if (!KeepExif)
    DropMetadata();
  IO.SaveToFileJpeg(R.OutputName);
  return true;
}

bool TBatchConverter::CommitTiff(TFileRun &R) {
  if (R.Pages > 1 && !NumberTIFFFilePages(R.TiffTemp)) {
    R.FailReason = QStringLiteral("the pages could not be numbered in the file");
    return false;
  }
  if (!ReplaceFileWithTemp(R.TiffTemp, R.Target)) {
    R.FailReason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  R.TiffTemp.clear();
  R.OutputName = R.Target;
  R.Written << R.Target;
  R.NewSize = std::max<int64_t>(0, GetFileSize64(R.Target));
  return true;
}

void TBatchConverter::DropTiffTemp(TFileRun &R) {
  if (!R.TiffTemp.isEmpty())
    QFile::remove(R.TiffTemp);
  R.TiffTemp.clear();
}

