#pragma once
// TPxTextControl: the rich-text editor the vector layer lays over a text box while its text is
// edited. It draws itself off-screen through its TPxTextEngine (background picture, box, text,
// then its own caret), takes keys, typed and input-method text and the mouse, and copies and
// pastes formatted text: Unicode and plain text through UnicodeClipboard() and the characters'
// formats (280 bytes each) under application/x-imgcore-textmemo2 ("IMGCORE TEXTMEMO2").
// Ctrl+F and Ctrl+G open the font and colour dialogs through replaceable hooks (tests; without
// a hook and without a screen they answer Cancel). GUI thread only.

#include <functional>

#include <QWidget>

#include "controls/PxTextControlEngine.h"
#include "platform/base/Events.h"

// The clipboard type of the editor's format block.
extern const QString TextMemoMime;

class TPxTextControl : public QWidget {
  Q_OBJECT

public:
  explicit TPxTextControl(QWidget *Parent = nullptr);
  ~TPxTextControl() override;

  TPxTextEngine &Engine() { return FEngine; }
  // Repaints after the host changed the engine.
  void Changed();

  void CopySelection();
  void PasteText();

  // Caret or selection moved by the mouse.
  TNotifyEvent OnCursorMoved;
  // The text needs N more pixels of height.
  std::function<void(int N)> OnHeightGrow;
  // Keys before the editor handles them; setting Key to 0 consumes one.
  std::function<void(QObject *Sender, int &Key, TShiftState Shift)> OnKeyDown, OnKeyUp;

  // Dialog hooks: answer true and change the value for OK. nullptr restores the dialogs.
  using TFontDialogHook = std::function<bool(QFont &Font)>;
  using TColorDialogHook = std::function<bool(QColor &Color)>;
  static void SetFontDialogHook(TFontDialogHook Hook);
  static void SetColorDialogHook(TColorDialogHook Hook);

protected:
  bool focusNextPrevChild(bool Next) override;
  void paintEvent(QPaintEvent *E) override;
  void keyPressEvent(QKeyEvent *E) override;
  void keyReleaseEvent(QKeyEvent *E) override;
  void inputMethodEvent(QInputMethodEvent *E) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;
  void mousePressEvent(QMouseEvent *E) override;
  void mouseMoveEvent(QMouseEvent *E) override;
  void mouseDoubleClickEvent(QMouseEvent *E) override;
  void focusInEvent(QFocusEvent *E) override;
  void focusOutEvent(QFocusEvent *E) override;

private:
  void FontDialog();
  void ColorDialog();
  int AreaX(int X) const;
  int AreaY(int Y) const;

  TPxTextEngine FEngine;
  int FPressPos = 0;
};
