#pragma once
// TInchToPixel: "Print Size to Pixels", a print size in inches or centimetres at a resolution
// turned into pixels for the contact sheet. SetValues fills it from pixels; after ShowModal the
// caller reads PixelWidth and PixelHeight (both 0 unless OK computed them), UnitList's index and
// DPI's value. The boxes show two decimals but keep the exact value SetValues or a unit change
// gave (a typed value counts as shown). GUI thread only.

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

class TInchToPixel : public QDialog {
  Q_OBJECT

public:
  explicit TInchToPixel(QWidget *Owner = nullptr);

  QDoubleSpinBox *SheetWidth, *SheetHeight;
  QComboBox *UnitList; // 0 inch, 1 cm
  QSpinBox *DPI;
  QPushButton *BntOK, *BntCancel;

  // Width and Height in pixels at ADPI (below 1 counts as 1), shown in inches or centimetres.
  void SetValues(int Width, int Height, int ADPI, bool IsInch);
  int PixelWidth() const { return FPixelWidth; }
  int PixelHeight() const { return FPixelHeight; }

  void UnitListChange();
  void BntOKClick();
  void BntCancelClick();

protected:
  void showEvent(QShowEvent *Event) override;

private:
  void ShowSizes(double Width, double Height);

  double FWidth = 0, FHeight = 0; // the sizes in the unit shown, unrounded
  int FUnit = 0;
  bool FFilling = false;
  int FPixelWidth = 0, FPixelHeight = 0;
};
