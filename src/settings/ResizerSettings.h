#pragma once
// TResizerSettings: the batch window's state and options, stored as component text in the
// settings (ResizerSettings1). It owns the TIOParas and TOptionsInfo the batch window attaches
// (nil after construction) and frees them; they are not part of its text, being unnamed.

#include <memory>

#include <QString>

#include "settings/IOParas.h"
#include "settings/OptionsInfo.h"
#include "platform/base/AnsiString.h"
#include "platform/base/Component.h"

class TResizerSettings : public TComponent {
  Q_OBJECT
  Q_PROPERTY(qint32 lastWidth MEMBER lastWidth)
  Q_PROPERTY(qint32 lastHeight MEMBER lastHeight)
  Q_PROPERTY(qint32 lastScreenWidth MEMBER lastScreenWidth)
  Q_PROPERTY(qint32 lastScreenHeight MEMBER lastScreenHeight)
  Q_PROPERTY(bool WinMaximized MEMBER WinMaximized)
  Q_PROPERTY(qint32 OutputFormat MEMBER OutputFormat)
  Q_PROPERTY(AnsiString OutputFolder MEMBER OutputFolder)
  Q_PROPERTY(bool SaveInSameFolder MEMBER SaveInSameFolder)
  Q_PROPERTY(bool UsefolderStructure MEMBER UsefolderStructure)
  Q_PROPERTY(bool UseAdvancedOptions MEMBER UseAdvancedOptions)
  Q_PROPERTY(bool UseRename MEMBER UseRename)
  Q_PROPERTY(QString RenameFormatString MEMBER RenameFormatString)
  Q_PROPERTY(qint32 CaseNo MEMBER CaseNo)
  Q_PROPERTY(bool AskBeforeOverwrite MEMBER AskBeforeOverwrite)
  Q_PROPERTY(bool KeepOriginalDate MEMBER KeepOriginalDate)
  Q_PROPERTY(bool MainPreviewEnabled MEMBER MainPreviewEnabled)
  Q_PROPERTY(QString RenameFormatString2 MEMBER RenameFormatString2)
  Q_PROPERTY(bool ContinueSN MEMBER ContinueSN)
  Q_PROPERTY(qint32 CaseNo2 MEMBER CaseNo2)
  Q_PROPERTY(bool MainPreviewEnabled2 MEMBER MainPreviewEnabled2)
  Q_PROPERTY(TIOParas *IOPara READ IOPara WRITE SetIOPara)
  Q_PROPERTY(TOptionsInfo *AdvancedOptions READ AdvancedOptions WRITE SetAdvancedOptions)
  Q_PROPERTY(qint32 AdvancedPageNo MEMBER AdvancedPageNo)
  Q_PROPERTY(bool CompareMode MEMBER CompareMode)
  Q_PROPERTY(bool previewZ0_100 MEMBER previewZ0_100)
  Q_PROPERTY(bool previewZ1_100 MEMBER previewZ1_100)
  Q_PROPERTY(bool previewZ0_Force100 MEMBER previewZ0_Force100)
  Q_PROPERTY(bool previewZ1_Force100 MEMBER previewZ1_Force100)

public:
  explicit TResizerSettings(QObject *AOwner = nullptr);
  ~TResizerSettings() override;

  TIOParas *IOPara() const { return FIOPara.get(); }
  // Takes ownership of an object without owner; a replaced object is freed.
  void SetIOPara(TIOParas *Value);
  TOptionsInfo *AdvancedOptions() const { return FAdvancedOptions.get(); }
  // Takes ownership of an object without owner; a replaced object is freed.
  void SetAdvancedOptions(TOptionsInfo *Value);

  qint32 lastWidth = 0;
  qint32 lastHeight = 0;
  qint32 lastScreenWidth = 0;
  qint32 lastScreenHeight = 0;
  bool WinMaximized = false;
  qint32 OutputFormat = 0;
  AnsiString OutputFolder;
  bool SaveInSameFolder = false;
  bool UsefolderStructure = true;
  bool UseAdvancedOptions = false;
  bool UseRename = false;
  QString RenameFormatString = "Image#####";
  qint32 CaseNo = 0;
  bool AskBeforeOverwrite = true;
  bool KeepOriginalDate = true;
  bool MainPreviewEnabled = true;
  QString RenameFormatString2 = "Image#####";
  bool ContinueSN = false;
  qint32 CaseNo2 = 0;
  bool MainPreviewEnabled2 = true;
  qint32 AdvancedPageNo = 0;
  bool CompareMode = true;
  bool previewZ0_100 = false;
  bool previewZ1_100 = true;
  bool previewZ0_Force100 = false;
  bool previewZ1_Force100 = true;

private:
  std::unique_ptr<TIOParas> FIOPara;
  std::unique_ptr<TOptionsInfo> FAdvancedOptions;
};
