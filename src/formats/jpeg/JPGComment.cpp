/*
 * Rewrites, finds and decodes JPEG comments in a byte buffer, and applies this to files.
 * WalkSegments cuts the part before the scan data into segments and hands each to a callback,
 * which copies, drops or picks it. TJPGComment loads the whole file, runs these functions and
 * turns failed results into exceptions. Output is committed only after a complete write.
 */
#include "formats/jpeg/JPGComment.h"

#include <algorithm>

#include <QFile>
#include <QStringDecoder>

#include "imagecore/PxSaveStream.h"
#include "platform/base/Exceptions.h"

namespace {

constexpr uint8_t MarkerSOS = 0xDA;
constexpr uint8_t MarkerCOM = 0xFE;

// Calls Segment(CodePos, End) for each segment up to and including SOS, CodePos being its marker
// code (after any FF fill bytes) and End one past its data (clipped to the buffer). Returns the
// offset where the unchanged tail begins.
template <typename F> int WalkSegments(const QByteArray &Src, F Segment) {
  const int N = int(Src.size());
  const auto *B = reinterpret_cast<const uint8_t *>(Src.constData());
  // Starts after the two SOI bytes; a shorter buffer has no segments.
  int Pos = N < 2 ? N : 2;
  while (N - Pos > 1) {
    while (Pos < N && B[Pos] != 0xFF)
      ++Pos;
    int Code = Pos + 1;
    while (Code < N && B[Code] == 0xFF)
      ++Code;
    // A header that the file cuts short is left to the tail copy.
    if (Code + 2 >= N)
      return Pos;
    // The length is big-endian and counts its own two bytes: with Code at 3 and length 00 10, End
    // is 3 + 1 + 16 = 20. Lengths below 2 are raised to 2 so that the walk gets past them.
    const int Len = (B[Code + 1] << 8) | B[Code + 2];
    const int End = std::min(N, Code + 1 + std::max(Len, 2));
    Segment(Code, End);
    Pos = End;
    if (B[Code] == MarkerSOS)
      break;
  }
  return Pos;
}

} // namespace

TJpegCommentResult JpegReplaceComment(const QByteArray &Source, const QByteArray &Comment, QByteArray &Out) {
  Out.clear();
  if (Comment.size() > MaxJpegCommentBytes)
    return TJpegCommentResult::TooLong;
  if (Source.size() < 2 || uint8_t(Source[0]) != 0xFF || uint8_t(Source[1]) != 0xD8)
    return TJpegCommentResult::NotJpeg;
  QByteArray R;
  R.reserve(Source.size() + Comment.size() + 4);
  R.append(Source.left(2));
  // An empty comment counts as already written, so plain removal needs no frame header.
  bool Written = Comment.isEmpty();
  const int Tail = WalkSegments(Source, [&](int CodePos, int End) {
    const uint8_t Code = uint8_t(Source[CodePos]);
    // The range takes in C4, the Huffman tables, so the comment may land before a table that
    // precedes the frame.
    if (!Written && Code >= 0xC0 && Code <= 0xCF) {
      // A 300-byte comment gives L = 302, stored as 01 2E. The size limit tested above keeps L
      // within 65535.
      const int L = int(Comment.size()) + 2;
      R.append(char(0xFF)).append(char(MarkerCOM)).append(char(L >> 8)).append(char(L & 0xFF));
      R.append(Comment);
      Written = true;
    }
    if (Code != MarkerCOM) {
      // CodePos is past any fill bytes, so exactly one FF is put back.
      R.append(char(0xFF));
      R.append(Source.constData() + CodePos, End - CodePos);
    }
  });
  if (!Written)
    return TJpegCommentResult::NoFrame;
  R.append(Source.constData() + Tail, Source.size() - Tail);
  Out = std::move(R);
  return TJpegCommentResult::Ok;
}

QByteArray JpegFindComment(const QByteArray &Source) {
  QByteArray Found;
  WalkSegments(Source, [&](int CodePos, int End) {
    if (uint8_t(Source[CodePos]) == MarkerCOM)
      Found = Source.mid(CodePos + 3, std::max(0, End - CodePos - 3));
  });
  return Found;
}

QString JpegCommentText(const QByteArray &Bytes) {
  // Stateless makes a sequence cut off at the end an error instead of keeping it for a further
  // call.
  QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString Text = Utf8.decode(Bytes);
  if (Utf8.hasError())
    return QString::fromLatin1(Bytes);
  return Text;
}

QByteArray TJPGComment::ReadSource() const {
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, F.errorString()));
  QByteArray Data = F.readAll();
  if (F.error() != QFileDevice::NoError)
    throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, F.errorString()));
  return Data;
}

void TJPGComment::WriteComment() {
  WriteCommentTo(FileName);
}

void TJPGComment::WriteCommentTo(const QString &Target) {
  QByteArray Out;
  switch (JpegReplaceComment(ReadSource(), Comment.toUtf8(), Out)) {
  case TJpegCommentResult::Ok:
    break;
  case TJpegCommentResult::NotJpeg:
    throw EInvalidGraphic(QStringLiteral("\"%1\" is not a JPEG file.").arg(FileName));
  case TJpegCommentResult::NoFrame:
    throw EInvalidGraphic(QStringLiteral("\"%1\" has no frame header; the comment was not written.").arg(FileName));
  case TJpegCommentResult::TooLong:
    throw EInvalidGraphic(QStringLiteral("The comment is longer than %1 bytes.").arg(MaxJpegCommentBytes));
  }
  // The source is already read and closed here, so Target may be the same file.
  TPxSaveStream S(Target);
  if (S.Write(Out.constData(), Out.size()) != Out.size() || !S.Commit())
    throw EWriteError(QStringLiteral("Cannot write file \"%1\".").arg(Target));
}

void TJPGComment::ReadComment() {
  Comment = JpegCommentText(JpegFindComment(ReadSource()));
}
