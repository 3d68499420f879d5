// The contact-sheet window: adding paths, counts and pages, settings round trips, the visibility
// rules, drops, the preview and the image outputs' questions.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDrag>
#include <QListView>
#include <QMouseEvent>
#include <QThreadPool>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include "SheetFixtures.h"
#include "DesktopRecorder.h"
#include "TestUtils.h"
#include "controls/ImgDialogs.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "controls/MyMCThumbnail.h"
#include "imagecore/PxBitmap.h"
#include "platform/DropFileSource.h"
#include "platform/FileDialogs.h"
#include "platform/Messager.h"
#include "platform/Printer.h"
#include "platform/SaveFileDialog.h"
#include "tools/contactsheet/CSOptions.h"
#include "tools/contactsheet/ContactSheet.h"

using namespace twtest;
using namespace sheettest;

namespace {

// Reads one column of the top-level rows in display order, so a test can compare a whole column
// with one list. Child items are not visited, and an empty tree gives an empty list.
QStringList Column(QTreeWidget *List, int Col) {
  QStringList Out;
  for (int I = 0; I < List->topLevelItemCount(); ++I)
    Out << List->topLevelItem(I)->text(Col);
  return Out;
}

// Answers every question with Answer and records the texts.
struct TAnswers {
  QStringList Asked;
  explicit TAnswers(int Answer) {
    // The hook ignores the box's type and buttons, so Answer is returned even to a box that does
    // not offer it. It captures this, so the object must live as long as the hook is set.
    TMessager::SetAnswerHook([this, Answer](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
      Asked << Text;
      return Answer;
    });
  }
  // Clears the hook rather than restoring an earlier one. Two of these must not overlap, because
  // the end of the inner one would leave the outer one without its hook.
  ~TAnswers() { TMessager::SetAnswerHook(nullptr); }
};

} // namespace

TEST(ContactSheet, AddPathOrderFilterAndSymlinkLoops) {
  TempDir Dir;
  const QString Root = Dir.path() + u'/';
  for (const char *F : {"B", "A"})
    ASSERT_TRUE(QDir().mkpath(Root + QLatin1String(F)));
  // The names are made out of order, b10 before b2 and folder B before A, so a list kept in
  // creation order would fail the check below.
  for (const char *F : {"b10.jpg", "b2.jpg", "A/x.png", "B/y.gif", "notes.txt"})
    ASSERT_TRUE(WriteFile(Root + QLatin1String(F), "x"));
  // The link inside A points back at the root. A walk that followed it would meet the same files
  // again and again, which the exact four-row list below rules out.
  ASSERT_TRUE(QFile::link(Root, Root + QStringLiteral("A/loop")));
  TContactSheet W(nullptr, nullptr, Dir.path());
  W.AddPath(Dir.path());
  // Neither path may give a row: the first exists but is not a picture, the second has a picture's
  // suffix but does not exist.
  W.AddPath(Root + QStringLiteral("notes.txt"));
  W.AddPath(Root + QStringLiteral("missing.jpg"));
  W.UpdateCounts();
  // Files in sub-folders come before the root's own. Digits compare as numbers, so b2 precedes
  // b10, where a plain character comparison would put b10 first because '1' sorts before '2'.
  EXPECT_EQ(Column(W.InputList, 1), QStringList({"x.png", "y.gif", "b2.jpg", "b10.jpg"}));
  EXPECT_EQ(Column(W.InputList, 0), QStringList({"1", "2", "3", "4"}));
  EXPECT_EQ(Column(W.InputList, 2)[0], Root + QStringLiteral("A/"));
  EXPECT_TRUE(W.windowTitle().endsWith(QStringLiteral(" - 4 file(s)")));

  // Removing items 2 and 3 renumbers the rest.
  W.InputList->topLevelItem(1)->setSelected(true);
  // Indexes 1 and 2 are y.gif and b2.jpg. What stays is x.png and b10.jpg, whose numbers must
  // close up from 1 and 4 to 1 and 2.
  W.InputList->topLevelItem(2)->setSelected(true);
  W.BntRemoveClick();
  EXPECT_EQ(Column(W.InputList, 0), QStringList({"1", "2"}));
  EXPECT_EQ(Column(W.InputList, 1), QStringList({"x.png", "b10.jpg"}));

  // A dropped URI list adds those files.
  W.DropFiles({Root + QStringLiteral("b2.jpg")});
  // b2.jpg was removed above, so it can be added again. It lands after b10.jpg: later additions
  // are appended, not sorted into the existing rows.
  EXPECT_EQ(Column(W.InputList, 1).last(), QStringLiteral("b2.jpg"));
}

