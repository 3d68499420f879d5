// The drop shadow as a user makes it: the preview keeps its open hand at the fitting zoom, and
// OK then Save As PNG gives a file whose shadow is see-through, read back by ImageMagick.

#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "DialogAnswer.h"
#include "EditDialogFixture.h"
#include "ModalRun.h"
#include "TestUtils.h"
#include "editing/Editing.h"

using namespace editdialogtest;
using editingtest::RunModalCommand;

namespace {

class DropShadowAlphaTest : public EditDialogTest {
protected:
  void TearDown() override {
    SetModalFormHook(nullptr);
    EditDialogTest::TearDown();
  }
};

// ImageMagick's answer to a -format query on File.
QString Magick(const QString &File, const QString &Format) {
  QProcess P;
  P.start(QStringLiteral("convert"), {File, QStringLiteral("-format"), Format, QStringLiteral("info:")});
  if (!P.waitForFinished(60000) || P.exitCode() != 0)
    return QStringLiteral("convert failed: ") + QString::fromUtf8(P.readAllStandardError());
  return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
}

} // namespace

TEST_F(DropShadowAlphaTest, PreviewKeepsTheOpenHandAtTheFittingZoom) {
  ShowPattern(900, 700);
  RunModalCommand([this] { Fr->Rooms().Editing().SoftShadow1Click(); },
                  [](QDialog &D) {
                    auto *V = D.findChild<TImgView *>(QStringLiteral("ImgView1"));
                    ASSERT_NE(V, nullptr);
                    ASSERT_LT(V->Zoom(), 100); // fitted
                    EXPECT_EQ(V->CursorNumber(), 1225);
                    QTest::mouseMove(V->viewport(), V->viewport()->rect().center());
                    QTest::mouseMove(V->viewport(), V->viewport()->rect().center() + QPoint(5, 5));
                    EXPECT_EQ(V->CursorNumber(), 1225);
                  });
}

TEST_F(DropShadowAlphaTest, ShadowSavedAsPngStaysSeeThrough) {
  twtest::TempDir Dir;
  ShowPattern(120, 80);
  Fr->Settings().DropShadowRadius = 3;
  Fr->Settings().DropShadowDepth = 3;
  Fr->Settings().DropShadowPOS = false;
  RunModalCommand([this] { Fr->Rooms().Editing().SoftShadow1Click(); },
                  [](QDialog &D) {
                    QTest::mouseClick(D.findChild<QPushButton *>(QStringLiteral("BntOK")), Qt::LeftButton);
                  });
  ASSERT_EQ(Size(), "141x101"); // grown by 5 x 3 + 2 x 3
  const QString Png = Dir.file("shadow.png");
  {
    editingtest::TDialogAnswer Answer(Png);
    Fr->Rooms().Editing().BntSaveAsClick();
  }
  ASSERT_TRUE(QFileInfo::exists(Png));
  EXPECT_EQ(Magick(Png, QStringLiteral("%w %h %[channels]")), "141 101 srgba");
  // The picture (10..129, 10..89) opaque, the corner clear, the shadow's edge right of the
  // picture half see-through and dark.
  const QStringList A =
      Magick(Png, QStringLiteral("%[fx:p{60,40}.a] %[fx:p{0,0}.a] %[fx:p{131,50}.a] %[fx:p{131,50}.r]"))
          .split(u' ');
  ASSERT_EQ(A.size(), 4) << A.join(u' ').toStdString();
  EXPECT_EQ(A[0].toDouble(), 1);
  EXPECT_EQ(A[1].toDouble(), 0);
  EXPECT_GT(A[2].toDouble(), 0.05);
  EXPECT_LT(A[2].toDouble(), 0.95);
  EXPECT_LT(A[3].toDouble(), 0.2);
}
