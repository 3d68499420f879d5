#pragma once
// TJPGComment: replaces the comment (COM) segments of a JPEG file without decoding it. The
// marker walk works on a byte buffer so it can be used without a file.

#include <QByteArray>
#include <QString>

// The longest comment a COM segment holds (its length field counts itself).
constexpr int MaxJpegCommentBytes = 65533;

// Result of rewriting a JPEG buffer's comment.
enum class TJpegCommentResult {
  Ok,
  NotJpeg,     // the buffer does not start with SOI
  NoFrame,     // a comment was to be written but no C0-CF segment came before SOS
  TooLong,     // the comment does not fit in one segment
};

// Copies Source with every COM segment before SOS removed and, when Comment is not empty, one
// COM segment holding it inserted before the first C0-CF segment. Bytes that are not FF where a
// segment is expected and FF fill bytes are dropped; SOS's header and everything after it are
// copied unchanged. Out is left empty unless the result is Ok.
TJpegCommentResult JpegReplaceComment(const QByteArray &Source, const QByteArray &Comment, QByteArray &Out);

// The data of the last COM segment before SOS, or an empty array.
QByteArray JpegFindComment(const QByteArray &Source);

// Comment bytes as text: UTF-8 when they are valid UTF-8, else Latin-1.
QString JpegCommentText(const QByteArray &Bytes);

class TJPGComment {
public:
  QString FileName;
  QString Comment;

  void AssignFileName(const QString &Value) { FileName = Value; }
  void AssignComment(const QString &Value) { Comment = Value; }

  // Rewrites FileName with Comment (UTF-8) as its only comment. The file is replaced atomically;
  // on any failure it is left untouched and an EStreamError (or EInvalidGraphic) is raised.
  void WriteComment();
  // The same, writing the rewritten file to Target instead.
  void WriteCommentTo(const QString &Target);
  // Comment := the text of the last COM segment before SOS of FileName, or empty.
  void ReadComment();

private:
  QByteArray ReadSource() const;
};
