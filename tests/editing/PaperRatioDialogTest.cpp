// The paper-ratio list dialog and its entry editor, and the crop board's "..." button.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "ViewerFixture.h"
#include "settings/ProgramSettings.h"
#include "controls/ImgView.h"
#include "editing/CropBoard.h"
#include "editing/NewPaperRatio.h"
#include "editing/PaperRatioSettings.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/ModalForm.h"

using namespace viewertest;

namespace {

// Drives the paper-ratio list, its entry editor and the crop board by calling their handlers
// directly, without a user. Each test starts with two stored entries, and message boxes are
// recorded in Asked and answered with Answer. Edits live in the dialog's list widget until OK
// writes them to the settings, so the tests compare Items, the pending list, with Stored, the
// saved text. The entry editor and the modal run are replaced by callbacks that return a prepared
// result.
class PaperRatioDialogTest : public TViewerTest {
protected:
  void SetUp() override {
    TViewerTest::SetUp();
    // Answer is read when a box is asked, so a test can change the reply midway.
    TMessager::SetAnswerHook([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
      Asked << Text;
      return Answer;
    });
    // Every entry ends in a CR LF, the last one included; the saved text is expected in the same
    // form.
    Start([](TProgramSettings &S) { S.PaperSizeList = "6x4 inch\r\n16:9 ratio\r\n"; });
  }
  QStringList Items(TPaperRatioSettings &D) {
    QStringList L;
    for (int I = 0; I < D.PSizeList->count(); ++I)
      L << D.PSizeList->item(I)->text();
    return L;
  }
  QString Stored() { return QString(Settings().PaperSizeList); }
  QStringList Asked;
  int Answer = mrNo;
};

} // namespace

TEST_F(PaperRatioDialogTest, EditsReachTheListOnlyThroughOK) {
  TPaperRatioSettings D(Fr, nullptr);
  D.FormShow();
  EXPECT_EQ(Items(D), (QStringList{"6x4 inch", "16:9 ratio"}));
  // No row is current when the dialog opens, so the buttons that need one are off.
  EXPECT_FALSE(D.BntEdit->isEnabled() || D.BntRemove->isEnabled() || D.BntUp->isEnabled());
  QString Given;
  // Stands in for the entry editor: an edit passes the row's text and gets it back unchanged,
  // while Add passes an empty text and gets a new entry.
  D.EditorRunner = [&](const QString &Text, bool) {
    Given = Text;
    return Text.isEmpty() ? QStringLiteral("640x480 pixel") : Text;
  };
  // An unchanged edit is no change.
  D.PSizeList->setCurrentRow(0);
  EXPECT_TRUE(D.BntEdit->isEnabled() && D.BntDown->isEnabled() && !D.BntUp->isEnabled());
  D.BntEditClick();
  EXPECT_EQ(Given, "6x4 inch");
  EXPECT_FALSE(D.ListChanged);
  D.BntAddClick();
  // The added entry lands at index 2 and is current, so the move takes it to index 1, ahead of
  // 16:9.
  D.MoveItem(-1);
  EXPECT_EQ(Items(D), (QStringList{"6x4 inch", "640x480 pixel", "16:9 ratio"}));
  // Defaults answered No change nothing.
  D.BntDefaultsClick();
  EXPECT_EQ(Asked, QStringList{"Load the default sizes ?"});
  EXPECT_EQ(D.PSizeList->count(), 3);
  // Cancel keeps the setting.
  D.reject();
  EXPECT_EQ(Stored(), "6x4 inch\r\n16:9 ratio\r\n");
  EXPECT_EQ(D.SelectedIndex, -1);

  // A second dialog reads the settings afresh, so the cancelled entry must not show up. Its own
  // addition comes third, hence SelectedIndex 2.
  TPaperRatioSettings Ok(Fr, nullptr);
  Ok.FormShow();
  Ok.EditorRunner = D.EditorRunner;
  Ok.BntAddClick();
  Ok.BntOKClick();
  EXPECT_EQ(Stored(), "6x4 inch\r\n16:9 ratio\r\n640x480 pixel\r\n");
  EXPECT_EQ(Ok.SelectedIndex, 2);
}

