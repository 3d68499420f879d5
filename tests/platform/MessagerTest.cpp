#include <gtest/gtest.h>

#include <QDialog>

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
      return mrIgnore;
    });
    EXPECT_EQ(MessageDlgWithDefault("Replace?", mtConfirmation, C.Buttons, 0, C.Default), mrIgnore);
    EXPECT_EQ(Seen, C.Expected) << C.Default;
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
