#pragma once
// The selection and quick-operation commands under test: a started main window whose viewer
// holds a made 24-bit image (no file), with message boxes recorded instead of shown.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QStringList>

#include "EditingWindow.h"
#include "ViewerProbe.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "browser/MainFrame.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/Messager.h"
#include "platform/base/Timer.h"

namespace opstest {

// Gradients in blue and green over a red checkerboard (so a blur changes it).
inline TPxPixelBGR24 PatternPixel(int X, int Y) {
  return {uint8_t(20 + X * 5), uint8_t(30 + Y * 7), uint8_t((X + Y) & 1 ? 220 : 30)};
}

inline std::unique_ptr<TPxBitmap> MakePattern(int W, int H, bool Alpha = false) {
  auto B = std::make_unique<TPxBitmap>(W, H, pxRGB24);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      *B->GetPixelRGB24Address(X, Y) = PatternPixel(X, Y);
      if (Alpha)
        B->SetAlpha(X, Y, 255);
    }
  return B;
}

inline bool Same(const TPxPixelBGR24 &A, const TPxPixelBGR24 &B) {
  return A.r == B.r && A.g == B.g && A.b == B.b;
}

class OpsTest : public ::testing::Test {
protected:
  void SetUp() override {
    TMessager::SetAnswerHook([this](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
      Messages << Msg;
      return int(mrOk);
    });
  }
  void TearDown() override {
    Win.reset();
    TMessager::SetAnswerHook(nullptr);
  }
  // Starts the main window from default settings changed by Adjust (the browser layout, the
  // preview shown, the selection hint already seen).
  void Start(const std::function<void(TProgramSettings &)> &Adjust = {}) {
    Win = editingtest::StartEditingWindow([&](TProgramSettings &S) {
      S.ShowSelectionHint = false;
      if (Adjust)
        Adjust(S);
    });
    Fr = Win->MainFrame();
    ASSERT_NE(Fr, nullptr);
    Fr->Img.resize(200, 150);
  }
  // The viewer shows a W x H pattern as a still image with an empty undo history.
  void ShowPattern(int W, int H, bool Alpha = false) {
    Fr->Img.PxBitmap()->Assign(MakePattern(W, H, Alpha).get());
    Fr->Img.Proc()->ClearUndo();
    Fr->Img.Proc()->ClearRedo();
    Fr->Img.Update();
    TViewerProbe::EditableImageShown(Fr->Rooms().View()) = true;
  }
  TPxBitmap *Bitmap() { return Fr->Img.PxBitmap(); }
  TPxPixelBGR24 Pixel(int X, int Y) { return Bitmap()->GetPixelAsRGB(X, Y); }
  QString Size() { return QStringLiteral("%1x%2").arg(Bitmap()->GetWidth()).arg(Bitmap()->GetHeight()); }

  std::unique_ptr<TMainWin> Win;
  TMainFrame *Fr = nullptr;
  QStringList Messages;
};

} // namespace opstest
