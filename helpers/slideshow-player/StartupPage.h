#pragma once
// TStartupPage: the initial window of a slideshow program: title, description and cover, with
// Play, Browse (the stored thumbnails; a double click plays from there), Export (every stored
// image under its stored name into a chosen folder) and Close. GUI thread.

#include <QDialog>

class QListWidget;
class QPushButton;
class TSSExeReader;

class TStartupPage : public QDialog {
  Q_OBJECT

public:
  explicit TStartupPage(TSSExeReader &Reader, QWidget *Parent = nullptr);

  // The image to play from when the dialog was accepted.
  int StartIndex() const { return FStartIndex; }

  // Writes every stored image into Folder, asking before replacing a file; the number written.
  int ExportTo(const QString &Folder);

  QPushButton *BntPlay, *BntBrowse, *BntExport, *BntClose;

private:
  void BrowseClick();
  void ExportClick();

  TSSExeReader &FReader;
  int FStartIndex = 0;
};
