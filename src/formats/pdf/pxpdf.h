#pragma once
// PDF writer: images as PDF 1.4 pages, one image per page, through the object model of
// PxPDFObjects.h. A document collects its objects in memory and is written in one pass by
// FinishPDFDocument (header, objects, cross-reference table, trailer).
//
// Bitmaps are px1Bit or pxRGB24 (the engine converts others); any other format aborts the page.
// Failure: the CCITT, LZW and JPEG encoders report through Progress's abort flag (the page is
// then not added); stream errors raise. One thread per document.

#include <memory>
#include <vector>

#include "formats/pdf/PxPDFObjects.h"

class TIOParamsVals;
class TPxBitmap;
class TStream;
struct TIOProgressState;

struct TPxPDFDocument {
  // Indirect objects, numbered by their place from 1.
  std::vector<std::unique_ptr<TPxPDFObject>> Objects;
  std::vector<TPxPDFDictionaryObject *> Pages;
  std::vector<TPxPDFStreamObject *> Images;
  std::vector<TPxPDFStreamObject *> Contents;
  TPxPDFDictionaryObject *Resources = nullptr;
  TPxPDFDictionaryObject *Catalog = nullptr;

  // Takes ownership and gives the object the next number.
  int Register(TPxPDFObject *Object);
};

// The catalog (object 1) and the shared resources dictionary (object 2).
std::unique_ptr<TPxPDFDocument> CreatePDFDocument();
// Adds an image XObject, its content stream and a page; false (Progress aborted, the document
// unchanged) when the page cannot be encoded.
bool AddPDFImagePage(TPxPDFDocument *Doc, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress);
// Adds the pages tree and the information dictionary and writes the document; frees it.
// Nothing for no document.
void FinishPDFDocument(std::unique_ptr<TPxPDFDocument> Doc, TStream *Stream, TIOParamsVals &Params);
// Create, one page, finish (nothing written when the page fails).
void WritePDFStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress);

// An information text as PDF string bytes: ASCII as it is, anything else UTF-16BE with a
// byte-order mark.
QByteArray PDFTextBytes(const QString &Text);

// Installs the writer behind TImgIO's PDF methods.
void RegisterPDFCodec();
