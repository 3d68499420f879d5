// The rotate dialog's place (the full-screen monitor's corner, else centred on the main
// window's monitor), OK turning the image on a worker while the dialog stays in the event loop,
// the full gauge it shows after OK before closing, and its layout under a language with longer
// texts.

#include <functional>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "EditDialogFixture.h"
#include "TestUtils.h"
#include "controls/ImgView.h"
#include "app/SettingsWindow.h"
#include "editing/RotateWindow.h"
#include "platform/WindowPlacement.h"
#include "viewer/FullScreenRoom.h"

using namespace opstest;

namespace {

class RotatePlacementTest : public OpsTest {
protected:
  void SetUp() override {
    OpsTest::SetUp();
    Start();
    ShowPattern(60, 40);
  }
};

// Calls OnHide when the watched widget is hidden.
class THideSpy : public QObject {
public:
  std::function<void()> OnHide;
  bool eventFilter(QObject *, QEvent *E) override {
    if (E->type() == QEvent::Hide && OnHide)
      OnHide();
    return false;
  }
};

} // namespace

TEST_F(RotatePlacementTest, FullScreenPutsItInTheMonitorsCornerElseCentred) {
  for (bool Full : {false, true}) {
    if (Fr->IsFullScreen() != Full)
      Fr->Rooms().Full().ToggleFullScreen();
    ASSERT_EQ(Fr->IsFullScreen(), Full);
    TRotateWindow D(*Fr, nullptr);
    D.show();
    const QRect Monitor = Full ? Fr->Img.window()->screen()->geometry() : MainFormScreen()->geometry();
    const QPoint Expected = Full ? Monitor.topLeft() : CenteredOnMonitor(Monitor, D.frameGeometry().size());
    EXPECT_EQ(D.pos(), Expected) << (Full ? "full screen" : "windowed");
    D.reject();
  }
  Fr->Rooms().Full().ToggleFullScreen();
}

TEST_F(RotatePlacementTest, OkReturnsToTheEventLoopAndTheTurnArrivesThere) {
  ShowPattern(300, 200);
  Fr->Img.Proc()->SaveUndoWithCaption("Earlier", 1);
  TRotateWindow D(*Fr, nullptr);
  D.show();
  D.BrightEdit->setValue(10);
  TImgView Expected;
  Expected.PxBitmap()->Assign(Bitmap());
  Expected.Proc()->RotateAndCrop(-10, true, 2, D.ColorSelector->Color());
  const QByteArray Before = editdialogtest::PixelsOf(Bitmap());
  QMetaObject::invokeMethod(D.BntOK, "click");
  // Back from the click with the turn under way: the dialog open and busy, the viewer as it was.
  EXPECT_TRUE(D.OkRunning());
  EXPECT_EQ(D.result(), 0);
  EXPECT_TRUE(D.isVisible());
  EXPECT_FALSE(D.BntOK->isEnabled());
  EXPECT_FALSE(D.BntCancel->isEnabled());
  EXPECT_TRUE(D.PBar->isVisible());
  EXPECT_EQ(editdialogtest::PixelsOf(Bitmap()), Before);
  EXPECT_EQ(Fr->Img.Proc()->UndoCount(), 1);
  // The event loop brings the result: the viewer turned behind one empty-caption entry.
  editdialogtest::WaitForOk(D);
  EXPECT_EQ(D.result(), int(QDialog::Accepted));
  EXPECT_EQ(editdialogtest::PixelsOf(Bitmap()), editdialogtest::PixelsOf(Expected.PxBitmap()));
  ASSERT_EQ(Fr->Img.Proc()->UndoCount(), 2);
  EXPECT_EQ(Fr->Img.Proc()->GetUndoCaption(0), "");
  Fr->Img.Proc()->Undo();
  EXPECT_EQ(editdialogtest::PixelsOf(Bitmap()), Before);
}

