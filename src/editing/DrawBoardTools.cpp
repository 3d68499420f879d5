// The draw board's tools: the template each prepares, the pages they show, and deleting and
// reordering objects.

#include "editing/DrawBoard.h"

#include <cmath>

#include <QAbstractButton>
#include <QCheckBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "app/AppServices.h"
#include "app/MainWin.h"
#include "controls/ImgDialogs.h"
#include "controls/ImgVect.h"
#include "editing/Callout.h"
#include "editing/TextOptionsWin.h"
#include "imagecore/BorderEffects.h"
#include "imagecore/ImgIOCodecs.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/PxBitmap.h"
#include "platform/ColorSelectPanel.h"
#include "platform/OpacitySlider.h"

namespace {

// A drawing tool's pen from its page: no style option, the page's colour and weight.
template <class TControls> void SetToolPen(TImgVect *V, const TControls &C, TPenStyle Style) {
  // Handle -1 addresses the shared template rather than an object on the board. The style option
  // is cleared because the marker tools set it on that same template, and a leftover true would
  // make UpdateToolPage take a plain box or polyline for a marker.
  V->SetObjectStyleOption(-1, false);
  V->SetObjectPenColor(-1, C.PenColor->Color());
  V->SetObjectPenWidth(-1, C.Weight->value());
  V->SetObjectPenStyle(-1, Style);
}

constexpr int crDefault = 0, crMyCross = 1780, crMyPen = 1233;

// The watermark picture filter: "All graphics", then the entries whose reader is there.
QString WatermarkFilter() {
  // Each text is a description, a bar, and the patterns. The loop below relies on that first bar
  // to separate the two.
  const struct {
    int Type;
    const char *Text;
  } Entries[] = {{ioTIFF, "TIFF Bitmap (*.tif;*.tiff)|*.tif;*.tiff"},
                 {ioJPEG, "JPEG Bitmap (*.jpg;*.jpeg;*.jpe;*.jif)|*.jpg;*.jpeg;*.jpe;*.jif"},
                 {ioPCX, "PaintBrush (*.pcx)|*.pcx"},
                 {ioBMP, "Windows Bitmap (*.bmp;*.dib;*.rle)|*.bmp;*.dib;*.rle"},
                 {ioICO, "Windows Icon (*.ico)|*.ico"},
                 {ioCUR, "Windows Cursor (*.cur)|*.cur"},
                 {ioPNG, "Portable Network Graphics (*.png)|*.png"},
                 {ioWMF, "Windows Metafile (*.wmf)|*.wmf"},
                 {ioEMF, "Enhanced Windows Metafile (*.emf)|*.emf"},
                 {ioTGA, "Targa Bitmap (*.tga;*.targa;*.vda;*.icb;*.vst;*.win)|*.tga;*.targa;*.vda;*.icb;*.vst;*.win"},
                 {ioPXM, "Portable Pixmap, GrayMap, BitMap (*.pxm;*.ppm;*.pgm;*.pbm)|*.pxm;*.ppm;*.pgm;*.pbm"},
                 {ioAVI, "Video for Windows (*.avi)|*.avi"}};
  QStringList All, Parts;
  for (const auto &E : Entries)
    if (BuiltinCodec(E.Type).Read) {
      const QString T = QString::fromLatin1(E.Text);
      Parts << T;
      // section(u'|', 1) keeps what follows the first bar, so the TIFF entry adds "*.tif;*.tiff"
      // to the combined patterns.
      All << T.section(u'|', 1);
    }
  // With only PCX and BMP readable this gives "All graphics|*.pcx;*.bmp;*.dib;*.rle|PaintBrush
  // (*.pcx)|*.pcx|Windows Bitmap (*.bmp;*.dib;*.rle)|*.bmp;*.dib;*.rle". The empty check avoids a
  // stray bar at the end when no reader is there.
  return QStringLiteral("All graphics|") + All.join(u';') + (Parts.isEmpty() ? QString() : u'|' + Parts.join(u'|'));
}

} // namespace

