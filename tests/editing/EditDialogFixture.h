#pragma once
// The edit dialogs' tests: a started viewer with a made image and the whole state of the viewer
// a dialog must leave alone when it does not change the image.

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "OpsFixture.h"
#include "viewer/Viewer.h"
#include "controls/ImgView.h"
#include "editing/EditDialog.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"

namespace editdialogtest {

using namespace opstest;

// Everything of the viewer a dialog must leave alone when it does not change the image.
struct TViewerState {
  QByteArray Pixels;
  QString Size;
  QStringList Undo, Redo;
  bool Selected;
  TRect Selection;
  double Zoom;
  int Tag;
  bool AutoUndo;
  int32_t Background;
  bool BusyCursor;
  bool operator==(const TViewerState &) const = default;
  friend void PrintTo(const TViewerState &S, std::ostream *O) {
    *O << S.Size.toStdString() << " pixels " << qHash(S.Pixels) << " undo [" << S.Undo.join(',').toStdString()
       << "] redo [" << S.Redo.join(',').toStdString() << "] selected " << S.Selected << " (" << S.Selection.Left
       << "," << S.Selection.Top << "," << S.Selection.Right << "," << S.Selection.Bottom << ") zoom " << S.Zoom
       << " tag " << S.Tag << " autoundo " << S.AutoUndo << " background " << S.Background << " busy "
       << S.BusyCursor;
  }
};

inline QByteArray PixelsOf(TPxBitmap *B) {
  QByteArray A;
  for (int Y = 0; Y < B->GetHeight(); ++Y)
    for (int X = 0; X < B->GetWidth(); ++X) {
      const TPxPixelBGR24 P = B->GetPixelAsRGB(X, Y);
      A.append(char(P.b)).append(char(P.g)).append(char(P.r));
    }
  return A;
}

// Serves events until an OK running on a worker has delivered its result.
inline void WaitForOk(const TEditDialog &D) {
  QElapsedTimer Clock;
  Clock.start();
  while (D.OkRunning() && Clock.elapsed() < 120000) {
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
  ASSERT_FALSE(D.OkRunning());
}

class EditDialogTest : public OpsTest {
protected:
  void SetUp() override {
    OpsTest::SetUp();
    Start([](TProgramSettings &S) { S.FullBKColor = RGB(0, 0, 0); });
    Fr->Rooms().View().MonitorSizeProvider = [] { return QSize(1024, 700); };
    Fr->Img.Proc()->SetUndoLimit(10);
  }
  TViewerState State() {
    TImgView &V = Fr->Img;
    TViewerState S;
    S.Pixels = PixelsOf(V.PxBitmap());
    S.Size = Size();
    for (int I = 0; I < V.Proc()->UndoCount(); ++I)
      S.Undo << V.Proc()->GetUndoCaption(I);
    for (int I = 0; I < V.Proc()->RedoCount(); ++I)
      S.Redo << V.Proc()->GetRedoCaption(I);
    S.Selected = V.Selected();
    S.Selection = V.SelectionRect();
    S.Zoom = V.Zoom();
    S.Tag = V.Tag;
    S.AutoUndo = V.Proc()->AutoUndo();
    S.Background = V.Proc()->ReadBackground();
    S.BusyCursor = QApplication::overrideCursor() != nullptr;
    return S;
  }
  // A 60 x 40 pattern with one earlier entry on the stack.
  void ShowWithHistory() {
    ShowPattern(60, 40);
    Fr->Img.Proc()->SaveUndoWithCaption("Earlier", 1);
  }
  void Fire(QTimer *T) {
    ASSERT_TRUE(T->isActive());
    T->stop();
    QMetaObject::invokeMethod(T, "timeout", Qt::DirectConnection);
  }
};

} // namespace editdialogtest
