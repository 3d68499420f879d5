#pragma once
// TMyFolderListComboBox: the folder history combo, most recently opened folder first.

#include <QComboBox>

class TMyFolderListComboBox : public QComboBox {
  Q_OBJECT

public:
  explicit TMyFolderListComboBox(QWidget *Parent = nullptr);

  // When the file exists, its lines (UTF-8, one folder each, CR LF or LF) replace the items;
  // every item gets the folder icon. Empty lines are skipped.
  void LoadItemsFromFile(const QString &FileName);
};
