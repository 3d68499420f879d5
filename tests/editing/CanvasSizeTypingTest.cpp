// Canvas Size's "New Size" line follows every keystroke in its size and margin fields, before
// the field loses the focus.

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include "EditDialogFixture.h"
#include "ModalRun.h"
#include "editing/Editing.h"

using namespace editdialogtest;
using editingtest::RunModalCommand;

namespace {

class CanvasSizeTypingTest : public EditDialogTest {
protected:
  void TearDown() override {
    SetModalFormHook(nullptr);
    EditDialogTest::TearDown();
  }
};

// Clicks into the field Name, selects its text and types Text, leaving the focus there.
void TypeInto(QDialog &D, const char *Name, const QString &Text) {
  auto *E = D.findChild<QAbstractSpinBox *>(QString::fromLatin1(Name));
  ASSERT_NE(E, nullptr) << Name;
  QTest::mouseClick(E, Qt::LeftButton);
  QTest::keyClick(E, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(E, Text);
  ASSERT_TRUE(E->hasFocus());
}

QString NewSize(QDialog &D) {
  return D.findChild<QLabel *>(QStringLiteral("LBLNewSize"))->text();
}

} // namespace

TEST_F(CanvasSizeTypingTest, NewSizeFollowsTheTyping) {
  ShowPattern(100, 80);
  Fr->Settings().ExpandCanvasMode = false;
  RunModalCommand([this] { Fr->Rooms().Editing().ImageCanvasSizeClick(); },
                  [](QDialog &D) {
                    EXPECT_EQ(NewSize(D), "100 x 80");
                    TypeInto(D, "PixelWidth", QStringLiteral("250"));
                    EXPECT_EQ(NewSize(D), "250 x 80");
                    TypeInto(D, "PixelHeight", QStringLiteral("9"));
                    EXPECT_EQ(NewSize(D), "250 x 9");
                    EXPECT_EQ(D.findChild<QLabel *>(QStringLiteral("NewMP"))->text(), "0.00MP");
                    // Expand mode: the margins count as they are typed.
                    auto *Expand = D.findChild<QCheckBox *>(QStringLiteral("ChkExpand"));
                    Expand->setFocus();
                    QTest::keyClick(Expand, Qt::Key_Space);
                    ASSERT_TRUE(Expand->isChecked());
                    EXPECT_EQ(NewSize(D), "100 x 80");
                    TypeInto(D, "LeftV", QStringLiteral("15"));
                    EXPECT_EQ(NewSize(D), "115 x 80");
                    TypeInto(D, "BottomV", QStringLiteral("7"));
                    EXPECT_EQ(NewSize(D), "115 x 87");
                  });
}
