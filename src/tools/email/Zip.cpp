/*
 * Keeps an in-memory picture of one zip archive and adds files to it. OpenZip resets the state,
 * creates an empty archive if needed and lets ReadDirectory fill FileInfos, EOCH and DataOffset
 * through the zipdir reader. Add goes through libzip instead, then calls ReadDirectory again so
 * that the picture matches the rewritten file. While libzip works, the progress callback runs the
 * event loop, and the Cancelled flag carries a click on Cancel to the cancel callback.
 */
#include "tools/email/Zip.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "tools/email/ZipDirectory.h"

namespace {

QString Text(const std::string &Utf8) {
  return QString::fromUtf8(Utf8.data(), qsizetype(Utf8.size()));
}

QString Decode(const std::string &Bytes, bool Oem) {
  return Text(Oem ? zipdir::Cp437ToUtf8(Bytes) : Bytes);
}

// The progress window of an Add with ShowProgressDialog on.
std::unique_ptr<QProgressDialog> MakeProgressForm(TZip &Zip) {
  auto D = std::make_unique<QProgressDialog>();
  D->setWindowTitle(QCoreApplication::applicationName());
  D->setLabelText(QStringLiteral("wait ..."));
  D->setCancelButtonText(QStringLiteral("&Cancel"));
  D->setRange(0, 65535);
  D->setMinimumDuration(0);
  D->setWindowFlag(Qt::WindowStaysOnTopHint);
  // The handler holds a reference to Zip, so the dialog must not outlive it; Add destroys the
  // dialog before it returns.
  QObject::connect(D.get(), &QProgressDialog::canceled, D.get(), [&Zip] { Zip.Cancelled = true; });
  D->show();
  return D;
}

// The libzip callbacks are plain functions without captures, so what they need reaches them
// through a pointer to this. It has to live until zip_close has returned.
struct TAddState {
  TZip *Zip;
  QProgressDialog *Form;
  int64_t Total;
};

} // namespace

TZip::TZip(QObject *Owner) : QObject(Owner) {
  TempDir = GetTempFolder();
}

TZip::~TZip() = default;

