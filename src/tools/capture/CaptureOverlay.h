#pragma once
// TCaptureOverlay: the common part of the rectangle and free-hand capture overlays: a frameless
// window on top of everything over the virtual desktop that paints the frozen desktop itself,
// the two magnifier panels with their help texts, the cursor position kept in image
// coordinates (arrow keys move it by a pixel) and the activation that takes the input. Result
// holds the capture when the overlay completes; it stays null when cancelled. GUI thread.

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>

class QLabel;

class TCaptureOverlay : public QDialog {
  Q_OBJECT

public:
  // Frozen: the desktop image; Desktop: its place on the virtual desktop; Monitor: the main
  // window's monitor (the magnifier panels sit at its corners).
  TCaptureOverlay(const QImage &Frozen, const QRect &Desktop, const QRect &Monitor, const QStringList &Help,
                  QWidget *Owner = nullptr);

  QImage Result;
  bool Active = false;

  // The first activation: input taken, the cursor position read.
  void FormActivate();
  // The cursor in image coordinates.
  QPoint CursorPos() const { return FCursor; }
  void SetCursorPos(QPoint P);
  // Shows the panel away from the cursor (PlaceMagnifier).
  void PlaceMagnifier(QPoint P);
  QWidget *PaintPanel1, *PaintPanel2;
  QLabel *XYValue1, *XYValue2;
  void SetCoordinates(const QString &Text);

protected:
  const QImage &Frozen() const { return FFrozen; }
  QRect DesktopRect() const { return QRect(QPoint(0, 0), FFrozen.size()); }
  // Moves the cursor by one pixel for an arrow key; false for other keys.
  bool ArrowKey(int Key);
  // Mouse events in image coordinates, only while active.
  virtual void MouseMove(QPoint P) = 0;
  virtual void MouseDown(Qt::MouseButton B, QPoint P) = 0;
  virtual void MouseUp(Qt::MouseButton B, QPoint P) = 0;
  virtual void MouseDblClick(QPoint) {}
  // The marks drawn over the frozen image (XOR-like, never into the image itself).
  virtual void PaintMarks(QPainter &P) = 0;

  void paintEvent(QPaintEvent *Event) override;
  void mouseMoveEvent(QMouseEvent *Event) override;
  void mousePressEvent(QMouseEvent *Event) override;
  void mouseReleaseEvent(QMouseEvent *Event) override;
  void mouseDoubleClickEvent(QMouseEvent *Event) override;
  void changeEvent(QEvent *Event) override;
  void showEvent(QShowEvent *Event) override;

private:
  QWidget *MakePanel(QWidget *&Box, QLabel *&XY, const QStringList &Help);
  QImage FFrozen;
  QPoint FCursor{-1, -1};
  QWidget *FBox1 = nullptr, *FBox2 = nullptr;
};
