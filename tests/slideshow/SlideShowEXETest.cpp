// The slideshow builder window driven through its handlers.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "TestUtils.h"
#include "settings/ProgramSettings.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgMView.h"
#include "controls/SSExeReader.h"
#include "controls/SSExeSettings.h"
#include "platform/Messager.h"
#include "platform/ShellUtils.h"
#include "slideshow/SlideShowEXE.h"

using namespace twtest;

namespace {

// Drives the builder window through its handlers and buttons, then reads back its widgets, the
// settings object and the built file. The window loads the settings when constructed and stores
// them when destroyed, so a test that checks stored values must let the window go first. Files
// come from a temporary folder: this helper writes real pictures, while plain text under a picture
// name serves as an unreadable one. The build test answers the message box and the file dialog
// through global hooks, which have to be cleared before the locals they capture go away.
void WriteBluePng(const QString &File, int W, int H) {
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(qRgb(30, 90, 200));
  I.save(File, "PNG");
}

} // namespace

TEST(SlideShowEXE, LoadsAndStoresItsOptions) {
  // Quality is held to 10 to 100 on loading: 5 shows as 10, 150 as 100, and 85 is left as it is.
  for (const auto &[Stored, Shown] : {std::pair{5, 10}, {150, 100}, {85, 85}}) {
    TProgramSettings S;
    S.SSB_Quality = Stored;
    S.SSB_Style = -3;
    TSlideShowEXE W(nullptr, S);
    EXPECT_EQ(W.SQuality->value(), Shown);
    EXPECT_EQ(W.StyleList->currentIndex(), 1); // a negative style becomes 1
    EXPECT_EQ(W.StyleList->count(), 11);
    EXPECT_EQ(W.StyleList->itemText(0), "(None)");
    EXPECT_EQ(W.StyleList->itemText(10), "Style 10");
  }
  TProgramSettings S;
  {
    // The inner block ends the window's life before the settings are checked. S is declared
    // outside because the destructor still writes to it.
    TSlideShowEXE W(nullptr, S);
    W.AutoSec->setValue(7);
    W.RandomPlay->setChecked(true);
    W.ChkResize->setChecked(false);
    W.SWidth->setValue(1024);
    // The spin box raises 3 to its minimum, so 10 is what gets stored below.
    W.SQuality->setValue(3);
    W.StyleList->setCurrentIndex(4);
    W.ChkRun->setChecked(false);
    // isVisibleTo asks whether the widget would show if the window did, so the check works
    // although the window was never shown.
    EXPECT_FALSE(W.SWidth->isVisibleTo(&W));
    EXPECT_FALSE(W.ChkKeepEXIF->isVisibleTo(&W));
  } // destroying stores
  EXPECT_EQ(S.SS_DelayTime, 7);
  EXPECT_TRUE(S.SS_RandomPlay);
  EXPECT_FALSE(S.SSB_Resize);
  EXPECT_EQ(S.SSB_Width, 1024);
  EXPECT_EQ(S.SSB_Quality, 10);
  EXPECT_EQ(S.SSB_Style, 4);
  EXPECT_FALSE(S.SSB_RunAfterCreat);
}

TEST(SlideShowEXE, StandardSizesFillTheSizeAndReturnToTheFirstItem) {
  TProgramSettings S;
  TSlideShowEXE W(nullptr, S);
  W.StandardSizeChange(W.StandardSize->findText("1280 x 800"));
  EXPECT_EQ(W.SWidth->value(), 1280);
  EXPECT_EQ(W.SHeight->value(), 800);
  EXPECT_EQ(W.StandardSize->currentIndex(), 0);
  EXPECT_EQ(W.StandardSize->currentText(), "<Pick a Standard Size>");
  // The last entry has no fixed numbers; it takes the size of the screen the window is on.
  W.StandardSizeChange(W.StandardSize->count() - 1); // Screen Size
  EXPECT_EQ(W.SWidth->value(), W.screen()->size().width());
  EXPECT_EQ(W.SHeight->value(), W.screen()->size().height());
}

