/*
 * Writes bitmaps as pages of a PostScript document. CreatePSDocument writes the header with a page
 * count of 0 and notes where that count stands, AddPSPage encodes one bitmap, rewrites the count
 * and appends the page at EndPos, and FinishPSDocument adds the trailer. They must run in that
 * order on the same stream, sharing their positions through TPxPSDocument. The encoders fill a
 * TPageCode, in which the PostScript operators must undo exactly the encoding of the data beside
 * them.
 */
#include "formats/ps/pxps.h"

#include <QByteArray>
#include <QString>

#include "formats/pdf/DocumentClock.h"
#include "formats/pdf/PxPageEncode.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxEncoders.h"
#include "imagecore/PxGeometry.h"
#include "platform/base/Stream.h"

namespace {

QByteArray Int(int64_t V) {
  return QByteArray::number(static_cast<qlonglong>(V));
}

QByteArray PagesLine(int Count) {
  // Both 0 and 12 take six characters, so AddPSPage can write a new count over the old one without
  // moving the line end.
  return "%%Pages: " + Int(Count).leftJustified(6, ' ');
}

void Line(TStream *S, const QByteArray &Text) {
  StreamWriteLineCRLF(S, Text);
}

// What goes between "[ w 0 0 h 0 0 ]" and the "%%BeginData:" line, and after it.
struct TPageCode {
  QByteArray Operators; // CR LF ended lines
  QByteArray Operator;  // "image" or "colorimage"
  QByteArray Data;      // ASCII85 text
  int64_t DataChars = 0;
};

// Colour pages without DCT call this three times a row with one Code, so Data gathers the blocks
// and DataChars their length.
void A85(const QByteArray &Bytes, TPageCode &Code) {
  TPxByteSink Sink(Code.Data);
  ASCII85EncodeBlock(reinterpret_cast<const uint8_t *>(Bytes.constData()), Bytes.size(), &Sink, Code.DataChars);
}

// K below zero means group 4, above zero mixed one- and two-dimensional group 3. With EndOfBlock
// false the decoder stops after H rows, so Rows must match the rows encoded.
QByteArray CCITTFilter(int K, int W, int H) {
  return "currentfile /ASCII85Decode filter << /K " + Int(K) + " /BlackIs1 true /Columns " + Int(W) + " /Rows " +
         Int(H) +
         " /EndOfLine false /Uncompressed true /EncodedByteAlign false /EndOfBlock false >> /CCITTFaxDecode "
         "filter\r\n";
}

bool EncodeBilevel(TPxBitmap *B, int Compression, TIOProgressState &Progress, TPageCode &Code) {
  const int W = B->GetWidth(), H = B->GetHeight();
  QByteArray Bytes;
  if (Compression == 0) {
    const QByteArray Rows = BilevelRows(B, Progress);
    TPxByteSink Sink(Bytes);
    RunLengthEncode(reinterpret_cast<const uint8_t *>(Rows.constData()), Rows.size(), &Sink);
    // The filters undo the steps in reverse: ASCII85 was applied last, so it is decoded first.
    Code.Operators = "currentfile /ASCII85Decode filter /RunLengthDecode filter\r\n";
  } else {
    // 1 group 4, 2 group 3 two-dimensional; 3 (DCT, undefined for 1 bit) and others group 4.
    const bool G4 = Compression != 2;
    TPxByteSink Sink(Bytes);
    if (!EncodeCCITTRows(B, G4, &Sink, Progress))
      return false;
    // ASCII85 turns 4 bytes into 5 characters. Zero bytes fill the last group, 10 bytes becoming
    // 12, and the decoder has its H rows before it needs them.
    while (Bytes.size() % 4 != 0)
      Bytes += '\0';
    Code.Operators = CCITTFilter(G4 ? -1 : 1, W, H);
  }
  A85(Bytes, Code);
  Code.Operator = "image";
  return !Progress.Aborted();
}

bool EncodeColour(TPxBitmap *B, int Compression, TIOParamsVals &Params, TIOProgressState &Progress,
                  TPageCode &Code) {
  const int W = B->GetWidth(), H = B->GetHeight();
  if (Compression == 3) {
    QByteArray Jpeg;
    TPxByteSink Sink(Jpeg);
    if (!EncodeJPEGImage(B, Params, &Sink, Progress))
      return false;
    A85(Jpeg, Code);
    // With "false 3" colorimage takes all three components interleaved from one source.
    Code.Operators = "currentfile /ASCII85Decode filter << >> /DCTDecode filter\r\nfalse 3\r\n";
    Code.Operator = "colorimage";
    return true;
  }
  // One run-length block per channel row, so each readstring takes one row of one channel.
  QByteArray Channel(W, '\0'), Packed;
  // Unpacked, three bytes a pixel grow by 5/4 in ASCII85 to 3.75 characters, hence 4.
  Code.Data.reserve(static_cast<qsizetype>(W) * H * 4);
  StartRowProgress(Progress, H);
  for (int Y = 0; Y < H && !Progress.Aborted(); ++Y) {
    const uint8_t *Row = B->GetScanline(Y);
    for (int C = 2; C >= 0; --C) { // R, G, B of a B, G, R row
      for (int X = 0; X < W; ++X)
        Channel[X] = static_cast<char>(Row[X * 3 + C]);
      Packed.clear();
      TPxByteSink Sink(Packed);
      RunLengthEncode(reinterpret_cast<const uint8_t *>(Channel.constData()), W, &Sink);
      A85(Packed, Code);
    }
    Progress.Advance();
  }
  const QByteArray Ws = Int(W);
  // With "true 3" colorimage calls three sources in turn for R, G and B, which must match the
  // order of the blocks above. Each call opens new filters for one block; pop drops readstring's
  // flag and leaves the string.
  Code.Operators = "/rstr " + Ws + " string def\r\n/gstr " + Ws + " string def\r\n/bstr " + Ws +
                   " string def\r\n"
                   "{currentfile /ASCII85Decode filter /RunLengthDecode filter rstr readstring pop}\r\n"
                   "{currentfile /ASCII85Decode filter /RunLengthDecode filter gstr readstring pop}\r\n"
                   "{currentfile /ASCII85Decode filter /RunLengthDecode filter bstr readstring pop}\r\n"
                   "true 3\r\n";
  Code.Operator = "colorimage";
  return !Progress.Aborted();
}

} // namespace

