// The output-format options window: every control both ways, Reset per tab, the tab shown,
// the TIFF photometric rule and the sliders' wheel.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMetaProperty>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QWheelEvent>

#include "settings/IOParas.h"
#include "app/SettingsWindow.h"
#include "batch/OutputFormatOptions.h"

namespace {

// Every property (JPEGDCT aside) as text, for whole-object comparisons.
QStringList Values(const TIOParas &P) {
  // Only the properties TIOParas itself declares are listed: starting at propertyOffset leaves out
  // those it inherits, such as objectName.
  QStringList R;
  const QMetaObject *M = P.metaObject();
  for (int I = M->propertyOffset(); I < M->propertyCount(); ++I) {
    const QMetaProperty Prop = M->property(I);
    const QVariant V = Prop.read(&P);
    // A TColor goes in as its number, so colours compare by value and not by what toString makes
    // of the type.
    if (QLatin1String(Prop.name()) != QLatin1String("JPEGDCT"))
      R << QLatin1String(Prop.name()) + QLatin1Char('=') +
               (V.metaType() == QMetaType::fromType<TColor>() ? QString::number(V.value<TColor>()) : V.toString());
  }
  return R;
}

// Sets each listed property to a value that differs between Variant 0 and Variant 1; for example
// JPEGQuality is 37 or 38 and TIFFCompression 2 or 5. Variant must be 0 or 1, because the flags
// compare with those two numbers. A property added to TIOParas needs a line here, or the round
// trip below no longer proves that it is saved.
void Unusual(TIOParas &P, int Variant) {
  P.JPEGQuality = 37 + Variant;
  P.JPEGUseOriginalQuality = Variant == 0;
  P.JPEGSmoothing = 12 + Variant;
  P.JPEGPhotometric = 4 - Variant;
  P.JPEGSubSampling = Variant;
  P.JPEGOptimalHuffman = Variant == 1;
  P.JPEGProgressive = Variant == 0;
  P.JPEGKeepEXIF = Variant == 1;
  P.BMPCompression = 1 - Variant;
  P.BMPColor = 3 + Variant;
  P.GIFColor = 6 + Variant;
  P.GIFTransparent = Variant == 0;
  P.GIFTransColor = RGB(10, 20, 30 + Variant);
  P.GIFInterlaced = Variant == 0;
  P.PNGColor = 2 - Variant;
  P.PNGCompression = 3 + Variant;
  P.PNGFilter = 1 + Variant;
  P.PNGInterlaced = Variant == 1;
  P.PNGBackground = RGB(200, 100, 50 + Variant);
  P.JPEG2000Rate = 300 + Variant * 400;
  P.JPEG2000Photometric = 1 - Variant;
  P.TIFFCompression = 2 + 3 * Variant;
  P.TIFFPhotometric = 5 - Variant;
}

} // namespace

TEST(OutputFormatOptions, EveryControlBothWays) {
  // Each variant differs from the other in every property: what is loaded must come back.
  for (int Variant : {0, 1}) {
    TIOParas P, Want;
    Unusual(P, Variant);
    Unusual(Want, Variant);
    TOutputFormatOptions D(&P, nullptr);
    D.LoadFromParas();
    // P now holds the other variant, so a control that SaveToParas forgot would leave a visibly
    // wrong value. With Variant 1 the window has loaded compression 5, which hides the photometric
    // choice, yet the 4 loaded for it must still replace the 5 now in P.
    Unusual(P, 1 - Variant);
    D.SaveToParas();
    EXPECT_EQ(Values(P), Values(Want)) << Variant;
  }
}

TEST(OutputFormatOptions, StoredFormsAndOddValues) {
  TIOParas P;
  TOutputFormatOptions D(&P, nullptr);
  D.LoadFromParas();
  EXPECT_EQ(D.PNGCompression->currentText(), QStringLiteral("Max"));
  // isHidden reports explicit hiding, so it works on a window that is never shown; isVisible would
  // be false for every control here.
  EXPECT_TRUE(D.GifTransparentColor->isHidden());

  // Three of these out-of-range numbers select the button that stands for the highest valid value,
  // and saving then stores that value: 5 becomes 1, 7 becomes 2 and 3 becomes 1. TIFF compression
  // differs: 9 checks no button at all and must come back from the save as 9.
  P.BMPCompression = 5;
  P.PNGFilter = 7;
  P.JPEG2000Photometric = 3;
  P.TIFFCompression = 9;
  D.LoadFromParas();
  EXPECT_TRUE(D.BMPRLE->isChecked());
  EXPECT_TRUE(D.PNGPaeth->isChecked());
  EXPECT_TRUE(D.JPEG2000GrayScale->isChecked());
  for (QRadioButton *R : D.TIFFCommpress)
    EXPECT_FALSE(R->isChecked());
  D.SaveToParas();
  EXPECT_EQ(P.BMPCompression, 1);
  EXPECT_EQ(P.PNGFilter, 2);
  EXPECT_EQ(P.JPEG2000Photometric, 1);
  EXPECT_EQ(P.TIFFCompression, 9);

  // A fax compression hides the photometric choice, whose stored value stays.
  P.TIFFCompression = 0;
  P.TIFFPhotometric = 3;
  D.LoadFromParas();
  EXPECT_FALSE(D.TIFFPhotometric->isHidden());
  // Checking the button must hide the choice at once, with no new load.
  D.TIFFCommpress[5]->setChecked(true);
  EXPECT_TRUE(D.TIFFPhotometric->isHidden());
  D.SaveToParas();
  EXPECT_EQ(P.TIFFCompression, 5);
  EXPECT_EQ(P.TIFFPhotometric, 3);

  // Slider and spin edit follow each other; smoothing moves neither; OK writes the slider.
  D.JPEGEdit->setValue(55);
  EXPECT_EQ(D.JPEGSlide->value(), 55);
  D.JPEGSmoothing->setValue(80);
  EXPECT_EQ(D.JPEGSlide->value(), 55);
  D.JPEG2000Slide->setValue(600);
  EXPECT_EQ(D.JPEG2000Edit->value(), 600);
}

