// The slideshow text settings dialog: loading and saving, the variable menu, the preview layer,
// its opacity, position and dragging.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include "../controls/ImgViewTestUtils.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "controls/ImgView.h"
#include "platform/SaveFileDialog.h"
#include "slideshow/SlideShowTextSettings.h"

namespace {

// Drives the text settings dialog through its own controls and handlers and compares it with the
// settings object. FormShow copies the settings into the controls, changes there redraw a preview
// whose layer 1 is the text, and only BntOKClick writes anything back. Tests therefore fill
// Settings before Open, and read the outcome from the controls, the preview layer or Settings
// after OK.
struct TTextFixture : ::testing::Test {
  TProgramSettings Settings;
  std::unique_ptr<TSlideShowTextSettings> D;

  void Open() {
    // As its openers do: loaded before it shows, so the preview is placed before any layout.
    D = std::make_unique<TSlideShowTextSettings>(Settings);
    D->FormShow();
    D->show();
    QApplication::processEvents();
  }
  TImgViewLayer *TextLayer() const { return D->ImgView1->Layer(1); }
};

} // namespace

TEST_F(TTextFixture, LoadsTheSettingsAndOnlyOkSavesThem) {
  Settings.SS_Text = "Line 1\r\n($C1)";
  Settings.SS_TextAlign = 2;
  Settings.SS_TextPosition = 3;
  Settings.SS_TextShadow = false;
  Settings.SS_TextColor = clYellow;
  Settings.SS_TextX = 12;
  Settings.SS_TextY = -7;
  Settings.SS_TextBackground = true;
  Settings.SS_TextBackgroundColor = clBlue;
  Settings.SS_TextRound = false;
  Settings.SS_TextFont = "DejaVu Serif";
  Settings.SS_TextStyle = fsBold | fsItalic;
  Settings.SS_TextSize = 16;
  Settings.SS_TextTrans = 55;
  Open();
  // The settings keep CRLF line ends, while the memo's plain text has a bare line feed.
  EXPECT_EQ(D->MemoText->toPlainText(), "Line 1\n($C1)");
  EXPECT_EQ(D->MemoAlign(), 2);
  EXPECT_TRUE(D->BntRight->isChecked());
  EXPECT_EQ(D->TextPositionList->currentIndex(), 3);
  EXPECT_FALSE(D->ChkTextShadow->isChecked());
  EXPECT_EQ(D->TextColor->Color(), clYellow);
  EXPECT_EQ(D->TextX->value(), 12);
  EXPECT_EQ(D->TextY->value(), -7);
  EXPECT_TRUE(D->ChkTextUseBackGround->isChecked());
  // isHidden tells whether the control itself was hidden, whatever the state of its parents, so it
  // shows that the colour box follows the background check box.
  EXPECT_FALSE(D->TextBackground->isHidden());
  EXPECT_EQ(D->TextBackground->Color(), clBlue);
  EXPECT_FALSE(D->ChkTextRound->isChecked());
  // The label lists the family, the size and then the names of the styles that are set; the
  // leading space is part of the text.
  EXPECT_EQ(D->FontStyleLabel->text(), " DejaVu Serif,16, Bold, Italic");
  EXPECT_EQ(D->TextTransparentSlide->value(), 55);
  EXPECT_EQ(D->TextTransparentEdit->value(), 55);

  D->MemoText->setPlainText("New");
  D->BntLeft->click();
  D->ChkTextShadow->click();
  D->TextTransparentSlide->setValue(80);
  // Text, alignment, shadow and opacity have all been changed by now, so a write made before OK
  // would show up in the settings below.
  D->BntCancelClick();
  EXPECT_EQ(Settings.SS_Text, "Line 1\r\n($C1)");
  EXPECT_EQ(Settings.SS_TextTrans, 55);

  // A new dialog loads the untouched settings again. The background is therefore on once more, and
  // the single click below turns it off.
  Open();
  D->MemoText->setPlainText("New");
  D->BntCenter->click();
  D->ChkTextUseBackGround->click();
  D->TextTransparentSlide->setValue(80);
  D->BntOKClick();
  EXPECT_EQ(Settings.SS_Text, "New");
  EXPECT_EQ(Settings.SS_TextAlign, 1);
  EXPECT_FALSE(Settings.SS_TextBackground);
  EXPECT_EQ(Settings.SS_TextTrans, 80);
  // Fields that were not edited must come through the round trip from settings to controls and
  // back unchanged.
  EXPECT_EQ(Settings.SS_TextFont, "DejaVu Serif");
  EXPECT_EQ(Settings.SS_TextStyle, fsBold | fsItalic);
  EXPECT_EQ(Settings.SS_TextX, 12);
}

