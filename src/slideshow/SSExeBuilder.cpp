/*
 * Builds a self-contained slideshow program: the player's bytes, then a database with settings,
 * music, pictures and thumbnails, then a trailer made from the player's size. Build fills the
 * database in a temporary folder; pool threads prepare the pictures while the calling thread
 * writes the records in list order. The workers refer to the job and to a stop flag on Build's
 * stack, so they must have ended before Build returns. The target is written after the database
 * has been closed, and not at all when the build was cancelled. The cover functions at the end
 * serve Build and other callers.
 */
#include "slideshow/SSExeBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <future>
#include <memory>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QVariant>

#include "app/ImageFileRoutines.h"
#include "settings/ProgramSettings.h"
#include "batch/ConvertChain.h"
#include "controls/FolderScan.h"
#include "controls/SSExeFile.h"
#include "controls/SSExeSettings.h"
#include "formats/psd/GraphicX.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxAlpha.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSaveStream.h"
#include "platform/base/FileStream.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Stream.h"
#include "platform/base/data/Field.h"
#include "tools/common/PxImageBridge.h"
#include "thumbdb/engine/MiniDB.h"

namespace {

const char *const MaskCodes[10] = {"79", "31", "43", "10", "44", "45", "03", "21", "24", "29"};
constexpr int ThumbWidth = 120, ThumbHeight = 90;

int Round(double V) {
  return static_cast<int>(std::nearbyint(V)); // halves to even
}

bool MustReencode(const QString &File, bool Resize) {
  if (Resize)
    return true;
  static const QString Kinds = QStringLiteral(".JP2.J2K.PSD.CRW.NEF.CR2.ORF.RAF.DNG.MRW.PEF.SRF.ARW");
  const QString Ext = UpperExtension(QFileInfo(File).fileName());
  // The size test is needed because Kinds would also contain an empty extension or a lone dot.
  return Ext.size() > 1 && Kinds.contains(Ext);
}

QString StoredNameOf(const QString &File, bool Reencoded) {
  const QFileInfo Info(File);
  if (!Reencoded)
    return Info.fileName();
  const QString Name = Info.fileName();
  // "a.b.nef" becomes "a.b.jpg". A dot at position 0 does not start an extension, so ".nef"
  // becomes ".nef.jpg".
  const int Dot = Name.lastIndexOf(u'.');
  return (Dot > 0 ? Name.left(Dot) : Name) + QStringLiteral(".jpg");
}

QByteArray BytesOf(TMemoryStream &S) {
  return QByteArray(static_cast<const char *>(S.Memory()), static_cast<qsizetype>(S.Size()));
}

// Loads File upright into W (PSD through its own reader); false when nothing was read.
bool LoadPicture(TConvertWork &W, const QString &File, int JpegScale = 1) {
  W.Clear();
  const QString Ext = UpperExtension(QFileInfo(File).fileName());
  try {
    if (Ext == QLatin1String(".PSD")) {
      TFileStream S(File, fmOpenRead | fmShareDenyWrite);
      LoadPSDIntoPxBitmap(&S, W.Bitmap());
    } else {
      TIOParamsVals &P = *W.Params();
      // Asking for upright pixels here is what lets PrepareImage store orientation 1 without
      // turning anything itself.
      P.JPEG_ENABLEADJUSTORIENTATION = true;
      P.TIFF_AUTOORIENT = true;
      P.JPEG_SCALE = static_cast<uint8_t>(JpegScale);
      W.IO()->LoadFromFileAuto(File);
      // The reader can report failure through this flag as well as by an exception; both end in
      // false.
      if (W.IO()->AbortFlag())
        return false;
    }
  } catch (...) {
    return false;
  }
  if (W.Bitmap()->IsEmpty())
    return false;
  // Alpha is blended on white while the channel still exists; afterwards every picture leaves here
  // as 24-bit RGB, the format ApplyCoverStyle reads from its mask.
  if (W.Bitmap()->HasAlphaChannel())
    FlattenAlphaOnColor(W.Bitmap(), clWhite);
  if (W.Bitmap()->GetPixelFormat() != pxRGB24)
    W.Bitmap()->SetPixelFormat(pxRGB24);
  return true;
}

// The stored size of a w x h picture fitted into W x H; never enlarged.
std::pair<int, int> FittedSize(int w, int h, int W, int H) {
  // Sizes of zero or less return the picture's own size, which also keeps the divisions below from
  // dividing by zero.
  if ((W >= w && H >= h) || w <= 0 || h <= 0 || W <= 0 || H <= 0)
    return {w, h};
  // Compares the two shapes by 64-bit cross products. 4000 x 3000 into 1920 x 1080 gives 4320000 <
  // 5760000, so the height limits and the result is 1440 x 1080. The lower bound of 1 keeps very
  // flat or narrow pictures from rounding to 0.
  if (int64_t(H) * w < int64_t(W) * h)
    return {std::max(1, Round(double(w) * H / h)), H};
  return {W, std::max(1, Round(double(h) * W / w))};
}

// The full size is filled in only together with a Scale above 1; otherwise it stays 0 and
// PrepareImage uses the loaded size.
struct TJpegPlan {
  int Scale = 1;
  int FullWidth = 0, FullHeight = 0; // upright
};

// The largest JPEG reduction whose result still covers the fitted size.
TJpegPlan JpegPlanFor(const QString &File, const TSSExeBuildJob &Job) {
  TJpegPlan Plan;
  TImgIO Probe;
  Probe.ParamsFromFile(File);
  const TIOParamsVals &P = *Probe.IOParams();
  if (Probe.AbortFlag() || P.FILETYPE != ioJPEG || P.WIDTH < 16 || P.HEIGHT < 16)
    return Plan;
  int W = P.WIDTH, H = P.HEIGHT;
  // EXIF orientations 5 to 8 include a quarter turn, so the stored width is the upright height.
  // The fit has to be worked out on the upright size that LoadPicture delivers.
  if (P.EXIF_HASEXIF && P.EXIF_ORIENTATION >= 5 && P.EXIF_ORIENTATION <= 8)
    std::swap(W, H);
  const auto [TW, TH] = FittedSize(W, H, Job.Width, Job.Height);
  if (TW == W && TH == H)
    return Plan;
  // Pairs of divisor and JPEG_SCALE value, strongest reduction first. For 4000 x 3000 fitted to
  // 1440 x 1080, an eighth (500 x 375) and a quarter (1000 x 750) are too small, while half (2000
  // x 1500) covers it, so Scale is 2. The division rounds up.
  static const std::pair<int, int> Scales[] = {{8, 4}, {4, 3}, {2, 2}};
  for (const auto &[Divisor, Scale] : Scales)
    if ((W + Divisor - 1) / Divisor >= TW && (H + Divisor - 1) / Divisor >= TH)
      return {Scale, W, H};
  return Plan;
}

// What a worker hands to the writing thread. It holds its own bytes, so no picture object crosses
// threads. Ok false with an empty Why comes from a task that was stopped or found no file.
struct TPreparedImage {
  bool Ok = false;
  QString Why; // when not Ok
  QString StoredName;
  TDateTime FileDate = 0, ExifDate = 0;
  QByteArray Data;
  // Kept apart from Data because Build clears Data before the thumbnail records are written.
  int DataSize = 0;
  bool HasThumb = false;
  QByteArray ThumbJpeg;
  int Width = 0, Height = 0, ImageType = 0;
};

// Shrinks W in place, so the caller must have taken the full-size bytes before. When saving fails,
// HasThumb stays false and the picture itself is still stored.
void MakeThumb(TConvertWork &W, TPreparedImage &R, int ImageType) {
  // Read before resampling, because the record holds the size of the picture and not that of the
  // thumbnail.
  const int w = W.Width(), h = W.Height();
  if (w > ThumbWidth || h > ThumbHeight) {
    // One side is fixed and the other passed as -1. For 1000 x 1000 the test is 90000 < 120000, so
    // the height becomes 90.
    if (int64_t(w) * ThumbHeight < int64_t(h) * ThumbWidth)
      W.Proc()->Resample(-1, ThumbHeight, rfLanczos3);
    else
      W.Proc()->Resample(ThumbWidth, -1, rfLanczos3);
  }
  TIOParamsVals &P = *W.Params();
  P.ResetInfo();
  P.EXIF_HASEXIF = false;
  P.JPEG_QUALITY = 80;
  TMemoryStream S;
  W.IO()->SaveToStreamJpeg(&S);
  if (W.IO()->AbortFlag() || S.Size() == 0)
    return;
  R.ThumbJpeg = BytesOf(S);
  R.DataSize = static_cast<int>(R.Data.size());
  R.Width = w;
  R.Height = h;
  R.ImageType = ImageType;
  R.HasThumb = true;
}

// Runs on a pool thread: it works on its own TConvertWork and only reads Job. A file is either
// copied byte for byte or decoded and stored as JPEG.
TPreparedImage PrepareImage(const QString &File, const TSSExeBuildJob &Job, bool WithThumb) {
  TPreparedImage R;
  const bool Reencode = MustReencode(File, Job.Resize);
  R.StoredName = StoredNameOf(File, Reencode);
  R.FileDate = GetFileDateTime(File);
  R.ExifDate = ImageDateTimeOfFile(File);
  TConvertWork W;
  W.Proc()->SetAutoUndo(false);
  if (!Reencode) {
    QFile F(File);
    if (!F.open(QIODevice::ReadOnly)) {
      R.Why = F.errorString();
      return R;
    }
    R.Data = F.readAll();
    // A read that yields fewer or more bytes than the file's size counts as failed, so no partial
    // picture gets into the database.
    if (F.error() != QFileDevice::NoError || R.Data.size() != F.size() || R.Data.isEmpty()) {
      R.Why = R.Data.isEmpty() && F.error() == QFileDevice::NoError ? QStringLiteral("the file is empty")
                                                                    : F.errorString();
      return R;
    }
    // Ok is set before the thumbnail is tried, since a file that cannot be decoded here is still
    // stored unchanged, just without a thumbnail.
    R.Ok = true;
    if (WithThumb && LoadPicture(W, File))
      MakeThumb(W, R, W.Params()->FILETYPE);
    return R;
  }
  // A reduced read is considered only when resizing; otherwise the picture must keep its full
  // size.
  const TJpegPlan Plan = Job.Resize ? JpegPlanFor(File, Job) : TJpegPlan();
  if (!LoadPicture(W, File, Plan.Scale)) {
    R.Why = LoadFailReason(W.IO(), File);
    return R;
  }
  TIOParamsVals &P = *W.Params();
  if (!Job.KeepExif) {
    P.ResetInfo();
    P.EXIF_HASEXIF = false;
  }
  try {
    if (Job.Resize) {
      // A reduced read takes its fit from the size the file holds.
      const int w = Plan.Scale > 1 ? Plan.FullWidth : W.Width(), h = Plan.Scale > 1 ? Plan.FullHeight : W.Height();
      // Starts from the same upright size and limits as JpegPlanFor, so the result is the size
      // that the chosen reduction was checked to cover.
      const auto [TW, TH] = FittedSize(w, h, Job.Width, Job.Height);
      if (TW != W.Width() || TH != W.Height())
        W.Proc()->Resample(TW, TH, rfLanczos3);
    }
    P.JPEG_QUALITY = std::clamp(Job.Quality, 10, 100);
    // The pixels are already upright. A kept orientation such as 6 would make a viewer turn the
    // picture a second time.
    P.SetEXIFOrientation(1);
    TMemoryStream S;
    W.IO()->SaveToStreamJpeg(&S);
    if (W.IO()->AbortFlag() || S.Size() == 0) {
      R.Why = SaveFailReason(*W.IO(), QStringLiteral("the picture could not be stored"));
      return R;
    }
    R.Data = BytesOf(S);
    R.Ok = true;
    // Comes after Data has been filled, because making the thumbnail shrinks W.
    if (WithThumb)
      MakeThumb(W, R, ioJPEG);
  } catch (...) {
    // Also takes back the Ok set above when the exception came from making the thumbnail.
    R.Ok = false;
    R.Why = QStringLiteral("the picture could not be prepared");
  }
  return R;
}

// The cast is unchecked, so Name must be a blob column of the table.
TBlobField *Blob(TMiniTable &T, const char *Name) {
  return static_cast<TBlobField *>(T.FieldByName(QString::fromLatin1(Name)));
}

// The umask without changing it for long (read once per process).
mode_t ProcessUmask() {
  static const mode_t Mask = [] {
    // umask reports the old mask only by setting a new one, hence the second call that puts it
    // back.
    const mode_t M = ::umask(022);
    ::umask(M);
    return M;
  }();
  return Mask;
}

// Copies the whole of File into Out; raises on a failed read or write.
void CopyFileInto(const QString &File, TStream &Out) {
  QFile F(File);
  if (!F.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open \"%1\": %2").arg(File, F.errorString()));
  // Copying in pieces of 1 MiB keeps a large database from being held in memory as a whole.
  QByteArray Buffer(1 << 20, Qt::Uninitialized);
  for (;;) {
    const qint64 N = F.read(Buffer.data(), Buffer.size());
    if (N < 0)
      throw EReadError(QStringLiteral("Cannot read \"%1\": %2").arg(File, F.errorString()));
    if (N == 0)
      break;
    Out.WriteBuffer(Buffer.constData(), N);
  }
}

} // namespace

