// The draw board's text style window while the board runs modally, as the viewer opens it: it
// takes the mouse (clicks arrive at its window as a window system's do), its font box shows an
// installed face for a default that is not installed, and a text can be made 48 points.

#include <functional>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "ModalScript.h"
#include "UndoFixture.h"
#include "controls/ImgVect.h"
#include "controls/PxTextControl.h"
#include "editing/DrawBoard.h"
#include "editing/TextOptionsWin.h"
#include "platform/ModalForm.h"
#include "editing/Editing.h"

namespace {

// A click at Pos of W, delivered to W's window as the window system delivers it.
void WindowClick(QWidget *W, QPoint Pos) {
  QWidget *Top = W->window();
  QTest::mouseClick(Top->windowHandle(), Qt::LeftButton, Qt::NoModifier, W->mapTo(Top, Pos));
}

void WindowClick(QWidget *W) {
  WindowClick(W, W->rect().center());
}

class DrawBoardTextStyleTest : public undotest::UndoFixture {
protected:
  void SetUp() override {
    UndoFixture::SetUp();
    Start();
  }
  void TearDown() override {
    SetModalFormHook(nullptr);
    UndoFixture::TearDown();
  }
  // Runs the board modally from the viewer's command; Act plays the user inside its loop.
  void OpenModal(const std::function<void(TDrawBoard &)> &Act) {
    SetModalFormHook([&](QDialog *D) {
      auto *B = qobject_cast<TDrawBoard *>(D);
      if (!B)
        return int(mrCancel);
      editingtest::WhenModalLoopRuns(B, [&Act, B] {
        Act(*B);
        B->reject();
      });
      return B->exec() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    Fr->Rooms().Editing().OpenDrawBoard();
    SetModalFormHook(nullptr);
  }
};

} // namespace

TEST_F(DrawBoardTextStyleTest, TheStyleWindowTakesTheMouseWhileTheBoardRuns) {
  ShowPattern(400, 300);
  bool Ran = false;
  OpenModal([&](TDrawBoard &B) {
    Ran = true;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&B));
    TTextOptionsWin *W = B.TextOptions;
    // The default face, Arial, shows as the face drawn in its place when it is not installed.
    const QString Shown = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    EXPECT_FALSE(W->FontName->currentText().isEmpty());
    EXPECT_EQ(W->FontName->currentText(),
              W->FontName->findText("Arial") >= 0 ? QStringLiteral("Arial") : Shown);

    // A text box placed with the text tool opens its editor and the style window.
    WindowClick(B.findChild<QWidget *>("BntText"));
    TImgVect *V = B.ImgV;
    WindowClick(V->viewport(), QPoint(60, 60));
    ASSERT_TRUE(V->IsTextEditing());
    ASSERT_TRUE(W->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(W));
    QTest::keyClicks(V->viewport(), "Hello");
    V->TextEditor()->Engine().SelectAll();
    const auto Info = [&] { return std::unique_ptr<TPxMemoEditCharInfo>(V->GetTextEditCharInfo()); };
    const bool Bold = Info()->Font.Style.testFlag(fsBold);

    WindowClick(W->BoldButton);
    EXPECT_NE(Info()->Font.Style.testFlag(fsBold), Bold) << "the click on Bold did not arrive";

    // 48 from the size box's list.
    WindowClick(W->FontSize, QPoint(W->FontSize->width() - 6, W->FontSize->height() / 2));
    QAbstractItemView *List = W->FontSize->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return List->isVisible(); })) << "the size list did not open";
    const QModelIndex Item = List->model()->index(W->FontSize->findText("48"), 0);
    WindowClick(List->viewport(), List->visualRect(Item).center());
    EXPECT_EQ(W->FontSize->currentText(), "48");
    EXPECT_EQ(Info()->Font.Size, 48);
  });
  EXPECT_TRUE(Ran);
}
