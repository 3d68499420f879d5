// TImgVect: the object records, handles, pictures, selection, drawing order, bounds, units and
// object-undo snapshots.
#include <climits>

#include <gtest/gtest.h>

#include "ImgVectTestUtils.h"
#include "controls/ImgVect.h"
#include "imagecore/PxBitmap.h"

namespace {

using twtest::FillPlain;
using twtest::Settle;
using twtest::TShownVect;

TEST(ImgVectModel, NewObjectIsTheTemplatesCopy) {
  TImgVect V;
  EXPECT_EQ(V.ObjectsCount(), 0);
  const int H = V.AddNewObject();
  EXPECT_EQ(H, 0);
  const TVectObject *O = V.Object(H);
  ASSERT_TRUE(O);
  EXPECT_EQ(O->Left, 0);
  EXPECT_EQ(O->Top, 0);
  // With inclusive edges a width of 64 from Left 0 means that Right is 63.
  EXPECT_EQ(V.GetObjectWidth(H), 64);
  EXPECT_EQ(V.GetObjectHeight(H), 64);
  EXPECT_EQ(O->Transparency, 255);
  EXPECT_EQ(V.GetObjectBrushStyle(H), bsClear);
  EXPECT_EQ(O->PenWidth, 1);
  EXPECT_EQ(O->Options, voAll);
  // The template keeps its own picture: the program's icon at 64 x 64.
  ASSERT_TRUE(V.GetObjectBitmap(-1));
  EXPECT_EQ(V.GetObjectBitmap(-1)->GetWidth(), 64);
}

TEST(ImgVectModel, HandlesOfRemovedObjects) {
  TImgVect V;
  for (int I = 0; I < 3; ++I)
    V.AddNewObject();
  V.RemoveObject(2); // the newest: its handle is given again
  EXPECT_EQ(V.AddNewObject(), 2);
  V.RemoveObject(0); // an older one leaves a gap
  EXPECT_EQ(V.ObjectsCount(), 2);
  EXPECT_EQ(V.Object(0), nullptr);
  EXPECT_EQ(V.GetObjectByIndex(0), 1);
  // Handles 1 and 2 remain, and the new one follows the highest. The gap at 0 is not filled, so an
  // old handle cannot come to mean another object this way.
  EXPECT_EQ(V.AddNewObject(), 3);
  V.SetObjectPenWidth(-2, 7); // -2 is the newest record
  EXPECT_EQ(V.GetObjectPenWidth(3), 7);
  // With no objects left, numbering starts again at 0.
  V.RemoveAllObjects();
  EXPECT_EQ(V.AddNewObject(), 0);
}

TEST(ImgVectModel, IdenticalPicturesShareOneEntry) {
  TImgVect V;
  TPxBitmap Pic;
  FillPlain(Pic, 8, 5, 10, 20, 30);
  const int A = V.AddNewObject(), B = V.AddNewObject();
  V.SetObjectKind(A, okBitmap);
  V.SetObjectKind(B, okBitmap);
  V.SetObjectBitmap(A, &Pic);
  // The second call finds the same picture already in the table and adds a reference instead of a
  // copy.
  V.SetObjectBitmap(B, &Pic);
  EXPECT_EQ(V.Object(A)->BitmapIndex, V.Object(B)->BitmapIndex);
  EXPECT_EQ(V.BitmapTable()[size_t(V.Object(A)->BitmapIndex)].RefCount, 2);
  // Drops one of two references, so the entry must live on for B.
  V.RemoveObject(A);
  ASSERT_TRUE(V.GetObjectBitmap(B));
  EXPECT_EQ(V.GetObjectBitmap(B)->GetWidth(), 8);
  // Without sharing each picture gets its own entry.
  V.ShareBitmaps = false;
  // Although the picture is already in the table, it is stored again.
  const int C = V.AddNewObject();
  V.SetObjectKind(C, okBitmap);
  V.SetObjectBitmap(C, &Pic);
  EXPECT_NE(V.Object(C)->BitmapIndex, V.Object(B)->BitmapIndex);
}

TEST(ImgVectModel, BoundsAndSizes) {
  TImgVect V;
  // With no objects the result is inverted, Left greater than Right, so a caller must check for
  // that before using it as a rectangle.
  EXPECT_EQ(V.GetObjectsBounds(), TRect(INT_MAX, INT_MAX, 0, 0));
  const int H = V.AddNewObject();
  V.SetObjectKind(H, okLine);
  V.Object(H)->Left = 100, V.Object(H)->Top = 100, V.Object(H)->Right = 140, V.Object(H)->Bottom = 100;
  const TRect B = V.GetObjectsBounds();
  // The bounds reach beyond the line itself, by at least 15 pixels to the left and top and 16 to
  // the right and bottom.
  EXPECT_LE(B.Left, 85);
  EXPECT_LE(B.Top, 85);
  EXPECT_GE(B.Right, 156);
  EXPECT_GE(B.Bottom, 116);
  V.GetObjectSoftShadow(H)->OffsetX = 10; // four times the offset, enabled or not
  // 100 - 4 * 10 = 60. The shadow's reach is not added to the margin of 15 or more, which would
  // give 45 or less.
  EXPECT_EQ(V.GetObjectsBounds().Left, 60);
  // A width of 1 puts Right on Left, as the edges are inclusive.
  V.SetObjectWidth(H, 1);
  EXPECT_EQ(V.Object(H)->Right, V.Object(H)->Left);
  V.SetObjectLeft(H, 10);
  // Setting the left edge moves the object and keeps its width, so Right follows.
  EXPECT_EQ(V.Object(H)->Right, 10);
}

TEST(ImgVectModel, DrawingOrder) {
  TImgVect V;
  for (int I = 0; I < 4; ++I)
    V.AddNewObject();
  // The order, bottom first, goes from 0 1 2 3 to 0 2 3 1, then 3 0 2 1, then 0 2 3 1 and at last
  // 1 0 2 3. As a target, -1 means the very top here and the very bottom in MoveObjectBelow.
  V.MoveObjectInZOrder(1, -1);
  EXPECT_EQ(V.GetObjectByIndex(3), 1);
  V.MoveObjectBelow(3, -1);
  EXPECT_EQ(V.GetObjectByIndex(0), 3);
  V.MoveObjectInZOrder(3, 2); // just above 2
  EXPECT_EQ(V.GetObjectIndex(3), V.GetObjectIndex(2) + 1);
  V.MoveObjectBelow(1, 0); // just below 0
  EXPECT_EQ(V.GetObjectIndex(1), V.GetObjectIndex(0) - 1);
  EXPECT_EQ(V.GetObjectByIndex(9), -1);
}

TEST(ImgVectModel, SelectionAndEvents) {
  TImgVect V;
  int Events = 0;
  V.OnSelectObject = [&](QObject *) { ++Events; };
  const int A = V.AddNewObject(), B = V.AddNewObject();
  V.Object(B)->Options = voVisible; // not selectable
  V.SelectObject(A);
  // Selecting an object that is already selected fires no event, and B is refused silently, so the
  // three calls make one event.
  V.SelectObject(A);
  V.SelectObject(B);
  EXPECT_EQ(V.SelectedObjectsCount(), 1);
  EXPECT_EQ(Events, 1);
  // 0 is also a valid handle, so a caller must check the index against SelectedObjectsCount first.
  EXPECT_EQ(V.GetSelectedObject(5), 0); // 0, not -1, out of range
  // Removing a selected object takes it out of the selection and reports that.
  V.RemoveObject(A);
  EXPECT_EQ(V.SelectedObjectsCount(), 0);
  EXPECT_EQ(Events, 2);
  V.UnselectObjects(); // fires also when empty
  EXPECT_EQ(Events, 3);
}

TEST(ImgVectModel, TemplateChangesDoNotRepaint) {
  TShownVect S(100, 80, 50, 40);
  const int H = S.View.AddNewObject();
  Settle();
  // Read only after pending paints have run, or a late one would be counted against the template's
  // changes.
  const int Before = S.View.ComposeCount();
  S.View.SetObjectPenColor(-1, clRed);
  S.View.SetObjectPenWidth(-1, 3);
  Settle();
  EXPECT_EQ(S.View.ComposeCount(), Before);
  S.View.SetObjectPenColor(H, clRed);
  Settle();
  EXPECT_GT(S.View.ComposeCount(), Before);
}

TEST(ImgVectModel, UnitSizesFollowResolutionUnitAndScale) {
  TImgVect V;
  // Different resolutions for X and Y show up any mix of the axes. At scale 2 a pixel is 2 / 300
  // inch wide and 2 / 150 inch high.
  V.SetDpi(300, 150);
  V.SetScale(2);
  struct {
    TPxUnits Unit;
    double X, Y;
  } const Cases[] = {{pxuPIXELS, 2, 2},
                     {pxuINCHES, 2.0 / 300, 2.0 / 150},
                     {pxuCENTIMETERS, 2.54 / 300 * 2, 2.54 / 150 * 2},
                     {pxuMILLIMETERS, 25.4 / 300 * 2, 25.4 / 150 * 2},
                     {pxuMETERS, 0.0254 / 300 * 2, 0.0254 / 150 * 2}};
  for (const auto &C : Cases) {
    V.SetMUnit(C.Unit);
    EXPECT_DOUBLE_EQ(V.UnitSizeX(), C.X) << int(C.Unit);
    EXPECT_DOUBLE_EQ(V.UnitSizeY(), C.Y) << int(C.Unit);
    // SetMUnit also writes the unit into the template, so new objects start with it.
    EXPECT_EQ(V.Object(-1)->RulerUnit, C.Unit);
  }
}

TEST(ImgVectModel, KindsGetTextAndFont) {
  TImgVect V;
  const int H = V.AddNewObject();
  // Takes away the font copied from the template, so that turning the object into a text has to
  // supply one.
  V.Object(H)->Font.reset();
  V.SetObjectKind(H, okText);
  ASSERT_TRUE(V.Object(H)->Font);
  EXPECT_EQ(LogFontFace(*V.Object(H)->Font), QStringLiteral("Arial"));
  TFont F;
  F.Name = QStringLiteral("DejaVu Sans");
  F.Color = clBlue;
  F.Style = fsBold;
  V.SetObjectFont(H, F);
  // A font's colour is kept as the object's pen colour.
  EXPECT_EQ(V.GetObjectPenColor(H), clBlue);
  EXPECT_TRUE(V.GetObjectFontStyle(H).testFlag(fsBold));
}

TEST(ImgVectModel, SnapshotsBeforeChanges) {
  TImgVect V;
  V.ObjAutoUndo = true;
  V.ObjUndoLimit = 2;
  int Changes = 0;
  V.OnVectorialChanged = [&](QObject *) { ++Changes; };
  for (int I = 0; I < 3; ++I)
    V.AddNewObject();
  // Adding the objects fired no change event, so the count starts at 0 here. The second call falls
  // within the same change and adds nothing.
  V.DoBeforeVectorialChange();
  V.DoBeforeVectorialChange(); // a change fires once when it starts
  V.DoVectorialChanged();      // and once when it ends
  EXPECT_EQ(Changes, 2);
  V.RemoveObject(0);
  EXPECT_EQ(V.ObjUndoCount(), 2); // the limit holds
  V.ObjUndoLimit = 0;             // keeps nothing more
  // With the limit at 0 no snapshot is taken of this removal, but the two already held are not
  // discarded.
  V.RemoveObject(1);
  EXPECT_EQ(V.ObjUndoCount(), 2);
}

TEST(ImgVectModel, AssignCopiesObjectsAndPictures) {
  TImgVect A, B;
  TPxBitmap Pic;
  FillPlain(Pic, 4, 4, 1, 2, 3);
  const int H = A.AddNewObject();
  A.SetObjectKind(H, okBitmap);
  A.SetObjectBitmap(H, &Pic);
  A.AddNewObject();
  A.SetScale(3);
  B.Assign(&A);
  EXPECT_EQ(B.ObjectsCount(), 2);
  EXPECT_DOUBLE_EQ(B.Scale(), 3);
  ASSERT_TRUE(B.GetObjectBitmap(0));
  // The copy holds its own bitmap, so neither layer depends on the other's lifetime.
  EXPECT_NE(B.GetObjectBitmap(0), A.GetObjectBitmap(H));
  // Assigning null empties the layer.
  B.Assign(nullptr);
  EXPECT_EQ(B.ObjectsCount(), 0);
}

} // namespace
