#pragma once
// The contact sheet's file outputs, without widgets: every page of an engine (its layout already
// computed) as one PDF or as one image file per page. Each page is drawn, then written; the
// engine's OnStep and Cancelled serve progress and cancel. GUI thread.

#include <functional>

#include <QString>
#include <QStringList>

class TSheetEngine;

struct TSheetRun {
  int PagesWritten = 0;
  bool Cancelled = false;
  QStringList FailedPages; // names (image output) or page numbers (PDF) that could not be written
  QString Why;             // the first failure's reason, in plain words
  bool Succeeded() const { return !Cancelled && FailedPages.isEmpty(); }
};

// Called before each page is drawn, with the page index and the name shown for it.
using TSheetPageEvent = std::function<void(int Page, const QString &Name)>;

// One PDF page per sheet, round(pixels / 96 x 72) points each, JPEG at Quality. Built in a
// temporary file renamed over FileName when done (a cancelled run keeps the pages drawn so far);
// a failed page fails the whole file, the old target stays whole.
TSheetRun WriteSheetPDF(TSheetEngine &Engine, const QString &FileName, int Quality, int Dpi,
                        const TSheetPageEvent &OnPage = {});
// The target of every page of image output (Folder ends in "/"; Format 1 jpg .. 5 tif).
QStringList SheetImageTargets(TSheetEngine &Engine, const QString &Folder, const QString &Template, int Format);
// Writes Targets (one per page, from SheetImageTargets); a page that fails is named in the result
// and the run goes on.
TSheetRun WriteSheetImages(TSheetEngine &Engine, const QStringList &Targets, int Format, int Quality, int Dpi,
                           const TSheetPageEvent &OnPage = {});
