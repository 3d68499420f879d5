#pragma once
// TTextOptionsWin: the draw board's floating "Text Style" tool bar, shown while a text box is
// edited in place. It shows the format at the caret (ShowCharInfo) and applies changes to the
// selected text or to what is typed next (Controls2Text). Outside editing the board reads its
// controls as the font of new text boxes. GUI thread.

#include <functional>

#include <QFont>
#include <QWidget>

#include "platform/Graphics.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QToolButton;
class TColorSelectPanel;
class TImgVect;
class TMainWin;

// The settings' alignment codes (0 left, 1 centre, 2 right, 3 justified) and the layer's (0 left,
// 1 right, 2 centre, 3 justified). Any other settings code reads as justified.
int SettingsAlignToLayer(int Align);
int LayerAlignToSettings(int Align);

class TTextOptionsWin : public QWidget {
  Q_OBJECT

public:
  // Owner gives the language and skin; the window belongs to Board, whose modality it shares,
  // so that it takes input while the board runs.
  TTextOptionsWin(TMainWin *Owner, QWidget *Board);

  // The view whose editor the window serves (set by the board).
  TImgVect *View = nullptr;
  bool Loading = false;

  QToolButton *BntFont = nullptr;
  QComboBox *FontName = nullptr, *FontSize = nullptr;
  QToolButton *FontSizeUp = nullptr, *FontSizeDown = nullptr;
  int FontSizeUpDown = 0; // the up-down's position
  QToolButton *BoldButton = nullptr, *ItalicButton = nullptr, *UnderlineButton = nullptr;
  QToolButton *LeftAlign = nullptr, *CenterAlign = nullptr, *RightAlign = nullptr, *JustifyAlign = nullptr;
  TColorSelectPanel *ColorSelect = nullptr;

  void ShowCharInfo();
  // Applies the controls to the open editor; Sender tells which part changed.
  void Controls2Text(QObject *Sender);
  // The font the controls describe (size from the up-down) and the pressed alignment in the
  // layer's code (justified when none is pressed).
  TFont ControlsFont() const;
  int LayerAlign() const;
  // Selects Face in the list (no selection when it is not there).
  void SelectFontName(const QString &Face);
  void SetFontSizeValue(int Size);
  // Presses the alignment button of a layer code.
  void PressLayerAlign(int Align);
  // Moves the window off the edited text (screen coordinates of the editor).
  void PlaceAwayFromEditor();

  // Test-only: replaces the font dialog (true and Font changed for OK); nullptr restores it.
  using TFontDialogHook = std::function<bool(QFont &Font)>;
  static void SetFontDialogHook(TFontDialogHook Hook);

protected:
  void showEvent(QShowEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;

private:
  void PlaceOnMonitor();
  void StyleButtonClick(QToolButton *Button);
  void AlignButtonClick(QToolButton *Button);
  void ColorSelectClick();
  void BntFontClick();
  void FontSizeChange();
  void UpDownClick(int Step);
  void FocusView();

  TMainWin *FOwner;
  QButtonGroup *FAlignGroup = nullptr;
  bool FBold = false, FItalic = false, FUnderline = false; // the style before a click
};
