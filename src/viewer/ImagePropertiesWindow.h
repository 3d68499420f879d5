#pragma once
// TImagePropertiesWindow: the floating, always-on-top "Image Properties" window that shows the
// frame's information panel outside full screen. The frame creates it when the panel is toggled
// on and frees it (after storing its position in ProWX and ProWY) when the panel is toggled on
// again after the window was closed. It never owns the panel for good: it hands the panel back
// to the frame, hidden, when it is destroyed. GUI thread only.

#include <QPointer>
#include <QRect>
#include <QWidget>

class QPushButton;
class TFrameRooms;

class TImagePropertiesWindow : public QWidget {
  Q_OBJECT

public:
  // Owner: the main window, which the window stays above.
  TImagePropertiesWindow(QWidget *Owner, TFrameRooms &Rooms);
  ~TImagePropertiesWindow() override;

  QWidget *MainPanel = nullptr;
  QWidget *skSkinPanel1 = nullptr;
  QPushButton *BntOK = nullptr;

  // Puts the frame's information panel into MainPanel, visible and filling it.
  void SetPanel(QWidget *Panel);
  void ApplySkinSettings();
  void BntOKClick();
  // The client height's change for a skin number.
  static int SkinHeightDelta(int SkinNewNo);
  // Whether a saved position (left, top) may be used on a monitor with bounds Monitor.
  static bool SavedPositionFits(int Left, int Top, const QRect &Monitor);

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void showEvent(QShowEvent *Event) override;

private:
  void FormCreate();
  // Escape, Ctrl+H and I; true when the key was taken.
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers);

  TFrameRooms *FRooms;
  QPointer<QWidget> FForm; // the frame's form: gone when the frame is
  QPointer<QWidget> FPanel;
};