TEST(ContactSheet, CountsAndPages) {
  TempDir Dir;
  // 49 is one full 7 x 7 page. It takes two pages with the default grid and exactly one with the
  // grid set below, so a count that added a page on exact division would show.
  for (int I = 0; I < 49; ++I)
    ASSERT_TRUE(WriteFile(Dir.file(QStringLiteral("f%1.jpg").arg(I)), "x"));
  TContactSheet W(nullptr, nullptr, Dir.path());
  W.AddPath(Dir.path());
  W.UpdateCounts();
  EXPECT_EQ(W.TotalPage->text(), QStringLiteral("2 page(s)"));
  // Stops the test if the second entry is missing, since its text is read next. List positions
  // start at 0 but the labels at 1, so item 1 reads "2 / 2".
  ASSERT_EQ(W.PageList->count(), 2);
  EXPECT_EQ(W.PageList->itemText(1), QStringLiteral("2 / 2"));
  EXPECT_EQ(W.FileNumber->text(), QStringLiteral("Input List: 49 file(s) , 2 page(s)"));
  // There is no UpdateCounts call after these two changes: the spin boxes themselves must bring
  // the page list up to date, 49 files over 7 x 7 cells giving one page.
  W.ThumbCols->setValue(7);
  W.ThumbRows->setValue(7);
  EXPECT_EQ(W.PageList->count(), 1);
}

TEST(ContactSheet, SettingsComeBackFromTheirFileAndTheRulesShowRows) {
  TempDir Dir;
  {
    // This window is destroyed at the end of the block, before another is built on the same
    // folder, so the second one has to start from what the first one saved.
    TContactSheet W(nullptr, nullptr, Dir.path());
    EXPECT_EQ(W.HeaderCenter->text(), QStringLiteral("($3)"));
    EXPECT_EQ(W.FooterRight->text(), QStringLiteral("Page: ($1) / ($2)"));
    // An emptied field must stay empty after loading and not fall back to its default "($3)",
    // which is why the default is checked first.
    W.HeaderCenter->clear();
    W.SheetWidth->setValue(2000);
    W.JpegQuality->setCurrentText(QStringLiteral("ab"));
    W.OutputFolder->setText(QStringLiteral("  /tmp/out  "));
    // Applying also tidies the controls: a quality that is not a number goes back to 90, and the
    // folder loses its outer blanks and gains a closing slash.
    ASSERT_TRUE(W.ApplySettings(false));
    EXPECT_EQ(W.JpegQuality->currentText(), QStringLiteral("90"));
    EXPECT_EQ(W.OutputFolder->text(), QStringLiteral("/tmp/out/"));
  }
  TContactSheet Again(nullptr, nullptr, Dir.path());
  EXPECT_TRUE(Again.HeaderCenter->text().isEmpty());
  EXPECT_EQ(Again.SheetWidth->value(), 2000);
  EXPECT_EQ(Again.OutputFolder->text(), QStringLiteral("/tmp/out/"));

  // Visibility by output kind and format.
  const struct {
    // Create and Format are the inputs; the three flags after them are the controls expected to
    // show. The last row uses format 1, which shows the quality when creating, to prove that
    // printing hides it whatever the format.
    bool Create;
    int Format;
    bool Quality, Folder, Print;
  } Rules[] = {{true, 0, true, false, false}, {true, 1, true, true, false}, {true, 4, false, true, false},
               {false, 1, false, false, true}};
  for (const auto &R : Rules) {
    // Adding 10 for the create rows keeps the traces apart: 10, 11 and 14 for creating, 1 for
    // printing.
    SCOPED_TRACE(R.Format + (R.Create ? 10 : 0));
    (R.Create ? Again.ChkCreate : Again.ChkPrint)->setChecked(true);
    Again.Output_Format->setCurrentIndex(R.Format);
    // The window is not shown in this test, so isVisible would be false for every control.
    // isVisibleTo tells whether the control would show once Page2 does.
    EXPECT_EQ(Again.JpegQuality->isVisibleTo(Again.Page2), R.Quality);
    EXPECT_EQ(Again.ChkSaveInSameFolder->isVisibleTo(Again.Page2), R.Folder);
    EXPECT_EQ(Again.PrintList->isVisibleTo(Again.Page2), R.Print);
    EXPECT_EQ(Again.BntOK->text(), R.Create ? QStringLiteral("Create") : QStringLiteral("Print"));
  }
  // A sheet too small: S09 and no layout.
  TAnswers Answers(mrOk);
  // The hook is set just before this, so the list of questions holds nothing from the loop above.
  // The refusal must come as a single message and a false result.
  Again.SheetWidth->setValue(100);
  EXPECT_FALSE(Again.ApplySettings(true));
  EXPECT_EQ(Answers.Asked, QStringList{"Sheet size is too small based on other settings."});
  EXPECT_EQ(Again.Pages->currentWidget(), Again.Page2);
}

