// The quick resizes (the caption's size, its turn to the image's orientation, the fit inside it,
// the size question, the resize to the shown size) and the tool bar's pan/select list.

#include <QComboBox>

#include "ViewerFixture.h"
#include "settings/ProgramSettings.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "viewer/ViewerInput.h"
#include "viewer/FullScreenRoom.h"
#include "editing/Editing.h"

using namespace viewertest;

namespace {

struct TCase {
  const char *Caption;
  int W, H;       // the image
  int TW, TH;     // the result
};

QSize Resized(const TCase &C) {
  bool Screen = false;
  const QSize Target = TFullScreenRoom::FastResizeCaptionSize(QString::fromLatin1(C.Caption), C.W, C.H,
                                                         QStringLiteral("Screen Size"), QSize(1280, 1024), Screen);
  if (Target.isEmpty())
    return QSize(0, 0);
  return TFullScreenRoom::FastResizeFit(Target, C.W, C.H, Screen);
}

class FastResizeTest : public TViewerTest {
protected:
  // Starts the viewer showing a made PNG of W x H.
  void StartWith(int W, int H) {
    Start();
    MakeImage(Dir.file("a.png"), W, H);
    Show(Dir.file("a.png"));
    ASSERT_EQ(SizeOf(Fr->Img), QStringLiteral("%1x%2").arg(W).arg(H));
  }
  // Answers every question with Answer and keeps its text.
  void Answer(int Answer) {
    TMessager::SetAnswerHook([this, Answer](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
      Asked << Text;
      return Answer;
    });
  }
  QStringList Asked;
};

} // namespace

TEST(FastResizeSize, CaptionsTurnedAndFitted) {
  const TCase Cases[] = {
      {"1024 x 768", 2000, 4000, 512, 1024},  // portrait: the box turns to 768 x 1024
      {"1024 x 768", 4000, 2000, 1024, 512},  // landscape keeps it
      {"640 x 480", 3000, 4000, 480, 640},
      {"abc x 600", 1600, 1200, 800, 600},    // no number before the x: 800
      {"800 x abc", 1600, 1200, 800, 600},    // none after it: 600
      {"50%", 1001, 500, 501, 250},
      {"200%", 30, 40, 60, 80},
      {"300%", 30, 40, 90, 120},
      {"120 x 90", 4000, 10, 120, 5},         // a side below 5 pixels is 5
      {"Screen Size", 1000, 2000, 512, 1024}, // the screen's box is not turned
      {"300%", 40000, 20000, 65535, 32768},   // the longer side is capped, the ratio kept
      {"no size", 100, 100, 0, 0},            // nothing to resize to
  };
  for (const TCase &C : Cases)
    EXPECT_EQ(Resized(C), QSize(C.TW, C.TH)) << C.Caption << " on " << C.W << "x" << C.H;
}

TEST_F(FastResizeTest, ResizesAndRemembersTheCaption) {
  ASSERT_NO_FATAL_FAILURE(StartWith(40, 80));
  // The viewer's keys: Ctrl+Q to the last caption, Alt+Q to the shown size.
  Settings().LastUsedFastResizeCaption = "20 x 10";
  int Key = 'Q';
  Fr->Rooms().ViewInput().ImgKeyDown(&Fr->Img, Key, ssCtrl);
  EXPECT_EQ(SizeOf(Fr->Img), QStringLiteral("10x20"));
  Fr->Img.SetZoom(200);
  Fr->Rooms().ViewInput().ImgKeyDown(&Fr->Img, Key, ssAlt);
  EXPECT_EQ(SizeOf(Fr->Img), QStringLiteral("20x40"));
  EXPECT_EQ(Settings().LastUsedFastResizeCaption.str(), QStringLiteral("20 x 40"));
  Fr->Rooms().Full().FastResize(QStringLiteral("120 x 90"));
  EXPECT_EQ(SizeOf(Fr->Img), QStringLiteral("60x120"));
  EXPECT_EQ(Settings().LastUsedFastResizeCaption.str(), QStringLiteral("120 x 90"));
  EXPECT_FALSE(Fr->Rooms().Full().FastResizeBusy());
  // A resize asked while one runs only ends the running one.
  Fr->Rooms().Full().SetFastResizeBusy(true);
  Fr->Rooms().Full().FastResize(QStringLiteral("50%"));
  EXPECT_EQ(SizeOf(Fr->Img), QStringLiteral("60x120"));
  EXPECT_FALSE(Fr->Rooms().Full().FastResizeBusy());
}

