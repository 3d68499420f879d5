#pragma once
// Files, memory and temporary storage of the image core. These routines never raise except
// where noted; failure shows as false, -1, an empty text or a null address.

#include <cstdint>

#include <QString>

class TStream;

// Available physical memory in bytes (MemAvailable), capped at 2,000,000,000; 0 when unknown.
int64_t AvailablePhysicalMemory();

// A zero-filled block of Size bytes, or nullptr when it cannot be had. FreeVirtual releases it
// and sets Address to nullptr.
void *AllocVirtual(int64_t Size);
void FreeVirtual(void *&Address);

// The folder of the image core's temporary files; empty (the default) means QDir::tempPath().
// Thread-safe.
QString PxTempFolder();
void SetPxTempFolder(const QString &Folder);

// Creates a new empty file Folder/Prefix-XXXXXXXX.tmp (8 upper-case hex digits) exclusively with
// mode 0600, trying another name on a clash, and returns it open for reading and writing
// (close-on-exec); -1 when the folder does not take files. Name receives the path.
int CreateTempFileExclusive(const QString &Prefix, const QString &Folder, QString &Name);
// The same, closing the file again: the name stays reserved for the caller. Empty on failure.
QString MakeTempFileName(const QString &Prefix, const QString &Folder);

// Size of a file in bytes; -1 when it cannot be opened for reading or is not a file.
int64_t GetFileSizeByName(const QString &FileName);
bool DirectoryExists(const QString &Path);
// Creates a folder and its missing parents; failures are not reported. An empty path raises
// EInvalidArgument "Cannot Create Directory".
void CreateDirectoryPath(const QString &Path);
// Writes Count bytes; sets Aborted when fewer were written.
void SafeStreamWrite(TStream *Stream, bool &Aborted, const void *Data, int64_t Count);