TEST(ContactSheet, PreviewRedrawsOnlyOnChange) {
  TempDir Dir;
  ASSERT_TRUE(MakeSolid(Dir.file(QStringLiteral("a.png")), 40, 30, qRgb(255, 0, 0)));
  TContactSheet W(nullptr, nullptr, Dir.path());
  W.AddPath(Dir.path());
  W.UpdateCounts();
  W.Pages->setCurrentWidget(W.Page3);
  // The timer's handler is called directly, so the test does not wait for a tick. Page3 is made
  // current first, as it is when a user looks at the preview.
  W.PreviewTimerTimer();
  EXPECT_EQ(W.ImgPreview->PxBitmap()->GetWidth(), 1275);
  EXPECT_EQ(W.FCurrentPage, 0);
  // Emptying the bitmap by hand makes a redraw detectable: a handler that drew again would fill
  // it, so finding it still empty proves that the unchanged page was skipped.
  W.ImgPreview->PxBitmap()->FreeImage(true);
  W.PreviewTimerTimer(); // nothing changed: no redraw
  EXPECT_TRUE(W.ImgPreview->PxBitmap()->IsEmpty());
  W.ApplySettings(false);
  W.SheetWidth->setValue(1000);
  // The new width has to be applied before the handler runs. The preview is drawn at the sheet's
  // own size, so its bitmap becomes 1000 pixels wide instead of 1275.
  W.ApplySettings(false);
  W.PreviewTimerTimer();
  EXPECT_EQ(W.ImgPreview->PxBitmap()->GetWidth(), 1000);
}