// An empty Path is allowed: it leaves the object without an archive, and OnContentsChanged is
// still called.
void TZip::OpenZip(const QString &Path) {
  OemNames = false;
  EOCH = TEOCHInfo();
  // Signature and 18 zero bytes make the 22 bytes of an end record with no entries and no comment;
  // the same bytes are written below for a new archive.
  EOCH.Record = QByteArray("\x50\x4B\x05\x06", 4) + QByteArray(18, '\0');
  DataOffset = 0;
  FileInfos.clear();
  ZipFileName = Path;
  if (!Path.isEmpty()) {
    if (!QFileInfo(Path).absoluteDir().exists())
      throw ZipException(QStringLiteral("Unable to access the selected drive!"));
    if (!QFileInfo::exists(Path)) {
      // libzip removes an archive left empty, so the empty record is written here.
      const QByteArray Name = QFile::encodeName(Path);
      // O_EXCL makes the call fail if the file has appeared since the check above, so existing
      // content is not overwritten.
      const int Fd = ::open(Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      bool Ok = Fd >= 0 && ::write(Fd, EOCH.Record.constData(), 22) == 22;
      int Error = Ok ? 0 : errno;
      // Closing can report a write error that came late; it counts only if no earlier error is
      // already held.
      if (Fd >= 0 && ::close(Fd) != 0 && Ok) {
        Ok = false;
        Error = errno;
      }
      if (!Ok) {
        // Without a descriptor this call created nothing, so there is nothing of its own to
        // remove.
        if (Fd >= 0)
          ::unlink(Name.constData());
        throw ZipException(QStringLiteral("Unable to create \n\"%1\"\n%2")
                               .arg(Path, Error ? QString::fromLocal8Bit(std::strerror(Error))
                                                : QStringLiteral("the disk may be full")));
      }
    }
    ReadDirectory();
  }
  if (OnContentsChanged)
    OnContentsChanged(this);
}

void TZip::ReadDirectory() {
  FileInfos.clear();
  if (ZipFileName.isEmpty())
    return;
  std::FILE *F = std::fopen(QFile::encodeName(ZipFileName).constData(), "rb");
  const QString NotValid = QStringLiteral("\"%1\"\nis not a valid Zip file.").arg(ZipFileName);
  if (!F)
    throw ZipException(NotValid);
  zipdir::TFileReader Reader(F);
  zipdir::TDirectory Dir;
  const zipdir::TDirResult R = zipdir::ReadZipDirectory(Reader, Dir);
  std::fclose(F);
  if (R == zipdir::TDirResult::NotZip)
    throw ZipException(NotValid);
  // The end record is taken over before the BadDirectory check, so after that exception EOCH
  // describes the file while FileInfos is empty.
  EOCH.Record = QByteArray(reinterpret_cast<const char *>(Dir.End.Raw), 22);
  EOCH.Position = Dir.End.Position;
  OemNames = Dir.OemNames;
  EOCH.Comment = Decode(Dir.End.Comment, OemNames);
  if (R == zipdir::TDirResult::BadDirectory)
    throw ZipException(QStringLiteral("Error reading CentralFileHeader."));
  for (const zipdir::TEntry &E : Dir.Entries) {
    TFileInfo Info;
    Info.CentralHeader = QByteArray(reinterpret_cast<const char *>(E.Header), zipdir::CentralHeaderSize);
    Info.Encrypted = E.Encrypted();
    Info.FileName = Text(zipdir::EntryNameUtf8(Dir, E));
    Info.ExtraField = QByteArray(E.Extra.data(), qsizetype(E.Extra.size()));
    Info.FileComment = Decode(E.Comment, OemNames);
    FileInfos.push_back(std::move(Info));
  }
  DataOffset = Dir.DataOffset;
}

int TZip::Add() {
  if (ZipFileName.isEmpty()) {
    MessageDlg(QStringLiteral("A Zip file must be openned or created before\nAdding, Deleting or Extracting files."),
               mtInformation, mbOKOnly);
    return 0;
  }
  if (FSpecArgs.isEmpty()) {
    MessageDlg(QStringLiteral("No files have been selected."), mtInformation, mbOKOnly);
    return 0;
  }
  // The list is copied and emptied up front: it is used up even if Add fails, and handlers that
  // run during the work can fill FSpecArgs anew without disturbing the loops here.
  const QStringList Paths = FSpecArgs;
  FSpecArgs.clear();
  Cancelled = false;
  LastError.clear();
  int Error = 0;
  zip_t *Archive = zip_open(QFile::encodeName(ZipFileName).constData(), 0, &Error);
  if (!Archive) {
    zip_error_t E;
    zip_error_init_with_code(&E, Error);
    LastError = QString::fromLocal8Bit(zip_error_strerror(&E));
    zip_error_fini(&E);
    return 0;
  }
  int64_t Total = 0;
  int Added = 0;
  for (const QString &Path : Paths) {
    const QByteArray Name = QFileInfo(Path).fileName().toUtf8();
    // Start 0 and length -1 mean the whole file. The data is read later, inside zip_close, so the
    // files must stay in place until then.
    zip_source_t *Source = zip_source_file_create(QFile::encodeName(Path).constData(), 0, -1, nullptr);
    // Only the file name is stored, so "/a/x.txt" and "/b/x.txt" in one batch end as a single
    // entry, the later one.
    const zip_int64_t Index =
        Source ? zip_file_add(Archive, Name.constData(), Source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (Index < 0) {
      LastError = QString::fromLocal8Bit(zip_strerror(Archive));
      // The archive owns the source only after a successful zip_file_add; after a failure it must
      // be freed here.
      if (Source)
        zip_source_free(Source);
      zip_discard(Archive);
      return 0;
    }
    zip_set_file_compression(Archive, zip_uint64_t(Index), ZIP_CM_DEFLATE, 0);
    Total += GetFileSize64(Path);
    ++Added;
  }
  // A second loop, because each event carries the batch total, which is known only after the first
  // loop.
  for (const QString &Path : Paths)
    if (OnZEDBeginFileEvent)
      OnZEDBeginFileEvent(this, Path, GetFileSize64(Path), int(Paths.size()), Total);
  std::unique_ptr<QProgressDialog> Form = ShowProgressDialog ? MakeProgressForm(*this) : nullptr;
  TAddState State{this, Form.get(), Total};
  // The callback comes at steps of about one per cent. With a Total of 2000, a Fraction of 0.5
  // reports 1000 bytes done and sets the dialog to 32767 of 65535.
  zip_register_progress_callback_with_state(
      Archive, 0.01,
      [](zip_t *, double Fraction, void *Data) {
        auto *S = static_cast<TAddState *>(Data);
        const int64_t Done = int64_t(Fraction * double(S->Total));
        if (S->Zip->OnZEDProgressEvent)
          S->Zip->OnZEDProgressEvent(S->Zip, S->Zip->ZipFileName, Done, S->Total);
        if (S->Form)
          S->Form->setValue(int(Fraction * 65535));
        // Lets the click on Cancel be handled; without it the window would freeze and Cancelled
        // could not change during zip_close.
        QCoreApplication::processEvents();
      },
      nullptr, &State);
  zip_register_cancel_callback_with_state(
      Archive, [](zip_t *, void *Data) { return static_cast<TAddState *>(Data)->Zip->Cancelled ? 1 : 0; },
      nullptr, &State);
  // The compressing and writing happen here, and both callbacks run inside this call. Success
  // frees Archive; failure leaves it allocated, so the error text is read first and zip_discard
  // then releases it.
  const bool Closed = zip_close(Archive) == 0;
  if (!Closed) {
    LastError = Cancelled ? QStringLiteral("cancelled") : QString::fromLocal8Bit(zip_strerror(Archive));
    zip_discard(Archive);
  }
  Form.reset();
  // Also called after a failed or cancelled close, but not after the early returns above.
  if (OnZEDEndBatchEvent)
    OnZEDEndBatchEvent(this, 0, int(Paths.size()), Total);
  if (!Closed || Cancelled)
    return 0;
  ReadDirectory();
  if (OnContentsChanged)
    OnContentsChanged(this);
  return Added;
}