int TSSExeBuilder::StepCount(const TSSExeBuildJob &Job) {
  // The last term belongs to the thumbnail records, which Build writes under the same condition. 3
  // music files and 10 pictures with start page and view button give 16.
  return static_cast<int>(Job.Music.size() + Job.Images.size()) + 2 + (Job.StartupPage && Job.ViewButton ? 1 : 0);
}

int TSSExeBuilder::MusicMode(int MusicCount, int Mp3FileNO) {
  if (MusicCount <= 0)
    return 0;
  if (MusicCount == 1)
    return 1;
  // Several files give 2 when Mp3FileNO is 1 and 3 otherwise; no file gives 0 and a single one
  // gives 1, whatever Mp3FileNO says.
  return Mp3FileNO == 1 ? 2 : 3;
}

void TSSExeBuilder::FillSettings(const TSSExeBuildJob &Job, TSSExeSettings &S) {
  const TProgramSettings Defaults;
  const TProgramSettings &P = Job.Settings ? *Job.Settings : Defaults;
  // The show's options are the program's settings of the same names.
  const QMetaObject *M = S.metaObject();
  // Starting at propertyOffset leaves out inherited properties such as objectName. A name the
  // program's settings do not have yields an invalid QVariant, and S keeps its own value.
  for (int I = M->propertyOffset(); I < M->propertyCount(); ++I) {
    const char *Name = M->property(I).name();
    if (const QVariant V = P.property(Name); V.isValid())
      S.setProperty(Name, V);
  }
  // Assigned after the loop, so that the job's values win over program settings of the same names.
  S.SS_StartupPage = Job.StartupPage;
  S.SS_Caption = Job.Title.trimmed();
  S.SS_Description = Job.Description;
  S.SS_ViewButton = Job.ViewButton;
  S.SS_ExportButton = Job.ExportButton;
  // Counts the files that exist now, not the list's length, so a list of two with one missing
  // gives mode 1.
  const auto Present = std::count_if(Job.Music.begin(), Job.Music.end(),
                                     [](const QString &F) { return QFileInfo(F).isFile(); });
  S.SS_Music = MusicMode(static_cast<int>(Present), P.SS_Mp3FileNO);
}

