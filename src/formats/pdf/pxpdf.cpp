/*
 * Builds a PDF in memory and writes it in one pass. CreatePDFDocument makes the catalog and the
 * shared resources, AddPDFImagePage adds an image, a content stream and a page for each bitmap,
 * and FinishPDFDocument links the pages, writes the objects in number order and closes with the
 * cross-reference table. Objects refer to each other by number, so the order of registration is
 * fixed once a number has been handed out. WritePDFStream runs the three steps for a single image.
 */
#include "formats/pdf/pxpdf.h"

#include <cstdio>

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

void PutBytes(TStream *S, const QByteArray &Text) {
  S->WriteBuffer(Text.constData(), Text.size());
}

// Name and Num return new objects for a container to own.
TPxPDFNameObject *Name(const char *N) {
  return new TPxPDFNameObject(QByteArray(N));
}

TPxPDFNumericObject *Num(double V) {
  return new TPxPDFNumericObject(V);
}

// A negative K means group 4 and a positive one mixed one- and two-dimensional group 3. With
// EndOfBlock false the decoder stops by Rows, so Height must be the true row count.
TPxPDFDictionaryObject *CCITTParms(int K, int Width, int Height) {
  auto *D = new TPxPDFDictionaryObject;
  D->Add("K", Num(K));
  D->Add("BlackIs1", new TPxPDFBooleanObject(true));
  D->Add("Columns", Num(Width));
  D->Add("Rows", Num(Height));
  D->Add("EndOfLine", new TPxPDFBooleanObject(false));
  D->Add("Uncompressed", new TPxPDFBooleanObject(true));
  D->Add("EncodedByteAlign", new TPxPDFBooleanObject(false));
  D->Add("EndOfBlock", new TPxPDFBooleanObject(false));
  return D;
}

// Fills the image stream's data and its filter entries; false when encoding failed.
bool EncodeImage(TPxPDFStreamObject &Img, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress) {
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  // The sink appends straight to Img.Data, so the compressed branches have no result to copy.
  TPxByteSink Sink(Img.Data);
  TPxPDFDictionaryObject &D = Img.Dictionary;
  int C = Params.PDF_COMPRESSION;
  if (Bitmap->GetPixelFormat() == px1Bit) {
    // JPEG is not used for bilevel images; they take group 3 instead.
    if (C == 4)
      C = 3;
    switch (C) {
    case 1: {
      const QByteArray Rows = BilevelRows(Bitmap, Progress);
      // The rows are gathered first and run-length coded as one block. This form exists for
      // bilevel images; colour with value 1 is stored raw.
      RunLengthEncode(reinterpret_cast<const uint8_t *>(Rows.constData()), Rows.size(), &Sink);
      auto *F = new TPxPDFArrayObject;
      F->Add(Name("RunLengthDecode"));
      D.Add("Filter", F);
      break;
    }
    case 2:
    case 3:
      if (!EncodeCCITTRows(Bitmap, C == 2, &Sink, Progress))
        return false;
      D.Add("Filter", Name("CCITTFaxDecode"));
      D.Add("DecodeParms", CCITTParms(C == 2 ? -1 : 1, W, H));
      break;
    case 5:
      if (!EncodeLZWRows(Bitmap, Params.TIFF_LZWENCODER, &Sink, Progress))
        return false;
      D.Add("Filter", Name("LZWDecode"));
      break;
    default: Img.Data = BilevelRows(Bitmap, Progress); break;
    }
    D.Add("ColorSpace", Name("DeviceGray"));
    D.Add("BitsPerComponent", Num(1));
  } else {
    if (C == 5) {
      if (!EncodeLZWRows(Bitmap, Params.TIFF_LZWENCODER, &Sink, Progress))
        return false;
      D.Add("Filter", Name("LZWDecode"));
    } else if (C == 4) {
      if (!EncodeJPEGImage(Bitmap, Params, &Sink, Progress))
        return false;
      D.Add("Filter", Name("DCTDecode"));
    } else {
      // Values other than 4 and 5 end here, uncompressed and without a Filter entry.
      Img.Data = RGBRows(Bitmap, Progress);
    }
    D.Add("ColorSpace", Name("DeviceRGB"));
    D.Add("BitsPerComponent", Num(8));
  }
  // The raw branches can stop halfway when cancelled, and this is where that shows.
  return !Progress.Aborted();
}

void WriteHeader(TStream *S) {
  // The comment line of bytes above 127 marks the file as binary for programs that would otherwise
  // treat it as text.
  PutBytes(S, QByteArray("%PDF-1.4\n%\xC8\xD2\xF0\xFE\n"));
}