TEST(ContactSheet, ImageOutputAsksOnceAndNoWritesNothing) {
  TempDir Dir;
  // Neither "out" nor "deeper" exists yet, so the first run has to ask about the folder and then
  // make both levels.
  const QString Out = Dir.path() + QStringLiteral("/out/deeper/");
  for (int I = 0; I < 3; ++I)
    ASSERT_TRUE(MakeSolid(Dir.file(QStringLiteral("p%1.png").arg(I)), 40, 30, qRgb(0, 0, 255)));
  TContactSheet W(nullptr, nullptr, Dir.path());
  TRecordedDesktop Desk;
  W.AddPath(Dir.path());
  W.UpdateCounts();
  // One cell a page turns the three pictures into three sheets, and the "#" of the name pattern
  // becomes the page number, from Sheet_1 to Sheet_3.
  W.ThumbCols->setValue(1);
  W.ThumbRows->setValue(1);
  W.Output_Format->setCurrentIndex(4);
  // click() emits clicked, which setChecked does not, so handlers tied to a real click run too.
  // The test before it keeps a box that is already ticked from being unticked.
  if (!W.ChkSaveInSameFolder->isChecked())
    W.ChkSaveInSameFolder->click(); // as the user ticks it
  W.OutputFolder->setText(Out);
  W.FilenameList->setCurrentText(QStringLiteral("Sheet_#"));
  {
    TAnswers Yes(mrYes); // the missing folder is made with its parents
    W.BntOKClick();
    // One question comes before the work, about the missing folder, and one message after it.
    // Overwriting is not asked about because no target exists yet.
    EXPECT_EQ(Yes.Asked.size(), 2) << Yes.Asked.join('|').toStdString();
    EXPECT_TRUE(Yes.Asked.last() == QStringLiteral("Created successfully!"));
  }
  for (int I = 1; I <= 3; ++I)
    EXPECT_TRUE(QFile::exists(Out + QStringLiteral("Sheet_%1.png").arg(I)));
  // Three files were written, yet the desktop is asked once, for the folder and not for each file.
  EXPECT_EQ(Desk->Methods, QStringList{"ShowFolders"});
  EXPECT_EQ(Desk->Items, QList<QStringList>{{Out}});
  // The last target exists (the others removed): asked once, No writes nothing.
  QFile::remove(Out + QStringLiteral("Sheet_1.png"));
  // With Sheet_3.png alone left, a check of just the first target would miss the clash. The
  // targets must all be looked at before writing starts, or No would come after Sheet_1 and
  // Sheet_2 were made.
  QFile::remove(Out + QStringLiteral("Sheet_2.png"));
  ASSERT_TRUE(WriteFile(Out + QStringLiteral("Sheet_3.png"), "keep"));
  {
    TAnswers No(mrNo);
    W.BntOKClick();
    // A count of one also shows that no success message follows a refusal.
    EXPECT_EQ(No.Asked.size(), 1);
    EXPECT_TRUE(No.Asked[0].contains(QStringLiteral("Sheet_3.png")));
  }
  EXPECT_FALSE(QFile::exists(Out + QStringLiteral("Sheet_1.png")));
  EXPECT_EQ(ReadFile(Out + QStringLiteral("Sheet_3.png")), QByteArray("keep"));
}

// The output folder's "..." shows its caption; "Open Output Folder When Done" says so when no
// file manager can open the folder.
TEST(ContactSheet, OutputFolderButtonAndOpeningTheFolderWhenDone) {
  TempDir Dir;
  const QString Out = Dir.path() + QStringLiteral("/out/");
  // The folder is made beforehand, so no question about creating it mixes with the two messages
  // expected at the end.
  QDir().mkpath(Out);
  ASSERT_TRUE(MakeSolid(Dir.file(QStringLiteral("p.png")), 40, 30, qRgb(0, 0, 255)));
  TContactSheet W(nullptr, nullptr, Dir.path());
  W.AddPath(Dir.path());
  W.UpdateCounts();
  W.Output_Format->setCurrentIndex(1);
  if (!W.ChkSaveInSameFolder->isChecked())
    W.ChkSaveInSameFolder->click(); // as the user ticks it
  // The window has to be really shown here, since isVisible below depends on its parents as well
  // and the OK button is clicked with the mouse.
  W.show();
  W.Pages->setCurrentWidget(W.Page2);
  ASSERT_TRUE(W.BntFolder->isVisible());
  EXPECT_EQ(W.BntFolder->text(), QStringLiteral("..."));
  W.OutputFolder->setText(Out);
  if (!W.OpenWhenDone->isChecked())
    W.OpenWhenDone->click(); // as the user ticks it
  TRecordedDesktop Desk;
  Desk->FileManager = false; // and no application opens folders
  TAnswers Ok(mrOk);
  QTest::mouseClick(W.BntOK, Qt::LeftButton);
  // The order matters: the output is reported as done first, and the failure to open the folder
  // comes as a separate message that names it.
  EXPECT_EQ(Ok.Asked, (QStringList{QStringLiteral("Created successfully!"),
                                   QStringLiteral("No file manager is available to open the folder \"%1\".").arg(Out)}));
  EXPECT_TRUE(Desk->Opened.isEmpty());
}

