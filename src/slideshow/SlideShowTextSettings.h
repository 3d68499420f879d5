#pragma once
// TSlideShowTextSettings: the "Slide Show Text Settings" dialog that edits the slideshow's text
// template and its look (SS_Text...) with a live preview whose text can be dragged into place.
// Created, shown modally and freed by its opener; only OK writes the settings. GUI thread.

#include <functional>
#include <memory>

#include <QDialog>
#include <QImage>

#include "controls/SlideText.h"
#include "platform/Graphics.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QTextEdit;
class QToolButton;
class TColorPanel;
class TImgView;
class TProgramSettings;

// The text style the settings hold.
TSlideTextStyle SlideTextStyleOf(const TProgramSettings &Settings);

class TSlideShowTextSettings : public QDialog {
  Q_OBJECT

public:
  explicit TSlideShowTextSettings(TProgramSettings &Settings, QWidget *Parent = nullptr);
  ~TSlideShowTextSettings() override;

  // ---- Components.
  QTextEdit *MemoText;
  QPushButton *TextInsertVariable;
  QToolButton *BntLeft, *BntCenter, *BntRight;
  QCheckBox *ChkTextShadow;
  TColorPanel *TextColor;
  QCheckBox *ChkTextUseBackGround;
  TColorPanel *TextBackground;
  QCheckBox *ChkTextRound;
  QPushButton *BntTextFont;
  QLabel *FontStyleLabel;
  QLabel *MemoText1; // hidden; holds the chosen font
  QComboBox *TextPositionList;
  QSpinBox *TextX, *TextY;
  QSlider *TextTransparentSlide;
  QSpinBox *TextTransparentEdit;
  QFrame *TextPanel;
  TImgView *ImgView1;
  QPushButton *BntOK, *BntCancel;

  // The rendered preview text and the variable menu.
  QImage FPreviewBitmap;
  std::unique_ptr<QMenu> FVariableMenu;

  // ---- Handlers.
  void FormCreate();
  void FormShow();
  void BntOKClick();
  void BntCancelClick();
  void SetMemoAlign(int Align);
  void TextPositionListClick();
  void TextTransparentSlideChange();
  void TextTransparentEditChange();
  void BntTextFontClick();
  void ImgView1LayerNotify(int Layer);
  void TextInsertVariableClick();

  // ---- Operations.
  void InsertVariable(QAction *Item);
  void RenderPreviewText();
  TPoint GetPreviewPosition() const;
  void UpdatePreview(bool Render);
  // The memo's alignment: 0 left, 1 centred, 2 right.
  int MemoAlign() const;
  // The chosen font (name, size, style).
  TFont ChosenFont() const { return FFont; }
  void SetChosenFont(const TFont &Font);


private:
  void BuildForm();
  // The style the controls show.
  TSlideTextStyle CurrentStyle() const;
  void Changed();

  TProgramSettings &FSettings;
  TFont FFont;
  int FAlign = 0;
  bool FReady = false;
};
