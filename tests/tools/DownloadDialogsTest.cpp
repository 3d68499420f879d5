// The download's small dialogs: the duplicate-name question (its answers, Escape, the
// information mode, missing files) and the template list editor (add, edit, remove, move,
// cancelled input, the text handed back only when changed).

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "TestUtils.h"
#include "tools/download/DuplicateNameWin.h"
#include "tools/download/FileTemplateWin.h"

using twtest::TempDir;
using twtest::WriteFile;

TEST(DownloadDialogs, DuplicateQuestionAnswersAndEscape) {
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("in/IMG_0001.JPG"), QByteArray(2048, 'a')));
  ASSERT_TRUE(WriteFile(D.file("out/IMG_0001.JPG"), QByteArray(10, 'b')));
  const struct {
    QRadioButton *TDuplicateNameWin::*Choice;
    int Result;
  } Cases[] = {{&TDuplicateNameWin::RD1, 1}, {&TDuplicateNameWin::RD2, 2}, {&TDuplicateNameWin::RD3, 3}};
  for (const auto &C : Cases) {
    TDuplicateNameWin W(nullptr);
    W.IncomingPath = D.file("in/IMG_0001.JPG");
    W.ExistingPath = D.file("out/IMG_0001.JPG");
    W.FormShow();
    EXPECT_EQ(W.Filename1->text(), u"IMG_0001.JPG");
    EXPECT_EQ(W.Filename2->text(), u"IMG_0001.JPG");
    EXPECT_NE(W.FileSize1->text(), W.FileSize2->text());
    (W.*C.Choice)->setChecked(true);
    W.BntOK->click();
    EXPECT_EQ(W.Result, C.Result);
    EXPECT_EQ(W.result(), int(QDialog::Accepted));
  }
  // Escape is "cancel the run" (0), whatever was chosen.
  TDuplicateNameWin W(nullptr);
  W.IncomingPath = D.file("in/IMG_0001.JPG");
  W.ExistingPath = D.file("out/IMG_0001.JPG");
  W.FormShow();
  W.RD2->setChecked(true);
  QKeyEvent Esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&W, &Esc);
  EXPECT_EQ(W.Result, 0);
  EXPECT_EQ(W.result(), int(QDialog::Rejected));
}

TEST(DownloadDialogs, InformationModeAndMissingFiles) {
  TempDir D;
  ASSERT_TRUE(WriteFile(D.file("a.jpg"), QByteArray(100, 'a')));
  TDuplicateNameWin W(nullptr);
  W.Tag = 1;
  W.IncomingPath = D.file("a.jpg");
  W.ExistingPath = D.file("gone.jpg");
  W.FormShow();
  EXPECT_EQ(W.windowTitle(), u"File Information");
  EXPECT_FALSE(W.GroupBox1->isVisibleTo(&W));
  EXPECT_FALSE(W.BntOK->isVisibleTo(&W));
  EXPECT_EQ(W.BntCancel->text(), u"OK");
  // A missing incoming file shows "(None)".
  TDuplicateNameWin M(nullptr);
  M.IncomingPath = D.file("missing.jpg");
  M.FormShow();
  EXPECT_EQ(M.Filename1->text(), u"(None)");
}

TEST(DownloadDialogs, TemplateListEditing) {
  TFileTemplateWin W(QStringLiteral("A_####\nB_$Y\nC_$F"), 1);
  QStringList Answers;
  bool Accept = true;
  W.InputBox = [&](const QString &, const QString &, QString &V) {
    V = Answers.isEmpty() ? V : Answers.takeFirst();
    return Accept;
  };
  EXPECT_EQ(W.SelectedIndex(), 1);
  EXPECT_TRUE(W.BntExUp->isEnabled());
  // Cancelled or empty input changes nothing.
  Accept = false;
  W.BntAddClick();
  Accept = true;
  Answers = {QStringLiteral("   ")};
  W.BntAddClick();
  EXPECT_EQ(W.TemplateList->count(), 3);
  EXPECT_FALSE(W.Changed);
  Answers = {QStringLiteral(" D_## ")};
  W.BntAddClick();
  EXPECT_EQ(W.TemplateList->item(3)->text(), u"D_##");
  EXPECT_EQ(W.SelectedIndex(), 3);
  EXPECT_FALSE(W.BntExDn->isEnabled());
  W.Move(-1);
  W.Move(-1);
  EXPECT_EQ(W.SelectedIndex(), 1);
  Answers = {QStringLiteral("E")};
  W.BntEditClick();
  W.TemplateList->setCurrentRow(0);
  W.BntRemoveClick();
  W.Move(-1); // the top one: nothing
  W.BntOKClick();
  EXPECT_EQ(W.OKTag, 1);
  EXPECT_EQ(W.ListText, QStringLiteral("E\nB_$Y\nC_$F"));
  // Unchanged: the text stays empty so the caller keeps its own.
  TFileTemplateWin Same(QStringLiteral("A\nB"), 0);
  Same.BntOKClick();
  EXPECT_FALSE(Same.Changed);
  EXPECT_TRUE(Same.ListText.isEmpty());
}
