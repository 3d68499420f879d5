/*
 * Checks how message boxes and modal dialogs get their result when no user is there to click: by a
 * default without a hook, or by whatever an installed hook returns. The hooks are set through
 * calls that take no object and their lambdas capture locals by reference, so the tests reset them
 * with nullptr before those locals go away. The last test uses no hook; it runs a real message box
 * and measures it from inside its event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "platform/Messager.h"
#include "platform/ModalForm.h"

TEST(Messager, DefaultResultReachesTheHookAndAnswersWithoutAScreen) {
  const struct {
    TMsgDlgButtons Buttons;
    int Default, Expected;
  } Cases[] = {
      {mbYesNo, mrNo, mrNo},
      {mbYesNoCancel, mrCancel, mrCancel},
      {mbYesNo, mrOk, mrYes}, // no button gives it: the usual default
      {mbOKCancel, mrNone, mrOk},
  };
  for (const auto &C : Cases) {
    // Offscreen, without a hook, the default button answers.
    EXPECT_EQ(MessageDlgWithDefault("Replace?", mtConfirmation, C.Buttons, 0, C.Default), C.Expected)
        << C.Default;
    int Seen = -1;
    TMessager::SetAnswerHook([&](const QString &, TMsgDlgType, TMsgDlgButtons) {
      Seen = TMessager::HookDefaultResult();
      // No case offers an Ignore button, so getting mrIgnore back shows that the hook's answer is
      // returned as it is, not matched against the buttons.
      return mrIgnore;
    });
    EXPECT_EQ(MessageDlgWithDefault("Replace?", mtConfirmation, C.Buttons, 0, C.Default), mrIgnore);
    EXPECT_EQ(Seen, C.Expected) << C.Default;
    // A call without an explicit default must show the hook the usual one again: after the
    // mrCancel case, Seen has to change to mrYes.
    MessageDlg("Plain", mtWarning, mbYesNo);
    EXPECT_EQ(Seen, mrYes);
    TMessager::SetAnswerHook(nullptr);
  }
}

TEST(ModalForm, HookAnswersAndNoScreenCancels) {
  QDialog Form;
  EXPECT_EQ(ShowModal(&Form), mrCancel);
  EXPECT_EQ(ShowModal(nullptr), mrCancel);
  QDialog *Seen = nullptr;
  SetModalFormHook([&](QDialog *F) {
    Seen = F;
    return mrOk;
  });
  EXPECT_EQ(ShowModal(&Form), mrOk);
  EXPECT_EQ(Seen, &Form);
  SetModalFormHook(nullptr);
}

// A message of whole lines keeps them whole: the box is as wide as its longest line.
TEST(Messager, LinesTheMessageEndsItselfStayWhole) {
  const QString Msg =
      QStringLiteral("This is the first time that you are viewing an image in Full Screen.\n\n"
                     "In Full Screen, when you move your mouse to the \"borders\" of the screen,\n"
                     "different windows will pop up to provide fast access to different things:");
  SetModalDialogsOffscreen(true);
  int LabelWidth = 0, Widest = 0;
  // Queued before MessageDlg because that call blocks until the box closes; the timer fires inside
  // the box's event loop, when it is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(Box, nullptr);
    const auto *Label = Box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(Label, nullptr);
    LabelWidth = Label->contentsRect().width();
    for (const QString &Line : Msg.split(u'\n'))
      Widest = std::max(Widest, Label->fontMetrics().horizontalAdvance(Line));
    Box->accept();
  });
  MessageDlg(Msg, mtInformation, mbOKOnly);
  SetModalDialogsOffscreen(false);
  // Had the timer callback not measured anything, both widths would be 0 and the next check would
  // pass as 0 >= 0.
  EXPECT_GT(Widest, 0);
  EXPECT_GE(LabelWidth, Widest);
}