// The result rises with opacity despite its name: 0 gives 0, 50 gives 127.5 rounded to 128, and
// 100 gives 255. Whole percents from 0 to 100 survive the trip through TransparencyToOpacity, as
// rounding shifts them by less than 0.2 percent.
int TDrawBoard::OpacityToTransparency(int Percent) {
  return int(std::lround(Percent / 100.0 * 255));
}

// The other direction loses detail, because 256 levels fall on 101 percents: 127 becomes 50, which
// goes back as 128.
int TDrawBoard::TransparencyToOpacity(int Transparency) {
  return int(std::lround(Transparency / 255.0 * 100));
}

// The numbers come from the values remembered for the page in Shadows, while the on/off state is
// read live from the page's check box. Handle may be a real object or -1 for the template.
void TDrawBoard::ApplyShadow(int Page, int Handle) {
  TPxVSoftShadow *S = ImgV->GetObjectSoftShadow(Handle);
  // Page is cast to an unsigned index below, so pages up to pgReady must be turned away first.
  if (!S || Page <= pgReady)
    return;
  const ToolShadowValue &V = Shadows[size_t(Page)];
  S->Radius = V.Radius;
  S->OffsetX = V.HOffset;
  S->OffsetY = V.VOffset;
  S->Intensity = V.Darkness;
  S->Enabled = Pages[size_t(Page)].Shadow->isChecked();
}

// Page must be one with an opacity slider, since the control is read without a test.
void TDrawBoard::ApplyOpacity(int Page, int Handle) {
  ImgV->SetObjectTransparency(Handle, OpacityToTransparency(Pages[size_t(Page)].Trans->value()));
}

// Shared first step of the tool buttons. Open text is ended before the selection and mode change
// under it. Callers fill the template afterwards and call UpdateToolPage last, because that reads
// the mode and template back to choose the page.
void TDrawBoard::PrepareTool(QToolButton *Button, unsigned Mode, int Cursor, bool ClearSelection) {
  ImgV->EndTextEdit();
  if (ClearSelection)
    ImgV->UnselectObjects();
  ImgV->SetObjectMouseMode(TVectMouseMode(Mode));
  Button->setChecked(true);
  ImgV->SetCursorNumber(Cursor);
}

// The selection is kept here, so that UpdateToolPage can show the page of a single selected
// object.
void TDrawBoard::BntSelectClick() {
  PrepareTool(BntSelect, vmSelect, crDefault, false);
  UpdateToolPage();
}

// Fills the template from the text page and the text options without touching the mouse mode, so
// it can run apart from BntTextClick.
void TDrawBoard::PrepareTextTemplate() {
  const TPageControls &C = Pages[pgText];
  const bool Background = ChkTextBackground->isChecked();
  const int Weight = C.Weight->value();
  ImgV->SetObjectStyleOption(-1, false);
  ImgV->SetObjectMemoBorderColor(-1, C.PenColor->Color());
  ImgV->SetObjectBrushColor(-1, C.BrushColor->Color());
  // The colour is set in either case; the style alone decides whether the background is filled.
  ImgV->SetObjectBrushStyle(-1, Background ? bsSolid : bsClear);
  ImgV->SetObjectPenWidth(-1, Weight);
  // A weight of 0 means no border, so the style has to change along with the width.
  ImgV->SetObjectMemoBorderStyle(-1, Weight > 0 ? psSolid : psClear);
  ApplyOpacity(pgText, -1);
  ApplyShadow(pgText, -1);
  // The object's name carries the rounded-corner choice. The empty name matters too: it clears a
  // "Round" from another tool or the file name a watermark left on the template.
  ImgV->SetObjectName(-1, C.Option->isChecked() ? QStringLiteral("Round") : QString());
  ImgV->SetObjectFont(-1, TextOptions->ControlsFont());
  ImgV->SetObjectTextAlign(-1, TextOptions->LayerAlign());
  ImgV->SetObjectMemoFixedFormat(-1, false);
  ImgV->SetObjectLineSpacing(-1, TextSpace->value());
}

void TDrawBoard::BntTextClick() {
  PrepareTool(BntText, vmPutTextBox, crMyCross, true);
  PrepareTextTemplate();
  // The watermark tool writes its picture's size to the same template, so the text box size is set
  // again on each click.
  ImgV->SetObjectWidth(-1, 200);
  ImgV->SetObjectHeight(-1, 80);
  UpdateToolPage();
}

