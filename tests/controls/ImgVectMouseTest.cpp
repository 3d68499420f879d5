// TImgVect interaction: mouse modes, creating, selecting, moving and resizing objects, editing
// polylines, angles, the measure hint and the in-place editors, driven by events.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "ImgVectTestUtils.h"
#include "controls/ImgVect.h"
#include "controls/PxEdit.h"
#include "controls/PxTextControl.h"
#include "imagecore/PxBitmap.h"

namespace {

using twtest::Click;
using twtest::DragMods;
using twtest::Mouse;
using twtest::Settle;
using twtest::TShownVect;

// Sends a key press with no release. sendEvent delivers it before returning, so a caller can check
// the result on its next line, and the event may live on the stack because sendEvent takes no
// ownership.
void Key(QWidget *W, int K, const QString &Text = QString(), Qt::KeyboardModifiers Mods = Qt::NoModifier) {
  QKeyEvent E(QEvent::KeyPress, K, Mods, Text);
  QApplication::sendEvent(W, &E);
}

// Sends one press per QChar with key code 0, so the receiving editor has only the event's text to
// go by.
void Type(QWidget *W, const QString &Text) {
  for (QChar C : Text)
    Key(W, 0, QString(C));
}

// Gives the stored edges in bitmap pixels, whatever the zoom. Right and Bottom are inclusive: a 64
// wide object at 50 ends at 113. The handle must exist, since Object returns null for a removed
// one.
TRect Box(TImgVect &V, int H) {
  const TVectObject *O = V.Object(H);
  return TRect(O->Left, O->Top, O->Right, O->Bottom);
}

TEST(ImgVectMouse, ModeSelection) {
  TImgVect V;
  V.SetMouseInteract(miScroll);
  V.SetObjectMouseMode(vmPutBox | vmSelect);
  // Of several mode flags only one becomes active. Choosing it also ends the image mouse mode set
  // above.
  EXPECT_EQ(V.GetObjectMouseMode(), vmPutBox);
  EXPECT_FALSE(V.MouseInteract());
  // With vmPutBox active, passing the same mask again moves on to vmSelect, so repeated calls step
  // through the flags.
  V.SetObjectMouseMode(vmPutBox | vmSelect); // the next one not yet active
  EXPECT_EQ(V.GetObjectMouseMode(), vmSelect);
  // vmDragOnly is no mode of its own: it stays set beside the active one.
  V.SetObjectMouseMode(vmSelect | vmDragOnly);
  EXPECT_EQ(V.GetObjectMouseMode(), vmSelect | vmDragOnly);
  V.SetMouseInteract(miZoom); // trims every vector flag but the measures and drag-only
  EXPECT_EQ(V.GetObjectMouseMode(), vmDragOnly);
}

TEST(ImgVectMouse, ClickCreatesTemplateSizedBox) {
  // The template is 64 x 64. Clicked at (50, 40), the box spans 50 to 50 + 63 = 113 and 40 to 103.
  // Centred, it starts 63 / 2 = 31 pixels earlier, at (19, 9), and ends at (82, 72).
  struct {
    bool Center, DragOnly;
    TRect Expected;
  } const Cases[] = {{false, false, TRect(50, 40, 113, 103)}, {true, false, TRect(19, 9, 82, 72)}, {false, true, {}}};
  for (const auto &C : Cases) {
    TShownVect S(200, 150, 200, 150);
    S.View.CenterNewObjects = C.Center;
    S.View.SetObjectMouseMode(C.DragOnly ? vmPutBox | vmDragOnly : vmPutBox);
    int NewHandle = -1, Selected = 0;
    S.View.OnNewObject = [&](QObject *, int H) { NewHandle = H; };
    S.View.OnSelectObject = [&](QObject *) { ++Selected; };
    Click(S.View.viewport(), 50, 40);
    // Under vmDragOnly a plain click creates nothing, so there is no record for the checks below
    // to read.
    if (C.DragOnly) {
      EXPECT_EQ(S.View.ObjectsCount(), 0);
      continue;
    }
    ASSERT_EQ(NewHandle, 0);
    EXPECT_EQ(S.View.GetObjectKind(0), okBox);
    EXPECT_EQ(Box(S.View, 0), C.Expected);
    EXPECT_TRUE(S.View.IsObjectSelected(0));
    // Only a lower bound: creating an object may report the selection more than once.
    EXPECT_GE(Selected, 1);
  }
}

TEST(ImgVectMouse, DragCreatesAndSmallTextBoxGrows) {
  TShownVect S(200, 150, 200, 150);
  S.View.SetObjectMouseMode(vmPutEllipse);
  DragMods(S.View.viewport(), 20, 30, 80, 70);
  EXPECT_EQ(Box(S.View, 0), TRect(20, 30, 80, 70));
  // Without this the new text box would open its editor, as a new text does in
  // NewTextOpensItsEditor, and the edit would be in progress during the next steps.
  S.View.EditNewText = false;
  S.View.SetObjectMouseMode(vmPutTextBox);
  // A drag of only 4 x 4 pixels is too small for a text box, so it gets 200 x 80 instead of the
  // drawn size.
  DragMods(S.View.viewport(), 100, 100, 104, 104);
  EXPECT_EQ(S.View.GetObjectKind(1), okTextBox);
  EXPECT_EQ(S.View.GetObjectWidth(1), 200);
  EXPECT_EQ(S.View.GetObjectHeight(1), 80);
  // vmDragOnly still creates on a drag.
  S.View.SetObjectMouseMode(vmPutLine | vmDragOnly);
  // Unlike the click in ClickCreatesTemplateSizedBox, this one moves between press and release,
  // which is what vmDragOnly asks for.
  DragMods(S.View.viewport(), 10, 10, 60, 20);
  EXPECT_EQ(S.View.GetObjectKind(2), okLine);
  EXPECT_EQ(Box(S.View, 2), TRect(10, 10, 60, 20));
}

TEST(ImgVectMouse, GripDragsKeepOrChangeProportions) {
  TShownVect S(200, 150, 200, 150);
  // The box starts at 80 x 40 measured edge to edge, and those proportions are the ones the Alt
  // drag holds.
  const int H = S.View.AddNewObject();
  S.View.SetObjectKind(H, okBox);
  S.View.Object(H)->Left = 40, S.View.Object(H)->Top = 40, S.View.Object(H)->Right = 120,
  S.View.Object(H)->Bottom = 80;
  S.View.SetObjectMouseMode(vmSelect);
  S.View.SelectObject(H);
  // Top-left grip with Alt: the height follows the width by the drag's start proportions.
  DragMods(S.View.viewport(), 40, 40, 20, 30, Qt::AltModifier);
  // The left edge goes to 20, so the width is 100 and the height 100 * 40 / 80 = 50. The top lands
  // on 80 - 50 = 30, while the opposite corner (120, 80) stays fixed.
  EXPECT_EQ(Box(S.View, H), TRect(20, 30, 120, 80));
  EXPECT_EQ(S.View.Object(H)->Top, 80 - 100 * 40 / 80);
  // An edge grip with Alt changes only that edge.
  const TRect Before = Box(S.View, H);
  // The middle of the right edge, (30 + 80) / 2 = 55, keeps the press away from the corner grips.
  const int MidY = (Before.Top + Before.Bottom) / 2;
  // The pointer also moves 10 pixels down, which must leave Top and Bottom as they were.
  DragMods(S.View.viewport(), 120, MidY, 140, MidY + 10, Qt::AltModifier);
  EXPECT_EQ(Box(S.View, H), TRect(Before.Left, Before.Top, 140, Before.Bottom));
}

TEST(ImgVectMouse, PictureCornerKeepsAspectUnlessFree) {
  for (bool Free : {false, true}) {
    TShownVect S(200, 150, 200, 150);
    const int H = S.View.AddNewObject();
    S.View.SetObjectKind(H, okBitmap);
    // For a picture this option frees the corner grips from the aspect ratio. Without it they keep
    // the ratio even with no modifier key.
    S.View.SetObjectStyleOption(H, Free);
    S.View.Object(H)->Left = 20, S.View.Object(H)->Top = 20, S.View.Object(H)->Right = 60,
    S.View.Object(H)->Bottom = 40;
    S.View.SetObjectMouseMode(vmSelect);
    S.View.SelectObject(H);
    // The new width is 100 - 20 = 80. Free, the bottom follows the pointer to 50. Otherwise the
    // height is 80 * 20 / 40 = 40 and the bottom goes to 60, past the pointer.
    DragMods(S.View.viewport(), 60, 40, 100, 50);
    if (Free)
      EXPECT_EQ(Box(S.View, H), TRect(20, 20, 100, 50));
    else
      EXPECT_EQ(Box(S.View, H), TRect(20, 20, 100, 60)); // height = width x 20 / 40
  }
}

TEST(ImgVectMouse, MovesStayInsideWithoutOutsideMove) {
  TShownVect S(200, 150, 200, 150);
  const int H = S.View.AddNewObject();
  S.View.SetObjectKind(H, okBox);
  // The drags below press inside the box, away from its outline, so it gets a fill in place of the
  // template's bsClear.
  S.View.SetObjectBrushStyle(H, bsSolid);
  S.View.Object(H)->Left = 20, S.View.Object(H)->Top = 20, S.View.Object(H)->Right = 40,
  S.View.Object(H)->Bottom = 40;
  S.View.SetObjectMouseMode(vmSelect);
  int Moves = 0;
  // Grip 3 is what a move of the whole object reports. The last two arguments are references that
  // the handler could change; it leaves them alone, so the result is the mouse's own distance.
  S.View.OnObjectMoveResize = [&](QObject *, int, int Grip, int &, int &) {
    EXPECT_EQ(Grip, 3);
    ++Moves;
  };
  // The pointer goes by (20, 5), so every edge shifts by that much: 20 to 40 becomes 40 to 60
  // across, and 25 to 45 down.
  DragMods(S.View.viewport(), 30, 30, 50, 35);
  EXPECT_EQ(Box(S.View, H), TRect(40, 25, 60, 45));
  EXPECT_GT(Moves, 0);
  S.View.AllowOutsideMove = false;
  DragMods(S.View.viewport(), 50, 35, 10, 35); // would go past the left edge
  EXPECT_GE(S.View.Object(H)->Left, 0);
  EXPECT_EQ(S.View.Object(H)->Top, 25);
}

TEST(ImgVectMouse, MaxSelectionDistanceInBitmapPixels) {
  // At 200 percent the 200 x 150 image exactly fills the 400 x 300 client area, so client
  // coordinates are bitmap coordinates times two.
  TShownVect S(200, 150, 400, 300);
  S.View.SetZoomDirect(200);
  const int H = S.View.AddNewObject();
  S.View.SetObjectKind(H, okLine);
  S.View.Object(H)->Left = 10, S.View.Object(H)->Top = 50, S.View.Object(H)->Right = 90,
  S.View.Object(H)->Bottom = 50;
  S.View.MaxSelectionDistance = 10;
  S.View.SetObjectMouseMode(vmSelect);
  // Client (100, 112) is bitmap (50, 56), 6 below the line at 50, and the next click at (50, 54)
  // is 4 below. With the setting at 10 the first misses and the second hits, so the reach at this
  // zoom lies between 4 and 6 bitmap pixels.
  Click(S.View.viewport(), 100, 112); // 6 bitmap pixels away
  EXPECT_FALSE(S.View.IsObjectSelected(H));
  Click(S.View.viewport(), 100, 108); // 4
  EXPECT_TRUE(S.View.IsObjectSelected(H));
}

TEST(ImgVectMouse, PressOnSelectedKeepsTheSelectionUntilRelease) {
  TShownVect S(200, 150, 200, 150);
  for (int I = 0; I < 2; ++I) {
    const int H = S.View.AddNewObject();
    S.View.SetObjectKind(H, okBox);
    S.View.SetObjectBrushStyle(H, bsSolid);
    // The boxes span 10 to 50 and 70 to 110, which leaves a gap between them and free space around
    // both for the range drag.
    S.View.Object(H)->Left = 10 + 60 * I, S.View.Object(H)->Top = 10, S.View.Object(H)->Right = 50 + 60 * I,
    S.View.Object(H)->Bottom = 50;
  }
  S.View.SetObjectMouseMode(vmSelect);
  Click(S.View.viewport(), 30, 30);
  // Shift adds to the selection instead of replacing it.
  Click(S.View.viewport(), 90, 30, Qt::ShiftModifier);
  EXPECT_EQ(S.View.SelectedObjectsCount(), 2);
  // The press must not yet drop the other box, because it may be the start of a drag that moves
  // both. Only a release without a move narrows the selection to the pressed object.
  Mouse(S.View.viewport(), QEvent::MouseButtonPress, 30, 30);
  EXPECT_EQ(S.View.SelectedObjectsCount(), 2);
  Mouse(S.View.viewport(), QEvent::MouseButtonRelease, 30, 30);
  EXPECT_EQ(S.View.SelectedObjectsCount(), 1);
  EXPECT_TRUE(S.View.IsObjectSelected(0));
  // A range drag over empty space selects what lies wholly inside.
  DragMods(S.View.viewport(), 5, 5, 120, 60);
  // The drag began at (5, 5), outside both boxes, so it spans a range rather than moving anything.
  // The range, 5 to 120 by 5 to 60, encloses both.
  EXPECT_EQ(S.View.SelectedObjectsCount(), 2);
}

TEST(ImgVectMouse, PolylineVertices) {
  TShownVect S(200, 150, 200, 150);
  S.View.SetObjectMouseMode(vmPutPolyline);
  // The press sets the first vertex and each of the three moves adds one. The release at the last
  // move's position adds none, which makes 4 points.
  Mouse(S.View.viewport(), QEvent::MouseButtonPress, 20, 20);
  for (auto [X, Y] : {std::pair{60, 20}, {60, 60}, {100, 60}})
    Mouse(S.View.viewport(), QEvent::MouseMove, X, Y);
  Mouse(S.View.viewport(), QEvent::MouseButtonRelease, 100, 60);
  ASSERT_EQ(S.View.ObjectsCount(), 1);
  EXPECT_EQ(S.View.GetObjectKind(0), okPolyline);
  EXPECT_EQ(S.View.Object(0)->Points.size(), 4u);
  EXPECT_EQ(Box(S.View, 0), TRect(20, 20, 100, 60));
  EXPECT_TRUE(S.View.IsObjectSelected(0));

  S.View.SetObjectMouseMode(vmEditPolyline);
  Settle();
  S.View.grab(); // lays out the vertex markers
  // A click on a segment inserts a vertex there.
  Click(S.View.viewport(), 40, 20);
  ASSERT_EQ(S.View.Object(0)->Points.size(), 5u);
  // The click lies on the segment from (20, 20) to (60, 20), so the new vertex goes between those
  // two, at index 1.
  EXPECT_EQ(S.View.Object(0)->Points[1], TPoint(40, 20));
  S.View.grab();
  // Ctrl-clicking a vertex deletes it while more than 2 remain.
  for (int I = 0; I < 3; ++I) {
    // Painting is what brings ScreenPoints up to date, so each round paints before reading them.
    // Otherwise the click would aim at the layout from before the last deletion.
    S.View.grab();
    const TPoint P = S.View.Object(0)->ScreenPoints.back();
    Click(S.View.viewport(), P.X, P.Y, Qt::ControlModifier);
  }
  // Three deletions take the polyline from 5 points through 4 and 3 to 2.
  EXPECT_EQ(S.View.Object(0)->Points.size(), 2u);
}

TEST(ImgVectMouse, AngleByThreeClicks) {
  TShownVect S(200, 150, 200, 150);
  S.View.SetObjectMouseMode(vmPutAngle);
  int NewHandle = -1;
  S.View.OnNewObject = [&](QObject *, int H) { NewHandle = H; };
  Click(S.View.viewport(), 20, 100);
  Click(S.View.viewport(), 80, 100);
  // The first two clicks only collect points; the new object is not reported until the third
  // completes the angle.
  EXPECT_EQ(NewHandle, -1);
  Click(S.View.viewport(), 80, 40);
  ASSERT_EQ(NewHandle, 0);
  const TVectObject *O = S.View.Object(0);
  EXPECT_EQ(O->Kind, okAngle);
  EXPECT_EQ(O->AnglePoints[0], TPoint(20, 100));
  // Points are kept in click order, so index 1 is the vertex and the other two are the ends of the
  // arms.
  EXPECT_EQ(O->AnglePoints[1], TPoint(80, 100));
  EXPECT_EQ(O->AnglePoints[2], TPoint(80, 40));
  EXPECT_EQ(S.View.ObjectsCount(), 1);
  EXPECT_TRUE(S.View.IsObjectSelected(0));
}

TEST(ImgVectMouse, AreaHintOfASquareSelection) {
  TShownVect S(200, 150, 200, 150);
  // The second corner is exclusive: 10 to 20 is 10 pixels each way, hence an area of 100. The
  // selection exists before the mode is set, so the hint appears at once, without a mouse event.
  S.View.Select(10, 10, 20, 20);
  S.View.SetObjectMouseMode(vmMeasureArea);
  EXPECT_TRUE(S.View.MeasureHintShown());
  EXPECT_EQ(S.View.MeasureHintText(), QStringLiteral("100.00 pixels") + QChar(0x00B2));
  S.View.OnMeasureHint = [](QObject *, QString &T) { T = QStringLiteral("area ") + T; };
  // The handler receives the text by reference and may rewrite it. A move with no button held
  // makes the hint build its text again, this time through the handler.
  Mouse(S.View.viewport(), QEvent::MouseMove, 50, 50, Qt::NoButton);
  EXPECT_TRUE(S.View.MeasureHintText().startsWith(QStringLiteral("area 100.00")));
  S.View.SetObjectMouseMode(vmSelect);
  EXPECT_FALSE(S.View.MeasureHintShown());
}

TEST(ImgVectMouse, DragLengthCreatesNothing) {
  TShownVect S(200, 150, 200, 150);
  S.View.SetObjectMouseMode(vmDragLength);
  // No length is negative, so -1 would show that the event never fired.
  double Len = -1;
  S.View.OnDragLenEnd = [&](QObject *, double L) { Len = L; };
  // Both end pixels count: 39 - 10 + 1 = 30 and 49 - 10 + 1 = 40, which gives a length of 50.
  DragMods(S.View.viewport(), 10, 10, 39, 49);
  EXPECT_EQ(S.View.ObjectsCount(), 0);
  EXPECT_DOUBLE_EQ(Len, 50); // (30, 40) with the plus-one extents
}

TEST(ImgVectEditors, LineEditorKeys) {
  TShownVect S(200, 150, 200, 150);
  const int H = S.View.AddNewObject();
  S.View.SetObjectKind(H, okText);
  S.View.SetObjectText(H, QStringLiteral("old"));
  S.View.SelectObject(H);
  int Changes = 0;
  // Attached after the object is set up, so only changes made by the editing are counted.
  S.View.OnVectorialChanged = [&](QObject *) { ++Changes; };
  // The key goes to the view, not its viewport, and opens the editor for the selected object.
  Key(&S.View, Qt::Key_F2);
  ASSERT_TRUE(S.View.IsTextEditing());
  EXPECT_TRUE(S.View.LineEditor()->isVisible());
  S.View.LineEditor()->selectAll();
  Type(S.View.LineEditor(), QStringLiteral("new"));
  Key(S.View.LineEditor(), Qt::Key_Return);
  EXPECT_FALSE(S.View.IsTextEditing());
  EXPECT_EQ(S.View.GetObjectText(H), QStringLiteral("new"));
  // The whole edit counts as one change, not one for each typed character.
  EXPECT_EQ(Changes, 1);
  // Escape undoes the editor's changes.
  S.View.StartTextEdit(H);
  Type(S.View.LineEditor(), QStringLiteral("xyz"));
  Key(S.View.LineEditor(), Qt::Key_Escape);
  EXPECT_FALSE(S.View.IsTextEditing());
  // Escape returns to the text held when this edit began, "new", and not to the earlier "old".
  EXPECT_EQ(S.View.GetObjectText(H), QStringLiteral("new"));
}

TEST(ImgVectEditors, LineEditorAutoSizeAndZoom) {
  TShownVect S(300, 200, 300, 200);
  const int H = S.View.AddNewObject();
  S.View.SetObjectKind(H, okText);
  // With AutoSize the object follows its text while it is being typed, before any commit: from 30
  // to 40 it grows past 100, and the editor widens with it.
  S.View.Object(H)->AutoSize = true;
  S.View.Object(H)->Left = 30, S.View.Object(H)->Top = 30, S.View.Object(H)->Right = 40,
  S.View.Object(H)->Bottom = 50;
  S.View.StartTextEdit(H);
  Type(S.View.LineEditor(), QStringLiteral("a much longer text"));
  EXPECT_GT(S.View.Object(H)->Right, 100);
  EXPECT_GE(S.View.LineEditor()->width(), S.View.Object(H)->Right - 30);
  // A zoom reopens the editor over the object.
  S.View.SetZoomDirect(200);
  // Lets pending events run before the editor's state and place are read.
  Settle();
  ASSERT_TRUE(S.View.IsTextEditing());
  // The new place comes from the object's unchanged bitmap position (30, 30) at the new zoom, and
  // the uncommitted text survives the reopening.
  EXPECT_EQ(S.View.LineEditor()->x(), S.View.BmpToScrX(30));
  EXPECT_EQ(S.View.LineEditor()->y(), S.View.BmpToScrY(30));
  EXPECT_EQ(S.View.GetObjectText(H), QStringLiteral("a much longer text"));
  S.View.EndTextEdit();
  EXPECT_GT(S.View.Object(H)->Right, 100);
}

TEST(ImgVectEditors, TextBoxEditorKeysAndDoubleClick) {
  TShownVect S(300, 200, 300, 200);
  S.View.SetObjectMouseMode(vmSelect);
  const int H = S.View.AddNewObject();
  S.View.SetObjectKind(H, okTextBox);
  S.View.Object(H)->Left = 20, S.View.Object(H)->Top = 20, S.View.Object(H)->Right = 200,
  S.View.Object(H)->Bottom = 100;
  int Opened = 0, Closed = 0;
  S.View.OnActivateTextEdit = [&](QObject *) { ++Opened; };
  S.View.OnDeactivateTextEdit = [&](QObject *) { ++Closed; };
  // A double click inside opens the rich editor.
  Mouse(S.View.viewport(), QEvent::MouseButtonPress, 60, 60);
  // Qt delivers a double click as press, release, double click, release, so the first click
  // selects as usual before the editor opens.
  Mouse(S.View.viewport(), QEvent::MouseButtonRelease, 60, 60);
  Mouse(S.View.viewport(), QEvent::MouseButtonDblClick, 60, 60);
  Mouse(S.View.viewport(), QEvent::MouseButtonRelease, 60, 60);
  ASSERT_TRUE(S.View.IsTextEditing());
  EXPECT_TRUE(S.View.TextEditor()->isVisible());
  EXPECT_EQ(Opened, 1);
  Type(S.View.TextEditor(), QStringLiteral("Hi"));
  Key(S.View.TextEditor(), Qt::Key_Return);
  Type(S.View.TextEditor(), QStringLiteral("Ω"));
  // Escape in the rich editor closes it and keeps the text, unlike in the line editor, where it
  // restores the old one.
  Key(S.View.TextEditor(), Qt::Key_Escape);
  EXPECT_FALSE(S.View.IsTextEditing());
  EXPECT_EQ(Closed, 1);
  EXPECT_EQ(S.View.GetObjectText(H), QStringLiteral("Hi\nΩ"));
  // Each character has its own format index, line break included: H, i, the break and Ω make 4.
  // All four share one format entry, whose RefCount is therefore 4.
  EXPECT_EQ(S.View.Object(H)->CharFormatIndex.size(), 4u);
  ASSERT_EQ(S.View.Object(H)->CharFormats.size(), 1u);
  EXPECT_EQ(S.View.Object(H)->CharFormats[0].RefCount, 4);
  // F2 opens it again, Enter in the rich editor is a line break.
  S.View.SelectObject(H);
  Key(&S.View, Qt::Key_F2);
  ASSERT_TRUE(S.View.IsTextEditing());
  // Ctrl+End puts the caret after the last character, so the line break is appended wherever the
  // editor opened it.
  Key(S.View.TextEditor(), Qt::Key_End, QString(), Qt::ControlModifier);
  Key(S.View.TextEditor(), Qt::Key_Return);
  // Escape sent to the view itself also ends the edit and keeps the text.
  Key(&S.View, Qt::Key_Escape);
  EXPECT_FALSE(S.View.IsTextEditing());
  EXPECT_EQ(S.View.GetObjectText(H), QStringLiteral("Hi\nΩ\n"));
}

TEST(ImgVectEditors, NewTextOpensItsEditor) {
  TShownVect S(300, 200, 300, 200);
  S.View.SetObjectMouseMode(vmPutText);
  Click(S.View.viewport(), 50, 50);
  ASSERT_TRUE(S.View.IsTextEditing());
  EXPECT_EQ(S.View.EditedObject(), 0);
  // A press elsewhere commits and closes it.
  S.View.SetObjectMouseMode(vmSelect);
  // Nothing but the change of mouse mode has happened since the editor opened, and that alone ends
  // the edit.
  EXPECT_FALSE(S.View.IsTextEditing());
}

} // namespace