TEST_F(FastResizeTest, LargeResultsAskFirst) {
  ASSERT_NO_FATAL_FAILURE(StartWith(1500, 1400));
  Answer(mrNo);
  Fr->Rooms().Full().FastResize(QStringLiteral("300%"));
  Fr->Img.SetZoom(400);
  Fr->Rooms().Full().ResizeToView();
  ASSERT_EQ(Asked.size(), 2);
  EXPECT_TRUE(Asked[0].contains(QStringLiteral("(4500 x 4200)"))) << Asked[0].toStdString();
  EXPECT_TRUE(Asked[1].contains(QStringLiteral("(6000 x 5600)"))) << Asked[1].toStdString();
  EXPECT_EQ(SizeOf(Fr->Img), QStringLiteral("1500x1400"));
  // Yes resizes, asked once.
  Asked.clear();
  Answer(mrYes);
  Fr->Img.SetZoom(200);
  Fr->Rooms().Full().ResizeToView();
  EXPECT_EQ(Asked.size(), 1);
  EXPECT_EQ(SizeOf(Fr->Img), QStringLiteral("3000x2800"));
}

TEST_F(FastResizeTest, ResizeToViewTakesTheShownSize) {
  ASSERT_NO_FATAL_FAILURE(StartWith(40, 80));
  Fr->Img.SetZoom(50);
  Fr->Rooms().Full().ResizeToView();
  EXPECT_EQ(SizeOf(Fr->Img), QStringLiteral("20x40"));
  EXPECT_EQ(Fr->Img.Zoom(), 100);
  EXPECT_EQ(Settings().LastUsedFastResizeCaption.str(), QStringLiteral("20 x 40"));
  // At 100 % the size stays.
  Fr->Rooms().Full().ResizeToView();
  EXPECT_EQ(SizeOf(Fr->Img), QStringLiteral("20x40"));
}

TEST_F(FastResizeTest, PanSelectListSwitchesTheMouseMode) {
  Start();
  ASSERT_NE(Fr->Rooms().ViewInput().PanSelectList(), nullptr);
  ASSERT_EQ(Fr->Rooms().ViewInput().PanSelectList()->count(), 4);
  Answer(mrOk);
  // Pan chosen while panning: nothing, not even the hint.
  Fr->Rooms().ViewInput().PanSelectList()->setCurrentIndex(0);
  Fr->Rooms().ViewInput().PanSelectListClick();
  EXPECT_TRUE(Asked.isEmpty());
  Fr->Rooms().ViewInput().PanSelectList()->setCurrentIndex(2);
  Fr->Rooms().ViewInput().PanSelectListClick();
  EXPECT_FALSE(Fr->Rooms().ViewInput().PanMode());
  EXPECT_EQ(Fr->Rooms().ViewInput().SelectKind(), 2);
  EXPECT_EQ(Settings().PanSelect, 2);
  // Set by the program (tag 1): ignored.
  Fr->Rooms().ViewInput().PanSelectList()->setProperty("Tag", 1);
  Fr->Rooms().ViewInput().PanSelectList()->setCurrentIndex(0);
  Fr->Rooms().ViewInput().PanSelectListClick();
  EXPECT_FALSE(Fr->Rooms().ViewInput().PanMode());
  // A mode chosen elsewhere shows in the list.
  Fr->Rooms().ViewInput().PanSelectList()->setProperty("Tag", 0);
  Fr->Rooms().Editing().SetPanSelectMode(3);
  EXPECT_EQ(Fr->Rooms().ViewInput().PanSelectList()->currentIndex(), 3);
  Fr->Rooms().ViewInput().PanSelectList()->setCurrentIndex(0);
  Fr->Rooms().ViewInput().PanSelectListClick();
  EXPECT_TRUE(Fr->Rooms().ViewInput().PanMode());
}
