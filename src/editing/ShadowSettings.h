#pragma once
// TShadowSettings: the draw board's "Drop Shadow" dialog editing one page's shadow record
// (horizontal and vertical depth, blur, darkness). SetValues before showing; after a modal run
// Result tells OK, and GetValues reads the record back. GUI thread.

#include <QDialog>

class QSpinBox;
class QPushButton;
class TOpacitySlider;
class TMainWin;

// One tool's drop shadow: blur radius, offsets and darkness (0..100). Its text form is
// "horizontal,vertical,radius,darkness".
struct ToolShadowValue {
  int Radius = 4, HOffset = 3, VOffset = 3, Darkness = 80;
  friend bool operator==(const ToolShadowValue &, const ToolShadowValue &) = default;
};
QString ShadowValueToText(const ToolShadowValue &Value);
ToolShadowValue TextToShadowValue(const QString &Text);

class TShadowSettings : public QDialog {
  Q_OBJECT

public:
  explicit TShadowSettings(TMainWin *Owner);

  void SetValues(const ToolShadowValue &Value);
  ToolShadowValue GetValues() const;
  bool Result() const { return FResult; }

  QSpinBox *HDValue = nullptr, *VDValue = nullptr, *BValue = nullptr, *IntensityEdit = nullptr;
  TOpacitySlider *IntensitySlider = nullptr;
  QPushButton *BntOK = nullptr, *BntCancel = nullptr;

protected:
  void showEvent(QShowEvent *Event) override;

private:
  void IntensitySliderChange();
  void IntensityEditChange();

  TMainWin *FOwner;
  bool FResult = false;
  bool FShown = false;
};
