// The compare window: its layouts, the zoom and drags in step, the single view, the overlay,
// the text over each pane, a file that could not be read, and moving and deleting a pane's file.

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "ViewerFixture.h"
#include "browser/FolderList.h"
#include "settings/ProgramSettings.h"
#include "browser/CopyMoveFolder.h"
#include "controls/FileListModel.h"
#include "controls/ImgView.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/Colors.h"
#include "platform/base/VirtualKeys.h"
#include "viewer/CompareImagesWindow.h"
#include "browser/ToolLaunchers.h"

using namespace viewertest;
using compareimages::NextImage;
using compareimages::PreviousImage;

namespace {

class CompareWindowTest : public TViewerTest {
protected:
  // Makes the files (a missing size: a corrupt JPEG), selects them all and opens the window;
  // Body runs while it is shown at 800 x 600.
  void Compare(const QList<std::pair<QString, QSize>> &Files, const std::function<void(TCompareImagesWindow &)> &Body) {
    Start([](TProgramSettings &S) { S.EnableImageTagging = true; });
    for (const auto &[Name, Size] : Files) {
      if (Size.isValid()) {
        MakeImage(Dir.file(Name), Size.width(), Size.height());
      } else {
        // No picture data at all: a cut JPEG shows the rows it holds.
        QFile F(Dir.file(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("not a picture");
      }
    }
    OpenFolder();
    for (int Row = 0; Row < Fr->ListView->Count(); ++Row)
      Fr->ListView->SelectRow(Row, true);
    Opened = 0;
    twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
      if (auto *Dlg = qobject_cast<TCopyMoveFolder *>(D)) {
        Dlg->FormShow();
        if (!Target.isEmpty()) {
          Dlg->FolderText->setText(Target);
          Dlg->BntOKClick();
        }
        return;
      }
      auto *W = qobject_cast<TCompareImagesWindow *>(D);
      ASSERT_TRUE(W);
      ++Opened;
      W->setGeometry(0, 0, 800, 600);
      W->show();
      QApplication::processEvents();
      Body(*W);
      W->close();
    });
    Fr->Rooms().Tools().BntCompareImageClick();
  }
  static QList<double> Zooms(TCompareImagesWindow &W) {
    QList<double> Z;
    for (int N = 1; N <= W.FFiles.size(); ++N)
      Z << W.ViewOf(N)->Zoom();
    return Z;
  }
  static void Key(TCompareImagesWindow &W, int Pane, int Key, TShiftState Shift = {}) {
    W.ImgKeyDown(W.ViewOf(Pane), Key, Shift);
  }
  int Opened = 0;
  QString Target;
};

} // namespace

TEST(CompareLayout, PanesAndPageCycle) {
  using compareimages::PaneRects;
  // 2 and 3 columns; 2 x 2 with the overlap of two pixels.
  EXPECT_EQ(PaneRects(2, 1000, 728, 28)[1], QRect(499, 28, 501, 700));
  const auto Three = PaneRects(3, 900, 628, 28);
  EXPECT_EQ(Three[0], QRect(0, 28, 301, 600));
  EXPECT_EQ(Three[1], QRect(299, 28, 301, 600));
  EXPECT_EQ(Three[2], QRect(598, 28, 301, 600));
  const auto Four = PaneRects(4, 1000, 728, 28);
  EXPECT_EQ(Four[0], QRect(0, 28, 501, 351));
  EXPECT_EQ(Four[3], QRect(499, 377, 501, 351));
  // Page Up / Page Down in the single view.
  const struct {
    int Current, Count, Previous, Next;
  } Cycle[] = {{1, 2, 2, 2}, {2, 2, 1, 1}, {1, 3, 3, 2}, {3, 3, 2, 1}, {4, 4, 3, 1}, {1, 4, 4, 2}};
  for (const auto &C : Cycle) {
    EXPECT_EQ(PreviousImage(C.Current, C.Count), C.Previous) << C.Current << "/" << C.Count;
    EXPECT_EQ(NextImage(C.Current, C.Count), C.Next) << C.Current << "/" << C.Count;
  }
}

