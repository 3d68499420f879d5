// Rewriting a JPEG's comment segment: where the new segment goes, what is dropped, and that
// every other segment and the data from SOS on come through byte for byte.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "formats/jpeg/JPGComment.h"
#include "platform/base/Exceptions.h"
#include "TestUtils.h"

namespace {

// Builds JPEG files segment by segment, passes them through the comment functions and compares the
// resulting bytes; no picture is ever decoded. The constants below are the building blocks, and a
// test joins them in the order it needs, so the expected file is written in the same terms as the
// input. The table test covers the in-memory rewrite, and the last test drives the same work
// through TJPGComment on real files. A segment's length field counts its own two bytes, so
// \"first\" gets 7.
QByteArray Seg(uint8_t Code, const QByteArray &Data) {
  const int L = int(Data.size()) + 2;
  return QByteArray() + char(0xFF) + char(Code) + char(L >> 8) + char(L & 0xFF) + Data;
}

const QByteArray SOI("\xFF\xD8", 2);
const QByteArray APP0 = Seg(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
const QByteArray DQT = Seg(0xDB, QByteArray(65, '\x07'));
const QByteArray DHT = Seg(0xC4, QByteArray("\0\1\2\3\4\5\6\7\0\0\0\0\0\0\0\0\0\xAA", 18));
const QByteArray SOF0 = Seg(0xC0, QByteArray("\x08\0\x10\0\x10\x01\x01\x11\x00", 9));
const QByteArray OldCom1 = Seg(0xFE, "first");
const QByteArray OldCom2 = Seg(0xFE, "second");
// The SOS header and entropy data holding stuffed bytes, a restart marker and a byte pair that
// looks like a COM marker: none of it may change.
const QByteArray SosAndTail = Seg(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6)) +
                              QByteArray("\x12\xFF\x00\x34\xFF\xD0\x56\xFF\xFE\x00\x05xyz\xFF\xD9", 16);

// Expected stays empty where the rewrite is refused, which also requires the output to be emptied.
struct TCase {
  const char *Name;
  QByteArray In;
  QByteArray Comment;
  TJpegCommentResult Result;
  QByteArray Expected;
};

TEST(JpegComment, RewritesSegments) {
  const QByteArray NewCom = Seg(0xFE, "new");
  const QByteArray Long300(300, 'c');
  // The length field holds at most 65535 and includes its own two bytes, which leaves 65533 for
  // the text.
  const QByteArray Max(MaxJpegCommentBytes, 'm');
  // The new comment goes before the first frame header or Huffman table, whichever comes first,
  // and after the segments ahead of it. Stray bytes and extra fill bytes between segments are
  // dropped. A frame header is required only when there is a comment to place, so removal works
  // without one. A comment cut off by the end of the file is dropped, while another segment's
  // incomplete header is copied as it is. For 300 bytes the length is 302, or 01 2E.
  const TCase Cases[] = {
      {"two comments become one", SOI + APP0 + OldCom1 + DQT + OldCom2 + SOF0 + DHT + SosAndTail, "new",
       TJpegCommentResult::Ok, SOI + APP0 + DQT + NewCom + SOF0 + DHT + SosAndTail},
      {"DHT before SOF0", SOI + DQT + DHT + SOF0 + SosAndTail, "new", TJpegCommentResult::Ok,
       SOI + DQT + NewCom + DHT + SOF0 + SosAndTail},
      {"empty comment removes all", SOI + OldCom1 + APP0 + OldCom2 + SOF0 + SosAndTail, "", TJpegCommentResult::Ok,
       SOI + APP0 + SOF0 + SosAndTail},
      {"garbage between segments", SOI + APP0 + "\x01\x02\x03" + DQT + "zz" + SOF0 + SosAndTail, "new",
       TJpegCommentResult::Ok, SOI + APP0 + DQT + NewCom + SOF0 + SosAndTail},
      {"fill bytes before codes", SOI + "\xFF\xFF" + APP0 + "\xFF\xFF\xFF" + OldCom1 + "\xFF" + SOF0 + SosAndTail,
       "new", TJpegCommentResult::Ok, SOI + APP0 + NewCom + SOF0 + SosAndTail},
      {"300 bytes", SOI + SOF0 + SosAndTail, Long300, TJpegCommentResult::Ok,
       SOI + QByteArray("\xFF\xFE\x01\x2E", 4) + Long300 + SOF0 + SosAndTail},
      {"65533 bytes", SOI + SOF0 + SosAndTail, Max, TJpegCommentResult::Ok,
       SOI + QByteArray("\xFF\xFE\xFF\xFF", 4) + Max + SOF0 + SosAndTail},
      {"65534 bytes", SOI + SOF0 + SosAndTail, QByteArray(MaxJpegCommentBytes + 1, 'm'),
       TJpegCommentResult::TooLong, {}},
      {"no frame header", SOI + APP0 + OldCom1 + SosAndTail, "new", TJpegCommentResult::NoFrame, {}},
      {"no frame header, removing", SOI + APP0 + OldCom1 + SosAndTail, "", TJpegCommentResult::Ok,
       SOI + APP0 + SosAndTail},
      {"not a JPEG", QByteArray("\x89PNG\r\n\x1A\n") + SOF0, "", TJpegCommentResult::NotJpeg, {}},
      {"cut inside a segment", SOI + SOF0 + OldCom1.left(5), "", TJpegCommentResult::Ok, SOI + SOF0},
      {"cut inside a header", SOI + SOF0 + QByteArray("\xFF\xC4\x00", 3), "", TJpegCommentResult::Ok,
       SOI + SOF0 + QByteArray("\xFF\xC4\x00", 3)},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Starts with old content to show that the result replaces it, on refusal too.
    QByteArray Out("stale");
    EXPECT_EQ(JpegReplaceComment(C.In, C.Comment, Out), C.Result);
    // Hex keeps zero and non-text bytes readable in a failure message.
    EXPECT_EQ(Out.toHex(), C.Expected.toHex());
  }
}

TEST(JpegComment, FindsLastCommentBeforeScan) {
  // The scan data holds FF FE 00 05 xyz, which has the form of a comment segment. Getting
  // \"second\" here, and nothing on the next line, shows that the search ends at SOS.
  EXPECT_EQ(JpegFindComment(SOI + OldCom1 + SOF0 + OldCom2 + SosAndTail), "second");
  EXPECT_EQ(JpegFindComment(SOI + SOF0 + SosAndTail), "");
  EXPECT_EQ(JpegCommentText("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
  // E9 on its own is not valid UTF-8, so the text is taken as Latin-1.
  EXPECT_EQ(JpegCommentText("caf\xE9"), QString::fromLatin1("caf\xE9"));
}

TEST(JpegComment, FileRoundTripAndFailures) {
  twtest::TempDir Dir;
  const QString Good = Dir.file("a.jpg");
  const QByteArray In = SOI + APP0 + OldCom1 + DQT + SOF0 + SosAndTail;
  ASSERT_TRUE(twtest::WriteFile(Good, In));
  TJPGComment C;
  C.AssignFileName(Good);
  // The literal is split because a hex escape takes in every hex digit that follows, and the
  // letter e is one.
  C.AssignComment(QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"));
  C.WriteComment();
  EXPECT_EQ(twtest::ReadFile(Good), SOI + APP0 + DQT + Seg(0xFE, "Gr\xC3\xBC\xC3\x9F" "e") + SOF0 + SosAndTail);
  // Clears the text held in the object, so that the value checked below can only come from the
  // file.
  C.AssignComment("");
  C.ReadComment();
  EXPECT_EQ(C.Comment, QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"));

  // Refused writes leave the file whole and no temporary file behind.
  const QString NoFrame = Dir.file("b.jpg");
  const QByteArray NoFrameBytes = SOI + APP0 + SosAndTail;
  ASSERT_TRUE(twtest::WriteFile(NoFrame, NoFrameBytes));
  C.AssignFileName(NoFrame);
  C.AssignComment("x");
  EXPECT_THROW(C.WriteComment(), EInvalidGraphic);
  EXPECT_EQ(twtest::ReadFile(NoFrame), NoFrameBytes);
  C.AssignFileName(Good);
  // Each x takes one byte, so this is 65534 bytes, one more than a segment can carry.
  C.AssignComment(QString(MaxJpegCommentBytes + 1, QLatin1Char('x')));
  EXPECT_THROW(C.WriteComment(), EInvalidGraphic);
  // Just a.jpg and b.jpg: a leftover temporary file would make it three.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 2);

  C.AssignComment("x");
  // The source is still the good file and the comment is short, so the missing folder is the only
  // cause of failure. The case after it fails on opening the source instead.
  EXPECT_THROW(C.WriteCommentTo(Dir.file("missing/c.jpg")), EFCreateError);
  C.AssignFileName(Dir.file("missing.jpg"));
  EXPECT_THROW(C.WriteComment(), EFOpenError);
}

} // namespace