TSSExeBuildResult TSSExeBuilder::Build(const TSSExeBuildJob &Job) {
  TSSExeBuildResult Result;
  if (!QFileInfo(Job.StubFile).isFile()) {
    Result.Status = TSSExeBuildStatus::NoStub;
    return Result;
  }
  const int64_t StubSize = QFileInfo(Job.StubFile).size();
  // The size goes into the trailer as a 32-bit number, so a larger player is refused before any
  // work starts.
  if (StubSize > INT32_MAX) {
    Result.Error = QStringLiteral("The player is too large");
    return Result;
  }
  // The folder and the database in it are removed when this object goes out of scope, on each
  // return path.
  QTemporaryDir Work;
  if (!Work.isValid()) {
    Result.Error = Work.errorString();
    return Result;
  }
  InitMiniDB();
  const QString DbFile = Work.filePath(QStringLiteral("tw_slideshow.db"));
  const bool WithThumbs = Job.StartupPage && Job.ViewButton;
  const int Threads = Job.Threads > 0 ? Job.Threads : std::max(1, QThread::idealThreadCount());
  QThreadPool Pool;
  Pool.setMaxThreadCount(Threads);
  std::atomic<bool> Stop{false};
  std::deque<std::future<TPreparedImage>> InFlight;
  // Tasks not yet begun see Stop and return an empty result; those already running finish first.
  // Waiting is essential because the tasks hold references to Job and Stop. A second call finds
  // nothing left to wait for.
  const auto Drain = [&] {
    Stop = true;
    for (auto &F : InFlight)
      F.wait();
    InFlight.clear();
    Pool.waitForDone();
  };

  int64_t Total = StubSize;
  auto Owner = std::make_unique<QObject>();
  bool Ok = false, WasCancelled = false;
  try {
    auto *Db = new TMiniDatabase(Owner.get());
    if (!Db->CreateDatabase(DbFile))
      throw EDatabaseError(QStringLiteral("Cannot create the database"));
    Db->SetDatabaseName(DbFile);
    Db->Open();
    CreateSSExeTables(*Db);
    // Tables belong to Owner, so callers close them but do not delete them.
    const auto Table = [&](const char *Name) {
      auto *T = new TMiniTable(Owner.get());
      T->SetDatabaseName(DbFile);
      T->SetTableName(QString::fromLatin1(Name));
      T->Open();
      return T;
    };

    // Settings record.
    {
      TMiniTable *T = Table("Settings");
      T->Append();
      TSSExeSettings S;
      FillSettings(Job, S);
      TMemoryStream M;
      S.WriteTo(&M);
      Blob(*T, "settingdata")->SetAsBytes(BytesOf(M));
      if (Job.StartupPage && !Job.Images.isEmpty()) {
        // An index outside the list falls back to the first picture. A cover that cannot be made
        // or saved leaves the thumbnail field unset and does not stop the build.
        const int Cover = Job.CoverIndex >= 0 && Job.CoverIndex < Job.Images.size() ? Job.CoverIndex : 0;
        TConvertWork W;
        if (MakeCoverPicture(Job.Images[Cover], 240, 180, Job.Style, Job.MaskFolder, false, *W.Bitmap())) {
          W.Params()->JPEG_QUALITY = 80;
          TMemoryStream C;
          W.IO()->SaveToStreamJpeg(&C);
          if (!W.IO()->AbortFlag())
            Blob(*T, "thumbnail")->SetAsBytes(BytesOf(C));
        }
      }
      T->Post();
      T->Close();
    }
    Db->FlushFile();
    // Total is a running figure for progress: the player, the database as it stands now, and then
    // the bytes of each stored item. The final size is taken from the written file.
    Total += QFileInfo(DbFile).size();
    Step(Total);

    // Music records.
    if (!Cancelled()) {
      TMiniTable *T = Table("Musics");
      for (const QString &File : Job.Music) {
        QFile F(File);
        // A music file that is missing or not read whole gets no record, but its step is still
        // reported.
        if (QFileInfo(File).isFile() && F.open(QIODevice::ReadOnly)) {
          const QByteArray Data = F.readAll();
          if (F.error() == QFileDevice::NoError && Data.size() == F.size()) {
            T->Append();
            T->FieldByName(QStringLiteral("filename"))->SetAsString(QFileInfo(File).fileName());
            T->FieldByName(QStringLiteral("filedatetime"))->SetAsDateTime(GetFileDateTime(File));
            Blob(*T, "musicdata")->SetAsBytes(Data);
            T->Post();
            Total += Data.size();
          }
        }
        Step(Total);
        if (Cancelled())
          break;
      }
      T->Close();
    }

    // Image records: workers ahead of the writer, at most twice the threads in flight.
    std::vector<TPreparedImage> Thumbs;
    if (!Cancelled()) {
      TMiniTable *T = Table("Images");
      const int N = static_cast<int>(Job.Images.size());
      int Next = 0;
      const auto Dispatch = [&] {
        // Limits how many prepared pictures can wait in memory: 4 threads allow 8 in flight.
        while (Next < N && static_cast<int>(InFlight.size()) < 2 * Threads) {
          const QString File = Job.Images[Next++];
          // std::packaged_task cannot be copied, so the pool's callable holds it through a shared
          // pointer. File is captured by value because the loop variable is gone when the task
          // runs.
          auto Task = std::make_shared<std::packaged_task<TPreparedImage()>>([File, &Job, WithThumbs, &Stop] {
            if (Stop || !QFileInfo(File).isFile())
              return TPreparedImage();
            return PrepareImage(File, Job, WithThumbs);
          });
          InFlight.push_back(Task->get_future());
          Pool.start([Task] { (*Task)(); });
        }
      };
      for (int I = 0; I < N; ++I) {
        Dispatch();
        // Waits for the oldest task, so the records follow the order of Job.Images even when later
        // pictures are ready sooner.
        TPreparedImage R = InFlight.front().get();
        InFlight.pop_front();
        if (R.Ok && !R.Data.isEmpty()) {
          T->Append();
          T->FieldByName(QStringLiteral("filename"))->SetAsString(R.StoredName);
          T->FieldByName(QStringLiteral("filedatetime"))->SetAsDateTime(R.FileDate);
          T->FieldByName(QStringLiteral("exifdatetime"))->SetAsDateTime(R.ExifDate);
          Blob(*T, "imagedata")->SetAsBytes(R.Data);
          T->Post();
          Total += R.Data.size();
          if (WithThumbs && R.HasThumb) {
            // The picture's bytes are in the table by now; dropping them leaves just the small
            // thumbnail in memory until its table is written.
            R.Data.clear();
            R.ThumbJpeg.squeeze();
            Thumbs.push_back(std::move(R));
          }
        } else if (QFileInfo(Job.Images[I]).isFile()) {
          // Reached for a file that still exists but gave no data; a missing file is passed over
          // without an entry.
          Result.LeftOut << QFileInfo(Job.Images[I]).fileName() + QStringLiteral(": ") +
                                (R.Why.isEmpty() ? QStringLiteral("the file cannot be read as a picture") : R.Why);
        }
        Step(Total);
        if (Cancelled())
          break;
      }
      // After a cancelled loop, tasks are still in flight; their results are thrown away here.
      Drain();
      T->Close();
    }

    // Thumbnail records.
    if (!Cancelled() && WithThumbs) {
      TMiniTable *T = Table("Thumbs");
      for (const TPreparedImage &R : Thumbs) {
        T->Append();
        T->FieldByName(QStringLiteral("filename"))->SetAsString(R.StoredName);
        T->FieldByName(QStringLiteral("width"))->SetAsInteger(R.Width);
        T->FieldByName(QStringLiteral("height"))->SetAsInteger(R.Height);
        T->FieldByName(QStringLiteral("size"))->SetAsInteger(R.DataSize);
        T->FieldByName(QStringLiteral("imagetype"))->SetAsInteger(R.ImageType);
        Blob(*T, "thumbdata")->SetAsBytes(R.ThumbJpeg);
        T->Post();
        Total += R.ThumbJpeg.size();
      }
      T->Close();
      Step(Total);
    }
    // Asked one last time here; a cancellation after this point no longer stops the program from
    // being written.
    WasCancelled = Cancelled();
    Db->FlushFile();
    Db->Close();
    Ok = true;
  } catch (const Exception &E) {
    Result.Error = E.Message();
  } catch (const std::exception &E) {
    Result.Error = QString::fromLocal8Bit(E.what());
  }
  // Needed here for the exception path, which skips the call after the image loop while workers
  // may still be running.
  Drain();
  // Frees the tables and the database before the file is copied, also when an exception skipped
  // their Close calls.
  Owner.reset();
  if (!Ok)
    return Result;
  if (WasCancelled) {
    Result.Status = TSSExeBuildStatus::Cancelled;
    return Result;
  }

  // The program: player, database, trailer, renamed over the target only when whole.
  try {
    TPxSaveStream Out(Job.Target);
    CopyFileInto(Job.StubFile, Out);
    CopyFileInto(DbFile, Out);
    // The player is copied first, so its size is also the offset at which the database begins.
    const QByteArray Trailer = MakeSSExeTrailer(static_cast<uint32_t>(StubSize));
    Out.WriteBuffer(Trailer.constData(), Trailer.size());
    const int64_t Written = Out.Size();
    // Gives the program its execute bits within the user's umask: with a umask of 027 the mode
    // becomes 0750. The mode is set before the commit, so the target appears with it already in
    // place.
    if (!Out.SetMode(0755 & ~ProcessUmask()) || !Out.Commit())
      throw EWriteError(QStringLiteral("Cannot write \"%1\"").arg(Job.Target));
    Result.Size = Written;
    Result.Status = TSSExeBuildStatus::Ok;
  } catch (const Exception &E) {
    Result.Error = E.Message();
  }
  return Result;
}

