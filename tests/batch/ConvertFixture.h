#pragma once
// Shared pieces of the conversion tests: image files made in the test, batch settings and a
// recorder of the rows, questions and errors a converter reports.

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "settings/ResizerSettings.h"
#include "batch/BatchTypes.h"


namespace twtest {

// Writes a W×H RGB image of the format its extension names; with Exif a JPEG carries Make
// "Tallow Camera" and a date taken; with Alpha (PNG only) an alpha of 128.
void WriteImage(const QString &File, int W, int H, bool Exif = false, bool Alpha = false);
// A 32-bit Targa whose alpha is 128 everywhere.
void WriteTargaWithAlpha(const QString &File, int W, int H);
// A TIFF of Pages pages, page n sized (10 + n) × 8.
void WriteTiffPages(const QString &File, int Pages);

// Batch settings with default output and advanced options.
std::unique_ptr<TResizerSettings> NewSettings();

struct TRecordedRow {
  int Kind = 0;
  QString Source, Status, Target;
  int64_t NewSize = 0, OldSize = 0;
};

// Collects what a converter reports; Answers are handed out to the overwrite questions in order.
class TConvertRecorder {
public:
  TConvertCallbacks Callbacks();
  std::vector<TRecordedRow> Rows;
  QStringList Started, Questions, Errors, Warnings;
  std::vector<int> Answers;
  bool CancelAfterFirstRow = false;
};

// The file names in Folder, sorted; hidden files included.
QStringList FilesIn(const QString &Folder);

} // namespace twtest