TEST(SlideShowEXE, StripCountsNamesAndCreateButton) {
  TempDir Dir;
  TProgramSettings S;
  TSlideShowEXE W(nullptr, S);
  EXPECT_FALSE(W.BntOK->isEnabled());
  EXPECT_EQ(W.TxtFiles->text(), "0 image(s)");
  WriteBluePng(Dir.file("a.png"), 300, 200);
  WriteBluePng(Dir.file("b.png"), 20, 40);
  WriteFile(Dir.file("broken.png"), "not a picture");
  // The unreadable file sits in the middle, so a strip that skipped it would shift the index of
  // b.png and the removal below would hit the wrong file.
  W.addFiles({Dir.file("a.png"), Dir.file("broken.png"), Dir.file("b.png")});
  EXPECT_TRUE(W.BntOK->isEnabled());
  EXPECT_EQ(W.TxtFiles->text(), "3 image(s)");
  EXPECT_EQ(W.StripCaption(0), "a.png");
  EXPECT_EQ(W.StripCaption(1), ""); // no picture, no name, still listed
  EXPECT_EQ(W.Files().size(), 3);
  EXPECT_EQ(W.ImgMView1->SelectedImage(), 0);
  EXPECT_FALSE(W.ImgView1->pixmap().isNull()); // the cover preview of the selection
  W.ImgMView1->SetSelectedImage(1);
  W.BntRemoveClick();
  EXPECT_EQ(W.Files(), QStringList({Dir.file("a.png"), Dir.file("b.png")}));
  W.BntClearClick();
  EXPECT_FALSE(W.BntOK->isEnabled());
  EXPECT_TRUE(W.ImgView1->pixmap().isNull());

  QFont F(QStringLiteral("Verdana"));
  F.setPointSize(9);
  const QFontMetrics M(F);
  EXPECT_EQ(TSlideShowEXE::StripName("a.jpg", M), "a.jpg");
  // The font decides where the name is cut, so the test checks the dots and the pixel width, not
  // the exact text.
  const QString Long = TSlideShowEXE::StripName("a very long name of a holiday photo taken at dawn.jpg", M);
  EXPECT_TRUE(Long.endsWith("..."));
  EXPECT_LE(M.horizontalAdvance(Long), 110);
  EXPECT_LE(M.horizontalAdvance(Long), 104);
}