// Cross-reference table and trailer; Info is the information dictionary's number. Positions
// count from the document's first byte.
void WriteXrefAndTrailer(TPxPDFDocument &Doc, TStream *S, int Info, int64_t Start) {
  const int64_t X = S->Position() - Start;
  // One more than the objects, since entry 0 is the head of the free list.
  const QByteArray Count = QByteArray::number(static_cast<qlonglong>(Doc.Objects.size() + 1));
  QByteArray T = "xref\n0 " + Count + "\n0000000000 65535 f \n";
  char Entry[32];
  for (const auto &O : Doc.Objects) {
    // A table entry must be exactly 20 bytes, so the space before the line break matters. The
    // 15-byte header puts the first object at 0000000015.
    std::snprintf(Entry, sizeof Entry, "%010lld 00000 n \n", static_cast<long long>(O->Position));
    T += Entry;
  }
  // Root is fixed at 1 because CreatePDFDocument registers the catalog first.
  T += "trailer\n<< /Size " + Count + "\n/Root 1 0 R\n/Info " + QByteArray::number(Info) + " 0 R\n>>\nstartxref\n" +
       QByteArray::number(static_cast<qlonglong>(X)) + "\n%%EOF\n";
  PutBytes(S, T);
}

} // namespace

int TPxPDFDocument::Register(TPxPDFObject *Object) {
  // The document owns the object from here on. Its number is its place in Objects counted from 1,
  // and the cross-reference table relies on that.
  Objects.emplace_back(Object);
  Object->Number = static_cast<int>(Objects.size());
  return Object->Number;
}

QByteArray PDFTextBytes(const QString &Text) {
  bool Ascii = true;
  // A control character such as a tab also counts as not ASCII and leads to the UTF-16 form.
  for (const QChar C : Text)
    if (C.unicode() > 0x7E || C.unicode() < 0x20) {
      Ascii = false;
      break;
    }
  if (Ascii)
    return Text.toLatin1();
  // The mark FE FF announces big-endian UTF-16, so an e with acute accent becomes FE FF 00 E9. The
  // length is given explicitly to take exactly the two bytes.
  QByteArray Out("\xFE\xFF", 2);
  for (const QChar C : Text) {
    Out += static_cast<char>(C.unicode() >> 8);
    Out += static_cast<char>(C.unicode() & 0xFF);
  }
  return Out;
}

std::unique_ptr<TPxPDFDocument> CreatePDFDocument() {
  auto Doc = std::make_unique<TPxPDFDocument>();
  Doc->Catalog = new TPxPDFDictionaryObject;
  Doc->Catalog->Add("Type", Name("Catalog"));
  Doc->Register(Doc->Catalog);
  Doc->Resources = new TPxPDFDictionaryObject;
  // The document's object list owns the resources, so a container holding them must not free them.
  Doc->Resources->Shared = true;
  auto *ProcSet = new TPxPDFArrayObject;
  ProcSet->Add(Name("PDF"));
  ProcSet->Add(Name("ImageB"));
  Doc->Resources->Add("ProcSet", ProcSet);
  // Starts empty; AddPDFImagePage finds it by key and adds an entry per image.
  Doc->Resources->Add("XObject", new TPxPDFDictionaryObject);
  Doc->Register(Doc->Resources);
  return Doc;
}

bool AddPDFImagePage(TPxPDFDocument *Doc, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress) {
  // A null bitmap gets pxNoFormat, which fails the next test before the bitmap is used.
  const TPxPixelFormatId F = Bitmap ? Bitmap->GetPixelFormat() : pxNoFormat;
  if (!Doc || (F != px1Bit && F != pxRGB24) || Bitmap->GetWidth() <= 0 || Bitmap->GetHeight() <= 0) {
    Progress.Abort();
    return false;
  }
  const int W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
  // The caller's Params are changed to describe the bitmap being encoded.
  Params.BITSPERSAMPLE = F == px1Bit ? 1 : 8;
  Params.SAMPLESPERPIXEL = F == px1Bit ? 1 : 3;
  auto Img = std::make_unique<TPxPDFStreamObject>();
  // Encoding comes before any registration, so a failed page leaves the document as it was.
  if (!EncodeImage(*Img, Bitmap, Params, Progress)) {
    Progress.Abort();
    return false;
  }
  Img->Dictionary.Insert(0, "Type", Name("XObject"));
  Img->Dictionary.Insert(1, "Subtype", Name("Image"));
  Img->Dictionary.Add("Width", Num(W));
  Img->Dictionary.Add("Height", Num(H));
  // The document owns the image now, so the release on the next line is needed to keep it from
  // being freed twice.
  const int ImgNo = Doc->Register(Img.get());
  Doc->Images.push_back(Img.release());
  const QByteArray N = QByteArray::number(static_cast<qlonglong>(Doc->Images.size()));

  int FW = 1, FH = 1;
  FitKeepingAspect(W, H, Params.PDF_PAPERWIDTH, Params.PDF_PAPERHEIGHT, FW, FH);
  auto *Content = new TPxPDFStreamObject;
  // The matrix scales the unit square of the image to FW by FH. PDF counts y from the bottom, so
  // the offset puts the image at the top: a height of 306 on a 792 point page starts at 486.
  Content->Data = "q\n" + QByteArray::number(FW) + " 0 0 " + QByteArray::number(FH) + " 0 " +
                  QByteArray::number(Params.PDF_PAPERHEIGHT - FH) + " cm\n/lm" + N + " Do\nQ";
  const int ContentNo = Doc->Register(Content);
  Doc->Contents.push_back(Content);

  // The name must match the one in the content stream; the first image is lm1.
  if (auto *X = dynamic_cast<TPxPDFDictionaryObject *>(Doc->Resources->Find("XObject")))
    X->Add("lm" + N, new TPxPDFRefObject(ImgNo));

  auto *Page = new TPxPDFDictionaryObject;
  Page->Add("Type", Name("Page"));
  Page->Add("Resources", new TPxPDFRefObject(Doc->Resources->Number));
  auto *Box = new TPxPDFArrayObject;
  Box->Add(Num(0));
  Box->Add(Num(0));
  Box->Add(Num(Params.PDF_PAPERWIDTH));
  Box->Add(Num(Params.PDF_PAPERHEIGHT));
  Page->Add("MediaBox", Box);
  Page->Add("Contents", new TPxPDFRefObject(ContentNo));
  // The page has no Parent yet, because the Pages object gets its number in FinishPDFDocument.
  Doc->Register(Page);
  Doc->Pages.push_back(Page);
  return true;
}

