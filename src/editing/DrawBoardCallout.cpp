// The draw board's callouts: the strip of pictures, the tool, and shape and text bound by a
// group number so that they are selected, moved, deleted and reordered together.

#include "editing/DrawBoard.h"

#include <QApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

#include "app/AppServices.h"
#include "app/MainWin.h"
#include "controls/ImgMView.h"
#include "controls/ImgVect.h"
#include "editing/Callout.h"
#include "editing/TextBoardSettings.h"
#include "editing/TextOptionsWin.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/ColorSelectPanel.h"
#include "platform/OpacitySlider.h"

namespace {

// Keeps a callout as two vector objects, a bitmap shape and a text box, that both carry
// StyleOption and are tied by one positive Group. BntCalloutClick loads the strip and prepares the
// template, handle -1, from which a new shape is made. A double click on a selected shape finds
// its text or has AddCalloutText create it from the borrowed template. Choosing another picture or
// moving the shape also places the text anew. FSettingStrip marks strip selections made by the
// code, so that CalloutListImageSelect does not take them for a user's choice.
constexpr int crCalloutCross = 1780;

// The program-wide callout group counter, held by the main window (1 when it starts).
int NextCalloutGroup(TMainWin *Owner) {
  // The increment comes before the return, so the first group without an owner is 2, the same as
  // from an unset property, where 1 + 1 gives 2.
  static int Standalone = 1;
  if (!Owner)
    return ++Standalone;
  // Kept on the main window, the count outlives a single board, so boards opened later under the
  // same owner go on from the last number and do not hand it out again.
  const QVariant V = Owner->property("CalloutGroupCounter");
  const int Next = (V.isValid() ? V.toInt() : 1) + 1;
  Owner->setProperty("CalloutGroupCounter", Next);
  return Next;
}

} // namespace

// Fills the strip at the first need. The flag is set before the work starts, so an empty folder or
// a failed load is not tried again by this board, and an exception leaves the strip as far as it
// got.
void TDrawBoard::LoadCallouts() {
  if (FCalloutsLoaded)
    return;
  FCalloutsLoaded = true;
  try {
    FCalloutFiles = ListCalloutFiles(CalloutFolder());
    for (const QString &F : FCalloutFiles) {
      // The item is added before its picture is decoded. An unreadable file thus still takes its
      // place, and an index in the strip stays equal to the index in FCalloutFiles, on which the
      // other methods rely.
      const int I = CalloutList->AppendImage();
      CalloutList->SetImageFileName(I, F);
      TPxBitmap B;
      TImgIO IO;
      IO.SetAttachedPxBitmap(&B);
      IO.LoadFromFile(F);
      if (!IO.AbortFlag() && !B.IsEmpty()) {
        FlattenCalloutOnWhite(&B);
        CalloutList->SetImage(I, &B);
      }
    }
    if (FCalloutFiles.isEmpty())
      return;
    // The folder may hold fewer pictures than when the index was stored: a stored 12 with 8 files
    // falls back to 0.
    const int Stored = Settings ? Settings->property("CalloutIndex").toInt() : 0;
    SelectCalloutInStrip(Stored >= 0 && Stored < FCalloutFiles.size() ? Stored : 0);
  } catch (...) {
  }
}

void TDrawBoard::SelectCalloutInStrip(int Index) {
  if (Index < 0 || Index >= CalloutList->ImageCount())
    return;
  FSettingStrip = true;
  CalloutList->SetSelectedImage(Index);
  FSettingStrip = false;
  // Centres the chosen cell. With cells of 100 and a viewport of 500, index 4 scrolls to 400 - 200
  // = 200, while index 1 would give -100 and is held at 0.
  const int Cell = CalloutList->ThumbWidth + 2 * CalloutList->HorizBorder;
  CalloutList->horizontalScrollBar()->setValue(
      std::max(0, Index * Cell - (CalloutList->viewport()->width() - Cell) / 2));
}

// StyleOption tells a callout's shape from other bitmaps, so a matching group alone is not enough.
// The first match in index order wins, and -1 means that the group has no shape.
int TDrawBoard::FindCalloutShape(int Group) const {
  for (int N = 0; N < ImgV->ObjectsCount(); ++N) {
    const int H = ImgV->GetObjectByIndex(N);
    const TVectObject *O = ImgV->Object(H);
    if (O && O->Group == Group && O->Kind == okBitmap && O->StyleOption)
      return H;
  }
  return -1;
}

int TDrawBoard::FindCalloutText(int Group) const {
  for (int N = 0; N < ImgV->ObjectsCount(); ++N) {
    const int H = ImgV->GetObjectByIndex(N);
    const TVectObject *O = ImgV->Object(H);
    if (O && O->Group == Group && O->Kind == okTextBox && O->StyleOption)
      return H;
  }
  return -1;
}

