#pragma once
// TChangeTimestamp: asks how the selected files' dates change (the file time from the EXIF
// date or a given date-time; the EXIF dates shifted, given a date keeping each time, or given a
// date-time) or, in removal mode, confirms the removal of JPEG metadata. The caller sets
// RemovalMode before showing it modally and reads Action and the values afterwards. GUI thread.

#include <QDialog>

#include "platform/base/DateTime.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

class TChangeTimestamp : public QDialog {
  Q_OBJECT

public:
  explicit TChangeTimestamp(QWidget *Parent = nullptr);

  QComboBox *ChangeList;
  QWidget *skSkinPanel1, *skSkinPanel2, *skSkinPanel3;
  QLabel *TimeStampLabel, *ExifStampLabel, *CautionLabel;
  QRadioButton *ChkPhotoTaken, *ChkDT1;
  QRadioButton *ChkAdjust, *ChkD, *ChkDT2;
  QSpinBox *HEdit, *MEdit;
  QLabel *HoursLabel, *MinutesLabel;
  QCheckBox *ChkSynchronize, *ChkRemoveAll;
  QDateEdit *DateEdit;
  QTimeEdit *TimeEdit;
  QPushButton *BntOK, *BntCancel;

  bool RemovalMode = false;
  // -1 none; 1 file date from EXIF, 2 file date given, 3 EXIF shifted, 4 EXIF date kept time,
  // 5 EXIF date-time given; in removal mode 1 removes the metadata.
  int Action = -1;
  TDateTime DateTime = 0;
  int ShiftHours = 0, ShiftMinutes = 0;

  void FormShow();
  void ChangeListClick();
  // Places the date and time boxes and the spin boxes for the ticked radio box.
  void ArrangeBoxes();
  void ChkRemoveAllClick();
  void BntOKClick();
  void BntCancelClick();

protected:
  void showEvent(QShowEvent *Event) override;

private:
  QGridLayout *FFileGrid, *FExifGrid;
};
