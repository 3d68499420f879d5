#pragma once
// The self-extracting e-mail archive: the stub "EmailZipEXE.bin", a six-line text block ("!!",
// "N", "Tallowick", the summary, "", "!!", each ended by CR LF, UTF-8) and the zip archive,
// joined byte for byte into the archive's path with the extension ".run". GUI or worker thread.

#include <QStringList>

// Joins the files, in order, into Target through an exclusive temporary file in Target's folder
// that replaces Target only when every file was copied whole; a failed join writes nothing.
// False for fewer than two paths, an empty target or a failed copy; a source that cannot be
// opened raises EFOpenError (after the temporary file is removed).
bool JoinFiles(const QStringList &Paths, const QString &Target);

// The program file next to Archive (its text block file too, ".txt"); StubPath is the stub.
// False when the archive or the stub is missing or anything fails. The program file gets the
// mode of a new program (0777 less the umask), or keeps that of the program it replaces.
bool BuildSelfExtractor(const QString &Archive, const QString &Summary, const QString &StubPath);

// The extension of the self-extracting program: a Linux program, as such installers are named.
inline const QString SelfExtractorExtension = QStringLiteral(".run");

// Archive with its extension replaced by Extension (".run", ".txt", ".zip").
QString ChangeFileExtension(const QString &Path, const QString &Extension);