TEST_F(TTextFixture, InsertVariableTakesTheBracketsFromTheCaption) {
  Open();
  struct TCase {
    const char *Caption, *Inserted;
  };
  // Only the bracketed part at the end of the caption is inserted, so "Image Width ($A)" gives
  // "($A)" even though the words before it contain spaces, and the slash in the third caption does
  // no harm.
  for (const TCase &C : {TCase{"Year ($D2)", "($D2)"}, TCase{"Image Width ($A)", "($A)"},
                         TCase{"File Index/Total Files ($T)", "($T)"}, TCase{"With Extension ($C1)", "($C1)"}}) {
    D->MemoText->setPlainText("ab");
    QTextCursor Cursor = D->MemoText->textCursor();
    Cursor.setPosition(1);
    Cursor.setPosition(2, QTextCursor::KeepAnchor); // "b" selected: replaced
    D->MemoText->setTextCursor(Cursor);
    QAction A(QString::fromLatin1(C.Caption));
    // The action is handed over directly, which tests the caption parsing without opening the
    // menu.
    D->InsertVariable(&A);
    EXPECT_EQ(D->MemoText->toPlainText(), QStringLiteral("a") + C.Inserted) << C.Caption;
  }
  // The menu offers the file index and no sequential number.
  QStringList Captions;
  for (QAction *A : D->FVariableMenu->actions())
    Captions << A->text();
  EXPECT_TRUE(Captions.filter("($T)").size() == 1) << Captions.join("|").toStdString();
  EXPECT_TRUE(Captions.filter("($SN)").isEmpty());
}

TEST_F(TTextFixture, PreviewLayerFollowsOpacityPositionAndDrags) {
  Settings.SS_TextShadow = true;
  Settings.SS_TextPosition = 6;
  Settings.SS_TextX = -5;
  Settings.SS_TextY = -4;
  Settings.SS_TextTrans = 80;
  Open();
  ASSERT_EQ(D->ImgView1->LayersCount(), 2);
  TImgViewLayer *L = TextLayer();
  ASSERT_TRUE(L);
  // Opacity is a percentage in the settings and a byte in the layer: 80 * 255 / 100 = 204.
  EXPECT_EQ(L->Transparency, 204);
  EXPECT_EQ(D->ImgView1->LayersCurrent(), 0);
  const int W = D->FPreviewBitmap.width(), H = D->FPreviewBitmap.height();
  const int VW = D->ImgView1->ClientWidth(), VH = D->ImgView1->ClientHeight();
  // Position 6 is the bottom right corner. The layer is 3 pixels larger than the text bitmap each
  // way with the shadow on, so its left edge is the view width less W + 3, moved by the offset of
  // -5.
  EXPECT_EQ(L->PosX, VW - (W + 3) - 5);
  EXPECT_EQ(L->PosY, VH - (H + 3) - 4);
  EXPECT_EQ(L->Bitmap->GetWidth(), W + 3);

  // The spin box and the slider mirror each other, and the change must reach the preview as well:
  // 100 percent gives 255.
  D->TextTransparentEdit->setValue(100);
  EXPECT_EQ(D->TextTransparentSlide->value(), 100);
  EXPECT_EQ(TextLayer()->Transparency, 255);

  // A new position resets the offsets.
  D->TextPositionList->setCurrentIndex(0);
  // Called by hand because setting the index from code does not count as a click by the user.
  D->TextPositionListClick();
  EXPECT_EQ(D->TextX->value(), 0);
  EXPECT_EQ(D->TextY->value(), 0);
  EXPECT_EQ(TextLayer()->PosX, 0);
  EXPECT_EQ(TextLayer()->PosY, 0);

  // Dragging the text sets the offsets from the position without them.
  twtest::Drag(D->ImgView1->viewport(), 4, 4, 24, 14);
  EXPECT_EQ(D->TextX->value(), 20);
  EXPECT_EQ(D->TextY->value(), 10);
  // After the drag the current layer is 0 again, as it was when the dialog opened.
  EXPECT_EQ(D->ImgView1->LayersCurrent(), 0);
  D->BntOKClick();
  EXPECT_EQ(Settings.SS_TextX, 20);
  EXPECT_EQ(Settings.SS_TextY, 10);
  EXPECT_EQ(Settings.SS_TextPosition, 0);
}

TEST_F(TTextFixture, TheFontDialogChangesFontColourAndLabel) {
  Open();
  TColor Offered = clNone;
  // The hook takes the place of the modal font dialog, which would otherwise block the test. It
  // receives font and colour by reference, and returning true accepts what it changed.
  SetFontDialogHook([&Offered](QFont &F, TColor &C) {
    Offered = C;
    F.setFamily("DejaVu Sans Mono");
    F.setPointSize(30);
    F.setBold(false);
    F.setUnderline(true);
    C = clLime;
    return true;
  });
  D->BntTextFont->click();
  // The hook refers to the local variable Offered, so it must be removed before this test returns.
  SetFontDialogHook(nullptr);
  EXPECT_EQ(Offered, clWhite); // the dialog starts at the text colour
  EXPECT_EQ(D->ChosenFont().Name, "DejaVu Sans Mono");
  EXPECT_EQ(D->ChosenFont().Size, 30);
  EXPECT_EQ(D->FontStyleLabel->text(), " DejaVu Sans Mono,30, Underline");
  EXPECT_EQ(D->TextColor->Color(), clLime);
  const int Tall = D->FPreviewBitmap.height();
  // The preview has to be rendered again with the 30 point font, which makes the bitmap taller
  // than 30 pixels.
  EXPECT_GT(Tall, 30);
  D->BntOK->click();
  EXPECT_EQ(Settings.SS_TextColor, clLime);
  EXPECT_EQ(Settings.SS_TextFont, "DejaVu Sans Mono");
}