// Shares its mouse mode with the line marker. The style option that SetToolPen clears is what
// separates the two in UpdateToolPage.
void TDrawBoard::BntPolylineClick() {
  const TPageControls &C = Pages[pgPencil];
  PrepareTool(BntPolyline, vmPutPolyline, crMyPen, true);
  SetToolPen(ImgV, C, psSolid);
  ApplyOpacity(pgPencil, -1);
  ApplyShadow(pgPencil, -1);
  UpdateToolPage();
}

void TDrawBoard::BntLineClick() {
  const TPageControls &C = Pages[pgLine];
  PrepareTool(BntLine, vmPutLine, crMyCross, true);
  SetToolPen(ImgV, C, psSolid);
  ImgV->SetObjectBrushStyle(-1, bsSolid);
  ImgV->SetObjectBrushColor(-1, C.PenColor->Color());
  ApplyOpacity(pgLine, -1);
  ApplyShadow(pgLine, -1);
  // The end style is written in both cases, as the template may still hold a 2 from an earlier
  // tool.
  ImgV->SetObjectEndStyle(-1, C.Option->isChecked() ? 2 : 0);
  UpdateToolPage();
}

void TDrawBoard::BntRectangle1Click() {
  const TPageControls &C = Pages[pgRect];
  PrepareTool(BntRectangle1, vmPutBox, crMyCross, true);
  SetToolPen(ImgV, C, psSolid);
  // The clear brush is also the mark of this tool: UpdateToolPage and ObjectPage tell pgRect from
  // pgRect2 by it, so it must be set before the page is updated.
  ImgV->SetObjectBrushStyle(-1, bsClear);
  ApplyOpacity(pgRect, -1);
  ApplyShadow(pgRect, -1);
  ImgV->SetObjectName(-1, C.Option->isChecked() ? QStringLiteral("Round") : QString());
  UpdateToolPage();
}

void TDrawBoard::BntRectangle2Click() {
  const TPageControls &C = Pages[pgRect2];
  PrepareTool(BntRectangle2, vmPutBox, crMyCross, true);
  // A filled box may go without an outline, so weight 0 turns the pen off. The outline-only tools
  // keep a solid pen, having no fill to show.
  SetToolPen(ImgV, C, C.Weight->value() > 0 ? psSolid : psClear);
  ImgV->SetObjectBrushStyle(-1, bsSolid);
  ImgV->SetObjectBrushColor(-1, C.BrushColor->Color());
  ApplyOpacity(pgRect2, -1);
  ApplyShadow(pgRect2, -1);
  ImgV->SetObjectName(-1, C.Option->isChecked() ? QStringLiteral("Round") : QString());
  UpdateToolPage();
}

void TDrawBoard::BntEllipse1Click() {
  const TPageControls &C = Pages[pgEllipse];
  PrepareTool(BntEllipse1, vmPutEllipse, crMyCross, true);
  SetToolPen(ImgV, C, psSolid);
  // As with the boxes, clear against solid brush is what tells the two ellipse pages apart.
  ImgV->SetObjectBrushStyle(-1, bsClear);
  ApplyOpacity(pgEllipse, -1);
  ApplyShadow(pgEllipse, -1);
  UpdateToolPage();
}

void TDrawBoard::BntEllipse2Click() {
  const TPageControls &C = Pages[pgEllipse2];
  PrepareTool(BntEllipse2, vmPutEllipse, crMyCross, true);
  SetToolPen(ImgV, C, C.Weight->value() > 0 ? psSolid : psClear);
  ImgV->SetObjectBrushStyle(-1, bsSolid);
  ImgV->SetObjectBrushColor(-1, C.BrushColor->Color());
  ApplyOpacity(pgEllipse2, -1);
  ApplyShadow(pgEllipse2, -1);
  UpdateToolPage();
}