TEST_F(RotatePlacementTest, OkShowsTheFullGaugeForThirtyMillisecondsBeforeClosing) {
  TRotateWindow D(*Fr, nullptr);
  D.show();
  D.BrightEdit->setValue(12.5);
  QElapsedTimer Clock;
  qint64 FullAt = -1, HiddenAt = -1;
  QObject::connect(D.PBar, &QProgressBar::valueChanged, [&](int V) {
    if (V == 100 && FullAt < 0)
      FullAt = Clock.nsecsElapsed();
  });
  THideSpy Spy;
  Spy.OnHide = [&] {
    if (HiddenAt < 0)
      HiddenAt = Clock.nsecsElapsed();
  };
  D.PBar->installEventFilter(&Spy);
  Clock.start();
  D.BntOKClick();
  editdialogtest::WaitForOk(D);
  EXPECT_EQ(D.result(), int(QDialog::Accepted));
  ASSERT_GE(FullAt, 0);
  ASSERT_GT(HiddenAt, FullAt);
  EXPECT_GE(HiddenAt - FullAt, 30'000'000);
  EXPECT_EQ(D.PBar->value(), 100);
  EXPECT_NE(Size(), "60x40");
}

TEST_F(RotatePlacementTest, LongerTextsOfALanguageFitWithoutOverlapping) {
  // Language 2 is one of those the dialog's fixed layout once shifted 20 pixels for.
  twtest::TempDir Folder;
  ASSERT_TRUE(
      twtest::WriteFile(Folder.file("Language_2.lng"),
                        "RotateWindow.AngleAny.Caption = Beliebiger Drehwinkel (frei)\n"
                        "RotateWindow.FlipH.Caption = Horizontal spiegeln (links und rechts)\n"
                        "RotateWindow.FlipV.Caption = Vertikal spiegeln (oben und unten)\n"
                        "RotateWindow.ChkAutoCrop.Caption = Automatisch auf das größte Rechteck zuschneiden\n"
                        "RotateWindow.ColorLabel.Caption = Hintergrundfarbe der freien Ecken\n"
                        "RotateWindow.LabelBefore.Caption = Vorher (Original)\n"
                        "RotateWindow.LabelAfter.Caption = Nachher (gedreht)\n"
                        "RotateWindow.BntPreview.Caption = Zur Vorschau gedrückt halten\n"
                        "RotateWindow.BntCancel.Caption = Abbrechen\n"
                        "RotateWindow.Tips.Caption = Tipp: Klicken Sie in das Bild, um die Hilfslinien zu "
                        "verschieben\n"));
  Win->FLanguageFolder = Folder.path() + '/';
  Win->ProgramSettings()->LanguageNo = 2;
  TRotateWindow D(*Fr, nullptr);
  D.ChkAutoCrop->setChecked(false);
  D.ChkAutoCropClick(); // the colour panel and its label shown
  D.show();
  EXPECT_EQ(D.ChkAutoCrop->text(), "Automatisch auf das größte Rechteck zuschneiden");
  EXPECT_EQ(D.findChild<QLabel *>("LabelAfter")->text(), "Nachher (gedreht)");
  EXPECT_EQ(D.ColorLabel->text(), "Hintergrundfarbe der freien Ecken");
  // Every caption is shown whole, inside the dialog, overlapping no other.
  std::vector<QWidget *> Texts;
  for (QWidget *W : D.findChildren<QWidget *>())
    if (W->isVisible() && (qobject_cast<QAbstractButton *>(W) || qobject_cast<QLabel *>(W)))
      Texts.push_back(W);
  ASSERT_GE(Texts.size(), 14u);
  const auto Box = [&D](const QWidget *W) { return QRect(W->mapTo(&D, QPoint(0, 0)), W->size()); };
  for (size_t I = 0; I < Texts.size(); ++I) {
    const QString Name = Texts[I]->objectName();
    EXPECT_GE(Texts[I]->width(), Texts[I]->sizeHint().width()) << Name.toStdString();
    EXPECT_TRUE(D.rect().contains(Box(Texts[I]))) << Name.toStdString();
    for (size_t J = I + 1; J < Texts.size(); ++J)
      EXPECT_FALSE(Box(Texts[I]).intersects(Box(Texts[J])))
          << Name.toStdString() << " / " << Texts[J]->objectName().toStdString();
  }
  D.reject();
  Win->ProgramSettings()->LanguageNo = 1;
}