TEST_F(PaperRatioDialogTest, RemovingTheOnlyEntryLeavesAnEmptyList) {
  Settings().PaperSizeList = "6x4 inch\r\n";
  TPaperRatioSettings D(Fr, nullptr);
  D.FormShow();
  D.PSizeList->setCurrentRow(0);
  D.BntRemoveClick();
  EXPECT_EQ(D.PSizeList->count(), 0);
  EXPECT_FALSE(D.BntEdit->isEnabled() || D.BntRemove->isEnabled() || D.BntUp->isEnabled() ||
               D.BntDown->isEnabled());
  D.BntOKClick();
  // An empty list is saved as an empty text, not as a lone line break.
  EXPECT_EQ(Stored(), "");
  EXPECT_EQ(D.SelectedIndex, -1);
  // Defaults answered Yes refill it.
  Answer = mrYes;
  D.BntDefaultsClick();
  EXPECT_EQ(D.PSizeList->count(), 25);
  EXPECT_EQ(D.PSizeList->item(0)->text(), "3:2 ratio");
}

TEST_F(PaperRatioDialogTest, TheEditorReadsAndWritesEntries) {
  const struct {
    const char *Line;
    const char *Unit;
    double W, H;
    const char *Written;
  } Cases[] = {{"5x3.5 inch", "inch", 5, 3.5, "5x3.5 inch"},
               {"15x10 cm", "cm", 15, 10, "15x10 cm"},
               {"640x480 pixel", "pixel", 640, 480, "640x480 pixel"},
               {"16:9 ratio", "ratio", 16, 9, "16:9 ratio"}};
  // Each line makes a round trip: FormShow splits it into unit and numbers, and OK joins them
  // again.
  for (const auto &C : Cases) {
    TNewPaperRatio E(Fr, nullptr);
    E.RatioText = C.Line;
    E.FormShow();
    EXPECT_EQ(E.PUnit->currentText(), C.Unit);
    EXPECT_EQ(E.SWidth->value(), C.W);
    EXPECT_EQ(E.SHeight->value(), C.H);
    E.BntOKClick();
    EXPECT_EQ(E.RatioText, C.Written);
  }
  // A zero size is refused; a new entry starts in the default unit.
  Settings().DefaultUnit = 1;
  TNewPaperRatio E(Fr, nullptr);
  E.FormShow();
  EXPECT_EQ(E.PUnit->currentText(), "cm");
  // Only the width is set; the height stays at zero, so OK refuses. Asked then holds just this
  // message, which also shows that the four entries above raised none.
  E.SWidth->setValue(10);
  E.BntOKClick();
  EXPECT_EQ(Asked, QStringList{" Width/Height must be greater than zero."});
  EXPECT_EQ(E.RatioText, "");
  E.PUnit->setCurrentIndex(3);
  // Ratios are written in whole numbers, so 16.4 becomes 16, whereas 3.5 inch above keeps its
  // fraction.
  E.SWidth->setValue(16.4);
  E.SHeight->setValue(9);
  E.BntOKClick();
  EXPECT_EQ(E.RatioText, "16:9 ratio");
}

TEST_F(PaperRatioDialogTest, TheBoardTakesTheEntryChosenInTheDialog) {
  MakeImage(Dir.file("a.png"), 300, 200);
  Show(Dir.file("a.png"));
  TCropBoard B(Fr, nullptr);
  B.ImgView1->PxBitmap()->Assign(Fr->Img.PxBitmap());
  B.FormShow();
  // The combo holds one item more than the two stored entries, so adding one below makes four.
  ASSERT_EQ(B.PaperSizeList->count(), 3);
  // The dialog adds an entry and OK selects it: the combo is refilled and the entry applied.
  SetModalFormHook([](QDialog *D) {
    // The hook runs in place of the modal loop, so it must press the dialog's buttons itself
    // before returning the result.
    if (auto *P = qobject_cast<TPaperRatioSettings *>(D)) {
      P->EditorRunner = [](const QString &, bool) { return QStringLiteral("1:1 ratio"); };
      P->BntAddClick();
      P->BntOKClick();
    }
    return int(mrOk);
  });
  B.BntPaperSizeClick();
  EXPECT_EQ(B.PaperSizeList->count(), 4);
  EXPECT_EQ(B.PaperSizeList->currentText(), "1:1 ratio");
  EXPECT_EQ(B.ImgView1->SelectionAspectRatio(), 1);
  // Cancelled: nothing changes.
  SetModalFormHook([](QDialog *) { return int(mrCancel); });
  B.BntPaperSizeClick();
  EXPECT_EQ(B.PaperSizeList->currentText(), "1:1 ratio");
  // The hook is global and would outlive this test. Only EXPECT checks stand between setting and
  // clearing it, because a failed ASSERT would return early and leave it in place.
  SetModalFormHook(nullptr);
}
