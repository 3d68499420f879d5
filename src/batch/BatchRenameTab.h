#pragma once
// TBatchRenameTab: the "Batch Rename" page of the batch window. On the left the source browser,
// on the right the input list (TBatchListPage; drops land at the top level, no folders of one's
// own) and below it the naming panel: a template with a running number, date codes, the parent
// folder and the old name, or three search-and-replace pairs. "Renaming Preview" and "Rename"
// run TRenameRun (widget-free) in TBatchRenameDialog. GUI thread.

#include <functional>

#include "batch/BatchListPage.h"
#include "batch/RenameRun.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TBatchRenameDialog;
class TRenameSeam;
class TResizerSettings;

class TBatchRenameTab : public TBatchListPage {
  Q_OBJECT

public:
  TBatchRenameTab(TBatchConvert *Window, QWidget *Parent = nullptr);
  ~TBatchRenameTab() override;

  // ---- Naming panel
  QRadioButton *ChkFileTemplate, *ChkReplace;
  QLabel *LabelTemplate, *LabelCase, *LabelTips, *TipsLabel;
  QComboBox *NameEdit;
  QSpinBox *StartFromNO;
  QPushButton *BntRename;
  QComboBox *CaseList;
  QCheckBox *ContinueSN;
  QLabel *LabelSearch, *LabelReplace;
  QLabel *TX[3];
  QLineEdit *SF[3], *RW[3];
  QPushButton *RS[3];
  QCheckBox *ChkSearchCase;
  QPushButton *BntPreview, *BntStart, *BntClose;

  // ---- Settings (the batch window fills and reads them)
  void ApplySettings(const TResizerSettings &S);
  void StoreSettings(TResizerSettings &S) const;
  // The naming panel's choices.
  TRenameChoices Choices() const;
  TRenameTexts Texts() const;

  // ---- Naming panel
  void ChkFileTemplateClick();
  void NameEditChange();
  void SFChange(int Pair);
  void RSClick(int Pair);
  void DisplayFileNumberTimerTimer() override;

  // ---- Runs
  // The checks (S05, S06, S11), the question S07 (real run), then the run in the dialog.
  void BntStartClick(bool Preview);
  // S07 with a line per search pair in search-and-replace mode.
  QString StartQuestion() const;
  // Where the run reaches the disk (tests put a double here).
  TRenameSeam *Fs;
  // Called with the dialog before it is shown modally (tests drive it here; null: shown).
  std::function<void(TBatchRenameDialog &Dialog)> OnShowDialog;
  // The last run's counts.
  int RenamedCount = 0;

private:
  void BuildNamingPanel(QWidget *Panel);
  bool TemplateMode() const;
};