// A marker is a box with the style option on. Its fill colour comes from the page, but the pen is
// fixed at 3 wide, solid and red, so SetToolPen is not used.
void TDrawBoard::BntMarkerClick() {
  const TPageControls &C = Pages[pgMarker];
  PrepareTool(BntMarker, vmPutBox, crMyCross, true);
  ImgV->SetObjectStyleOption(-1, true);
  ImgV->SetObjectBrushStyle(-1, bsSolid);
  ImgV->SetObjectBrushColor(-1, C.BrushColor->Color());
  ApplyShadow(pgMarker, -1);
  ImgV->SetObjectPenWidth(-1, 3);
  ImgV->SetObjectPenStyle(-1, psSolid);
  ImgV->SetObjectPenColor(-1, clRed);
  ApplyOpacity(pgMarker, -1);
  ImgV->SetObjectEndStyle(-1, C.Option->isChecked() ? 2 : 0);
  UpdateToolPage();
}

void TDrawBoard::BntLMarkerClick() {
  const TPageControls &C = Pages[pgLMarker];
  PrepareTool(BntLMarker, vmPutPolyline, crMyPen, true);
  // Must be true before UpdateToolPage runs, or the polyline mode would bring up the pencil page.
  ImgV->SetObjectStyleOption(-1, true);
  ImgV->SetObjectPenColor(-1, C.PenColor->Color());
  ImgV->SetObjectPenWidth(-1, C.Weight->value());
  ImgV->SetObjectPenStyle(-1, psSolid);
  ApplyOpacity(pgLMarker, -1);
  ApplyShadow(pgLMarker, -1);
  ImgV->SetObjectEndStyle(-1, C.Option->isChecked() ? 2 : 0);
  UpdateToolPage();
}

// The mode changes only once a picture with content is on the template, so PrepareTool is not
// used. Cancelling the dialog goes back to selection, whereas a file that fails to load leaves the
// mode as it was.
void TDrawBoard::BntWatermarkClick() {
  try {
    std::unique_ptr<TOpenImgDialog> Dialog = FApp ? FApp->CreateOpenDialog(this, false) : nullptr;
    // Covers both a missing FApp and one that returns no dialog.
    if (!Dialog)
      Dialog = std::make_unique<TOpenImgDialog>(this);
    Dialog->SetFilter(WatermarkFilter());
    if (Dialog->Execute()) {
      ImgV->EndTextEdit();
      if (ImgV->LoadObjectBitmap(-1, Dialog->FileName)) {
        TPxBitmap *Pic = ImgV->GetObjectBitmap(-1);
        if (Pic && !Pic->IsEmpty()) {
          const TPageControls &C = Pages[pgWatermark];
          const bool Background = C.Option->isChecked();
          ImgV->SetObjectMouseMode(vmPutBitmap);
          BntWatermark->setChecked(true);
          ImgV->SetCursorNumber(crMyCross);
          ImgV->SetObjectName(-1, Dialog->FileName);
          ApplyShadow(pgWatermark, -1);
          ApplyOpacity(pgWatermark, -1);
          ImgV->SetObjectStyleOption(-1, false);
          // Each side is judged alone, and one under 3 pixels becomes 50: a 2 x 400 picture gets a
          // 50 x 400 object.
          ImgV->SetObjectWidth(-1, Pic->GetWidth() < 3 ? 50 : Pic->GetWidth());
          ImgV->SetObjectHeight(-1, Pic->GetHeight() < 3 ? 50 : Pic->GetHeight());
          if (!Background)
            MakeCornerColorTransparent(Pic);
          ImgV->SetObjectBrushStyle(-1, Background ? bsSolid : bsClear);
        }
      }
    } else {
      BntSelect->setChecked(true);
      ImgV->SetObjectMouseMode(vmSelect);
      ImgV->SetCursorNumber(crDefault);
    }
  } catch (...) {
  }
  // Placed after the try block so that the page matches whatever mode resulted, also after an
  // exception.
  UpdateToolPage();
  if (FApp)
    FApp->LoadCursors();
}

