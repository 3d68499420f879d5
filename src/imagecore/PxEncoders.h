#pragma once
// Text and byte encoders of the PostScript, PDF and text writers: ASCII85, run-length, Base64,
// line writers, message placeholders and GUID texts. Stream errors propagate (EWriteError).

#include <cstdint>

#include <QByteArray>
#include <QString>

#include "imagecore/PxDefs.h"

class TStream;

// Adobe ASCII85 of Length bytes into Dest: "z" for a zero group, CR LF once a line passes 74
// characters, "~>" CR LF at the end. Written grows by the data characters only; the result
// counts every byte written.
int64_t ASCII85EncodeBlock(const uint8_t *Source, int64_t Length, TStream *Dest, int64_t &Written);
// PostScript/PDF RunLengthDecode format: runs of 2..128 equal bytes as (257 - n, byte),
// literals of up to 128 bytes as (n - 1, bytes), 128 at the end. Returns the bytes written.
int64_t RunLengthEncode(const uint8_t *Source, int64_t Length, TStream *Dest);

// 3 bytes (Count of them real, 1..3) to 4 Base64 characters, "=" for the missing ones.
void Base64EncodeTriplet(const uint8_t *In, char *Out, int Count);
// Stream from its position to the end as Base64 lines of LineLength / 4 groups, each ended by LF.
void Base64EncodeStream(TStream *Stream, TStream *TextFile, int LineLength);

void StreamWriteLineCRLF(TStream *Stream, const QByteArray &Text);
void StreamWriteLineLF(TStream *Stream, const QByteArray &Text);
void StreamWriteText(TStream *Stream, const QByteArray &Text);

// "%1%" becomes P1 (an empty P1 removes it); "%2%" .. "%4%" become P2 .. P4 when those are not
// empty, else stay.
QString ReplaceMessageParams(const QString &Text, const QString &P1, const QString &P2 = QString(),
                             const QString &P3 = QString(), const QString &P4 = QString());

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower case.
QString GuidToText(const TGUID &Guid);
