// TImgIO's PDF page by page: one document at a time, written to a temporary file in the target's
// folder and renamed over the target by the close, or discarded whole when a page failed.

#include <cmath>
#include <exception>

#include "formats/pdf/pxpdf.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO_p.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PdfPage.h"
#include "imagecore/PxSaveStream.h"

struct TImgIOPdfBuild {
  std::unique_ptr<TPxSaveStream> File;
  std::unique_ptr<TPxPDFDocument> Doc;
  bool Failed = false;
};

void TImgIOPdfBuildDeleter::operator()(TImgIOPdfBuild *Build) const {
  delete Build;
}

void TImgIO::CreatePDFFile(const QString &FileName) {
  ClosePDFFile();
  FAbortFlag = false;
  std::unique_ptr<TImgIOPdfBuild, TImgIOPdfBuildDeleter> Build(new TImgIOPdfBuild);
  try {
    Build->File = std::make_unique<TPxSaveStream>(FileName);
  } catch (const std::exception &) {
    FAbortFlag = true;
    return;
  }
  Build->Doc = CreatePDFDocument();
  FPdf = std::move(Build);
}

void TImgIO::SaveToPDF() {
  if (!FPdf) {
    FAbortFlag = true;
    return;
  }
  if (!MakeConsistentBitmap())
    return;
  try {
    const TPxPixelFormatId F = FWorkBitmap->GetPixelFormat();
    if (F != pxRGB24 && F != px1Bit)
      ConvertWorkBitmapTo24();
    FAbortFlag = false;
    TIOProgressState Progress = NewProgress();
    if (!AddPDFImagePage(FPdf->Doc.get(), FWorkBitmap, *FParams, Progress))
      FAbortFlag = true;
  } catch (const std::exception &) {
    FAbortFlag = true;
  }
  if (FAbortFlag)
    FPdf->Failed = true;
}

void TImgIO::ClosePDFFile() {
  if (!FPdf)
    return;
  const std::unique_ptr<TImgIOPdfBuild, TImgIOPdfBuildDeleter> Build = std::move(FPdf);
  if (Build->Failed) {
    FAbortFlag = true; // the temporary file goes with the stream
    return;
  }
  try {
    FinishPDFDocument(std::move(Build->Doc), Build->File.get(), *FParams);
    FAbortFlag = !Build->File->Commit();
  } catch (const std::exception &) {
    FAbortFlag = true;
  }
}

int PdfPagePoints(int Pixels, int Dpi) {
  return int(std::lround(Pixels * 72.0 / (Dpi > 0 ? Dpi : 96)));
}