QByteArray PSCommentText(const QString &Text) {
  // Works on UTF-8 bytes, so a two-byte letter becomes two question marks.
  QByteArray Out = Text.toUtf8();
  for (char &C : Out) {
    const auto B = static_cast<uint8_t>(C);
    if (B < 0x20 || B == 0x7F)
      C = ' ';
    else if (B > 0x7F)
      C = '?';
  }
  return Out;
}

std::unique_ptr<TPxPSDocument> CreatePSDocument(TStream *Stream, TIOParamsVals &Params) {
  auto Doc = std::make_unique<TPxPSDocument>();
  Line(Stream, "%!PS-Adobe-3.0");
  Line(Stream, "%%Creator: Tallowick");
  Line(Stream, "%%Title: " + PSCommentText(Params.PS_TITLE));
  Line(Stream, "%%CreationDate: " + PostScriptDateText(DocumentNow()));
  Line(Stream, "%%DocumentData: Clean7Bit");
  Line(Stream, "%%LanguageLevel: 2");
  Doc->PagesLinePos = Stream->Position();
  Line(Stream, PagesLine(0));
  Line(Stream, "%%BoundingBox: 0 0 " + Int(Params.PS_PAPERWIDTH - 1) + ' ' + Int(Params.PS_PAPERHEIGHT - 1));
  Line(Stream, "%%EndComments");
  Line(Stream, "%%BeginProlog");
  // Closed by the "end" in FinishPSDocument; rstr, gstr and bstr of a colour page are defined in
  // this dictionary.
  Line(Stream, "10 dict begin");
  Line(Stream, "%%EndProlog");
  Doc->EndPos = Stream->Position();
  return Doc;
}