void FinishPDFDocument(std::unique_ptr<TPxPDFDocument> Doc, TStream *Stream, TIOParamsVals &Params) {
  if (!Doc)
    return;
  auto *Pages = new TPxPDFDictionaryObject;
  Pages->Add("Type", Name("Pages"));
  auto *Kids = new TPxPDFArrayObject;
  for (TPxPDFDictionaryObject *P : Doc->Pages)
    Kids->Add(new TPxPDFRefObject(P->Number));
  Pages->Add("Kids", Kids);
  Pages->Add("Count", Num(static_cast<double>(Doc->Pages.size())));
  const int PagesNo = Doc->Register(Pages);
  // The links are added before anything is written. For one image the numbers are catalog 1,
  // resources 2, image 3, content 4, page 5, Pages 6 and Info 7.
  for (TPxPDFDictionaryObject *P : Doc->Pages)
    P->Add("Parent", new TPxPDFRefObject(PagesNo));
  Doc->Catalog->Add("Pages", new TPxPDFRefObject(PagesNo));

  auto *Info = new TPxPDFDictionaryObject;
  const struct {
    const char *Key;
    const QString &Value;
  } Texts[] = {{"Title", Params.PDF_TITLE},       {"Author", Params.PDF_AUTHOR},
               {"Subject", Params.PDF_SUBJECT},   {"Keywords", Params.PDF_KEYWORDS},
               {"Creator", Params.PDF_CREATOR},   {"Producer", Params.PDF_PRODUCER}};
  // Empty texts get no entry at all.
  for (const auto &T : Texts)
    if (!T.Value.isEmpty())
      Info->Add(T.Key, new TPxPDFStringObject(PDFTextBytes(T.Value)));
  Info->Add("CreationDate", new TPxPDFStringObject(PDFDateText(DocumentNow())));
  const int InfoNo = Doc->Register(Info);

  // The stream need not be at 0: offsets in the table are relative to this point.
  const int64_t Start = Stream->Position();
  WriteHeader(Stream);
  for (const auto &O : Doc->Objects) {
    // Taken before the object's first line, because O->Write sets Position to the start of the
    // body and to an absolute value.
    const int64_t P = Stream->Position() - Start;
    PutBytes(Stream, QByteArray::number(O->Number) + " 0 obj\n");
    O->Write(Stream);
    O->Position = P; // the table points at the "n 0 obj" line
    PutBytes(Stream, QByteArray("\nendobj\n"));
  }
  WriteXrefAndTrailer(*Doc, Stream, InfoNo, Start);
}

void WritePDFStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress) {
  std::unique_ptr<TPxPDFDocument> Doc = CreatePDFDocument();
  // When the page fails, nothing is written to the stream and the abort in Progress tells the
  // caller.
  if (AddPDFImagePage(Doc.get(), Bitmap, Params, Progress))
    FinishPDFDocument(std::move(Doc), Stream, Params);
}

void RegisterPDFCodec() {
  TIOBuiltinCodec C;
  C.Write = [](TStream *S, TPxBitmap *B, TIOParamsVals &P, TIOProgressState &Pr, const TIOWriteRequest &) {
    WritePDFStream(S, B, P, Pr);
  };
  SetBuiltinCodec(ioPDF, C);
}
