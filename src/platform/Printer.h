#pragma once
// TPrinter: the class library's printer over QPrinter. The printers are the system's (CUPS) ones
// plus "Print to PDF File", which writes OutputFileName through a temporary file in its folder,
// renamed over it only when the job ends well. Origin and size of the canvas are the printable
// area (QPrinter::setFullPage(false)). BeginDoc, NewPage and EndDoc raise EPrinterError on
// failure; after a failure or Abort no document is left (a PDF's temporary file is removed).
// GUI thread only.

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "platform/base/Exceptions.h"

class QPrinter;
class QWidget;
class TCanvas;

TW_DECLARE_EXCEPTION(EPrinterError, Exception)

enum TPrinterOrientation { poPortrait, poLandscape };

// Test hook: the steps of a job that fail.
struct TPrinterFaults {
  bool FailBeginDoc = false;
  int FailNewPage = 0; // the n-th NewPage of a job fails (0: none)
  bool FailEndDoc = false;
};

class TPrinter {
public:
  static constexpr const char *PdfPrinterName = "Print to PDF File";

  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter &) = delete;
  TPrinter &operator=(const TPrinter &) = delete;

  // The printers' names: the system's, then the PDF printer (always there).
  QStringList Printers() const;
  // Index in Printers(); starts at the system's default printer, else the PDF printer.
  int PrinterIndex() const { return FIndex; }
  void SetPrinterIndex(int Index);
  bool IsPdfPrinter() const;
  TPrinterOrientation Orientation() const;
  void SetOrientation(TPrinterOrientation Value);
  QString Title;
  // The PDF printer's file; empty until chosen.
  QString OutputFileName;
  // For the PDF printer: asks for OutputFileName (a save dialog, or the hook); false on Cancel.
  // Other printers answer true.
  bool ChooseOutputFile(QWidget *Parent);

  void BeginDoc();
  void NewPage();
  void EndDoc();
  // Ends the job without output.
  void Abort();
  bool Printing() const { return FPrinting; }
  // The canvas of the running job; outside a job, one whose size and resolution are the
  // printer's (drawing on it starts nothing).
  TCanvas *Canvas();
  int PageWidth() const;  // printable area in pixels
  int PageHeight() const;
  int DPIX() const;
  int DPIY() const;
  QPrinter *Device() const { return FPrinter.get(); }
  // The system's printer setup dialog for the current printer; true on OK.
  bool ExecuteSetupDialog(QWidget *Parent);

  static void SetTestFaults(const TPrinterFaults &Faults);
  using TFileNameHook = std::function<QString()>;
  // Replaces the PDF printer's save dialog (nullptr restores it).
  static void SetOutputFileHook(TFileNameHook Hook);

private:
  void Configure();
  void Cleanup();

  std::unique_ptr<QPrinter> FPrinter;
  std::unique_ptr<TCanvas> FCanvas;
  int FIndex = 0;
  bool FPrinting = false;
  int FPagesStarted = 0;
  QString FTempName;
};

// The process's printer, made on first use.
TPrinter *Printer();
