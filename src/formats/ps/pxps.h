#pragma once
// PostScript writer: images as a PostScript Level 2 document following the document structuring
// conventions, one page per image, scaled to fit the paper at its top-left corner, the data
// compressed and ASCII85-encoded. Lines end with CR LF.
//
// Bitmaps are px1Bit or pxRGB24 (the engine converts others); any other format aborts the page.
// Failure: encoders report through Progress's abort flag (the page is then not written); stream
// errors raise. The stream must allow seeking back over what was written (the page count line).

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

class TIOParamsVals;
class TPxBitmap;
class TStream;
struct TIOProgressState;

struct TPxPSDocument {
  int64_t PagesLinePos = 0; // the "%%Pages: " line
  int64_t EndPos = 0;       // end of the last page
  int PageCount = 0;        // kept here: the stream may be write-only
};

std::unique_ptr<TPxPSDocument> CreatePSDocument(TStream *Stream, TIOParamsVals &Params);
// False (Progress aborted, nothing written) when the page cannot be encoded.
bool AddPSPage(TPxPSDocument *Doc, TStream *Stream, TPxBitmap *Bitmap, TIOProgressState &Progress,
               TIOParamsVals &Params);
// Trailer after the last page; nothing for no document.
void FinishPSDocument(std::unique_ptr<TPxPSDocument> Doc, TStream *Stream);
void WritePSStream(TStream *Stream, TPxBitmap *Bitmap, TIOParamsVals &Params, TIOProgressState &Progress);

// A DSC comment value: control characters become spaces and bytes outside ASCII "?", so the text
// cannot end its comment line.
QByteArray PSCommentText(const QString &Text);

// Installs the writer behind TImgIO's PostScript methods.
void RegisterPSCodec();