bool AddPSPage(TPxPSDocument *Doc, TStream *Stream, TPxBitmap *Bitmap, TIOProgressState &Progress,
               TIOParamsVals &Params) {
  // A null Bitmap becomes pxNoFormat, which fails the format test before Bitmap is used.
  const TPxPixelFormatId F = Bitmap ? Bitmap->GetPixelFormat() : pxNoFormat;
  if (!Doc || (F != px1Bit && F != pxRGB24) || Bitmap->GetWidth() <= 0 || Bitmap->GetHeight() <= 0) {
    Progress.Abort();
    return false;
  }
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  const bool Bilevel = F == px1Bit;
  Params.BITSPERSAMPLE = Bilevel ? 1 : 8;
  Params.SAMPLESPERPIXEL = Bilevel ? 1 : 3;
  TPageCode Code;
  // The page is encoded in memory first, so a failure leaves the stream and PageCount as they were
  // and other pages can still be added.
  const bool Ok = Bilevel ? EncodeBilevel(Bitmap, Params.PS_COMPRESSION, Progress, Code)
                          : EncodeColour(Bitmap, Params.PS_COMPRESSION, Params, Progress, Code);
  if (!Ok || Progress.Aborted()) {
    Progress.Abort();
    return false;
  }
  const int N = Doc->PageCount + 1;
  Stream->SetPosition(Doc->PagesLinePos);
  StreamWriteText(Stream, PagesLine(N));
  Doc->PageCount = N;
  Stream->SetPosition(Doc->EndPos);

  int FW = 1, FH = 1;
  FitKeepingAspect(W, H, Params.PS_PAPERWIDTH, Params.PS_PAPERHEIGHT, FW, FH);
  Line(Stream, "%%Page: " + Int(N) + ' ' + Int(N));
  // Moves the origin to the paper's top-left corner; the negative height in the next line then
  // makes the image hang down from it, first row on top.
  Line(Stream, "0 " + Int(Params.PS_PAPERHEIGHT) + " translate");
  Line(Stream, Int(FW) + " -" + Int(FH) + " scale");
  Line(Stream, Int(W) + ' ' + Int(H) + ' ' + Int(Bilevel ? 1 : 8));
  Line(Stream, "[ " + Int(W) + " 0 0 " + Int(H) + " 0 0 ]");
  StreamWriteText(Stream, Code.Operators);
  Line(Stream, "%%BeginData:      " + Int(Code.DataChars) + " ASCII Bytes");
  Line(Stream, Code.Operator);
  StreamWriteText(Stream, Code.Data);
  Line(Stream, "%%EndData");
  Line(Stream, "showpage");
  Doc->EndPos = Stream->Position();
  return true;
}

void FinishPSDocument(std::unique_ptr<TPxPSDocument> Doc, TStream *Stream) {
  if (!Doc)
    return;
  Stream->SetPosition(Doc->EndPos);
  Line(Stream, "%%Trailer");
  Line(Stream, "end");
  Line(Stream, "%%EOF");
}

void WritePSStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress) {
  std::unique_ptr<TPxPSDocument> Doc = CreatePSDocument(Stream, Params);
  // When the page fails, the header already written stays without a trailer and Progress carries
  // the abort.
  if (AddPSPage(Doc.get(), Stream, Bitmap, Progress, Params))
    FinishPSDocument(std::move(Doc), Stream);
}

void RegisterPSCodec() {
  TIOBuiltinCodec C;
  C.Write = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, const TIOWriteRequest &) {
    WritePSStream(S, B, P, Pr);
  };
  SetBuiltinCodec(ioPS, C);
}
