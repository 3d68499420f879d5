#pragma once
// TBatchConvertTab: the "Batch Convert" page of the batch window. On the left the source browser,
// in the middle the input list (files, folders and folders of one's own; TBatchListPage), on the
// right the output options and Convert. The conversion itself runs in the batch run's
// widget-free code; the page collects its choices (Choices) and checks them first
// (BntStartClick). GUI thread.

#include <functional>

#include "batch/BatchListPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TAdvancedOptionsWindow;
class TOutputFormatOptions;
class TResizerSettings;

class TBatchConvertTab : public TBatchListPage {
  Q_OBJECT

public:
  TBatchConvertTab(TBatchConvert *Window, QWidget *Parent = nullptr);
  ~TBatchConvertTab() override;

  // ---- Output options
  QLabel *LabelFormat, *Label6, *OriFolderTips, *LabelCase;
  QComboBox *OutputFormat;
  QPushButton *skSkinButton3;
  QCheckBox *ChkSaveInSameFolder;
  QLineEdit *OutputFolder;
  QPushButton *BntSelectFolder;
  QCheckBox *ChkFolderStructure, *ChkAdvancedOptions;
  QPushButton *BntAdvancedOptions;
  QCheckBox *ChkRename;
  QComboBox *NameEdit;
  QSpinBox *StartFromNO;
  QPushButton *BntRename;
  QComboBox *CaseList;
  QCheckBox *ContinueSN, *ChkKeepDataTime, *BntAsk;
  QPushButton *BntStart, *BntPreview, *BntClose;

  // ---- Settings (the batch window fills and reads them)
  void ApplySettings(const TResizerSettings &S);
  void StoreSettings(TResizerSettings &S) const;
  // The page's choices for the run (after the start checks).
  TConvertChoices Choices() const;

  // The start checks, then the run (OnStartRun, which the batch window sets).
  void BntStartClick();
  // "Conversion Preview" on the selected entry (with an empty list: Start, and so its message).
  void BntPreviewClick();
  // The convert run, given the checked choices; the page calls it when the checks pass.
  std::function<void(TBatchConvertTab &Page, const TConvertChoices &Choices)> OnStartRun;
  bool SaveInSourceFolder = false;

  // ---- Output options
  void ChkSaveInSameFolderClick();
  void ChkRenameClick();
  void NameEditChange();
  void BntSelectFolderClick();
  // The output folder the box names, as Start and Browse take it; empty when the box is.
  QString TypedOutputFolder() const;
  void ContinueSNClick();
  // "Settings": the output-format options on the chosen format's tab.
  void skSkinButton3Click();
  // "Use Advanced Options": shows "Advanced Options"; the first tick creates the window.
  void ChkAdvancedOptionsClick();
  // "Advanced Options": the window, modally.
  void BntAdvancedOptionsClick();
  // The advanced options window (owned by the batch window), created on first need on the
  // stored page.
  TAdvancedOptionsWindow *AdvancedOptionsWindow();
  // The output-format options window (owned by the batch window), created on first need.
  TOutputFormatOptions *OutputFormatOptions();
  void DisplayFileNumberTimerTimer() override;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void BuildOutputPanel(QWidget *Panel);
  TOutputFormatOptions *FOutputFormatOptions = nullptr;
  TAdvancedOptionsWindow *FAdvancedOptions = nullptr;
};
