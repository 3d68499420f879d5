#pragma once
// The image open and save dialogs: Qt's own (non-native) file dialog with the program's filter
// texts ("Desc|*.a;*.b|…", shown as "Desc (*.a *.b)") and 1-based filter indexes. The save
// dialog carries the I/O engine whose parameters the format options edit. A test hook replaces
// running the dialog; without a hook and without a screen the dialog answers Cancel. GUI thread
// only.

#include <functional>

#include <QFileDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;
class TImgIO;

// "Desc|*.a;*.b|Desc2|*.c" as Qt name filters: "Desc (*.a *.b)", "Desc2 (*.c)". A description
// that already ends in its patterns in brackets keeps only them once.
QStringList ImgDialogNameFilters(const QString &Filter);

class TImgFileDialog : public QFileDialog {
  Q_OBJECT

public:
  explicit TImgFileDialog(QWidget *Owner);

  // The program's filter text; takes effect at once.
  QString Filter() const { return FFilter; }
  void SetFilter(const QString &Filter);
  // 1-based; the filter chosen when the dialog ran (1 when out of range).
  int FilterIndex = 1;
  QString InitialDir;
  QString Title;
  // In: the proposed name (with or without folder); out: the chosen file.
  QString FileName;
  // Out: every chosen file (one unless multiple selection is on).
  QStringList Files;

  // FilterIndex becomes the first filter listing FileName's extension (unchanged when none does).
  void SelectFilterOf(const QString &FileName);
  // Runs the dialog (or the hook); true when the user confirmed a file.
  bool Execute();

  // Test-only: replaces running every image dialog; the hook sets FileName (and FilterIndex)
  // and answers. nullptr restores the dialog.
  using THook = std::function<bool(TImgFileDialog &Dialog)>;
  static void SetTestHook(THook Hook);

protected:
  void showEvent(QShowEvent *Event) override;
  // The extensions of the 1-based filter Index, lower case without dots.
  QStringList FilterExtensions(int Index) const;

private:
  void ApplyFilterSuffix(const QString &NameFilter);

  QString FFilter;
  QStringList FNameFilters;
};

class TSaveImgDialog : public TImgFileDialog {
  Q_OBJECT

public:
  explicit TSaveImgDialog(QWidget *Owner);

  // The engine whose parameters the saved file takes (not owned; nullptr for none).
  TImgIO *AttachedImgIO = nullptr;
  // Asks before replacing an existing file.
  void SetOverwritePrompt(bool Prompt);
  bool OverwritePrompt() const;
  // "Options…": the format-options dialog of the typed name's file type (else the chosen
  // filter's) on AttachedImgIO (FILETYPE becomes that type). Enabled while the type has option
  // pages and there is an engine.
  QPushButton *AdvancedButton() const { return FAdvanced; }
  // The file type of the 1-based filter Index (0 when none).
  int FilterFileType(int Index) const;
  void UpdateAdvanced(int Index);
  // True when the options dialog closed with OK.
  bool AdvancedClick();

private:
  int CurrentFilterIndex() const;
  int ChosenFileType(int FilterIndex) const;

  QPushButton *FAdvanced = nullptr;
  QLineEdit *FNameEdit = nullptr; // the typed file name (the dialog's own)
};

class TOpenImgDialog : public TImgFileDialog {
  Q_OBJECT

public:
  explicit TOpenImgDialog(QWidget *Owner);

  void SetMultiSelect(bool Multi);
  bool MultiSelect() const { return fileMode() == QFileDialog::ExistingFiles; }
};