QString CoverMaskFile(const QString &MaskFolder, int Style) {
  // An empty name makes ApplyCoverStyle return without touching the picture.
  if (Style < 1 || Style > 10)
    return QString();
  QString Folder = MaskFolder;
  if (!Folder.endsWith(u'/'))
    Folder += u'/';
  // Style counts from 1: style 1 gives "Mask79.jpg" and style 10 gives "Mask29.jpg".
  return Folder + QStringLiteral("Mask") + QString::fromLatin1(MaskCodes[Style - 1]) + QStringLiteral(".jpg");
}

bool MakeCoverPicture(const QString &FileName, int Width, int Height, int Style, const QString &MaskFolder,
                      bool Preview, TPxBitmap &Picture) {
  TConvertWork W;
  if (!LoadPicture(W, FileName))
    return false;
  W.Params()->ResetInfo();
  const int w = W.Width(), h = W.Height();
  W.Proc()->SetAutoUndo(false);
  // The shape is compared with 4:3, not with Width x Height, so the box should be 4:3 like Build's
  // 240 x 180. A 1000 x 1000 picture gives 3000 < 4000 and is fixed to the height. Unlike
  // FittedSize, this also enlarges small pictures.
  if (int64_t(w) * 3 < int64_t(h) * 4)
    W.Proc()->Resample(-1, Height, rfFastLinear);
  else
    W.Proc()->Resample(Width, -1, rfFastLinear);
  Picture.Assign(W.Bitmap());
  // The result is ignored on purpose of the return value: a missing mask leaves a plain cover,
  // which still counts as made.
  if (Style > 0)
    ApplyCoverStyle(Picture, CoverMaskFile(MaskFolder, Style), Preview);
  return true;
}

