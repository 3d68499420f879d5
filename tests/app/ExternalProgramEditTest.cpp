/*
 * Drives the dialog through its buttons and keys and reads the outcome from Tag and from whether
 * it is still visible. Message boxes go to a hook that collects their texts and answers at once,
 * so no test waits for a user. The second test checks the tips text line by line and the size of
 * the form.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/ExternalProgramEdit.h"
#include "settings/StringCollection10.h"
#include "platform/Messager.h"

namespace {

// The hook points to this object, so the destructor has to remove it before the object is gone.
struct TShownTexts {
  QStringList Texts;
  TShownTexts() {
    TMessager::SetAnswerHook([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Texts << Msg;
      return mrOk;
    });
  }
  ~TShownTexts() { TMessager::SetAnswerHook(nullptr); }
};

} // namespace

TEST(ExternalProgramEdit, OkNeedsADisplayNameCancelAndEscClear) {
  const struct {
    const char *Name;
    int Key; // 0: press OK; else the key
    int Tag;
    bool Open; // still open afterwards
    int Shown; // message boxes
  } Cases[] = {
      {"  ", 0, 0, true, 1}, {"GIMP", 0, 1, false, 0}, {"GIMP", Qt::Key_Escape, 0, false, 0},
      {"GIMP", -1, 0, false, 0}, // Cancel button
  };
  for (const auto &C : Cases) {
    TShownTexts Shown;
    TExternalProgramEdit Form;
    // 7 is a value that neither OK nor Cancel sets, so finding it afterwards shows that a refused
    // OK left Tag alone.
    Form.Tag = 7;
    Form.show();
    Form.EditDisplayName->setText(QString::fromLatin1(C.Name));
    if (C.Key == 0) {
      Form.BntOK->click();
    } else if (C.Key < 0) {
      Form.BntCancel->click();
    } else {
      QKeyEvent E(QEvent::KeyPress, C.Key, Qt::NoModifier);
      QCoreApplication::sendEvent(&Form, &E);
    }
    EXPECT_EQ(Form.Tag, C.Open ? 7 : C.Tag) << C.Name << C.Key;
    EXPECT_EQ(Form.isVisible(), C.Open) << C.Name << C.Key;
    // ASSERT, because the text is read by index below.
    ASSERT_EQ(Shown.Texts.size(), C.Shown);
    if (C.Shown) {
      EXPECT_EQ(Shown.Texts[0], QStringLiteral("Display name cannot be empty."));
    }
  }
}

TEST(ExternalProgramEdit, TipsUseLinuxPathsAndTheClientSize) {
  TShownTexts Shown;
  TExternalProgramEdit Form;
  Form.show();
  EXPECT_EQ(Form.size(), QSize(397, 144));
  Form.BntRename->click();
  ASSERT_EQ(Shown.Texts.size(), 1);
  const QStringList Lines = Shown.Texts[0].split(QStringLiteral("\r\n"));
  ASSERT_EQ(Lines.size(), 15);
  EXPECT_EQ(Lines[5], QStringLiteral("Take /images/ABC.jpg for example:"));
  EXPECT_EQ(Lines[7], QStringLiteral("   Example2: (filepath)=/images/"));
  EXPECT_EQ(Lines[14], QStringLiteral("   -q -h /images/ABC.jpg /images/ABC.ppm"));
  EXPECT_EQ(Form.BntRename->toolTip(), QStringLiteral("Tips"));
}
