// The draw board over a started main window: the tools' templates, the pages, the keys and the
// mouse; the merge into the viewer pixel for pixel, its undo entry and kept objects, reopening,
// and closing without a change.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>

#include "DialogAnswer.h"
#include "UndoFixture.h"
#include "controls/ImgMView.h"
#include "controls/ImgVect.h"
#include "controls/PxTextControl.h"
#include "editing/Callout.h"
#include "editing/DrawBoard.h"
#include "editing/TextBoardSettings.h"
#include "editing/TextOptionsWin.h"
#include "imagecore/ImgIO.h"
#include "platform/ColorSelectPanel.h"
#include "platform/ModalForm.h"
#include "platform/OpacitySlider.h"
#include "platform/base/Stream.h"
#include "platform/base/VirtualKeys.h"
#include "editing/Editing.h"

namespace {

// Drives the draw board with a real main window behind it, in two ways. Board() makes a board
// directly on a copy of the viewer's picture, for what happens inside the board: tools, pages,
// keys and mouse. Open() goes through the viewer's command and a hook in place of the modal loop,
// for what must reach the viewer: merged pixels, undo entries and the kept object streams. Object
// handle -1 is the template that the next new object is made from, so AddBox and many tests set
// its fields first and then add. The byte, caption and key helpers take snapshots to compare
// before and after.
class DrawBoardTest : public undotest::UndoFixture {
protected:
  void SetUp() override {
    UndoFixture::SetUp();
    Start();
  }
  void TearDown() override {
    // The hook is shared by all forms, so one left over from a test that ended early would answer
    // the next test's dialogs.
    SetModalFormHook(nullptr);
    UndoFixture::TearDown();
  }
  // Opens the board through the viewer's command; Act drives it while it is shown.
  void Open(const std::function<void(TDrawBoard &)> &Act) {
    // Captures by reference, which holds because the hook is used only while OpenDrawBoard runs
    // below and is removed right after.
    SetModalFormHook([&](QDialog *D) {
      auto *B = qobject_cast<TDrawBoard *>(D);
      // Any other form that opens meanwhile is answered with Cancel, so the test does not wait for
      // a user.
      if (!B)
        return int(mrCancel);
      // The hook takes the place of showing the dialog, so the steps that belong to showing it are
      // called by hand, and in this order: the form first, then the objects kept from an earlier
      // run. Act then finds them already loaded.
      B->FormShow();
      if (B->KeptStream())
        B->LoadLastObjectsTimer();
      Act(*B);
      // Passes on how the board itself ended. If Act did not accept it, the viewer's command sees
      // a Cancel.
      return B->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    Fr->Rooms().Editing().OpenDrawBoard();
    SetModalFormHook(nullptr);
  }
  // A board made directly on the viewer's image.
  std::unique_ptr<TDrawBoard> Board() {
    auto B = std::make_unique<TDrawBoard>(Fr, Win.get());
    B->ImgV->PxBitmap()->Assign(Fr->Img.PxBitmap());
    B->ImgV->Update();
    B->resize(1000, 700);
    return B;
  }
  // A W x H box object at (X, Y) with pen width 1 and the shadow text.
  static int AddBox(TDrawBoard &B, int X, int Y, int W, int H, const QString &Shadow = "2,2,3,100") {
    TImgVect *V = B.ImgV;
    // With the style option off and a clear brush, a box counts as the plain rectangle of page 4;
    // with the option on it would be a marker.
    V->SetObjectKind(-1, okBox);
    V->SetObjectStyleOption(-1, false);
    V->SetObjectBrushStyle(-1, bsClear);
    V->SetObjectPenColor(-1, clRed);
    V->SetObjectPenStyle(-1, psSolid);
    V->SetObjectPenWidth(-1, 1);
    V->SetObjectTransparency(-1, 255);
    const ToolShadowValue S = TextToShadowValue(Shadow);
    *V->GetObjectSoftShadow(-1) = {true, double(S.Radius), S.HOffset, S.VOffset, S.Darkness};
    V->SetObjectLeft(-1, X);
    V->SetObjectTop(-1, Y);
    V->SetObjectWidth(-1, W);
    V->SetObjectHeight(-1, H);
    const int Handle = V->AddNewObject();
    // The object is added from code and not by mouse, so the change is marked here. The question
    // on Escape depends on it.
    B.SetModified(true);
    return Handle;
  }
  QStringList UndoCaptions() {
    QStringList L;
    for (int I = 0; I < Proc()->UndoCount(); ++I)
      L << Proc()->GetUndoCaption(I);
    // Separates the undo captions from the redo captions, so an entry that moves from one list to
    // the other changes the result.
    L << "|";
    for (int I = 0; I < Proc()->RedoCount(); ++I)
      L << Proc()->GetRedoCaption(I);
    return L;
  }
  QStringList Keys() {
    QStringList L;
    for (const auto &K : Fr->GetKeptObjectStreams())
      L << K.first;
    return L;
  }
  static QByteArray Bytes(TPxBitmap *B) {
    QByteArray A;
    // Takes width * 3 bytes of each row, the pixels of a 24-bit picture, so any filler at the end
    // of a row stays out of the comparison.
    for (int Y = 0; Y < B->GetHeight(); ++Y)
      A.append(reinterpret_cast<const char *>(B->GetScanline(Y)), B->GetWidth() * 3);
    return A;
  }
  static QByteArray Bytes(TMemoryStream *S) {
    return QByteArray(static_cast<const char *>(S->Memory()), int(S->Size()));
  }
  static void Escape(QWidget *W) {
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(W, &Press);
  }
  // Sends press, four moves and release straight to the widget. sendEvent returns only after the
  // event was handled, so the result can be checked right after the drag.
  static void Drag(QWidget *W, QPoint From, QPoint To, Qt::MouseButton Button = Qt::LeftButton) {
    QMouseEvent Press(QEvent::MouseButtonPress, From, W->mapToGlobal(From), Button, Button, Qt::NoModifier);
    QApplication::sendEvent(W, &Press);
    for (int I = 1; I <= 4; ++I) {
      // Multiplying before dividing makes the fourth step land exactly on To. From (300, 300) to
      // (260, 280) the first step is (290, 295).
      const QPoint P = From + (To - From) * I / 4;
      // As in a real drag, a move names no button as its cause but reports the one held down; the
      // release below does the reverse.
      QMouseEvent Move(QEvent::MouseMove, P, W->mapToGlobal(P), Qt::NoButton, Button, Qt::NoModifier);
      QApplication::sendEvent(W, &Move);
    }
    QMouseEvent Release(QEvent::MouseButtonRelease, To, W->mapToGlobal(To), Button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Release);
  }
};

} // namespace

TEST_F(DrawBoardTest, ToolsPrepareTheirTemplatesFromTheDefaults) {
  ShowPattern(300, 200);
  auto B = Board();
  TImgVect *V = B->ImgV;
  // Pointers to members let each row name both the tool's handler and its button, so one loop
  // covers all tools. The expected values follow from the default settings: a weight of 18 for the
  // second polyline tool, for example, and an end style of 2 for the line because its arrow is on.
  const struct {
    void (TDrawBoard::*Tool)();
    QToolButton *TDrawBoard::*Button;
    unsigned Mode;
    int Cursor, Page;
    int Pen, Width, BrushStyle, Brush; // -1: not looked at
    bool Style;
    int End;
    ToolShadowValue Shadow;
  } Rows[] = {
      {&TDrawBoard::BntTextClick, &TDrawBoard::BntText, vmPutTextBox, 1780, 1, -1, 3, bsSolid, 0xFFFFFF, false, -1, {3, 2, 2, 80}},
      {&TDrawBoard::BntPolylineClick, &TDrawBoard::BntPolyline, vmPutPolyline, 1233, 2, 0x0000FF, 3, -1, -1, false, -1, {3, 2, 2, 100}},
      {&TDrawBoard::BntLineClick, &TDrawBoard::BntLine, vmPutLine, 1780, 3, 0x0000FF, 3, bsSolid, 0x0000FF, false, 2, {3, 2, 2, 100}},
      {&TDrawBoard::BntRectangle1Click, &TDrawBoard::BntRectangle1, vmPutBox, 1780, 4, 0x0000FF, 3, bsClear, -1, false, -1, {3, 2, 2, 100}},
      {&TDrawBoard::BntRectangle2Click, &TDrawBoard::BntRectangle2, vmPutBox, 1780, 5, 0x0000FF, 3, bsSolid, 0xFFFFFF, false, -1, {3, 2, 2, 80}},
      {&TDrawBoard::BntEllipse1Click, &TDrawBoard::BntEllipse1, vmPutEllipse, 1780, 6, 0x0000FF, 3, bsClear, -1, false, -1, {3, 2, 2, 100}},
      {&TDrawBoard::BntEllipse2Click, &TDrawBoard::BntEllipse2, vmPutEllipse, 1780, 7, 0x0000FF, 3, bsSolid, 0xFFFFFF, false, -1, {3, 2, 2, 80}},
      {&TDrawBoard::BntMarkerClick, &TDrawBoard::BntMarker, vmPutBox, 1780, 8, 0x0000FF, 3, bsSolid, 0x00FFFF, true, 0, {3, 2, 2, 80}},
      {&TDrawBoard::BntLMarkerClick, &TDrawBoard::BntLMarker, vmPutPolyline, 1233, 10, 0x00FFFF, 18, -1, -1, true, 0, {2, 1, 1, 80}},
      {&TDrawBoard::BntCalloutClick, &TDrawBoard::BntCallout, vmPutBitmap, 1780, 11, 0x000000, 1, bsClear, 0xFFFFFF, true, -1, {3, 2, 2, 80}},
      {&TDrawBoard::BntSelectClick, &TDrawBoard::BntSelect, vmSelect, 0, 0, -1, -1, -1, -1, true, -1, {3, 2, 2, 80}},
  };
  for (const auto &R : Rows) {
    SCOPED_TRACE((B.get()->*R.Button)->objectName().toStdString());
    (B.get()->*R.Tool)();
    EXPECT_EQ(V->GetObjectMouseMode(), R.Mode);
    EXPECT_EQ(V->CursorNumber(), R.Cursor);
    EXPECT_TRUE((B.get()->*R.Button)->isChecked());
    EXPECT_EQ(B->PageShown(), R.Page);
    if (R.Mode == vmSelect)
      continue; // the template stays as the callout left it
    const TVectObject *T = V->Object(-1);
    if (R.Pen >= 0) {
      EXPECT_EQ(T->PenColor, R.Pen);
    }
    EXPECT_EQ(T->PenWidth, R.Width);
    if (R.BrushStyle >= 0) {
      EXPECT_EQ(T->BrushStyle, R.BrushStyle);
    }
    if (R.Brush >= 0) {
      EXPECT_EQ(T->BrushColor, R.Brush);
    }
    EXPECT_EQ(T->StyleOption, R.Style);
    if (R.End >= 0) {
      EXPECT_EQ(T->EndStyle, R.End);
    }
    // The default opacity of 100 percent in the layer's scale.
    EXPECT_EQ(T->Transparency, 255);
    EXPECT_TRUE(T->SoftShadow.Enabled);
    // Put back into the order radius, horizontal, vertical, darkness, to compare with the parsed
    // shadow text.
    EXPECT_EQ((ToolShadowValue{int(T->SoftShadow.Radius), T->SoftShadow.OffsetX, T->SoftShadow.OffsetY,
                               T->SoftShadow.Intensity}),
              R.Shadow);
  }
  // The text box's own fields, the callout's name and size.
  B->BntTextClick();
  const TVectObject *T = V->Object(-1);
  EXPECT_EQ(T->MemoBorderColor, clRed);
  EXPECT_EQ(T->MemoBorderStyle, psSolid);
  EXPECT_EQ(T->TextAlign, 0);
  EXPECT_FALSE(T->FixedFormat);
  EXPECT_EQ(V->GetObjectWidth(-1), 200);
  EXPECT_EQ(V->GetObjectHeight(-1), 80);
  // The callout tool ran in the table above and gave the template a name, so an empty name shows
  // that the text tool clears what another tool left behind.
  EXPECT_TRUE(T->Name.isEmpty());
  B->BntCalloutClick();
  // The default index 0 selects the first shipped picture, and the object's name carries both the
  // index and the text area.
  EXPECT_EQ(V->GetObjectName(-1), CalloutObjectName(0, B->CalloutFiles().value(0)));
  EXPECT_EQ(V->GetObjectWidth(-1), 200);
  EXPECT_EQ(V->GetObjectHeight(-1), 150);
  EXPECT_TRUE(V->GetObjectBitmap(-1)->HasAlphaChannel());
}

TEST_F(DrawBoardTest, ObjectsShowTheirPages) {
  ShowPattern(100, 100);
  auto B = Board();
  TImgVect *V = B->ImgV;
  // The brush separates frames (4 and 6) from filled shapes (5 and 7). The style option turns a
  // box into page 8 whatever its brush, and a bitmap from page 9 to 11. A text box belongs to the
  // callout page only with both the style option and a group, as the first four rows show.
  const struct {
    TVectObjectKind Kind;
    bool Style;
    int Group, Brush, Page;
  } Rows[] = {
      {okTextBox, false, 0, bsSolid, 1},  {okTextBox, true, 0, bsSolid, 1},  {okTextBox, false, 3, bsSolid, 1},
      {okTextBox, true, 3, bsSolid, 11},  {okPolyline, true, 0, bsClear, 10}, {okPolyline, false, 0, bsClear, 2},
      {okLine, false, 0, bsSolid, 3},     {okBox, true, 0, bsClear, 8},      {okBox, false, 0, bsClear, 4},
      {okBox, false, 0, bsSolid, 5},      {okEllipse, true, 0, bsClear, 6},  {okEllipse, false, 0, bsSolid, 7},
      {okBitmap, false, 0, bsSolid, 9},   {okBitmap, true, 0, bsSolid, 11},  {okRuler, false, 0, bsSolid, 0},
  };
  for (const auto &R : Rows) {
    V->SetObjectKind(-1, R.Kind);
    V->SetObjectStyleOption(-1, R.Style);
    V->SetObjectGroup(-1, R.Group);
    V->SetObjectBrushStyle(-1, TBrushStyle(R.Brush));
    EXPECT_EQ(B->ObjectPage(V->AddNewObject()), R.Page) << int(R.Kind) << " " << R.Style << " " << R.Group;
  }
  // A handle that belongs to no object gives page 0, the same as for a kind without a page.
  EXPECT_EQ(B->ObjectPage(-3), 0);
}

TEST_F(DrawBoardTest, OpacityAndObjectSettings) {
  EXPECT_EQ(TDrawBoard::OpacityToTransparency(100), 255);
  // 50 * 255 / 100 is 127.5, rounded to 128. The scales do not convert exactly both ways: 200
  // shows as 78 percent, and 78 percent is 198.9, not 200.
  EXPECT_EQ(TDrawBoard::OpacityToTransparency(50), 128);
  EXPECT_EQ(TDrawBoard::TransparencyToOpacity(200), 78);
  ShowPattern(100, 100);
  auto B = Board();
  const int H = AddBox(*B, 10, 10, 20, 20);
  B->ImgV->SetObjectTransparency(H, 200);
  B->ImgV->SetObjectPenWidth(H, 7);
  // Selecting an object opens its page and loads the object's values into that page's controls, as
  // the next three checks show.
  B->ImgV->SelectObject(H);
  EXPECT_EQ(B->PageShown(), TDrawBoard::pgRect);
  EXPECT_EQ(B->Pages[TDrawBoard::pgRect].Trans->value(), 78);
  EXPECT_EQ(B->Pages[TDrawBoard::pgRect].Weight->value(), 7);
  // A slider moved by the user changes the object and the template.
  B->Pages[TDrawBoard::pgRect].Trans->setValue(50);
  EXPECT_EQ(B->ImgV->GetObjectTransparency(H), 128);
  // The template follows too, so the next object drawn takes over the last setting.
  EXPECT_EQ(B->ImgV->GetObjectTransparency(-1), 128);
  EXPECT_TRUE(B->Modified());
}

TEST_F(DrawBoardTest, RectangleReturnsToSelectPencilStays) {
  // Larger than the board, so the points dragged below lie on the picture.
  ShowPattern(1500, 1200);
  auto B = Board();
  B->show();
  // Mouse events are sent to the viewport, the child widget that receives them in a scroll area,
  // and not to the view itself.
  QWidget *VP = B->ImgV->viewport();
  B->BntRectangle1Click();
  Drag(VP, QPoint(20, 20), QPoint(80, 70));
  ASSERT_EQ(B->ImgV->ObjectsCount(), 1);
  // One finished rectangle ends the tool, and the board goes back to selecting.
  EXPECT_EQ(B->ImgV->GetObjectMouseMode(), vmSelect);
  EXPECT_TRUE(B->BntSelect->isChecked());
  B->BntPolylineClick();
  Drag(VP, QPoint(100, 100), QPoint(150, 120));
  const QPoint End(150, 120);
  // The drag already sent the first press and release, so a double click and its release complete
  // the sequence Qt delivers for a real double click.
  QMouseEvent Double(QEvent::MouseButtonDblClick, End, VP->mapToGlobal(End), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
  QApplication::sendEvent(VP, &Double);
  QMouseEvent Up(QEvent::MouseButtonRelease, End, VP->mapToGlobal(End), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(VP, &Up);
  EXPECT_GE(B->ImgV->ObjectsCount(), 2);
  // Unlike the rectangle, the polyline tool stays on, ready for the next stroke.
  EXPECT_EQ(B->ImgV->GetObjectMouseMode(), vmPutPolyline);
  EXPECT_TRUE(B->BntPolyline->isChecked());
}

TEST_F(DrawBoardTest, BackgroundColourWithoutBackground) {
  ShowPattern(100, 100);
  auto B = Board();
  B->BntTextClick();
  B->ChkTextBackground->setChecked(false);
  // setChecked does not emit clicked, so the handler is called by hand, and likewise the colour
  // handler below.
  B->ChkTextBackgroundClick();
  TColorSelectPanel *P = B->Pages[TDrawBoard::pgText].BrushColor;
  P->SetColor(RGB(10, 20, 30));
  B->BrushColorChanged(P);
  // The new colour is remembered but must not bring the background back, so the brush stays clear.
  EXPECT_EQ(B->ImgV->GetObjectBrushStyle(-1), bsClear);
  EXPECT_EQ(B->ImgV->GetObjectBrushColor(-1), RGB(10, 20, 30));
  // The page shows the background's controls only while it is checked.
  EXPECT_TRUE(P->isHidden());
}

TEST_F(DrawBoardTest, CalloutsStayTogether) {
  ShowPattern(400, 300);
  auto B = Board();
  TImgVect *V = B->ImgV;
  B->BntCalloutClick();
  V->SetObjectLeft(-1, 50);
  V->SetObjectTop(-1, 40);
  V->SetObjectWidth(-1, 200);
  V->SetObjectHeight(-1, 150);
  V->SetObjectKind(-1, okBitmap); // as a click in the tool's mode makes it
  // Adds the picture from the template and then its text, and returns both handles. It is called
  // again further down for a second callout.
  const auto Callout = [&] {
    const int Shape = V->AddNewObject();
    const int Text = B->AddCalloutText(Shape);
    return std::pair{Shape, Text};
  };
  auto [Shape, Text] = Callout();
  ASSERT_GE(Text, 0);
  // The first callout of the main window gets group 2; the text sits in the picture's area.
  EXPECT_EQ(V->GetObjectGroup(Shape), 2);
  EXPECT_EQ(V->GetObjectGroup(Text), 2);
  TRect R;
  // Works out the expected area from the name and the same box the shape has, so the check does
  // not depend on which picture is first.
  ASSERT_TRUE(ParseCalloutTextRect(50, 40, 200, 150, V->GetObjectName(Shape), R));
  EXPECT_EQ(V->GetObjectLeft(Text), R.Left);
  EXPECT_EQ(V->GetObjectWidth(Text), R.Right - R.Left);
  EXPECT_EQ(B->ObjectPage(Text), TDrawBoard::pgCallout);

  // A setting changed on the text goes to the shape.
  V->SelectObject(Text);
  // The text box only carries the words. Its own transparency stays 255, and the change lands on
  // the shape of the same group.
  B->Pages[TDrawBoard::pgCallout].Trans->setValue(50);
  EXPECT_EQ(V->GetObjectTransparency(Shape), 128);
  EXPECT_EQ(V->GetObjectTransparency(Text), 255);

  // Another picture keeps the shape's box and moves the text to the new area.
  const int Other = 4;
  // The picture is exchanged while the text is selected, so here too the board has to find the
  // shape through the group.
  B->CalloutList->SetSelectedImage(Other);
  EXPECT_EQ(CalloutNameIndex(V->GetObjectName(Shape)), Other);
  EXPECT_EQ(V->GetObjectLeft(Shape), 50);
  ASSERT_TRUE(ParseCalloutTextRect(50, 40, 200, 150, V->GetObjectName(Shape), R));
  EXPECT_EQ(V->GetObjectTop(Text), R.Top);

  // Deleting the text alone keeps the shape; deleting the shape takes its text.
  V->UnselectObjects();
  // Selecting adds to the selection, so it was cleared first; otherwise the shape could be deleted
  // along with the text.
  V->SelectObject(Text);
  B->BntDeleteClick();
  EXPECT_EQ(V->ObjectsCount(), 1);
  auto [Shape2, Text2] = Callout();
  // Group 2 still belongs to the first shape. A new number keeps the second callout from being
  // moved or deleted together with it.
  EXPECT_EQ(V->GetObjectGroup(Shape2), 3);
  V->UnselectObjects();
  V->SelectObject(Shape2);
  B->BntDeleteClick();
  EXPECT_EQ(V->ObjectsCount(), 1);
  // The object left over is the first callout's shape, so the deletion took only members of group
  // 3.
  EXPECT_EQ(V->GetObjectByIndex(0), Shape);
  Q_UNUSED(Text2);

  // A name without a text area gives no text.
  V->SetObjectName(Shape, "000Bubble");
  // Takes the shape out of its group, so it looks like a picture that has not yet got a text. The
  // count below shows that no half-made text box is left after the failure.
  V->SetObjectGroup(Shape, 0);
  EXPECT_EQ(B->AddCalloutText(Shape), -1);
  EXPECT_EQ(V->ObjectsCount(), 1);
}

TEST_F(DrawBoardTest, WatermarkPictures) {
  ShowPattern(100, 100);
  QTemporaryDir Dir;
  const QString Thin = Dir.filePath("thin.png");
  {
    TImgIO IO;
    // Only 2 pixels wide, to reach the smallest width: the object becomes 50 wide while the height
    // of 40 is kept.
    TPxBitmap P(2, 40, pxRGB24);
    P.Fill(0x00FF00);
    IO.SetAttachedPxBitmap(&P);
    IO.SaveToFile(Thin);
  }
  auto B = Board();
  // Answers the file dialog with this path for the rest of the test and takes its hook off when it
  // goes out of scope.
  editingtest::TDialogAnswer Answer(Thin);
  B->BntWatermarkClick();
  EXPECT_EQ(B->ImgV->GetObjectMouseMode(), vmPutBitmap);
  EXPECT_EQ(B->ImgV->GetObjectWidth(-1), 50);
  EXPECT_EQ(B->ImgV->GetObjectHeight(-1), 40);
  EXPECT_EQ(B->ImgV->GetObjectName(-1), Thin);
  EXPECT_TRUE(Answer.Filter.startsWith("All graphics|"));
  EXPECT_TRUE(Answer.Filter.contains("*.png"));
  // The watermark dialog offers still pictures only, so no video types appear in the filter.
  EXPECT_FALSE(Answer.Filter.contains("*.avi"));
  // Cancelled: back to Select.
  Answer.SetAnswer({});
  B->BntWatermarkClick();
  EXPECT_EQ(B->ImgV->GetObjectMouseMode(), vmSelect);
  EXPECT_TRUE(B->BntSelect->isChecked());
}

TEST_F(DrawBoardTest, KeysZoomAndPanning) {
  ShowPattern(1200, 900);
  auto B = Board();
  B->show();
  // A maximised window would not keep the size set next. With 700x500 the 1200x900 picture cannot
  // fit at 100 percent, so "fit" always shows as a zoom below 100 here.
  B->setWindowState(Qt::WindowNoState);
  B->resize(700, 500);
  QCoreApplication::processEvents();
  TImgVect *V = B->ImgV;
  // Calls the key handler directly, so the result does not depend on which widget has the keyboard
  // focus.
  const auto Key = [&](int K, TShiftState S = {}) { B->ImgVKeyDown(K, S); };
  Key('B');
  EXPECT_LT(V->Zoom(), 100);
  EXPECT_TRUE(B->BntFit->isChecked());
  Key('A');
  EXPECT_EQ(V->Zoom(), 100);
  Key(VK_SPACE);
  EXPECT_LT(V->Zoom(), 100);
  // 1 switches between actual size and fit, so pressing it twice gives 100 and then less. The
  // space bar before it also leaves 100 for fit.
  Key('1');
  EXPECT_EQ(V->Zoom(), 100);
  Key('1');
  EXPECT_LT(V->Zoom(), 100);
  Key(VK_OEM_2);
  EXPECT_EQ(V->Zoom(), 100);
  Key('8', ssShift);
  EXPECT_LT(V->Zoom(), 100);
  Key('A', ssCtrl); // not without modifiers
  EXPECT_LT(V->Zoom(), 100);
  // Goes back to 100 first, so that the next key has something to change.
  Key(VK_DIVIDE);
  Key('0', ssShift); // 0 fits with any modifier
  EXPECT_LT(V->Zoom(), 100);
  Key(VK_DIVIDE);

  // Arrows scroll without a selection, move and resize with one.
  V->SetViewXY(100, 100);
  Key(VK_RIGHT);
  // One arrow key scrolls by 50 pixels: 100 becomes 150.
  EXPECT_EQ(V->ViewX(), 150);
  const int H = AddBox(*B, 10, 10, 20, 20);
  V->SelectObject(H);
  Key(VK_RIGHT);
  Key(VK_DOWN, ssCtrl);
  Key(VK_LEFT, ssShift);
  // Right and Ctrl+Down each move the object by one pixel, from (10, 10) to (11, 11). Shift+Left
  // makes it narrower, 20 to 19, and leaves its left edge alone.
  EXPECT_EQ(V->GetObjectLeft(H), 11);
  EXPECT_EQ(V->GetObjectTop(H), 11);
  EXPECT_EQ(V->GetObjectWidth(H), 19);
  Key(VK_DELETE);
  EXPECT_EQ(V->ObjectsCount(), 0);

  // A left drag on empty space pans in select mode.
  V->SetViewXY(200, 200);
  // The picture follows the pointer: 40 to the left and 20 up move the view from (200, 200) to
  // (240, 220).
  Drag(V->viewport(), QPoint(300, 300), QPoint(260, 280));
  EXPECT_EQ(V->ViewX(), 240);
  EXPECT_EQ(V->ViewY(), 220);
  // The release must end the panning state, or later moves would go on scrolling.
  EXPECT_TRUE(B->PanStateEmpty());
}

TEST_F(DrawBoardTest, EscapeAsksOnlyWithChanges) {
  ShowPattern(100, 100);
  // No change closes without a question; with a change, No keeps the board open and Yes closes it.
  const struct {
    bool Object;
    int Answer;
    bool Closed;
    int Asked;
  } Rows[] = {{false, mrNo, true, 0}, {true, mrNo, false, 1}, {true, mrYes, true, 1}};
  for (const auto &R : Rows) {
    auto B = Board();
    if (R.Object)
      AddBox(*B, 10, 10, 20, 20);
    Messages.clear();
    Answer = R.Answer;
    Escape(B->ImgV);
    EXPECT_EQ(Messages.size(), R.Asked);
    if (R.Asked) {
      EXPECT_EQ(Messages.value(0), "Exit and discard the changes?");
    }
    // Closing empties the board's view, which serves here as the sign that it closed.
    EXPECT_EQ(B->ImgV->IsEmpty(), R.Closed) << R.Object << R.Answer;
  }
}

TEST_F(DrawBoardTest, DeleteWithNothingSelectedIsNoChangeOfAReopenedBoard) {
  ShowPattern(120, 100);
  Open([&](TDrawBoard &B) {
    AddBox(B, 20, 20, 30, 30);
    QTest::mouseClick(B.BntOK, Qt::LeftButton);
  });
  // Starts as false, so the check at the end also fails when an assertion inside the callback
  // leaves it early; such an assertion returns only from the lambda.
  bool Closed = false;
  Messages.clear();
  // If the board did ask, this answer would keep it open, so a wrong change mark shows up in both
  // checks below.
  Answer = mrNo;
  Open([&](TDrawBoard &B) {
    ASSERT_TRUE(B.KeptStream());
    ASSERT_EQ(B.ImgV->ObjectsCount(), 1);
    ASSERT_EQ(B.ImgV->SelectedObjectsCount(), 0);
    QTest::keyClick(B.ImgV, Qt::Key_Delete);
    EXPECT_EQ(B.ImgV->ObjectsCount(), 1);
    Escape(B.ImgV);
    // Read inside the callback, while the board still exists.
    Closed = B.ImgV->IsEmpty();
  });
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
  EXPECT_TRUE(Closed);
}

TEST_F(DrawBoardTest, MergeChangesOnlyWhatTheObjectsTouch) {
  ShowPattern(1000, 1000);
  TPxBitmap Before;
  // Keeps the pixels from before, because OK changes the viewer's own picture.
  Before.Assign(Fr->Img.PxBitmap());
  TPxBitmap Ref;
  Open([&](TDrawBoard &B) {
    AddBox(B, 100, 100, 10, 10, "2,2,3,100");
    Ref.Assign(B.ImgV->PxBitmap());
    // The board's own drawing on a full copy is the reference the merged picture must match.
    B.ImgV->DrawObjectsToBitmap(&Ref, true);
    B.BntOKClick();
  });
  TPxBitmap *After = Fr->Img.PxBitmap();
  ASSERT_EQ(After->GetWidth(), 1000);
  int Changed = 0, Outside = 0, Mismatch = 0;
  for (int Y = 0; Y < 1000; ++Y)
    for (int X = 0; X < 1000; ++X) {
      // The box covers 100..109. The area allows 15 pixels more on each side, 85..124, for the
      // shadow with its offset of 2 and radius of 3.
      const bool In = X >= 85 && X <= 124 && Y >= 85 && Y <= 124;
      const TPxPixelBGR24 A = After->GetPixelRGB24(X, Y);
      if (!(A == Before.GetPixelRGB24(X, Y))) {
        ++Changed;
        Outside += !In;
      }
      if (In && !(A == Ref.GetPixelRGB24(X, Y)))
        ++Mismatch;
    }
  // The outline of a 10x10 box with a 1-pixel pen has only 36 pixels, so more than 40 changed ones
  // means the shadow was merged as well.
  EXPECT_GT(Changed, 40);
  EXPECT_EQ(Outside, 0);
  EXPECT_EQ(Mismatch, 0);
  // One entry with the key, no mark anywhere.
  ASSERT_EQ(Proc()->UndoCount(), 1);
  EXPECT_TRUE(Proc()->GetUndoCaption(0).startsWith("17688_"));
  EXPECT_FALSE(Proc()->GetUndoCaption(0).contains('*'));
  // The undo caption is also the key under which the objects are kept; this link is what lets a
  // later run find them again.
  EXPECT_EQ(Keys(), QStringList{Proc()->GetUndoCaption(0)});
}

// The waiting window that OK shows while the objects are merged carries its text on the screen.
TEST_F(DrawBoardTest, TheMergesWaitingWindowIsPainted) {
  ShowPattern(400, 300);
  struct TWatch : QObject {
    int Shown = 0, Painted = 0;
    bool eventFilter(QObject *O, QEvent *E) override {
      auto *W = qobject_cast<QWidget *>(O);
      if (W && W->window()->objectName() == QLatin1String("WaitingMessageWindow")) {
        // isWindow limits the count to the window itself, since its children get show events of
        // their own.
        Shown += E->type() == QEvent::Show && W->isWindow();
        Painted += E->type() == QEvent::Paint && W->objectName() == QLatin1String("MessageLabel");
      }
      // False lets each event go on to its receiver; the filter only counts.
      return false;
    }
  } Watch;
  Open([&](TDrawBoard &B) {
    AddBox(B, 20, 20, 30, 30);
    // Installed on the application, the filter sees the events of every widget, and it is there
    // only during the click on OK.
    qApp->installEventFilter(&Watch);
    QTest::mouseClick(B.BntOK, Qt::LeftButton);
    qApp->removeEventFilter(&Watch);
  });
  EXPECT_EQ(Watch.Shown, 1);
  // A window that is merely shown stays blank until its paint events are handled, so the label's
  // painting is counted separately.
  EXPECT_GE(Watch.Painted, 1);
}

TEST_F(DrawBoardTest, ObjectsAtAndBeyondTheEdge) {
  const struct {
    int X, Y;
    // The first two boxes lie partly on the 200x150 picture: at -5 a width of 20 reaches column
    // 14, and (190, 140) is cut off at the far corner. The last two lie wholly outside, and no
    // pixel may change.
    bool Changes;
  } Rows[] = {{-5, 40, true}, {190, 140, true}, {-500, -500, false}, {900, 20, false}};
  for (const auto &R : Rows) {
    ShowPattern(200, 150);
    const QByteArray Before = Bytes(Fr->Img.PxBitmap());
    Open([&](TDrawBoard &B) {
      AddBox(B, R.X, R.Y, 20, 20);
      B.BntOKClick();
    });
    SCOPED_TRACE(R.X);
    // Objects that reach over the edge are cut off and do not enlarge the picture.
    EXPECT_EQ(Size(), "200x150");
    EXPECT_EQ(Bytes(Fr->Img.PxBitmap()) != Before, R.Changes);
    EXPECT_EQ(Proc()->UndoCount(), 1); // the entry is made as usual
  }
}

TEST_F(DrawBoardTest, ReopeningBringsTheObjectsBack) {
  ShowPattern(300, 200);
  const QByteArray Plain = Bytes(Fr->Img.PxBitmap());
  Open([&](TDrawBoard &B) {
    AddBox(B, 20, 20, 40, 30);
    AddBox(B, 120, 60, 30, 30);
    B.BntOKClick();
  });
  const QString Key1 = Proc()->GetUndoCaption(0);
  ASSERT_EQ(Keys(), QStringList{Key1});
  const QByteArray Kept = Bytes(Fr->GetKeptObjectStreams()[Key1].get());
  const QByteArray Merged = Bytes(Fr->Img.PxBitmap());
  ASSERT_NE(Merged, Plain);

  // Right after OK: the image without the objects, and the same objects.
  const auto Reopen = [&](bool Expected) {
    // Carried out of the callback, so the result is checked even though the comparisons depend on
    // which kind of board was opened.
    bool Kept2 = false;
    Open([&](TDrawBoard &B) {
      Kept2 = B.KeptStream() != nullptr;
      if (Kept2) {
        // The viewer shows the merged picture, but the board must start from the one before it;
        // otherwise the objects would be there twice, once as pixels and once as objects.
        EXPECT_EQ(Bytes(B.ImgV->PxBitmap()), Plain);
        TMemoryStream S;
        B.ImgV->SaveObjectsToStream(&S);
        EXPECT_EQ(Bytes(&S), Kept);
        // Loading the kept objects does not count as a change, so closing without an edit has
        // nothing to ask about.
        EXPECT_FALSE(B.Modified());
      } else {
        EXPECT_EQ(B.ImgV->ObjectsCount(), 0);
        EXPECT_EQ(Bytes(B.ImgV->PxBitmap()), Bytes(Fr->Img.PxBitmap()));
      }
      B.BntCancel->click();
    });
    EXPECT_EQ(Kept2, Expected);
  };
  Reopen(true);
  Fr->Rooms().Editing().ImageUndoClick();
  EXPECT_EQ(Bytes(Fr->Img.PxBitmap()), Plain);
  // After the undo the merge is no longer the current state, so the board starts empty. The stream
  // itself is still kept, as the redo that follows shows.
  Reopen(false);
  Fr->Rooms().Editing().ImageRedoClick();
  EXPECT_EQ(Bytes(Fr->Img.PxBitmap()), Merged);
  Reopen(true);

  // Open again, change, OK: one draw-board entry under a new key; the first stream is gone.
  Open([&](TDrawBoard &B) {
    B.ImgV->SelectObject(B.ImgV->GetObjectByIndex(0));
    B.MoveSelected(5, 0);
    B.BntOKClick();
  });
  // The second OK replaces the first entry instead of adding one, so a single undo below leads
  // back to the plain picture and not to the first merge.
  ASSERT_EQ(Proc()->UndoCount(), 1);
  const QString Key2 = Proc()->GetUndoCaption(0);
  EXPECT_NE(Key2, Key1);
  EXPECT_EQ(Keys(), QStringList{Key2});
  Fr->Rooms().Editing().ImageUndoClick();
  EXPECT_EQ(Bytes(Fr->Img.PxBitmap()), Plain);
  Fr->Rooms().Editing().ImageRedoClick();

  // After another command the board opens fresh.
  Fr->Rooms().Editing().RotateLeft1Click();
  // The rotation is now the latest entry. The kept objects no longer match the turned picture and
  // are not offered.
  ASSERT_EQ(Proc()->UndoCount(), 2);
  Reopen(false);
}

TEST_F(DrawBoardTest, ClosingWithoutOkChangesNothing) {
  // Runs six combinations: a fresh and a reopened board, each closed by the Cancel button, by
  // Escape and by closing the window.
  for (bool Reopened : {false, true}) {
    for (int Way = 0; Way < 3; ++Way) {
      ShowPattern(200, 150);
      if (Reopened)
        Open([&](TDrawBoard &B) {
          AddBox(B, 20, 20, 40, 30);
          B.BntOKClick();
        });
      const QByteArray Pixels = Bytes(Fr->Img.PxBitmap());
      const QStringList Captions = UndoCaptions(), Kept = Keys();
      // Agrees to discarding the changes wherever the board asks.
      Answer = mrYes;
      Open([&](TDrawBoard &B) {
        AddBox(B, 60, 60, 30, 30);
        // True only on a reopened board, where the oldest object, the kept one, is then removed.
        // Closing must drop this removal just as it drops the added box.
        if (B.ImgV->ObjectsCount() > 1)
          B.ImgV->RemoveObject(B.ImgV->GetObjectByIndex(0));
        if (Way == 0)
          B.BntCancel->click();
        else if (Way == 1)
          Escape(B.ImgV);
        else
          B.close();
      });
      // 12, for example, is the reopened board closed by its window.
      SCOPED_TRACE(Reopened * 10 + Way);
      EXPECT_EQ(Bytes(Fr->Img.PxBitmap()), Pixels);
      EXPECT_EQ(UndoCaptions(), Captions);
      EXPECT_EQ(Keys(), Kept);
    }
  }
}

TEST_F(DrawBoardTest, SettingsBetweenRuns) {
  ShowPattern(100, 100);
  const QString File = TextBoardSettingsFile(Win->ConfigFolder());
  {
    TTextBoardSettings S;
    // Out of range on purpose, like the broken shadow text below: the board has to put both right
    // when it loads them.
    S.TextAlign = 7;
    S.RectWeight = 9;
    S.FreehandShadowValue = "5,,a,90";
    ASSERT_TRUE(SaveTextBoardSettings(Win->ConfigFolder(), S));
  }
  {
    auto B = Board();
    EXPECT_TRUE(B->TextOptions->JustifyAlign->isChecked());
    EXPECT_EQ(B->Pages[TDrawBoard::pgRect].Weight->value(), 9);
    EXPECT_EQ(B->Shadows[TDrawBoard::pgPencil], (ToolShadowValue{3, 5, 3, 90}));
    // The settings are written on Cancel as well, which is what the read below relies on.
    B->BntCancel->click();
  }
  bool Damaged = true;
  auto Read = LoadTextBoardSettings(Win->ConfigFolder(), {}, Damaged);
  // The file now holds the corrected values: alignment 7 has become 3, and the empty and
  // unreadable parts of "5,,a,90" have become 3.
  EXPECT_EQ(Read->TextAlign, 3);
  EXPECT_EQ(Read->RectWeight, 9);
  EXPECT_EQ(Read->FreehandShadowValue, "5,3,3,90");

  // A damaged file: the defaults, and the warning.
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Starts like a binary component file, but what follows is no component.
  F.write("TPF0garbage");
  F.close();
  Messages.clear();
  auto B = Board();
  // Comparing the whole list also rules out a second message.
  EXPECT_EQ(Messages, QStringList{"The draw board settings could not be read; the defaults are used."});
  EXPECT_EQ(B->Pages[TDrawBoard::pgRect].Weight->value(), 3);
}

TEST_F(DrawBoardTest, ViewerFollowsTheBoardAtActualSize) {
  ShowPattern(1600, 1200);
  Fr->BntTree->click(); // the windowed viewer
  ASSERT_TRUE(Fr->IsWindowedViewer());
  // Differs from the board's actual size, so the 100 afterwards must come from the board.
  Fr->Img.SetZoom(50);
  Open([&](TDrawBoard &B) {
    B.ImgV->resize(400, 300);
    B.ImgV->SetViewXY(300, 200);
    B.BntOKClick();
  });
  EXPECT_EQ(Fr->Img.Zoom(), 100);
  // The viewer takes over the board's position 300, limited to what its own width lets it scroll;
  // a viewer wider than the picture stays at 0.
  EXPECT_EQ(Fr->Img.ViewX(), std::min(300, std::max(0, Fr->Img.ZoomedWidth() - Fr->Img.ClientWidth())));
}

TEST_F(DrawBoardTest, TextStyleWindowFollowsTheEditor) {
  ShowPattern(400, 300);
  auto B = Board();
  B->show();
  QCoreApplication::processEvents();
  TImgVect *V = B->ImgV;
  B->BntTextClick();
  V->SetObjectKind(-1, okTextBox);
  V->SetObjectLeft(-1, 10);
  // Close to the top edge, which leaves the style window little room above the text.
  V->SetObjectTop(-1, 5);
  const int H = V->AddNewObject();
  V->SetObjectText(H, "abc def");
  V->SetObjectMouseMode(vmSelect);
  V->StartTextEdit(H);
  ASSERT_TRUE(V->IsTextEditing());
  TTextOptionsWin *W = B->TextOptions;
  EXPECT_TRUE(W->isVisible());
  EXPECT_EQ(W->View, V);
  // The caller owns the returned info, so it is wrapped to be freed after each use.
  const auto Info = [&] { return std::unique_ptr<TPxMemoEditCharInfo>(V->GetTextEditCharInfo()); };
  V->TextEditor()->Engine().SelectAll();
  // Selecting through the engine does not go by way of the window, so its buttons are brought up
  // to date by hand before they are clicked.
  W->ShowCharInfo();
  ASSERT_TRUE(Info()->Font.Style.testFlag(fsBold)); // the settings' bold

  // Bold on a bold selection makes it plain.
  W->BoldButton->click();
  EXPECT_FALSE(W->BoldButton->isChecked());
  EXPECT_FALSE(Info()->Font.Style.testFlag(fsBold));

  // Letters in the size box leave it empty and apply nothing.
  const int Size = Info()->Font.Size;
  W->FontSize->setEditText("ab");
  // The box is emptied at once, and the selected text keeps the size noted before.
  EXPECT_TRUE(W->FontSize->currentText().isEmpty());
  EXPECT_EQ(Info()->Font.Size, Size);
  W->FontSize->setEditText("20");
  EXPECT_EQ(Info()->Font.Size, 20);

  // Justified is the layer's 3.
  W->JustifyAlign->click();
  EXPECT_EQ(Info()->Align, 3);
  EXPECT_EQ(W->LayerAlign(), 3);
  W->CenterAlign->click();
  // Centre is 2 in the layer's codes, though the settings store it as 1.
  EXPECT_EQ(Info()->Align, 2);

  // The window keeps off the edited text near the top of the screen.
  const TRect E = V->GetTextEditBounds();
  // The editor's bounds are relative to the viewport, while the window's frame is in screen
  // coordinates, so they are converted before the two are compared.
  const QRect Editor(V->viewport()->mapToGlobal(QPoint(E.Left, E.Top)), QSize(E.Right - E.Left, E.Bottom - E.Top));
  // Puts the window at the editor's height first, so that the next call has an overlap to resolve.
  W->move(W->x(), Editor.top());
  W->PlaceAwayFromEditor();
  EXPECT_FALSE(W->frameGeometry().intersects(Editor));

  // Ending the edit hides it.
  V->EndTextEdit();
  EXPECT_FALSE(W->isVisible());
}

TEST_F(DrawBoardTest, ObjectMenuOrdersCalloutsAsPairs) {
  ShowPattern(400, 300);
  auto B = Board();
  TImgVect *V = B->ImgV;
  const int Box = AddBox(*B, 10, 10, 30, 30);
  B->BntCalloutClick();
  V->SetObjectKind(-1, okBitmap);
  const int Shape = V->AddNewObject();
  const int Text = B->AddCalloutText(Shape);
  const int Top = AddBox(*B, 200, 10, 30, 30);
  ASSERT_GE(Text, 0);
  // Lists the handles from back to front. At the start the order is Box, Shape, Text, Top, so the
  // callout has a neighbour on either side.
  const auto Order = [&] {
    std::vector<int> O;
    for (int N = 0; N < V->ObjectsCount(); ++N)
      O.push_back(V->GetObjectByIndex(N));
    return O;
  };
  // Only the text is selected, yet the menu has to treat it and its shape as one.
  V->SelectObject(Text);
  B->PrepareObjectMenu();
  EXPECT_TRUE(B->EditText1->isEnabled());
  EXPECT_TRUE(B->BringtoFront1->isEnabled());
  EXPECT_TRUE(B->SendtoBack1->isEnabled());
  B->BringtoFront1Click();
  // Both moved, and the text stays directly above its shape; the other way round the picture would
  // cover the words.
  EXPECT_EQ(Order(), (std::vector<int>{Box, Top, Shape, Text}));
  B->PrepareObjectMenu();
  // Already in front as a pair, so the command is off. The menu state is worked out only in
  // PrepareObjectMenu, which is why it is called again after each move.
  EXPECT_FALSE(B->BringtoFront1->isEnabled());
  B->SendtoBack1Click();
  EXPECT_EQ(Order(), (std::vector<int>{Shape, Text, Box, Top}));
  B->PrepareObjectMenu();
  EXPECT_FALSE(B->SendtoBack1->isEnabled());
  // A plain box: Edit Text is off.
  V->UnselectObjects();
  V->SelectObject(Box);
  B->PrepareObjectMenu();
  EXPECT_FALSE(B->EditText1->isEnabled());
  // Moving the shape with the keys takes its text along.
  V->UnselectObjects();
  V->SelectObject(Shape);
  const int TextLeft = V->GetObjectLeft(Text);
  B->MoveSelected(3, 0);
  // The text was not selected and moves by the same 3 pixels, through the group alone.
  EXPECT_EQ(V->GetObjectLeft(Text), TextLeft + 3);
}