TEST(SlideShowEXE, StripScrolls200PixelsANotchAndTakesTheFocusOnHover) {
  TempDir Dir;
  TProgramSettings S;
  TSlideShowEXE W(nullptr, S);
  WriteBluePng(Dir.file("a.png"), 30, 20);
  QStringList Files;
  // Twenty-four entries make the strip much wider than its viewport; the wheel steps below need at
  // least 600 pixels of room.
  for (int I = 0; I < 24; ++I)
    Files << Dir.file("a.png");
  W.addFiles(Files);
  W.show();
  // A widget reports focus only in the active window, so without this the hover check would fail
  // for the wrong reason.
  ASSERT_TRUE(ForceForegroundWindow(&W));
  // The focus starts elsewhere, so that the hover has something to change.
  W.BntAddFile->setFocus();
  QWidget *Port = W.ImgMView1->viewport();
  QMouseEvent Move(QEvent::MouseMove, QPointF(40, 40), Port->mapToGlobal(QPointF(40, 40)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Port, &Move);
  EXPECT_TRUE(W.ImgMView1->hasFocus());
  QScrollBar *Bar = W.ImgMView1->horizontalScrollBar();
  ASSERT_GT(Bar->maximum(), 700);
  const int Start = Bar->value();
  // A notch down scrolls right, up scrolls left.
  for (const auto &[Delta, Expected] : {std::pair{-120, 200}, {-240, 600}, {120, 400}}) {
    // Positions add up from Start, with 120 units to a notch: -120 gives 200, -240 adds two
    // notches for 600, and 120 goes back to 400.
    QWheelEvent E(QPointF(40, 40), Port->mapToGlobal(QPointF(40, 40)), QPoint(), QPoint(0, Delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Port, &E);
    EXPECT_EQ(Bar->value() - Start, Expected) << Delta;
  }
}

TEST(SlideShowEXE, AddFolderTakesTheFolderOwnImagesByNameWithoutCase) {
  TempDir Dir;
  for (const char *Name : {"b.JPG", "A.png", "c.txt", "d.gif"})
    WriteFile(Dir.file(Name), "x");
  // A folder with a picture extension must not be listed, nor the image inside it.
  QDir().mkpath(Dir.file("sub.jpg"));
  WriteFile(Dir.file("sub.jpg/e.jpg"), "x");
  EXPECT_EQ(TSlideShowEXE::FolderImageFiles(Dir.path(), {".JPG", ".PNG", ".GIF"}),
            QStringList({Dir.file("A.png"), Dir.file("b.JPG"), Dir.file("d.gif")}));
}

TEST(SlideShowEXE, CreateBuildsTheProgramAndReportsItsSize) {
  TempDir Dir;
  TProgramSettings S;
  // The stub is only a line of text, so the result must not be started.
  S.SSB_RunAfterCreat = false;
  TSlideShowEXE W(nullptr, S);
  QStringList Said;
  TMessager::SetAnswerHook([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
    Said << Msg;
    return mrOk;
  });
  QString Proposed, Title;
  // The proposed name and title are saved before FileName is overwritten; returning true accepts
  // the dialog.
  TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
    Proposed = D.FileName;
    Title = D.Title;
    D.FileName = Dir.file("My Trip");
    return true;
  });
  WriteBluePng(Dir.file("a.png"), 64, 48);
  WriteBluePng(Dir.file("b.png"), 48, 64);
  WriteFile(Dir.file("t.jpg"), "just some words\n");
  W.addFiles({Dir.file("a.png"), Dir.file("t.jpg"), Dir.file("b.png")});
  W.ChkUseStartupPage->setChecked(true);
  W.PageCaption->setText(" Trip: day/1? ");
  // With the stub missing, the build reports it and leaves no output file behind.
  W.FStubFile = Dir.file("missing-player");
  W.BntOK->click();
  EXPECT_EQ(Said.value(0), "vadi.db not found !");
  EXPECT_FALSE(QFileInfo::exists(Dir.file("My Trip")));

  WriteFile(Dir.file("player"), "#!player\n");
  W.FStubFile = Dir.file("player");
  // Emptied so that the count of one below covers the second click alone.
  Said.clear();
  W.BntOK->click();
  TImgFileDialog::SetTestHook(nullptr);
  TMessager::SetAnswerHook(nullptr);
  // The proposed file name is the caption with ':', '/' and '?' turned into spaces and the ends
  // trimmed, hence two spaces after "Trip". The caption stored in the file keeps those characters
  // and is only trimmed.
  EXPECT_EQ(Proposed, "Trip  day 1");
  EXPECT_EQ(Title, "Slide Show Builder"); // the builder's own caption, not the program's name
  ASSERT_EQ(Said.size(), 1);
  EXPECT_TRUE(Said[0].startsWith("Slide show file has been created successfully. (")) << Said[0].toStdString();
  // The text file named .jpg is left out by name, with its reason.
  EXPECT_TRUE(Said[0].contains("1 file(s) could not be read and were left out.\n\nt.jpg: ")) << Said[0].toStdString();
  EXPECT_GT(Said[0].section("t.jpg: ", 1).trimmed().size(), 3);
  TSSExeReader Reader(Dir.file("My Trip"));
  EXPECT_EQ(Reader.Images().size(), 2u);
  EXPECT_EQ(Reader.Settings().SS_Caption.str(), "Trip: day/1?");
  EXPECT_EQ(Reader.Images()[0].FileName, "a.jpg"); // resized: stored as JPEG
}
