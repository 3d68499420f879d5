#pragma once
// Shared utility routines on files, paths, strings, processes and the system (Qt Core only, so
// that the engines can use them). None raises: failure shows as false, an empty text or the
// sentinel a routine names (-1 for a missing file's size or DOS time). Paths use "/"; a file's
// identity is its exact path (case-sensitive). Safe to call from any thread unless noted.

#include <cstdint>

#include <QString>
#include <QStringList>

#include "DateTime.h"
#include "Types.h"

class QByteArray;
class TStream;

// ---- Existence, size and time

// True when Path names an existing file (a symbolic link counts by its target), not a folder.
bool FileExistsNotDir(const QString &Path);
// True when Path names an existing folder.
bool FolderExistsQuiet(const QString &Path);
// The file's size in bytes (64-bit); 0 for a folder; -1 when nothing exists at Path.
int64_t GetFileSize64(const QString &Path);
// The last-write time as a local DOS date-time; -1 for a missing file or a folder.
int32_t GetFileDosTime(const QString &Path);
// The same time (two-second steps) as a date-time; Now() when the file is missing.
TDateTime GetFileDateTime(const QString &Path);
// Sets the last-write time from a local date-time; errors are ignored.
void SetFileDateTime(const QString &Path, TDateTime DateTime);

struct TFileSizeAndTime {
  int64_t Size = -1;
  int32_t DosTime = -1; // DOS date-time in UTC
  friend bool operator==(const TFileSizeAndTime &, const TFileSizeAndTime &) = default;
};
// Size and UTC DOS date-time of the entry at Path (a folder has size 0); (-1, -1) when missing.
// The thumbnail cache keys files by this pair.
TFileSizeAndTime GetFileSizeAndTime(const QString &Path);
// The local date-time of a DOS date-time given in UTC; 1980-01-01 when it holds no valid date.
TDateTime DosTimeToLocalDateTime(int32_t UtcDosTime);

// ---- Deletion and locking

// Deletes the file when it exists, making a read-only file writable first.
void ForceDeleteFile(const QString &Path);
// Deletes every plain, visible file directly in Folder whose owner may write it; subfolders,
// read-only files and failures stay.
void DeleteFilesInFolder(const QString &Folder);
// True when another open file holds a write lock or an exclusive lock on the file. A missing
// file, or one that cannot be opened for reading, is not locked.
bool IsFileLocked(const QString &Path);
// Unless Path holds "?" or (MustExist and the file is missing): tests IsFileLocked up to 8
// times, sleeping one second after each test that finds the file locked. Blocks the caller.
void WaitForFileUnlocked(const QString &Path, bool MustExist);
// True when Path is absolute and lies on a local file system (not a network or optical one).
bool IsLocalDrivePath(const QString &Path);

// ---- Special folders and path pieces

// Shell folder ids the program asks for; others answer an empty text.
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_MYMUSIC = 0x000D;
constexpr int CSIDL_MYVIDEO = 0x000E;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_DRIVES = 0x0011;
constexpr int CSIDL_FONTS = 0x0014;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_INTERNET_CACHE = 0x0020;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_PROFILE = 0x0028;

// The folder's path without a trailing "/", empty when the id names no file-system folder.
QString GetSpecialFolderPath(int Csidl);
// The per-user settings root ($XDG_CONFIG_HOME, else ~/.config) with a trailing "/".
QString GetAppDataFolder();
// The desktop folder, empty when there is none.
QString GetDesktopFolderPath();
// The temporary folder with a trailing "/".
QString GetTempFolder();
// Where programs are installed ("/usr/bin"), the start folder for picking a program file.
QString GetProgramFilesFolder();
// An absolute path with "." and ".." parts and doubled "/" resolved lexically (a trailing "/"
// kept); any other path unchanged. Symbolic links are not resolved.
QString ShellNormalizedPath(const QString &Path);
// Both normalized and given a trailing "/", then compared exactly.
bool IsSameFolder(const QString &A, const QString &B);
// True when Path lies in Folder or is Folder itself (same normalization, prefix test).
bool IsInFolder(const QString &Path, const QString &Folder);
// Appends "/" unless the path ends with one; an empty path stays empty.
QString AddTrailingBackslash(const QString &Path);
// Drops a final "/" except from the root "/".
QString RemoveTrailingBackslash(const QString &Path);
// Path made absolute against Folder (the current folder when Folder is empty or missing); an
// absolute path comes back unchanged. The process's current folder is not touched.
QString ExpandPathFromFolder(const QString &Folder, const QString &Path);
// "~" as the home folder and "~/x" as x inside it; any other path unchanged.
QString ExpandHomePath(const QString &Path);
// The name of the folder holding the file ("b" for "/a/b/c.jpg"); empty for a file in "/".
QString ParentFolderName(const QString &Path);
// The last component of a folder path, a trailing "/" ignored; "/" itself comes back whole.
QString FolderNameOfPath(const QString &Path);
// The file name without folder and without the part from its last "." on; a name whose only
// "." is its first character keeps it.
QString FileNameWithoutExt(const QString &Path);
// 1-based position of the last C in Text, 0 when absent.
int LastCharPos(const QString &Text, QChar C);

// ---- Strings and streams

// Trailing zero characters cut off, every other zero character replaced by a blank.
QString CleanNulChars(const QString &Text);
QByteArray CleanNulChars(const QByteArray &Text);
// Decimal text padded with "0" after the sign to at least MinLength characters.
QString IntToStrZeroPad(int64_t Number, int MinLength);
// Writes the value as 4 little-endian bytes; a failing write is ignored.
void WriteInt32ToStream(int32_t Value, TStream *Stream);

// ---- Small value routines

// True when the rectangle's width or height is below 1.
constexpr bool RectIsEmpty(const TRect &R) {
  return R.Width() < 1 || R.Height() < 1;
}
// True for the virtual keys End, Home, Left, Up, Right and Down (35..40).
constexpr bool IsNavigationKey(int Key) {
  return Key >= 35 && Key <= 40;
}
inline void SwapIntegers(int &A, int &B) {
  const int T = A;
  A = B;
  B = T;
}

// ---- Processes and the system

// Starts Program with Arguments (never through a shell; each argument arrives as one) in the
// current folder, with no input and its output discarded, and waits without a time limit.
// Returns the exit code; -1 when the program cannot be started or crashes. A program name
// without "/" is looked up in PATH. Blocks the caller.
int RunAndWait(const QString &Program, const QStringList &Arguments);
// The same, giving up after TimeoutMs (below 0: never) by killing the program and returning -1;
// Output, when given, receives its standard output.
int RunAndWait(const QString &Program, const QStringList &Arguments, int TimeoutMs, QByteArray *Output);

// The Windows version class the program's branches test: always 7 (the newest branch) here.
int GetOSClass();
// Derived tests of a class (by default the running system's).
bool IsWin2000OrLater(int OSClass = GetOSClass());
bool IsXPOrLater(int OSClass = GetOSClass());
bool IsVistaOrLater(int OSClass = GetOSClass());

// Language identifier: primary language in the low 10 bits, sub-language above.
constexpr int MakeLangID(int Primary, int Sub) {
  return (Sub << 10) | Primary;
}
// The font character set for a language identifier (1, the default set, when none applies).
int CharsetFromLangID(int LangID);
