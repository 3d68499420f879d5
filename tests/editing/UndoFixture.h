#pragma once
// The undo, menu and button handlers under test: a started main window whose viewer holds a
// made 24-bit image, with message boxes answered by a chosen button and recorded.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QStringList>

#include "EditingWindow.h"
#include "ViewerProbe.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "editing/Editing.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/Timer.h"

namespace undotest {

class UndoFixture : public ::testing::Test {
protected:
  void SetUp() override {
    TMessager::SetAnswerHook([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Messages << Msg;
      return Answer;
    });
  }
  void TearDown() override {
    Win.reset();
    TMessager::SetAnswerHook(nullptr);
  }
  // Starts the main window from default settings changed by Adjust (the browser layout with the
  // preview shown).
  void Start(const std::function<void(TProgramSettings &)> &Adjust = {}) {
    Win = editingtest::StartEditingWindow(Adjust);
    Fr = Win->MainFrame();
    ASSERT_NE(Fr, nullptr);
    Fr->Img.resize(200, 150);
  }
  // The viewer shows a W x H gradient as an editable image with an empty history.
  void ShowPattern(int W, int H) {
    TPxBitmap B(W, H, pxRGB24);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        *B.GetPixelRGB24Address(X, Y) = {uint8_t(X), uint8_t(Y), uint8_t((X + Y) & 0xFF)};
    Fr->Img.PxBitmap()->Assign(&B);
    Fr->Rooms().Editing().ClearUndoRedo();
    Fr->Img.Update();
    TViewerProbe::EditableImageShown(Fr->Rooms().View()) = true;
  }
  TImgProc *Proc() { return Fr->Img.Proc(); }
  QString Size() {
    TPxBitmap *B = Fr->Img.PxBitmap();
    return QStringLiteral("%1x%2").arg(B->GetWidth()).arg(B->GetHeight());
  }

  std::unique_ptr<TMainWin> Win;
  TMainFrame *Fr = nullptr;
  QStringList Messages;
  int Answer = mrOk;
};

} // namespace undotest
