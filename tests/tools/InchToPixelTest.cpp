// The print-size dialog: pixels shown as inches or centimetres and turned back into pixels.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "tools/print/InchToPixel.h"

TEST(InchToPixel, PixelsRoundTripThroughBothUnits) {
  const struct {
    int W, H, Dpi;
    bool Inch;
    double ShownW, ShownH;
  } Cases[] = {
      {1275, 1650, 150, true, 8.5, 11},
      {1275, 1650, 150, false, 21.59, 27.94}, // no second conversion while filling
      {1000, 1000, 300, true, 3.33, 3.33},    // the exact value stays behind the two decimals
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.W);
    TInchToPixel D;
    D.SetValues(C.W, C.H, C.Dpi, C.Inch);
    EXPECT_EQ(D.UnitList->currentIndex(), C.Inch ? 0 : 1);
    EXPECT_DOUBLE_EQ(D.SheetWidth->value(), C.ShownW);
    EXPECT_DOUBLE_EQ(D.SheetHeight->value(), C.ShownH);
    // Over to the other unit and back, then OK.
    D.UnitList->setCurrentIndex(C.Inch ? 1 : 0);
    D.UnitList->setCurrentIndex(C.Inch ? 0 : 1);
    EXPECT_EQ(D.PixelWidth(), 0);
    D.BntOKClick();
    EXPECT_EQ(D.result(), QDialog::Accepted);
    EXPECT_EQ(D.PixelWidth(), C.W);
    EXPECT_EQ(D.PixelHeight(), C.H);
  }
}

TEST(InchToPixel, TypedSizesAndUnitChanges) {
  TInchToPixel D;
  D.SetValues(1275, 1650, 150, true);
  D.UnitList->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(D.SheetWidth->value(), 21.59);
  EXPECT_DOUBLE_EQ(D.SheetHeight->value(), 27.94);
  D.UnitList->setCurrentIndex(0);
  D.SheetWidth->setValue(8.5);
  D.SheetHeight->setValue(11);
  D.DPI->setValue(300);
  D.BntOKClick();
  EXPECT_EQ(D.PixelWidth(), 2550);
  EXPECT_EQ(D.PixelHeight(), 3300);
  EXPECT_EQ(D.DPI->value(), 300);
  // Centimetres at 254 DPI: 100 pixels per cm.
  TInchToPixel Cm;
  Cm.SetValues(0, 0, 254, false);
  Cm.SheetWidth->setValue(2.5);
  Cm.SheetHeight->setValue(0.01);
  Cm.BntOKClick();
  EXPECT_EQ(Cm.PixelWidth(), 250);
  EXPECT_EQ(Cm.PixelHeight(), 1);
}

TEST(InchToPixel, CancelAndEscapeGiveNoResult) {
  for (const bool Escape : {false, true}) {
    TInchToPixel D;
    D.SetValues(1275, 1650, 150, true);
    if (Escape) {
      QKeyEvent Key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(&D, &Key);
    } else {
      D.BntCancelClick();
    }
    EXPECT_EQ(D.result(), QDialog::Rejected);
    EXPECT_EQ(D.PixelWidth(), 0);
    EXPECT_EQ(D.PixelHeight(), 0);
  }
  // A resolution of 0 counts as 1 instead of dividing by zero.
  TInchToPixel Zero;
  Zero.SetValues(10, 20, 0, true);
  EXPECT_EQ(Zero.DPI->value(), 1);
  EXPECT_DOUBLE_EQ(Zero.SheetWidth->value(), 10);
}
