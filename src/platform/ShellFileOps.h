#pragma once
// File operations as the desktop's file manager does them: copy and move with questions on
// conflicts, delete to the freedesktop trash or for good, rename. Questions and errors go
// through Messager. Runs on the GUI thread; a progress window (unless FOF_SILENT) lets the user
// cancel between items.

#include <cstdint>

#include <QStringList>

class QWidget;

constexpr int FO_MOVE = 1;
constexpr int FO_COPY = 2;
constexpr int FO_DELETE = 3;
constexpr int FO_RENAME = 4;

constexpr uint32_t FOF_MULTIDESTFILES = 0x0001;    // To holds one target per source
constexpr uint32_t FOF_SILENT = 0x0004;            // no progress window
constexpr uint32_t FOF_RENAMEONCOLLISION = 0x0008; // "name (2).ext" instead of replacing
constexpr uint32_t FOF_NOCONFIRMATION = 0x0010;    // answer every question with Yes (to all)
constexpr uint32_t FOF_ALLOWUNDO = 0x0040;         // delete to the trash
constexpr uint32_t FOF_NOCONFIRMMKDIR = 0x0200;    // create a missing target folder unasked
constexpr uint32_t FOF_NOERRORUI = 0x0400;         // no error boxes

// Renames From to To unless something exists at To (never replaced); errno tells why it failed.
bool RenameNoReplace(const QString &From, const QString &To);
// Why renaming From to To failed with the errno Error, in words a user reads: a taken name is
// named as such.
QString RenameFailureText(const QString &From, const QString &To, int Error);
// Msg (a failure to make the folder Target), then why in plain words (Error: errno).
QString MakeFolderFailureText(const QString &Msg, const QString &Target, int Error);
// Why making the folder Target failed (Error: errno), as a sentence of its own.
QString MakeFolderFailureReason(const QString &Target, int Error);
// Says that Shown (a path as the user gave it) names a file where a folder is wanted.
QString NotAFolderText(const QString &Shown);

// Runs one operation on the paths From. To: the target folder, or the target path for a
// single source, or one target per source with FOF_MULTIDESTFILES; for FO_RENAME the new path
// or name; unused for FO_DELETE. True when every item succeeded (items the user chose to skip
// count as done); Aborted tells whether the user cancelled. Never replaces a file unless the
// user agreed (or FOF_NOCONFIRMATION); a replaced file is swapped in whole. A copy or move
// item that fails is taken back and the other items go on; their reasons are said together at
// the end.
bool ShellFileOperation(QWidget *Window, const QStringList &From, const QStringList &To, bool &Aborted,
                        uint32_t Flags, int Operation);
// True when every path of Paths lies directly in Folder: moving them there moves nothing.
bool AllLieIn(const QStringList &Paths, const QString &Folder);
// The words for a move into the folder the items already lie in (Path: the first item).
QString SameFolderMoveText(const QString &Path);

// Copies or moves one file or folder without a progress window.
bool ShellCopyOrMoveFile(QWidget *Window, bool Move, const QString &From, const QString &To);

// Single-file deletion settings: 0 trash with confirmation, 1 trash without confirmation,
// 2 permanent with confirmation, 3 permanent (others count as 0). Shift held makes a trash
// mode permanent. A permanent delete always asks first.
uint32_t DeleteFlagsForMode(int Mode, bool ShiftHeld);
// Deletes one file by the setting, Shift read from the input event being handled. True when the deletion
// succeeded and was not cancelled, or when the file no longer exists afterwards.
bool DeleteFileByMode(QWidget *Window, const QString &Path, int Mode);
bool DeleteFileByMode(QWidget *Window, const QString &Path, int Mode, bool ShiftHeld);
// Deletes all paths in one operation: to the trash with a question, or (Shift held) for good
// with a question (without ShiftHeld: as the input event being handled carries it). False for an
// empty list.
bool ShellDeleteFiles(QWidget *Window, const QStringList &Paths);
bool ShellDeleteFiles(QWidget *Window, const QStringList &Paths, bool ShiftHeld);