bool ApplyCoverStyle(TPxBitmap &Picture, const QString &MaskFile, bool Preview) {
  if (MaskFile.isEmpty() || !QFileInfo(MaskFile).isFile() || Picture.IsEmpty())
    return false;
  TConvertWork Mask;
  if (!LoadPicture(Mask, MaskFile))
    return false;
  const int W = Picture.GetWidth(), H = Picture.GetHeight();
  Mask.Proc()->SetAutoUndo(false);
  // The mask is stretched to the exact picture size, since the loop below reads both at the same
  // coordinates.
  if (Mask.Width() != W || Mask.Height() != H)
    Mask.Proc()->Resample(W, H, Preview ? rfFastLinear : rfLanczos3);
  if (Picture.GetPixelFormat() != pxRGB24)
    Picture.SetPixelFormat(pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      // Only the mask's red value is used, as for a grey picture. A mask of 255 keeps the pixel
      // and 0 makes it white. With C = 100 and a mask of 155, A is 100 and the result is (15500 +
      // 25500 + 127) / 255 = 161; adding 127 rounds to the nearest value.
      const int A = 255 - Mask.Bitmap()->GetPixelRGB24(X, Y).r; // white's weight
      TPxPixelBGR24 *P = Picture.GetPixelRGB24Address(X, Y);
      const auto Blend = [A](uint8_t C) { return static_cast<uint8_t>((C * (255 - A) + 255 * A + 127) / 255); };
      P->r = Blend(P->r);
      P->g = Blend(P->g);
      P->b = Blend(P->b);
    }
  return true;
}

bool LoadFittedPicture(const QString &FileName, int MaxWidth, int MaxHeight, TPxBitmap &Picture) {
  TConvertWork W;
  if (!LoadPicture(W, FileName))
    return false;
  const auto [FW, FH] = FittedSize(W.Width(), W.Height(), MaxWidth, MaxHeight);
  // Pictures of 480000 pixels or more, such as 800 x 600, take the fast filter, smaller ones
  // Lanczos. The count is taken before resampling.
  if (FW != W.Width() || FH != W.Height())
    W.Proc()->Resample(FW, FH, int64_t(W.Width()) * W.Height() > 479999 ? rfFastLinear : rfLanczos3);
  Picture.Assign(W.Bitmap());
  return true;
}
