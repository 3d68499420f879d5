#pragma once
// TPxSaveStream: a write-only stream onto a new file in the target's folder (created
// exclusively, with the permissions of the file it replaces) that takes the target's name only
// on Commit. Destroyed without Commit, it leaves no file behind and the target untouched.

#include <memory>

#include <QString>

#include "platform/base/Stream.h"

class QSaveFile;

// Test-only: makes save streams fail on purpose, since a test running as root cannot make a
// folder read-only. Kind picks the step (the constructor, the WriteNo-th Write counted over every
// stream since the fault was set, or Commit); errno is set to Errno there.
struct TPxSaveFault {
  enum TKind { sfNone, sfCreate, sfWrite, sfCommit };
  TKind Kind = sfNone;
  int WriteNo = 1;
  int Errno = 0;
};

class TPxSaveStream : public TStream {
public:
  // Raises EFCreateError when the temporary file cannot be created.
  explicit TPxSaveStream(const QString &FileName);
  ~TPxSaveStream() override;
  TPxSaveStream(const TPxSaveStream &) = delete;
  TPxSaveStream &operator=(const TPxSaveStream &) = delete;

  int64_t Read(void *Buffer, int64_t Count) override;
  int64_t Write(const void *Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, int Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;

  // Renames the written file over the target; false (nothing changed) when that fails.
  bool Commit();
  // Sets the permission bits of the written file before it takes the target's name.
  bool SetMode(unsigned Mode);

  // The system's reason ("Permission denied", "No space left on device") why the last save
  // stream of the calling thread failed to be made, written or committed; empty when the last
  // one made on this thread has not failed.
  static QString LastError();

  // Test-only (see TPxSaveFault); a default TPxSaveFault clears it.
  static void SetTestFault(const TPxSaveFault &Fault);

private:
  std::unique_ptr<QSaveFile> FFile;
};