TEST_F(CompareWindowTest, FourFilesOneCorruptZoomAndDragInStep) {
  Compare({{"a.jpg", {400, 300}}, {"b.png", {300, 200}}, {"c.jpg", {}}, {"d.png", {200, 160}}},
          [&](TCompareImagesWindow &W) {
            ASSERT_EQ(W.FFiles.size(), 4);
            EXPECT_TRUE(W.BntCompare1->isVisibleTo(&W));
            EXPECT_TRUE(W.BntCompare3->isVisibleTo(&W));
            TImgView *Bad = W.ViewOf(3);
            ASSERT_TRUE(Bad->IsEmpty());
            EXPECT_EQ(W.OverlayText(Bad), "c.jpg\nThe file could not be read.");
            EXPECT_TRUE(W.OverlayText(W.ViewOf(1)).startsWith("a.jpg  ,  "));

            // A digit twice: all to 200 %, then each to its own fit. Keys on the empty pane do nothing.
            Key(W, 3, '3');
            EXPECT_EQ(Zooms(W), (QList<double>{100, 100, 100, 100}));
            Key(W, 1, '2');
            EXPECT_EQ(Zooms(W), (QList<double>{200, 200, 100, 200}));
            Key(W, 2, '2');
            for (int N : {1, 2, 4}) {
              TImgView *V = W.ViewOf(N);
              const double Fit = std::min(double(V->ClientWidth()) / V->PxBitmap()->GetWidth(),
                                          double(V->ClientHeight()) / V->PxBitmap()->GetHeight()) * 100;
              EXPECT_NEAR(V->Zoom(), Fit, 0.01) << N;
            }
            // Best Fit of pane 1 gives every pane pane 1's fit.
            W.BntBestFitClick(1, {});
            EXPECT_EQ(W.ViewOf(2)->Zoom(), W.ViewOf(1)->Zoom());
            EXPECT_EQ(W.ViewOf(4)->Zoom(), W.ViewOf(1)->Zoom());

            // Zoom box: letters around the digits count; "1" and "6000" do nothing but rewrite.
            const struct {
              const char *Text;
              double Expected;
            } Boxes[] = {{"x250y", 250}, {"1", 250}, {"6000", 250}};
            for (const auto &B : Boxes) {
              W.ZoomCombobox[1]->setEditText(QString::fromLatin1(B.Text));
              W.ZoomComboboxApply(2, {});
              EXPECT_EQ(Zooms(W), (QList<double>{B.Expected, B.Expected, 100, B.Expected})) << B.Text;
              EXPECT_EQ(W.ZoomCombobox[1]->currentText(), "250%");
            }
            // Ctrl: the box's own pane alone.
            W.ZoomCombobox[0]->setEditText("300");
            W.ZoomComboboxApply(1, ssCtrl);
            EXPECT_EQ(Zooms(W), (QList<double>{300, 250, 100, 250}));

            // A left drag moves every image by the same screen distance; a Ctrl drag one.
            QList<QPoint> Before;
            for (int N = 1; N <= 4; ++N)
              Before << QPoint(W.ViewOf(N)->ViewX(), W.ViewOf(N)->ViewY());
            TImgView *V1 = W.ViewOf(1);
            W.ImgMouseDown(V1, mbLeft, ssLeft, 200, 150);
            W.ImgMouseMove(V1, ssLeft, 180, 140);
            EXPECT_EQ(V1->CursorNumber(), 1782);
            W.ImgMouseUp(V1);
            EXPECT_EQ(V1->CursorNumber(), 1225);
            for (int N : {1, 2, 4})
              EXPECT_EQ(QPoint(W.ViewOf(N)->ViewX(), W.ViewOf(N)->ViewY()), Before[N - 1] + QPoint(20, 10)) << N;
            EXPECT_EQ(QPoint(Bad->ViewX(), Bad->ViewY()), Before[2]);
            TImgView *V2 = W.ViewOf(2);
            W.ImgMouseDown(V2, mbLeft, ssLeft | ssCtrl, 100, 100);
            W.ImgMouseMove(V2, ssLeft | ssCtrl, 110, 105);
            W.ImgMouseUp(V2);
            EXPECT_EQ(QPoint(V2->ViewX(), V2->ViewY()), Before[1] + QPoint(10, 5));
            EXPECT_EQ(QPoint(V1->ViewX(), V1->ViewY()), Before[0] + QPoint(20, 10));

            // Wheel: each pane to its own next step.
            W.ZoomCombobox[0]->setEditText("50");
            W.ZoomComboboxApply(1, ssCtrl);
            W.ZoomCombobox[1]->setEditText("80");
            W.ZoomComboboxApply(2, ssCtrl);
            bool Handled = false;
            W.ImgMouseWheel(V1, {}, true, Handled);
            EXPECT_TRUE(Handled);
            EXPECT_EQ(W.ViewOf(1)->Zoom(), 60);
            EXPECT_EQ(W.ViewOf(2)->Zoom(), 100);
          });
  EXPECT_EQ(Opened, 1);
  // The check boxes are kept.
  EXPECT_FALSE(Settings().CompareExif);
}

