/*
 * Runs print jobs on a system printer or into a PDF file. BeginDoc gets a painter from the canvas,
 * NewPage advances the job, and EndDoc or Abort closes it; both finish in Cleanup, which removes a
 * leftover temporary file and builds a fresh canvas. FIndex selects native or PDF output: the
 * index just past the system's printers is the PDF one. Printer and orientation cannot be changed
 * while a job runs.
 */
#include "platform/Printer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include "platform/Canvas.h"
#include "platform/Messager.h"
#include "platform/base/FileReplace.h"
#include "platform/ModalForm.h"

namespace {

TPrinterFaults Faults;
TPrinter::TFileNameHook OutputFileHook;

// The PDF printer's resolution: fine enough for photos, small enough for enlarged pages.
constexpr int PdfResolution = 300;

QStringList SystemPrinters() {
  return QPrinterInfo::availablePrinterNames();
}

} // namespace

void TPrinter::SetTestFaults(const TPrinterFaults &NewFaults) {
  Faults = NewFaults;
}

void TPrinter::SetOutputFileHook(TFileNameHook Hook) {
  OutputFileHook = std::move(Hook);
}

TPrinter::TPrinter() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  const QStringList System = SystemPrinters();
  const int Default = System.indexOf(QPrinterInfo::defaultPrinterName());
  // Without a default printer indexOf gives -1, and the index becomes the length of the system
  // list, which is the PDF entry: with 2 printers, index 2.
  FIndex = Default >= 0 ? Default : int(System.size());
  Configure();
}

TPrinter::~TPrinter() {
  if (FPrinting)
    Abort();
}

QStringList TPrinter::Printers() const {
  return SystemPrinters() << QString::fromLatin1(PdfPrinterName);
}

void TPrinter::SetPrinterIndex(int Index) {
  if (FPrinting || Index < 0 || Index >= Printers().size() || Index == FIndex)
    return;
  FIndex = Index;
  Configure();
}

bool TPrinter::IsPdfPrinter() const {
  return FIndex >= SystemPrinters().size();
}

void TPrinter::Configure() {
  // Read first and set again at the end, so that the orientation survives the change of format and
  // printer.
  const QPageLayout::Orientation O = FPrinter->pageLayout().orientation();
  // The canvas paints on FPrinter, so it goes before the printer is reconfigured and is made anew
  // afterwards.
  FCanvas.reset();
  if (IsPdfPrinter()) {
    FPrinter->setOutputFormat(QPrinter::PdfFormat);
    FPrinter->setResolution(PdfResolution);
  } else {
    FPrinter->setOutputFormat(QPrinter::NativeFormat);
    FPrinter->setPrinterName(SystemPrinters().value(FIndex));
  }
  FPrinter->setFullPage(false);
  FPrinter->setPageOrientation(O);
  FCanvas = std::make_unique<TCanvas>(static_cast<QPaintDevice *>(FPrinter.get()));
}