// Maps either part of a callout to its shape. A shape answers with its own handle even before it
// has a group, whereas a text needs a positive group to be traced. Negative handles give -1,
// because Object(-1) is the template and not a placed object.
int TDrawBoard::CalloutShapeOf(int Handle) const {
  const TVectObject *O = ImgV->Object(Handle);
  if (!O || Handle < 0 || !O->StyleOption)
    return -1;
  if (O->Kind == okBitmap)
    return Handle;
  if (O->Kind == okTextBox && O->Group > 0)
    return FindCalloutShape(O->Group);
  return -1;
}

// Handle -1 loads into the template. A real handle must be the shape itself; the handle of a
// callout's text is turned away, so callers resolve it through CalloutShapeOf first.
void TDrawBoard::LoadCalloutPicture(int Handle, int Index) {
  if (Index < 0 || Index >= FCalloutFiles.size() || !QFileInfo(FCalloutFiles[Index]).isFile())
    return;
  if (Handle >= 0 && CalloutShapeOf(Handle) != Handle)
    return;
  const TPageControls &C = Pages[pgCallout];
  if (!ImgV->LoadObjectBitmap(Handle, FCalloutFiles[Index]))
    return;
  // The load brings back the file's own picture, so the page's colours and line width must be
  // applied after it. Colour and width changes therefore come through here again.
  RecolorCallout(ImgV->GetObjectBitmap(Handle), C.PenColor->Color(), C.Weight->value(), C.BrushColor->Color());
  if (Handle >= 0)
    ImgV->Invalidate();
}

void TDrawBoard::BntCalloutClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    LoadCallouts();
    if (!FCalloutFiles.isEmpty()) {
      if (CalloutList->SelectedImage() < 0) {
        FSettingStrip = true;
        CalloutList->SetSelectedImage(0);
        FSettingStrip = false;
        CalloutList->horizontalScrollBar()->setValue(0);
      }
      const int I = CalloutList->SelectedImage();
      ImgV->EndTextEdit();
      ImgV->UnselectObjects();
      BntCallout->setChecked(true);
      // The file may have gone since the folder was listed; the board then returns to the select
      // tool.
      if (QFileInfo(FCalloutFiles[I]).isFile()) {
        const TPageControls &C = Pages[pgCallout];
        LoadCalloutPicture(-1, I);
        ImgV->SetObjectMouseMode(vmPutBitmap);
        ImgV->SetCursorNumber(crCalloutCross);
        ImgV->SetObjectPenColor(-1, C.PenColor->Color());
        ImgV->SetObjectBrushColor(-1, C.BrushColor->Color());
        ImgV->SetObjectPenWidth(-1, C.Weight->value());
        ImgV->SetObjectName(-1, CalloutObjectName(I, FCalloutFiles[I]));
        ApplyShadow(pgCallout, -1);
        ApplyOpacity(pgCallout, -1);
        ImgV->SetObjectStyleOption(-1, true);
        ImgV->SetObjectWidth(-1, 200);
        ImgV->SetObjectHeight(-1, 150);
        ImgV->SetObjectBrushStyle(-1, bsClear);
      } else {
        BntSelect->setChecked(true);
        ImgV->SetObjectMouseMode(vmSelect);
        ImgV->SetCursorNumber(0);
      }
      UpdateToolPage();
    } else {
      BntSelect->setChecked(true);
    }
  } catch (...) {
  }
  if (FApp)
    FApp->LoadCursors();
  // Failures are swallowed above, so both paths arrive here and the override cursor set at the
  // start is taken off once.
  QApplication::restoreOverrideCursor();
}