TEST_F(CompareWindowTest, SingleViewCyclesAndOverlayShowsTheRightImage) {
  Compare({{"a.png", {300, 240}}, {"b.png", {260, 200}}}, [&](TCompareImagesWindow &W) {
    // The overlay: pane 2 at 300 % and scrolled shows in pane 1 just as pane 2 shows it.
    TImgView *V2 = W.ViewOf(2);
    W.ZoomCombobox[1]->setEditText("300");
    W.ZoomComboboxApply(2, ssCtrl);
    V2->SetViewXY(120, 30);
    W.BntCompareMouseDown(1);
    ASSERT_TRUE(W.PB1->isVisible());
    EXPECT_EQ(W.PB1->PxBitmap(), V2->PxBitmap());
    EXPECT_EQ(W.PB1->Zoom(), 300);
    EXPECT_EQ(QPoint(W.PB1->ViewX(), W.PB1->ViewY()), QPoint(120, 30));
    EXPECT_EQ(W.PB1->geometry(), W.ViewOf(1)->geometry());
    EXPECT_TRUE(W.OverlayText(W.PB1).startsWith("b.png"));
    W.BntCompareMouseUp(1);
    EXPECT_FALSE(W.PB1->isVisible());
    EXPECT_TRUE(W.PB1->IsEmpty());
    EXPECT_FALSE(W.ViewOf(2)->IsEmpty());

    // F shows pane 2 alone; Page Down wraps to 1; Escape returns with every view at 100 %.
    Key(W, 2, 'F');
    EXPECT_TRUE(W.FOnePaneView);
    EXPECT_EQ(W.ShownPane(), 2);
    EXPECT_TRUE(W.FullScreenControlPanel->isVisible());
    EXPECT_FALSE(W.BntSelect[2]->isVisibleTo(W.FullScreenControlPanel));
    EXPECT_EQ(W.BntFullScreen[0]->toolTip(), "Return");
    EXPECT_EQ(W.ViewOf(2)->geometry(), W.MainPanel->rect());
    Key(W, 2, VK_NEXT);
    EXPECT_EQ(W.ShownPane(), 1);
    Key(W, 1, '2', ssAlt);
    EXPECT_EQ(W.ShownPane(), 2);
    Key(W, 2, VK_ESCAPE);
    EXPECT_FALSE(W.FOnePaneView);
    EXPECT_FALSE(W.FullScreenControlPanel->isVisible());
    EXPECT_EQ(W.ViewOf(2)->parentWidget(), W.ImgPanel[1]);
    EXPECT_EQ(Zooms(W), (QList<double>{100, 100}));
    EXPECT_EQ(W.BntFullScreen[0]->toolTip(), "Compare in Full Screen");
    EXPECT_TRUE(W.isVisible());
    Key(W, 1, VK_ESCAPE);
    EXPECT_FALSE(W.isVisible());
  });
  EXPECT_EQ(Opened, 1);
}

TEST_F(CompareWindowTest, ExifTextAndHistogramOfAReducedCopy) {
  Compare({{"a.png", {1200, 800}}, {"b.png", {40, 30}}, {"c.png", {40, 30}}}, [&](TCompareImagesWindow &W) {
    EXPECT_FALSE(W.BntCompare1->isVisibleTo(&W)); // no overlay with three files
    W.ChkExif->setChecked(true);
    EXPECT_TRUE(W.OverlayText(W.ViewOf(2)).endsWith("\n----------------------------------\n<No EXIF>"));
    W.ChkHist->setChecked(true);
    W.ViewOf(1)->grab();
    ASSERT_TRUE(W.HistogramMade(1));
    EXPECT_EQ(W.HistogramSourceSize(1), QSize(800, 533));
    EXPECT_EQ(W.HistogramSourceSize(2), QSize(40, 30));
  });
  EXPECT_TRUE(Settings().CompareExif);
  EXPECT_TRUE(Settings().CompareHist);
}

// The tag box is 17 pixels square at 5 pixels from the top right; a tagged file's colour fills
// it 3 pixels in.
TEST_F(CompareWindowTest, TagBoxIsSeventeenPixelsSquare) {
  Compare({{"a.png", {20, 20}}, {"b.png", {20, 20}}}, [&](TCompareImagesWindow &W) {
    TImgView *V = W.ViewOf(1);
    const int R = V->ClientWidth();
    auto Pixel = [&](int X, int Y) { return V->viewport()->grab().toImage().pixelColor(X, Y); };
    EXPECT_EQ(Pixel(R - 6, 12), QColor(128, 128, 128));  // right outline
    EXPECT_EQ(Pixel(R - 12, 21), QColor(128, 128, 128)); // bottom outline
    EXPECT_EQ(Pixel(R - 7, 12), QColor(Qt::white));
    EXPECT_EQ(Pixel(R - 12, 20), QColor(Qt::white));
    W.ImgMouseDown(V, mbLeft, ssLeft, R - 12, 12); // tags the file
    ASSERT_TRUE(Fr->IsItemTagged(W.FListIndexes[0]));
    const QColor Tag(ColorToRGB(Settings().TagColor) & 0xFF, ColorToRGB(Settings().TagColor) >> 8 & 0xFF,
                     ColorToRGB(Settings().TagColor) >> 16 & 0xFF);
    EXPECT_EQ(Pixel(R - 19, 8), Tag);
    EXPECT_EQ(Pixel(R - 9, 18), Tag);
    EXPECT_EQ(Pixel(R - 8, 18), QColor(Qt::white));
    EXPECT_EQ(Pixel(R - 9, 19), QColor(Qt::white));
  });
}