TPrinterOrientation TPrinter::Orientation() const {
  return FPrinter->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation Value) {
  if (!FPrinting)
    FPrinter->setPageOrientation(Value == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool TPrinter::ChooseOutputFile(QWidget *Parent) {
  if (!IsPdfPrinter())
    return true;
  QString Name;
  if (OutputFileHook)
    Name = OutputFileHook();
  else if (CanShowModalDialogs())
    Name = QFileDialog::getSaveFileName(Parent, QStringLiteral("Print to PDF File"),
                                        OutputFileName.isEmpty() ? QDir::homePath() : OutputFileName,
                                        QStringLiteral("PDF files (*.pdf)"));
  // Cancel, or having no way to ask, leaves an earlier OutputFileName as it was.
  if (Name.isEmpty())
    return false;
  if (QFileInfo(Name).suffix().isEmpty())
    Name += QStringLiteral(".pdf");
  OutputFileName = Name;
  return true;
}

void TPrinter::BeginDoc() {
  if (FPrinting)
    throw EPrinterError(QStringLiteral("Printing in progress"));
  FPagesStarted = 1;
  if (IsPdfPrinter()) {
    if (OutputFileName.isEmpty())
      throw EPrinterError(QStringLiteral("No file to print to"));
    // A temporary file of our own beside the target, created exclusively.
    QTemporaryFile Temp(QFileInfo(OutputFileName).absolutePath() + QStringLiteral("/.tw-print-XXXXXX.pdf"));
    if (!Temp.open())
      throw EPrinterError(QStringLiteral("Cannot create file \"%1\". %2").arg(OutputFileName, Temp.errorString()));
    // The file must outlive Temp: the printer writes to it by name, and EndDoc or Cleanup disposes
    // of it.
    Temp.setAutoRemove(false);
    FTempName = Temp.fileName();
    FPrinter->setOutputFileName(FTempName);
  }
  FPrinter->setDocName(Title);
  // This replaces the canvas, so a pointer taken from Canvas() before BeginDoc is no longer valid;
  // Cleanup does the same after the job.
  FCanvas = std::make_unique<TCanvas>(static_cast<QPaintDevice *>(FPrinter.get()));
  bool Started = false;
  if (!Faults.FailBeginDoc) {
    try {
      // The job counts as started only when the canvas yields a painter. A null painter and
      // EInvalidOperation both leave Started false and take the cleanup below.
      Started = FCanvas->Painter() != nullptr;
    } catch (const EInvalidOperation &) {
    }
  }
  if (!Started) {
    Cleanup();
    throw EPrinterError(QStringLiteral("The printer could not start the job."));
  }
  FPrinting = true;
}

void TPrinter::NewPage() {
  if (!FPrinting)
    throw EPrinterError(QStringLiteral("Printer is not printing"));
  ++FPagesStarted;
  // FPagesStarted is 1 after BeginDoc, so here it is one more than the number of NewPage calls:
  // with FailNewPage 2 the second call fails, when the count is 3.
  const bool Fail = Faults.FailNewPage > 0 && FPagesStarted - 1 == Faults.FailNewPage;
  if (Fail || !FPrinter->newPage() || FPrinter->printerState() == QPrinter::Error) {
    Abort();
    throw EPrinterError(QStringLiteral("The printer could not start a new page."));
  }
}

void TPrinter::EndDoc() {
  if (!FPrinting)
    throw EPrinterError(QStringLiteral("Printer is not printing"));
  // Painting ends before the state is read and the file moved, because QPrinter completes a
  // document only when its painter ends.
  FCanvas->EndPaint();
  FPrinting = false;
  bool Ok = !Faults.FailEndDoc && FPrinter->printerState() != QPrinter::Error;
  if (Ok && !FTempName.isEmpty()) {
    // Over the chosen file only now that the document is whole.
    Ok = ReplaceFileWithTemp(FTempName, OutputFileName);
    // An empty name tells Cleanup that nothing is left to remove; after a failed replacement the
    // name is still set and the temporary file goes.
    if (Ok)
      FTempName.clear();
  }
  Cleanup();
  if (!Ok)
    throw EPrinterError(QStringLiteral("The printer could not finish the job."));
}

void TPrinter::Abort() {
  // Only a system printer's job is aborted through QPrinter; a PDF job is dropped by deleting its
  // temporary file in Cleanup.
  if (FPrinting && !IsPdfPrinter())
    FPrinter->abort();
  FCanvas->EndPaint();
  FPrinting = false;
  Cleanup();
}

void TPrinter::Cleanup() {
  if (!FTempName.isEmpty())
    QFile::remove(FTempName);
  FTempName.clear();
  FCanvas = std::make_unique<TCanvas>(static_cast<QPaintDevice *>(FPrinter.get()));
}

TCanvas *TPrinter::Canvas() {
  return FCanvas.get();
}

int TPrinter::PageWidth() const {
  return FPrinter->width();
}

int TPrinter::PageHeight() const {
  return FPrinter->height();
}

int TPrinter::DPIX() const {
  return FPrinter->logicalDpiX();
}

int TPrinter::DPIY() const {
  return FPrinter->logicalDpiY();
}

bool TPrinter::ExecuteSetupDialog(QWidget *Parent) {
  if (FPrinting || !CanShowModalDialogs())
    return false;
  QPageSetupDialog Dialog(FPrinter.get(), Parent);
  return ExecOverOwner(&Dialog) == QDialog::Accepted;
}

TPrinter *Printer() {
  static TPrinter *Instance = new TPrinter; // lives to the end of the process
  return Instance;
}
