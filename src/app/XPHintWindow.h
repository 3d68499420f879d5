#pragma once
// The hint window that draws every tool tip of the program: an etched frame, never activated,
// hidden after 60 seconds. Hints beginning with "@" are thumbnail hints, moved by the main
// frame's thumbnail size. THintFilter (an application event filter) shows it for tool-tip
// events; item views give the hovered index's Qt::ToolTipRole. GUI thread only.

#include <functional>

#include <QPersistentModelIndex>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QTimer;

// What ActivateHint's placement needs to know.
struct THintContext {
  bool MainReady = false; // thumbnail hints only once the main window is ready
  int ThumbnailSize = 0;  // the main frame's thumbnail width
  bool ShowFileName = true;
  QRect Desktop;
};

struct THintPlacement {
  QRect Bounds;
  QString Caption;
  bool Changed = false;
};

// The offset of a thumbnail hint for a thumbnail size (15 higher without file names).
QPoint ThumbnailHintOffset(int ThumbnailSize, bool ShowFileName);
// Where hint Hint goes for the rectangle R (text size included) and the current caption.
THintPlacement PlaceHint(QRect R, const QString &Hint, const QString &Caption, const THintContext &Context);

class TXPHintWindow : public QWidget {
  Q_OBJECT

public:
  TXPHintWindow();
  // Shows Hint for the rectangle R (its size is the text's, plus margins) without activating.
  void ActivateHint(const QRect &R, const QString &Hint, const THintContext &Context);
  // The size of R for a hint text.
  QSize HintSize(const QString &Hint) const;
  QString Caption() const { return FCaption; }

protected:
  void paintEvent(QPaintEvent *Event) override;

private:
  QString FCaption;
  bool FActivating = false;
  QTimer *FHideTimer = nullptr;
};

class THintFilter : public QObject {
  Q_OBJECT

public:
  explicit THintFilter(QObject *Parent = nullptr);
  ~THintFilter() override;
  TXPHintWindow *Window() const { return FWindow; }
  // The context of the next hint (the main window's state).
  std::function<THintContext()> ContextProvider;

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void HideHint();
  QPointer<TXPHintWindow> FWindow;
  QPointer<QWidget> FTipWidget;
  QPersistentModelIndex FTipIndex;
};
