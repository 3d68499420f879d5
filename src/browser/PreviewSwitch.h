#pragma once
// TPreviewSwitch: the roll bar above the browser's preview, caption "Preview" with an arrow at
// its right end. A left click without modifier keys rolls the preview up or down. GUI thread.

#include <functional>

#include <QString>
#include <QWidget>

class TPreviewSwitch : public QWidget {
  Q_OBJECT

public:
  explicit TPreviewSwitch(QWidget *Parent = nullptr);

  // Rolled out: the preview is shown.
  bool Rolled() const { return FRolled; }
  // Sets the state; the roll event runs unless Tag is 1.
  void SetRolled(bool Value);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &Value);
  // The switch's hint, which the preview menu item shows beside its check mark (ticked while
  // rolled out).
  QString Hint() const;
  int Tag = 0;
  std::function<void()> OnChangeRollState;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;

private:
  bool FRolled = true;
  QString FCaption = QStringLiteral("Preview");
};