TEST(ContactSheet, PrintsFirstOrAllPagesToPdf) {
  TempDir Dir;
  for (int I = 0; I < 5; ++I)
    ASSERT_TRUE(MakeSolid(Dir.file(QStringLiteral("p%1.png").arg(I)), 40, 30, qRgb(0, 120, 0)));
  TContactSheet W(nullptr, nullptr, Dir.path());
  W.AddPath(Dir.path());
  // With one cell a page the five pictures make five pages, which lets the PDF's page count tell
  // "first page" from "all pages".
  W.ThumbCols->setValue(1);
  W.ThumbRows->setValue(1);
  W.UpdateCounts();
  if (!W.ChkPrint->isChecked())
    W.ChkPrint->click(); // as the user ticks it
  TPrinter *P = Printer();
  const QStringList Names = P->Printers();
  // The PDF printer is looked up by name because its position depends on the printers the machine
  // has.
  P->SetPrinterIndex(int(Names.indexOf(QString::fromLatin1(TPrinter::PdfPrinterName))));
  // Index 0 of PrintList prints the first page and index 1 all of them, so the PDFs must have 1
  // and 5 pages.
  for (const auto &[Index, Pages] : {std::pair{0, 1}, std::pair{1, 5}}) {
    const QString Pdf = Dir.file(QStringLiteral("print%1.pdf").arg(Index));
    // The hook gives the output file's name in place of a question. It is taken off after each
    // print, so each round writes to its own file.
    TPrinter::SetOutputFileHook([Pdf] { return Pdf; });
    W.PrintList->setCurrentIndex(Index);
    W.BntOKClick();
    TPrinter::SetOutputFileHook(nullptr);
    QProcess Info;
    // Needs the pdfinfo program on the machine. If it cannot start, the text is empty and both
    // checks below fail.
    Info.start(QStringLiteral("pdfinfo"), {Pdf});
    Info.waitForFinished(60000);
    const QString Text = QString::fromUtf8(Info.readAllStandardOutput());
    // The word boundary keeps an expected 1 from matching a count such as 10 or 15. pdfinfo prints
    // the document's properties, not its page text, so the title checked next comes from those
    // properties.
    EXPECT_TRUE(Text.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(Pages)))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Tallowick Image Viewer - Contact Sheet Builder"))) << Text.toStdString();
  }
}

