/*
 * Scans a folder, sorts sub-folders and files separately, and moves the records in that order into
 * rows that replace the model's in one reset. Sorting works on borrowed pointers while the scan
 * result keeps ownership. A scan that fails yields no rows, so the list ends up empty.
 */
#include "controls/FolderRows.h"

#include <vector>

#include "controls/FileListModel.h"
#include "controls/FolderScan.h"
#include "controls/ListSort.h"

void ListFolderRows(TFileListModel &Model, const QString &Folder, const QSet<QString> &Extensions, bool ShowHidden) {
  TScanOptions Options;
  Options.ShowHidden = ShowHidden;
  Options.Extensions = Extensions;
  TScanResult Scan = EnumerateFolder(Folder, Options);
  std::vector<TMyMCThumbnail *> Folders, Files;
  for (auto &R : Scan.Folders)
    Folders.push_back(R.get());
  for (auto &R : Scan.Files)
    Files.push_back(R.get());
  SortRecordPointers(Folders, ScanCompareOf(0, true, false));
  SortRecordPointers(Files, ScanCompareOf(0, false, false));
  std::vector<TFileListRow> Rows;
  // Searches the owner of each sorted pointer; entries already moved out are null and cannot match
  // again.
  const auto Take = [&Rows](TRecordList &From, const std::vector<TMyMCThumbnail *> &Order) {
    for (TMyMCThumbnail *P : Order)
      for (auto &R : From)
        if (R.get() == P) {
          TFileListRow Row;
          Row.Texts = ScanItemTexts(*R);
          // The file's own time, not the record's two-second date.
          Row.Texts.Date = ItemDateTextOfSeconds(R->FileTimeSeconds);
          // Comes last, as the texts above still read the record through R.
          Row.Record = std::move(R);
          Rows.push_back(std::move(Row));
          break;
        }
  };
  Take(Scan.Folders, Folders);
  Take(Scan.Files, Files);
  Model.SetRows(std::move(Rows));
}