int TDrawBoard::AddCalloutText(int Shape) {
  const TVectObject *S = ImgV->Object(Shape);
  if (!S || Shape < 0)
    return -1;
  const TRect B = S->OrderedBox();
  TRect R;
  // The box includes its right and bottom edges, hence the + 1: edges 10 and 209 make a width of
  // 200.
  if (!ParseCalloutTextRect(B.Left, B.Top, B.Right - B.Left + 1, B.Bottom - B.Top + 1, S->Name, R))
    return -1;
  // The group is drawn after the name has yielded a text rectangle, so a shape that cannot hold
  // text stays ungrouped.
  const int Group = NextCalloutGroup(FOwner);
  ImgV->SetObjectGroup(Shape, Group);
  // The template is borrowed for the text and given back as the current tool left it.
  const TVectObject Saved = *ImgV->Object(-1);
  const TPageControls &T = Pages[pgText];
  ImgV->SetObjectKind(-1, okTextBox);
  ImgV->SetObjectMemoBorderColor(-1, T.PenColor->Color());
  ImgV->SetObjectBrushColor(-1, T.BrushColor->Color());
  ImgV->SetObjectBrushStyle(-1, bsClear);
  ImgV->SetObjectPenWidth(-1, 0);
  ImgV->SetObjectMemoBorderStyle(-1, psClear);
  ImgV->SetObjectTransparency(-1, 255);
  ApplyShadow(pgText, -1);
  if (TPxVSoftShadow *Sh = ImgV->GetObjectSoftShadow(-1))
    Sh->Enabled = false;
  ImgV->SetObjectStyleOption(-1, true);
  ImgV->SetObjectName(-1, QString());
  ImgV->SetObjectFont(-1, TextOptions->ControlsFont());
  ImgV->SetObjectTextAlign(-1, TextOptions->LayerAlign());
  ImgV->SetObjectMemoFixedFormat(-1, false);
  ImgV->SetObjectLineSpacing(-1, 2);
  ImgV->SetObjectLeft(-1, R.Left);
  ImgV->SetObjectTop(-1, R.Top);
  ImgV->SetObjectWidth(-1, R.Right - R.Left);
  ImgV->SetObjectHeight(-1, R.Bottom - R.Top);
  // The new object takes over what the template holds at this moment, so the settings above must
  // come before this call and the restoring after it.
  const int H = ImgV->AddNewObject();
  ImgV->SetObjectGroup(H, Group);
  *ImgV->Object(-1) = Saved;
  FModified = true;
  return H;
}

void TDrawBoard::CalloutListImageSelect(int Index) {
  if (FLoading || FSettingStrip)
    return;
  try {
    if (Index < 0 || Index >= FCalloutFiles.size())
      return;
    ImgV->EndTextEdit();
    if (ImgV->SelectedObjectsCount() == 1 && ObjectPage(ImgV->GetSelectedObject(0)) == pgCallout) {
      const int Shape = CalloutShapeOf(ImgV->GetSelectedObject(0));
      if (Shape < 0)
        return;
      const QString Name = ImgV->GetObjectName(Shape);
      if (Index == CalloutNameIndex(Name) || !QFileInfo(FCalloutFiles[Index]).isFile())
        return;
      // The name carries the picture's index and is what the text rectangle is parsed from, so it
      // has to change before the parsing below.
      ImgV->SetObjectName(Shape, CalloutObjectName(Index, FCalloutFiles[Index]));
      LoadCalloutPicture(Shape, Index);
      const int Group = ImgV->GetObjectGroup(Shape);
      const int Text = Group > 0 ? FindCalloutText(Group) : -1;
      TRect R;
      const TRect B = ImgV->Object(Shape)->OrderedBox();
      if (Text >= 0 && ParseCalloutTextRect(B.Left, B.Top, B.Right - B.Left + 1, B.Bottom - B.Top + 1,
                                            ImgV->GetObjectName(Shape), R)) {
        ImgV->SetObjectLeft(Text, R.Left);
        ImgV->SetObjectTop(Text, R.Top);
        ImgV->SetObjectWidth(Text, R.Right - R.Left);
        ImgV->SetObjectHeight(Text, R.Bottom - R.Top);
      }
      ImgV->Invalidate();
      FModified = true;
    } else if (FPageShown == pgCallout || FPageShown == pgReady) {
      ImgV->SetObjectName(-1, CalloutObjectName(Index, FCalloutFiles[Index]));
      LoadCalloutPicture(-1, Index);
    }
  } catch (...) {
  }
}

void TDrawBoard::ImgVObjectDblClick(int Handle) {
  if (ImgV->SelectedObjectsCount() != 1)
    return;
  const TVectObject *O = ImgV->Object(Handle);
  if (!O || O->Kind != okBitmap || !O->StyleOption || !ImgV->IsObjectSelected(Handle))
    return;
  int Text = O->Group > 0 ? FindCalloutText(O->Group) : -1;
  if (Text < 0)
    Text = AddCalloutText(Handle);
  if (Text >= 0)
    ImgV->StartTextEdit(Text);
}

// Reports a change for whichever grip was used, but carries the text along for grip 3 alone, by
// the same DX and DY as the shape.
void TDrawBoard::ImgVObjectMoveResize(int Handle, int Grip, int DX, int DY) {
  FModified = true;
  if (Grip != 3)
    return;
  const TVectObject *O = ImgV->Object(Handle);
  if (!O || O->Kind != okBitmap || !O->StyleOption || O->Group <= 0)
    return;
  const int Text = FindCalloutText(O->Group);
  if (Text < 0 || ImgV->IsObjectSelected(Text))
    return;
  ImgV->SetObjectLeft(Text, ImgV->GetObjectLeft(Text) + DX);
  ImgV->SetObjectTop(Text, ImgV->GetObjectTop(Text) + DY);
}