// Maps an existing object back to the page of the tool that makes such objects. The rules must
// stay in step with UpdateToolPage and with what the tool buttons write. An unknown handle or kind
// gives pgReady.
int TDrawBoard::ObjectPage(int Handle) const {
  const TVectObject *O = ImgV->Object(Handle);
  if (!O)
    return pgReady;
  switch (O->Kind) {
  // A text box belongs to a callout only with both the style option and a group above 0; otherwise
  // it is plain text.
  case okTextBox: return O->StyleOption && O->Group > 0 ? pgCallout : pgText;
  case okPolyline: return O->StyleOption ? pgLMarker : pgPencil;
  case okLine: return pgLine;
  // The style option is tested first because a marker also has a solid brush and would otherwise
  // pass for pgRect2.
  case okBox: return O->StyleOption ? pgMarker : O->BrushStyle == bsClear ? pgRect : pgRect2;
  case okEllipse: return O->BrushStyle == bsClear ? pgEllipse : pgEllipse2;
  case okBitmap: return O->StyleOption ? pgCallout : pgWatermark;
  default: return pgReady;
  }
}

// In select mode the single selected object decides, and none or several give pgReady. In a
// drawing mode the template decides, which is why the tools fill it before calling this.
void TDrawBoard::UpdateToolPage() {
  const TVectMouseMode M = ImgV->GetObjectMouseMode();
  const TVectObject *T = ImgV->Object(-1);
  int Page = pgReady;
  if (M & vmSelect)
    Page = ImgV->SelectedObjectsCount() == 1 ? ObjectPage(ImgV->GetSelectedObject(0)) : pgReady;
  else if (M & vmPutTextBox)
    Page = pgText;
  else if (M & vmPutPolyline)
    Page = T->StyleOption ? pgLMarker : pgPencil;
  else if (M & vmPutLine)
    Page = pgLine;
  else if (M & vmPutBox)
    Page = T->StyleOption ? pgMarker : T->BrushStyle == bsClear ? pgRect : pgRect2;
  else if (M & vmPutEllipse)
    Page = T->BrushStyle == bsClear ? pgEllipse : pgEllipse2;
  else if (M & vmPutBitmap)
    Page = T->StyleOption ? pgCallout : pgWatermark;
  ShowPage(Page);
}

// Asking for the page already shown does nothing, so LoadCallouts runs on a switch to the callout
// page and not on each update.
void TDrawBoard::ShowPage(int Page) {
  if (Page < 0 || Page >= pgCount || Page == FPageShown)
    return;
  if (Page == pgCallout)
    LoadCallouts();
  PageControl->setUpdatesEnabled(false);
  for (int I = 0; I < pgCount; ++I)
    PageControl->setTabVisible(I, I == Page);
  // Comes after the loop because hiding the current tab makes Qt move to another one.
  PageControl->setCurrentIndex(Page);
  FPageShown = Page;
  PageControl->setUpdatesEnabled(true);
}

// Derives the cursor from the mode alone. The choices must match those the tool buttons pass to
// PrepareTool.
void TDrawBoard::UpdateToolCursor() {
  const TVectMouseMode M = ImgV->GetObjectMouseMode();
  if (M & vmPutPolyline)
    ImgV->SetCursorNumber(crMyPen);
  else if (M & (vmPutLine | vmPutBox | vmPutEllipse | vmPutBitmap | vmPutTextBox))
    ImgV->SetCursorNumber(crMyCross);
  else
    ImgV->SetCursorNumber(crDefault);
}

// Freehand tools stay ready for the next stroke: the button's own handler runs again and refills
// the template from its page. The other tools draw one object and return to selection.
void TDrawBoard::ImgVNewObject(int Handle) {
  Q_UNUSED(Handle);
  FModified = true;
  if (ImgV->GetObjectMouseMode() & vmPutPolyline) {
    // Pencil and line marker share vmPutPolyline, so only the checked button tells which one to
    // start again.
    if (BntLMarker->isChecked())
      BntLMarkerClick();
    else
      BntPolylineClick();
    return;
  }
  ImgV->SetObjectMouseMode(vmSelect);
  ImgV->SetCursorNumber(crDefault);
  BntSelect->setChecked(true);
}

