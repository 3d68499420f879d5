/*
 * Draws the engine's pages one after another and hands each to the image writer, either as one PDF
 * or as separate image files. For each page the range is computed first, then the page is
 * rendered, copied into a bitmap and saved. That bitmap is attached to the writer once and
 * refilled for every page. Both writers return a TSheetRun with the pages written, the failures
 * and whether the run was cancelled.
 */
#include "tools/contactsheet/SheetOutput.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <QFileInfo>

#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "tools/common/PxImageBridge.h"
#include "tools/contactsheet/SheetEngine.h"

namespace {

// The drawn sheet into Bitmap, the engine's parameters set for writing.
void PrepareSheet(TSheetEngine &Engine, TImgIO &IO, TPxBitmap &Bitmap, int Quality, int Dpi) {
  QImageToPx(Engine.Sheet, Bitmap, false);
  TIOParamsVals *P = IO.IOParams();
  // Defaults go in first, since they would overwrite the resolution and quality set below.
  P->SetDefaultParams();
  P->SetDpi(Dpi); // the EXIF resolution too, which the writers' defaults would otherwise fill
  P->JPEG_QUALITY = Quality;
}

// Why the engine could not write: its own reason, else the save's, else the system's.
QString WriteReason(const TImgIO &IO) {
  return SaveFailReason(IO, errno ? QString::fromLocal8Bit(std::strerror(errno)) : QString());
}

} // namespace

TSheetRun WriteSheetPDF(TSheetEngine &Engine, const QString &FileName, int Quality, int Dpi,
                        const TSheetPageEvent &OnPage) {
  TSheetRun Run;
  Engine.ComputePageRange(-1);
  const int Pages = Engine.FPageCount;
  TPxBitmap Bitmap;
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Bitmap);
  errno = 0;
  IO.CreatePDFFile(FileName);
  if (IO.AbortFlag() || !IO.PDFFileOpen()) {
    Run.FailedPages << QFileInfo(FileName).fileName();
    Run.Why = WriteReason(IO);
    return Run;
  }
  for (int I = 0; I < Pages; ++I) {
    Engine.ComputePageRange(I);
    if (OnPage)
      OnPage(I, QFileInfo(FileName).fileName());
    if (!Engine.RenderPage(I, true)) {
      Run.Cancelled = true;
      break;
    }
    PrepareSheet(Engine, IO, Bitmap, Quality, Dpi);
    TIOParamsVals *P = IO.IOParams();
    // Set after PrepareSheet, which resets the parameters on every page. A sheet 800 pixels wide
    // gives 800 / 96 x 72 = 600 points, whatever Dpi is.
    P->PDF_COMPRESSION = 4;
    P->PDF_PAPERWIDTH = int(std::nearbyint(Bitmap.GetWidth() / 96.0 * 72));
    P->PDF_PAPERHEIGHT = int(std::nearbyint(Bitmap.GetHeight() / 96.0 * 72));
    IO.SaveToPDF();
    if (IO.AbortFlag()) {
      Run.FailedPages << QString::number(I + 1);
      Run.Why = WriteReason(IO);
      break;
    }
    ++Run.PagesWritten;
    if (Engine.Cancelled && Engine.Cancelled()) {
      // A cancel that arrives after the last page changes nothing: with 3 pages, I = 2 gives 3 <
      // 3, so the run counts as complete.
      Run.Cancelled = I + 1 < Pages;
      if (Run.Cancelled)
        break;
    }
  }
  // One failed page discards the whole PDF, so the count returns to 0 although earlier pages had
  // been saved.
  if (!Run.FailedPages.isEmpty()) {
    IO.AbortPDFFile();
    Run.PagesWritten = 0;
    return Run;
  }
  IO.ClosePDFFile();
  if (IO.AbortFlag()) {
    Run.FailedPages << QFileInfo(FileName).fileName();
    Run.Why = WriteReason(IO);
    Run.PagesWritten = 0;
  }
  return Run;
}

QStringList SheetImageTargets(TSheetEngine &Engine, const QString &Folder, const QString &Template, int Format) {
  QStringList Targets;
  Engine.ComputePageRange(-1);
  const int Pages = Engine.FPageCount;
  for (int I = 0; I < Pages; ++I) {
    Engine.ComputePageRange(I);
    const int N = int(Engine.Items.size());
    // A page's name can depend on its first item; an index outside Items, such as -1, gives an
    // empty first file.
    const QString First =
        Engine.FFirstIndex >= 0 && Engine.FFirstIndex < N ? Engine.Items[Engine.FFirstIndex].FullPath() : QString();
    Targets << Folder + MakeSheetFileName(First, Template, I + 1, Format, Pages);
  }
  return Targets;
}

TSheetRun WriteSheetImages(TSheetEngine &Engine, const QStringList &Targets, int Format, int Quality, int Dpi,
                           const TSheetPageEvent &OnPage) {
  TSheetRun Run;
  TPxBitmap Bitmap;
  TImgIO IO;
  IO.SetAttachedPxBitmap(&Bitmap);
  for (int I = 0; I < Targets.size(); ++I) {
    Engine.ComputePageRange(I);
    const QString Name = QFileInfo(Targets[I]).fileName();
    if (OnPage)
      OnPage(I, Name);
    if (!Engine.RenderPage(I, true)) {
      Run.Cancelled = true;
      break;
    }
    PrepareSheet(Engine, IO, Bitmap, Quality, Dpi);
    // Cleared for each page, so that WriteReason cannot report an error left by an earlier one.
    errno = 0;
    try {
      switch (Format) {
      case 1: IO.SaveToFileJpeg(Targets[I]); break;
      case 2: IO.SaveToFileBMP(Targets[I]); break;
      case 3: IO.SaveToFileGIF(Targets[I]); break;
      case 4: IO.SaveToFilePNG(Targets[I]); break;
      default: IO.SaveToFileTIFF(Targets[I]); break;
      }
    } catch (...) {
      // An exception becomes an ordinary page failure, so the pages after it are still tried.
      IO.SetAbortFlag(true);
    }
    if (IO.AbortFlag()) {
      if (Run.FailedPages.isEmpty())
        Run.Why = WriteReason(IO);
      Run.FailedPages << Name;
    } else
      ++Run.PagesWritten;
    if (Engine.Cancelled && Engine.Cancelled() && I + 1 < Targets.size()) {
      Run.Cancelled = true;
      break;
    }
  }
  return Run;
}