TEST_F(CompareWindowTest, MoveAndDeleteClearTheirPanes) {
  QDir(Dir.path()).mkdir("target");
  Target = Dir.file("target");
  bool Decline = true;
  TMessager::SetAnswerHook([&](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(Decline ? mrNo : mrYes); });
  Compare({{"a.png", {60, 40}}, {"b.png", {60, 40}}, {"c.png", {60, 40}}}, [&](TCompareImagesWindow &W) {
    // A click on the tag box tags the pane's list item and starts no drag.
    TImgView *V1 = W.ViewOf(1);
    const int Row = W.FListIndexes[0];
    ASSERT_FALSE(Fr->IsItemTagged(Row));
    W.ImgMouseDown(V1, mbLeft, ssLeft, V1->ClientWidth() - 12, 12);
    EXPECT_TRUE(Fr->IsItemTagged(Row));
    EXPECT_NE(V1->CursorNumber(), 1782);
    W.ImgMouseDown(V1, mbLeft, ssLeft, V1->ClientWidth() - 40, 12);
    EXPECT_EQ(V1->CursorNumber(), 1782);
    W.ImgMouseUp(V1);
    EXPECT_TRUE(Fr->IsItemTagged(Row));
    // Declining the delete question changes nothing.
    W.BntDelete1Click(3);
    EXPECT_TRUE(QFile::exists(Dir.file("c.png")));
    EXPECT_FALSE(W.ViewOf(3)->IsEmpty());
    EXPECT_FALSE(W.FFilesChanged);
    Decline = false;
    W.BntMoveTo1Click(2);
    EXPECT_TRUE(QFile::exists(Dir.file("target/b.png")));
    EXPECT_TRUE(W.ViewOf(2)->IsEmpty());
    EXPECT_FALSE(W.ViewOf(2)->isEnabled());
    EXPECT_EQ(W.OverlayText(W.ViewOf(2)), "<Moved>");
    EXPECT_TRUE(W.FFilesChanged);
    W.BntDelete1Click(3);
    EXPECT_FALSE(QFile::exists(Dir.file("c.png")));
    EXPECT_EQ(W.OverlayText(W.ViewOf(3)), "<Deleted>");
    // A copy leaves the pane as it was.
    W.BntCopyTo1Click(1);
    EXPECT_TRUE(QFile::exists(Dir.file("target/a.png")));
    EXPECT_FALSE(W.ViewOf(1)->IsEmpty());
    // Commands on a cleared pane do nothing.
    W.BntMoveTo1Click(2);
    EXPECT_EQ(W.OverlayText(W.ViewOf(2)), "<Moved>");
  });
  EXPECT_TRUE(Fr->Rooms().List().GetRescanPending());
}

TEST_F(CompareWindowTest, TheFirstFourSelectedAreLoadedWithTheirRows) {
  Start();
  for (const char *Name : {"1.png", "2.png", "3.png", "4.png", "5.png"})
    MakeImage(Dir.file(Name), 20, 20);
  OpenFolder();
  QStringList Files;
  QList<int> Rows;
  twtest::TModalForms Forms(mrCancel, [&](QDialog *D) {
    auto *W = qobject_cast<TCompareImagesWindow *>(D);
    ASSERT_TRUE(W);
    Files = W->FFiles;
    Rows = W->FListIndexes;
    for (int N = 1; N <= 4; ++N)
      EXPECT_FALSE(W->ViewOf(N)->IsEmpty()) << N;
  });
  for (int Row : {4, 1, 0, 3, 2})
    Fr->ListView->SelectRow(Row, true);
  Fr->Rooms().Tools().BntCompareImageClick();
  EXPECT_EQ(Files, (QStringList{Dir.file("1.png"), Dir.file("2.png"), Dir.file("3.png"), Dir.file("4.png")}));
  EXPECT_EQ(Rows, (QList<int>{0, 1, 2, 3}));
}