TEST(OutputFormatOptions, ResetTouchesTheActiveTabOnly) {
  TIOParas P;
  Unusual(P, 0);
  TOutputFormatOptions D(&P, nullptr);
  D.LoadFromParas();
  // Tab 3 holds the PNG controls, so the JPEG quality of 37 and GIF colour index of 6 checked
  // below are still the loaded values of variant 0.
  D.ShowOnlyTab(3);
  D.BntEffectsResetClick();
  EXPECT_EQ(D.PNGCompression->currentIndex(), 6);
  EXPECT_EQ(D.PNGColor->currentIndex(), 0);
  EXPECT_TRUE(D.PNGNone->isChecked());
  EXPECT_EQ(D.PNGBackgroundColor->Color(), clWhite);
  EXPECT_EQ(D.PNGInterlaced->isChecked(), P.PNGInterlaced);
  EXPECT_EQ(D.JPEGSlide->value(), 37);
  EXPECT_EQ(D.GifColor->currentIndex(), 6);

  // Reset answers whether the controls of one tab all stand at their reset values.
  struct Case {
    int Tab;
    std::function<bool(TOutputFormatOptions &)> Reset;
  } Cases[] = {
      {0, [](TOutputFormatOptions &W) {
         return W.JPEGEdit->value() == 90 && !W.ChkUseOriginalJPEGQuality->isChecked() && W.JPEGSmoothing->value() == 0 &&
                W.JPEGPhotometric->currentIndex() == 0 && W.JPEGSubSampling->currentIndex() == 2 &&
                W.JPEGOptimalHuffman->isChecked() && !W.JPEGProgressive->isChecked() && W.JPEGKeepEXIF->isChecked();
       }},
      {1, [](TOutputFormatOptions &W) { return W.BMPUncompr->isChecked() && W.BMPColor->currentIndex() == 0; }},
      {2, [](TOutputFormatOptions &W) {
         return W.GifColor->currentIndex() == 0 && !W.ChkGIFTransparent->isChecked() &&
                W.GifTransparentColor->Color() == clWhite && !W.GIFInterlaced->isChecked();
       }},
      {4, [](TOutputFormatOptions &W) { return W.JPEG2000Edit->value() == 800 && W.JPEG2000RGB->isChecked(); }},
      {5, [](TOutputFormatOptions &W) {
         return W.TIFFCommpress[0]->isChecked() && W.TIFFPhotometric->currentIndex() == 0;
       }},
  };
  for (const Case &C : Cases) {
    // Loading again undoes the previous case's reset, so each tab starts from variant 0.
    D.LoadFromParas();
    D.ShowOnlyTab(C.Tab);
    // The check must fail before the click, otherwise its success afterwards would not show that
    // the button did anything.
    EXPECT_FALSE(C.Reset(D)) << C.Tab;
    D.BntEffectsResetClick();
    EXPECT_TRUE(C.Reset(D)) << C.Tab;
  }
  // Nothing reaches the object before OK.
  TIOParas Before;
  Unusual(Before, 0);
  EXPECT_EQ(Values(P), Values(Before));
}

TEST(OutputFormatOptions, OneTabShownAndWheelSteps) {
  TIOParas P;
  TOutputFormatOptions D(&P, nullptr);
  // Tab numbers outside 0 to 5 are clamped to the nearest end: 9 shows tab 5 and -1 shows tab 0.
  for (auto [Asked, Shown] : {std::pair{4, 4}, {9, 5}, {-1, 0}}) {
    D.ShowOnlyTab(Asked);
    EXPECT_EQ(D.PageControl->currentIndex(), Shown);
    for (int I = 0; I < 6; ++I)
      EXPECT_EQ(D.PageControl->isTabVisible(I), I == Shown);
  }
  // The sliders start from the defaults of a fresh object, 800 for the rate and 90 for the
  // quality, so one step gives 900 and 91.
  D.LoadFromParas();
  // The wheel turned towards the user adds a step: 100 for the rate, 1 for the quality.
  const QPointF Pos(5, 5);
  // An angle delta of 120 is one notch of an ordinary wheel. A QSlider with default settings would
  // lower its value on this negative turn, so the expected rise depends on the window's own wheel
  // handling.
  QWheelEvent Down(Pos, Pos, {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  // sendEvent delivers the event before it returns, so the edit that follows the slider can be
  // read straight away.
  QApplication::sendEvent(D.JPEG2000Slide, &Down);
  EXPECT_EQ(D.JPEG2000Edit->value(), 900);
  QApplication::sendEvent(D.JPEGSlide, &Down);
  EXPECT_EQ(D.JPEGEdit->value(), 91);
  QWheelEvent Up(Pos, Pos, {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(D.JPEGSlide, &Up);
  EXPECT_EQ(D.JPEGEdit->value(), 90);
}
