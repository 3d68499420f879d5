#pragma once
// TZip: one zip archive on disk. OpenZip creates an empty archive (the 22-byte end record) when
// the file is missing; ReadDirectory reads the central directory itself (also with bytes in
// front of the archive); Add appends the files of FSpecArgs through libzip, which writes a
// temporary file and renames it, so a failed or cancelled Add leaves the archive as it was.
// Errors raise ZipException. GUI thread: Add lets messages through while libzip works.

#include <cstdint>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include "platform/base/Exceptions.h"

TW_DECLARE_EXCEPTION(ZipException, Exception)

// One central-directory entry.
struct TFileInfo {
  QByteArray CentralHeader; // the 46 bytes as read
  bool Encrypted = false;
  QString FileName; // "/"-separated, from code page 437 when the archive has OEM names
  QByteArray ExtraField;
  QString FileComment;
};

struct TEOCHInfo {
  QByteArray Record; // the 22 bytes as read
  QString Comment;
  int64_t Position = -1;
};

class TZip : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool ShowProgressDialog MEMBER ShowProgressDialog)

public:
  explicit TZip(QObject *Owner = nullptr);
  ~TZip() override;

  QString ZipFileName;
  bool OemNames = false;
  std::vector<TFileInfo> FileInfos;
  QStringList FSpecArgs;
  TEOCHInfo EOCH;
  int64_t DataOffset = 0;
  QString TempDir;
  bool Cancelled = false;
  bool ShowProgressDialog = true;

  std::function<void(TZip *Sender, const QString &Filename, int64_t FileSize, int BatchCount,
                     int64_t TotalBytesInBatch)>
      OnZEDBeginFileEvent;
  std::function<void(TZip *Sender, const QString &Filename, int64_t BytesDone, int64_t TotalBytes)>
      OnZEDProgressEvent;
  std::function<void(TZip *Sender, int SkippedCount, int BatchCount, int64_t TotalBytesInBatch)> OnZEDEndBatchEvent;
  std::function<void(TZip *Sender)> OnContentsChanged;

  // Starts on Path: a missing file becomes an empty archive; then the directory is read.
  void OpenZip(const QString &Path);
  void ReadDirectory();
  // Adds the files of FSpecArgs (deflated, under their file names, replacing entries of the same
  // name) and empties FSpecArgs. The number of files added; 0 after a message box for a missing
  // archive or an empty list, on cancel and on failure (LastError then says why).
  int Add();
  QString LastError;
};