// The selection handler is taken off while objects are selected and removed, so it does not run
// for each step. It is put back after the try block, so an exception cannot leave it off.
void TDrawBoard::BntDeleteClick() {
  const TNotifyEvent Saved = ImgV->OnSelectObject;
  ImgV->OnSelectObject = nullptr;
  try {
    ImgV->EndTextEdit();
    for (int N = 0; N < ImgV->ObjectsCount(); ++N) {
      const int H = ImgV->GetObjectByIndex(N);
      const TVectObject *O = ImgV->Object(H);
      // A selected callout shape brings its text into the selection, so that deleting the shape
      // leaves no text behind.
      if (O && ImgV->IsObjectSelected(H) && O->Kind == okBitmap && O->StyleOption && O->Group > 0) {
        const int Text = FindCalloutText(O->Group);
        if (Text >= 0)
          ImgV->SelectObject(Text);
      }
    }
    // Counts down because each removal shortens the selection, which would shift the indexes still
    // to come.
    for (int N = ImgV->SelectedObjectsCount() - 1; N >= 0; --N)
      ImgV->RemoveObject(ImgV->GetSelectedObject(N));
  } catch (...) {
  }
  // Each removal marks the board modified through the layer's change event; nothing selected,
  // nothing changed.
  ImgV->OnSelectObject = Saved;
  UpdateToolPage();
}

// Needs exactly one selected object. For a callout the text may be edited through its shape; a
// shape without text is given one first, and a negative handle means there is none to edit.
void TDrawBoard::EditText1Click() {
  if (ImgV->SelectedObjectsCount() != 1)
    return;
  const int H = ImgV->GetSelectedObject(0);
  const int Page = ObjectPage(H);
  if (Page == pgText) {
    ImgV->StartTextEdit(H);
  } else if (Page == pgCallout) {
    const TVectObject *O = ImgV->Object(H);
    if (O->Kind == okTextBox) {
      ImgV->StartTextEdit(H);
      return;
    }
    int Text = O->Group > 0 ? FindCalloutText(O->Group) : -1;
    if (Text < 0)
      Text = AddCalloutText(H);
    if (Text >= 0)
      ImgV->StartTextEdit(Text);
  }
}

// A callout moves as a pair, whichever of its parts CalloutShapeOf accepts. The shape goes first
// and the text second, so the text ends up above its shape.
void TDrawBoard::BringtoFront1Click() {
  if (ImgV->SelectedObjectsCount() != 1)
    return;
  const int H = ImgV->GetSelectedObject(0);
  if (ObjectPage(H) <= pgReady)
    return;
  const int Shape = CalloutShapeOf(H);
  const int Top = ImgV->GetObjectByIndex(ImgV->ObjectsCount() - 1);
  if (Shape >= 0) {
    const int Text = FindCalloutText(ImgV->GetObjectGroup(Shape));
    ImgV->MoveObjectInZOrder(Shape, ImgV->GetObjectByIndex(ImgV->ObjectsCount() - 1));
    // The top object is looked up again, as the shape has just moved there.
    if (Text >= 0)
      ImgV->MoveObjectInZOrder(Text, ImgV->GetObjectByIndex(ImgV->ObjectsCount() - 1));
  } else if (Top != H) {
    ImgV->MoveObjectInZOrder(H, Top);
  }
  FModified = true;
}

// The order is the reverse of BringtoFront1Click. From bottom to top, A, shape, text, B becomes
// text, A, shape, B and then shape, text, A, B, so the text still lies over its shape.
void TDrawBoard::SendtoBack1Click() {
  if (ImgV->SelectedObjectsCount() != 1)
    return;
  const int H = ImgV->GetSelectedObject(0);
  if (ObjectPage(H) <= pgReady)
    return;
  const int Shape = CalloutShapeOf(H);
  if (Shape >= 0) {
    const int Text = FindCalloutText(ImgV->GetObjectGroup(Shape));
    if (Text >= 0)
      ImgV->MoveObjectBelow(Text, ImgV->GetObjectByIndex(0));
    ImgV->MoveObjectBelow(Shape, ImgV->GetObjectByIndex(0));
  } else {
    ImgV->MoveObjectBelow(H, ImgV->GetObjectByIndex(0));
  }
  FModified = true;
}