TEST(ContactSheet, SettingsButtonsSaveLoadAndReset) {
  TempDir Dir;
  const QString File = Dir.file(QStringLiteral("mine.cssf")), Again = Dir.file(QStringLiteral("again.cssf"));
  TContactSheet W(nullptr, nullptr, Dir.path());
  // Each value set here differs from the default, so that the reset and the load further down both
  // make a change that can be seen.
  W.SheetWidth->setValue(2000);
  W.ThumbCols->setValue(4);
  W.HeaderCenter->clear();
  W.CaptionText->setPlainText(QStringLiteral("($SN)\nline 2"));
  W.Output_Format->setCurrentIndex(3);
  // A font with its colour, and a panel colour, through their dialogs.
  SetFontDialogHook([](QFont &F, TColor &C) {
    // The hooks play the dialogs: they write the choice through the references, and returning true
    // means it was accepted.
    F = QFont(QStringLiteral("DejaVu Serif"));
    F.setPointSize(20);
    F.setItalic(true);
    C = RGB(10, 20, 30);
    return true;
  });
  SetColorDialogHook([](QColor &C) {
    C = QColor(1, 2, 3);
    return true;
  });
  QList<QToolButton *> FontButtons;
  // The font buttons are found by their caption. Taking the first as the header's relies on the
  // order in which findChildren returns them, and the size check guards the index.
  for (QToolButton *B : W.Page2->findChildren<QToolButton *>())
    if (B->text() == QStringLiteral("Font"))
      FontButtons << B;
  ASSERT_EQ(FontButtons.size(), 3);
  FontButtons[0]->click(); // the header's
  W.SheetBackground->click();
  SetFontDialogHook(nullptr);
  SetColorDialogHook(nullptr);

  TSaveDialogRequest Asked;
  QString SaveAs = File;
  // SaveAs is captured by reference, so changing the variable later redirects the next save
  // without a new hook. The hook also refers to locals and must be cleared before they go.
  SetSaveDialogHook([&](const TSaveDialogRequest &R) {
    Asked = R;
    return SaveAs;
  });
  W.BntSave->click();
  EXPECT_EQ(Asked.Filters, QStringList{"Contact Sheet Settings File (*.cssf)"});
  EXPECT_EQ(Asked.DefaultSuffix, QStringLiteral("cssf"));
  ASSERT_TRUE(QFile::exists(File));
  {
    TAnswers Ok(mrOk);
    W.BntReset->click();
    EXPECT_EQ(Ok.Asked, QStringList{"Load default settings?"});
  }
  // The reset is checked before loading. Otherwise values still standing in the controls could
  // pass for values read from the file.
  EXPECT_EQ(W.SheetWidth->value(), 1275);
  EXPECT_EQ(W.HeaderCenter->text(), QStringLiteral("($3)"));
  EXPECT_EQ(W.HeaderFontStyle->property("FontName").toString(), QStringLiteral("Arial"));

  SetOpenDialogHook([&](const TOpenDialogRequest &) { return QStringList{File}; });
  W.BntLoad->click();
  SetOpenDialogHook(nullptr);
  EXPECT_EQ(W.SheetWidth->value(), 2000);
  EXPECT_EQ(W.ThumbCols->value(), 4);
  EXPECT_TRUE(W.HeaderCenter->text().isEmpty());
  // The caption contains a line break, which has to survive being written to the settings file and
  // read back.
  EXPECT_EQ(W.CaptionText->toPlainText(), QStringLiteral("($SN)\nline 2"));
  EXPECT_EQ(W.Output_Format->currentIndex(), 3);
  EXPECT_EQ(W.Output_Format->itemText(5), QStringLiteral("TIFF  Images")); // two blanks, as translations key it
  EXPECT_EQ(W.HeaderFontStyle->property("FontName").toString(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(W.HeaderFontStyle->property("FontSize").toInt(), 20);
  EXPECT_EQ(W.HeaderFontStyle->property("FontStyle").toInt(), int(fsItalic));
  EXPECT_EQ(W.HeaderFontStyle->property("FontColor").toInt(), int(RGB(10, 20, 30)));
  EXPECT_EQ(W.SheetBackground->property("TColor").toInt(), int(RGB(1, 2, 3)));

  // Saved again after loading: the same bytes. An existing file is asked about; Cancel keeps it.
  SaveAs = Again;
  W.BntSave->click();
  // Comparing bytes covers every stored setting, including those not checked one by one: a value
  // lost or altered by loading would make the second file differ.
  EXPECT_EQ(ReadFile(Again), ReadFile(File));
  ASSERT_TRUE(WriteFile(Again, "keep"));
  {
    TAnswers Cancel(mrCancel);
    // The save hook still returns the same path, so the overwrite question comes from the window
    // after a name is chosen, and Cancel must leave the file's bytes alone.
    W.BntSave->click();
    EXPECT_EQ(Cancel.Asked, QStringList{"Do you want to overwrite this file?"});
  }
  EXPECT_EQ(ReadFile(Again), QByteArray("keep"));
  SetSaveDialogHook(nullptr);
}

TEST(ContactSheet, PreviewPansWithTheHandsAndTheWheel) {
  TempDir Dir;
  ASSERT_TRUE(MakeSolid(Dir.file(QStringLiteral("a.png")), 40, 30, qRgb(255, 0, 0)));
  TContactSheet W(nullptr, nullptr, Dir.path());
  W.AddPath(Dir.path());
  W.UpdateCounts();
  W.show();
  // A fixed monitor size makes the layout independent of the screen the test runs on.
  W.ApplyScreenLayout(QSize(1280, 1024));
  W.Pages->setCurrentWidget(W.Page3);
  W.PreviewTimerTimer();
  TImgView *V = W.ImgPreview;
  ASSERT_EQ(V->Zoom(), 100);
  // The sheet at 100 percent must be larger than the view, or there would be nothing to pan and
  // the offsets below could not be reached.
  ASSERT_LT(W.FitZoom(), 100);
  EXPECT_EQ(V->CursorNumber(), 1225);
  // A right press starts the drag with the closed hand; the sheet follows the cursor.
  const auto Send = [V](QEvent::Type Type, QPoint P) {
    // Qt's button state describes the moment after the event: the right button is down after the
    // press and no longer after the release. Mouse events of a scroll area go to its viewport,
    // hence the receiver.
    QMouseEvent E(Type, P, V->viewport()->mapToGlobal(P), Qt::RightButton,
                  Type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, {});
    QCoreApplication::sendEvent(V->viewport(), &E);
  };
  Send(QEvent::MouseButtonPress, QPoint(200, 200));
  EXPECT_TRUE(W.PreviewDragging());
  EXPECT_EQ(V->CursorNumber(), 1782);
  W.PreviewMouseMove(150, 120);
  // The cursor went from (200, 200) to (150, 120), so the view moves on by 200 - 150 = 50 and 200
  // - 120 = 80.
  EXPECT_EQ(V->ViewX(), 50);
  EXPECT_EQ(V->ViewY(), 80);
  Send(QEvent::MouseButtonRelease, QPoint(150, 120));
  EXPECT_FALSE(W.PreviewDragging());
  EXPECT_EQ(V->CursorNumber(), 1225);
  W.PreviewMouseMove(10, 10);
  // After the release a move must have no effect, so the offset stays at 50.
  EXPECT_EQ(V->ViewX(), 50);
  // One wheel notch: 100 pixels.
  QWheelEvent Down(QPointF(100, 100), V->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(V->viewport(), &Down);
  // An angle delta of -120 is one notch towards the user: 80 from the drag plus 100 gives 180.
  EXPECT_EQ(V->ViewY(), 180);
  // Fitted: the default cursor and no drag.
  W.BntFit->click();
  EXPECT_EQ(V->Zoom(), W.FitZoom());
  EXPECT_EQ(V->CursorNumber(), 0);
  W.PreviewMouseDown(10, 10);
  EXPECT_FALSE(W.PreviewDragging());
}

TEST(ContactSheet, ScreenSizesAndReducedLayouts) {
  TempDir Dir;
  TContactSheet W(nullptr, nullptr, Dir.path());
  W.show();
  const struct {
    // The 1024 x 600 monitor still has room for the full width of 900 but loses the label as well,
    // so a low height alone is enough for the reduced layout.
    QSize Monitor, Window;
    bool SeparateLabel;
  } Cases[] = {{{1280, 1024}, {900, 600}, true}, {{800, 600}, {800, 520}, false}, {{1024, 600}, {900, 520}, false}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Monitor.width() * 10000 + C.Monitor.height());
    // The same window goes through the cases in turn, so a layout must also undo the one before:
    // the width grows back from 800 to 900 in the last case.
    W.ApplyScreenLayout(C.Monitor);
    EXPECT_EQ(W.size(), C.Window);
    QLabel *Separate = nullptr;
    for (QLabel *L : W.Page2->findChildren<QLabel *>())
      if (L->text() == QStringLiteral("Separated by Folders:"))
        Separate = L;
    ASSERT_TRUE(Separate);
    // isHidden reports whether the label itself was hidden, whichever page is current, while
    // isVisible would also depend on its parents.
    EXPECT_EQ(Separate->isHidden(), !C.SeparateLabel);
  }
}

TEST(ContactSheet, SourceListDragsItsSelectionAndShowsThumbnails) {
  TempDir Dir;
  for (const char *F : {"a.png", "b.png", "c.png"})
    ASSERT_TRUE(MakeSolid(Dir.file(QLatin1String(F)), 400, 300, qRgb(0, 0, 255)));
  TContactSheet W(nullptr, nullptr, Dir.path());
  W.OpenSourceFolder(Dir.path());
  W.show();
  ASSERT_EQ(W.ShellList->Count(), 3);
  W.ShellList->SelectRow(0, true);
  // Row 1 is left out, so a drag that took the whole list, or just the row under the mouse, would
  // fail the check on the dragged files.
  W.ShellList->SelectRow(2, true);
  // The drag carries the selection as a file list; dropped on the input list it adds those files.
  QStringList Dragged;
  // Replaces the drag's own blocking loop, which would wait for a real mouse. The enter and drop
  // events are sent by hand with the drag's data while that data still exists.
  W.DropFileSource1->DragRunner = [&](QDrag &Drag) {
    for (const QUrl &U : Drag.mimeData()->urls())
      Dragged << U.toLocalFile();
    QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, Drag.mimeData(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(W.InputList->viewport(), &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, Drag.mimeData(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(W.InputList->viewport(), &Drop);
    return Qt::CopyAction;
  };
  QWidget *Port = W.ShellList->ActiveView()->viewport();
  const QPoint From = W.ShellList->RowRect(0).center();
  // The press lands on a row that is already selected and must not reduce the selection to that
  // row, because the drag starts from it.
  QMouseEvent Press(QEvent::MouseButtonPress, From, Port->mapToGlobal(From), Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(Port, &Press);
  // 40 pixels is well past Qt's usual start distance for a drag, so one move is enough. The events
  // are sent synchronously, so Dragged is filled when sendEvent returns.
  const QPoint To = From + QPoint(40, 0);
  QMouseEvent Move(QEvent::MouseMove, To, Port->mapToGlobal(To), Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(Port, &Move);
  const QString Root = Dir.path() + u'/';
  EXPECT_EQ(Dragged, QStringList({Root + "a.png", Root + "c.png"}));
  EXPECT_EQ(Column(W.InputList, 1), QStringList({"a.png", "c.png"}));

  // "Thumbnail View": the files' pictures in 105 x 135 cells.
  W.TumbnailsButton->click();
  EXPECT_EQ(W.ShellList->ViewStyle(), vsIcon);
  EXPECT_EQ(W.ShellList->IconView()->gridSize(), QSize(105, 135));
  QThreadPool *Pool = W.findChild<QThreadPool *>();
  ASSERT_TRUE(Pool);
  // Thumbnails are made on the window's own pool. The wait lets the workers finish, and
  // processEvents then handles what they posted to this thread, before ThumbReady is read.
  Pool->waitForDone();
  QCoreApplication::processEvents();
  for (int Row = 0; Row < 3; ++Row) {
    const TMyMCThumbnail *R = W.ShellList->Model()->Record(Row);
    EXPECT_TRUE(R->ThumbReady);
    TPxBitmap *P = W.ShellList->Model()->Pictures().Picture(*R);
    ASSERT_TRUE(P);
    // A 400 x 300 picture fitted into 100 x 90 is limited by its width: a quarter of its size, 100
    // x 75.
    EXPECT_TRUE(P->GetWidth() > 0 && P->GetWidth() <= 100 && P->GetHeight() <= 90) << Row;
  }
}

TEST(ContactSheet, FolderRowButtonsShowTheirIcons) {
  TempDir Dir;
  TContactSheet W(nullptr, nullptr, Dir.path());
  // A missing icon gives a null pixmap, so asking at the button's own icon size shows whether
  // there is something to draw.
  for (QToolButton *B : {W.BntSourceFolder, W.ParentButton, W.IconListButton, W.DetailsButton,
                         W.TumbnailsButton, W.RefreshButton})
    EXPECT_FALSE(B->icon().pixmap(B->iconSize()).isNull()) << B->objectName().toStdString();
}
