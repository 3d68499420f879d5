/*
 * Follows a translated text from the bytes of a language file to the window that shows it. Parsing
 * yields entries of form, component, property and text, and is all or nothing: one bad line
 * refuses the whole text and is reported by number. Applying is lenient: it finds objects by name
 * within one form, skips what does not fit and returns how many texts it set. The class with
 * Q_OBJECT is defined in this source file, which is why the moc output is included at the end.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include "TestUtils.h"
#include "platform/Translation.h"
#include "platform/base/AnsiString.h"
#include "platform/base/Component.h"

namespace {

// A string collection as the windows keep them: published 8-bit texts.
class TTexts : public TComponent {
  Q_OBJECT
  Q_PROPERTY(AnsiString S01 READ S01 WRITE SetS01)
  Q_PROPERTY(qint32 Count MEMBER Count)

public:
  using TComponent::TComponent;
  AnsiString S01() const { return F01; }
  void SetS01(const AnsiString &V) { F01 = V; }
  // Published like the texts but a number, so applying a language file has to leave it at 3.
  qint32 Count = 3;

private:
  AnsiString F01 = "Restart";
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failure is
// therefore recorded, yet the test goes on with whatever F holds.
TLanguageFile Parse(const QByteArray &Text) {
  TLanguageFile F;
  int Line = 0;
  QString Reason;
  EXPECT_TRUE(ParseLanguageText(Text, F, Line, Reason)) << Reason.toStdString();
  return F;
}

} // namespace

TEST(Translation, ParsesKeysCommentsAndEscapes) {
  // Mixes a byte order mark, both kinds of line end and padding around key and text. The mark has
  // to be dropped first, or the comment line would not begin with "#".
  const TLanguageFile F = Parse("\xEF\xBB\xBF# German\r\n"
                                "\n"
                                "  MainWin.FileMenu.Caption = Datei  \r\n"
                                "MainWin.Caption=Bildbetrachter\n"
                                "MainWin.Texts.S01 = Zeile 1\\nZeile 2 \\\\ \\t = gleich\n");
  ASSERT_EQ(F.Entries.size(), 3u);
  EXPECT_EQ(F.Entries[0].Form, "MainWin");
  EXPECT_EQ(F.Entries[0].Component, "FileMenu");
  EXPECT_EQ(F.Entries[0].Property, "Caption");
  EXPECT_EQ(F.Entries[0].Text, "Datei");
  EXPECT_TRUE(F.Entries[1].Component.isEmpty());
  EXPECT_EQ(F.Entries[1].Text, "Bildbetrachter");
  // "\n" and "\\" are escapes; any other backslash stays, and "=" may occur in the text.
  EXPECT_EQ(F.Entries[2].Text, "Zeile 1\nZeile 2 \\ \\t = gleich");
}

TEST(Translation, DamagedTextIsRefusedWholeNamingItsLine) {
  // Lines count from 1 and include comments: in the first case the bad line is the third, after a
  // good entry and a comment.
  const struct {
    const char *Name;
    QByteArray Text;
    int Line;
  } Cases[] = {
      {"no equals sign", "A.B.Caption = x\n# fine\nA.B.Caption x\n", 3},
      {"one-part key", "Caption = x\n", 1},
      {"four-part key", "A.B.C.Caption = x\n", 1},
      {"empty key part", "A..Caption = x\n", 1},
      {"blank in key", "A.My Item.Caption = x\n", 1},
      {"not UTF-8", QByteArray("A.B.Caption = ok\nA.B.Hint = caf\xE9\n"), 2},
      {"cut UTF-8 sequence", QByteArray("A.B.Caption = \xC3"), 1},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TLanguageFile F;
    int Line = 0;
    QString Reason;
    EXPECT_FALSE(ParseLanguageText(C.Text, F, Line, Reason));
    EXPECT_EQ(Line, C.Line);
    EXPECT_FALSE(Reason.isEmpty());
    // Good entries ahead of the bad line are not kept either.
    EXPECT_TRUE(F.Entries.empty());
  }
}

TEST(Translation, LoadReportsMissingAndDamagedFiles) {
  twtest::TempDir D;
  TLanguageFile F;
  QString Error;
  EXPECT_EQ(LoadLanguageFile(D.file("Language_7.lng"), F, Error), TLanguageLoad::Missing);
  EXPECT_EQ(LoadLanguageFile(D.path(), F, Error), TLanguageLoad::Missing); // a folder is no file
  ASSERT_TRUE(twtest::WriteFile(D.file("bad.lng"), "A.B.Caption = x\nA.B.Hint\n"));
  EXPECT_EQ(LoadLanguageFile(D.file("bad.lng"), F, Error), TLanguageLoad::Damaged);
  EXPECT_TRUE(Error.contains(D.file("bad.lng"))) << Error.toStdString();
  EXPECT_TRUE(Error.contains("line 2")) << Error.toStdString();
  ASSERT_TRUE(twtest::WriteFile(D.file("good.lng"), "A.B.Caption = x\n"));
  EXPECT_EQ(LoadLanguageFile(D.file("good.lng"), F, Error), TLanguageLoad::Ok);
  // F is reused from the failed loads, and only the entry of the good file is in it.
  EXPECT_EQ(F.Entries.size(), 1u);
}

TEST(Translation, AppliesTextsByObjectNameOnlyToItsForm) {
  QWidget Form;
  Form.setObjectName("MainWin");
  QMenu Menu(&Form);
  Menu.setObjectName("FileMenu");
  // The menu and its action share one name, yet the FileMenu entry counts once in the total below.
  Menu.menuAction()->setObjectName("FileMenu");
  QAction *Exit = Menu.addAction("Exit\tEsc");
  Exit->setObjectName("d1");
  auto *Label = new QLabel("Loading", &Form);
  Label->setObjectName("Status");
  auto *Combo = new QComboBox(&Form);
  Combo->setObjectName("SortByList");
  Combo->addItems({"Name", "Size", "Date"});
  // The last item is selected so that the test notices if changing the item texts resets the
  // selection.
  Combo->setCurrentIndex(2);
  auto *Texts = new TTexts(&Form);
  Texts->setObjectName("Texts");

  const TLanguageFile F = Parse("MainWin.Caption = Bildbetrachter\n"
                                "MainWin.FileMenu.Caption = Datei\n"
                                "MainWin.d1.Caption = Beenden\n"
                                "MainWin.Status.Caption = Laden\n"
                                "MainWin.Status.Hint = Fortschritt\n"
                                "MainWin.SortByList.Items = Name\\nGröße\n"
                                "MainWin.Texts.S01 = Neu starten\n"
                                "MainWin.Texts.Count = 9\n"    // not a text: skipped
                                "MainWin.Nobody.Caption = x\n" // unknown: skipped
                                "Other.Status.Caption = Fremd\n");
  // Ten entries less three: the number, the unknown object and the one for another form.
  EXPECT_EQ(ApplyLanguageFile(F, &Form), 7);
  EXPECT_EQ(Form.windowTitle(), "Bildbetrachter");
  EXPECT_EQ(Menu.title(), "Datei");
  EXPECT_EQ(Exit->text(), "Beenden\tEsc"); // the short-cut column stays
  EXPECT_EQ(Label->text(), "Laden");
  EXPECT_EQ(Label->toolTip(), "Fortschritt");
  EXPECT_EQ(Combo->itemText(0), "Name");
  EXPECT_EQ(Combo->itemText(1), "Größe");
  EXPECT_EQ(Combo->itemText(2), "Date"); // fewer lines leave the rest
  EXPECT_EQ(Combo->currentIndex(), 2);
  EXPECT_EQ(QString(Texts->S01()), "Neu starten");
  EXPECT_EQ(Texts->Count, 3);
}

TEST(Translation, GermanShortCutNames) {
  // Built once and used for both languages: the names are chosen when the keys are turned into
  // text.
  const QKeySequence Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
  SetGermanShortCutNames(true);
  EXPECT_TRUE(UseGermanShortCutNames());
  EXPECT_EQ(Keys.toString(QKeySequence::NativeText), "Strg+Umsch+O");
  // The switch is global, so it has to be put back or later tests would see the German names.
  SetGermanShortCutNames(false);
  EXPECT_FALSE(UseGermanShortCutNames());
  EXPECT_EQ(Keys.toString(QKeySequence::NativeText), "Ctrl+Shift+O");
}

#include "TranslationTest.moc"
