// The multi-page and strip builder windows: their rows by format and mode, the standard sizes,
// and Create through the save dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "SheetFixtures.h"
#include "TestUtils.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgMView.h"
#include "platform/Messager.h"
#include "tools/multipage/MultipageBuilder.h"

using namespace twtest;
using namespace sheettest;

TEST(MultipageBuilder, RowsByFormatAndMode) {
  TMultipageBuilder W(nullptr, false);
  const struct {
    int Format, Compression;
    bool Compress, QualityLabel, Quality, Interval;
    const char *Label;
  } Cases[] = {
      {0, 2, false, true, true, false, "Quality:"},  {1, 2, true, true, true, false, "Quality:"},
      {1, 1, true, false, false, false, "Quality:"}, {2, 1, false, true, false, true, "Interval:"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Format * 10 + C.Compression);
    W.CompressionList->setCurrentIndex(C.Compression);
    W.MPOutputFormat->setCurrentIndex(C.Format);
    W.MPOutputFormatChange();
    EXPECT_EQ(W.CompressionList->isVisibleTo(&W), C.Compress);
    EXPECT_EQ(W.LabelQuality->isVisibleTo(&W), C.QualityLabel);
    EXPECT_EQ(W.MPQuality->isVisibleTo(&W), C.Quality);
    EXPECT_EQ(W.GifInterval->isVisibleTo(&W), C.Interval);
    EXPECT_EQ(W.LabelQuality->text(), QString::fromLatin1(C.Label));
  }
  W.ChkResize->setChecked(true);
  EXPECT_TRUE(W.SHeight->isVisibleTo(&W));
  EXPECT_TRUE(W.StandardSize->isVisibleTo(&W));
  W.StandardSize->setCurrentIndex(6); // "800 x 600"
  W.StandardSizeChange();
  EXPECT_EQ(W.SWidth->value(), 800);
  EXPECT_EQ(W.SHeight->value(), 600);
  EXPECT_EQ(W.StandardSize->currentIndex(), 0);

  TMultipageBuilder S(nullptr, true);
  EXPECT_EQ(S.MPOutputFormat->count(), 2);
  EXPECT_FALSE(S.CompressionList->isVisibleTo(&S));
  EXPECT_FALSE(S.MPQuality->isVisibleTo(&S));
  S.ChkResize->setChecked(true);
  S.MPOutputFormat->setCurrentIndex(1);
  EXPECT_EQ(S.Label4->text(), QStringLiteral(" Width ="));
  EXPECT_TRUE(S.Label4->isVisibleTo(&S));
  EXPECT_FALSE(S.SHeight->isVisibleTo(&S));
}

TEST(MultipageBuilder, CreateWritesTheChosenFileAndReports) {
  TempDir Dir;
  const QString A = Dir.file(QStringLiteral("a.png"));
  ASSERT_TRUE(MakeSolid(A, 40, 30, qRgb(255, 0, 0)));
  QStringList Messages;
  TMessager::SetAnswerHook([&](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
    Messages << Text;
    return mrOk;
  });
  TMultipageBuilder W(nullptr, false);
  ASSERT_TRUE(W.AddFiles({A, A}));
  EXPECT_EQ(W.ImgMView1->ImageCount(), 2);
  EXPECT_TRUE(W.windowTitle().endsWith(QStringLiteral("2 image(s)")));
  W.MPOutputFormat->setCurrentIndex(1);
  QString Proposed;
  const QString Target = Dir.file(QStringLiteral("out.gif"));
  TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
    Proposed = D.FileName;
    D.FileName = Target;
    return true;
  });
  W.BntCreateClick();
  TImgFileDialog::SetTestHook(nullptr);
  TMessager::SetAnswerHook(nullptr);
  EXPECT_TRUE(Proposed.endsWith(QStringLiteral(".tif")));
  EXPECT_TRUE(QFileInfo(Target).isFile());
  EXPECT_EQ(W.LastMessage, QStringLiteral("File has been created successfully!"));
}
