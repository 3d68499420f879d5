// The draw board's settings: the controls that change the selected object and the template,
// showing an object's settings, and the settings file to and from the controls.

#include "editing/DrawBoard.h"

#include <cmath>
#include <functional>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include "app/MainWin.h"
#include "settings/StringCollection10.h"
#include "app/AppServices.h"
#include "controls/ImgMView.h"
#include "controls/ImgVect.h"
#include "editing/Callout.h"
#include "editing/TextBoardSettings.h"
#include "editing/TextOptionsWin.h"
#include "imagecore/BorderEffects.h"
#include "imagecore/PxBitmap.h"
#include "platform/ColorSelectPanel.h"
#include "platform/Messager.h"
#include "platform/ModalForm.h"
#include "platform/OpacitySlider.h"
#include "platform/base/AppPaths.h"

namespace {

// The shadow value property of each page.
const char *const ShadowValueNames[] = {nullptr,
                                        "TextShadowValue",
                                        "FreehandShadowValue",
                                        "SlineShadowValue",
                                        "RectShadowValue",
                                        "Rect2ShadowValue",
                                        "EllipseShadowValue",
                                        "Ellipse2ShadowValue",
                                        "MarkerShadowValue",
                                        "WatermarkShadowValue",
                                        "Freehand2ShadowValue",
                                        "CalloutShadowValue"};

// Holds a loading flag for a scope.
class TLoading {
public:
  // Remembers the flag's earlier value and puts that back, not false, so a hold inside another one
  // does not end the outer one early. The restoring also happens on an early return or an
  // exception.
  explicit TLoading(bool &Flag) : FFlag(Flag), FWas(Flag) { FFlag = true; }
  ~TLoading() { FFlag = FWas; }
  TLoading(const TLoading &) = delete;
  TLoading &operator=(const TLoading &) = delete;

private:
  bool &FFlag;
  bool FWas;
};

// A control's object name is also the name of its property in the settings, in both directions.
// Renaming a control therefore cuts it off from its stored value unless the property is renamed
// with it.
QByteArray NameOf(const QObject *Control) {
  return Control->objectName().toLatin1();
}

// The handles a setting goes to: the target (when there is one) and the template (-1).
std::vector<int> TargetAndTemplate(int Target) {
  // The template is included so that the next object drawn starts with the setting just given to
  // the selected one.
  return Target >= 0 ? std::vector<int>{Target, -1} : std::vector<int>{-1};
}

} // namespace

// Climbs from the control through its parents until it meets a page's widget, so controls nested
// in inner panels are found too. A control outside the pages, or a null one, gives pgReady.
int TDrawBoard::PageOfPanel(const QObject *Control) const {
  for (int I = pgText; I < pgCount; ++I)
    for (QWidget *W = qobject_cast<const QWidget *>(Control) ? const_cast<QWidget *>(qobject_cast<const QWidget *>(Control))
                                                            : nullptr;
         W; W = W->parentWidget())
      if (W == Pages[size_t(I)].Page)
        return I;
  return pgReady;
}

// Has three outcomes. A handle is the object to change; -1 without Stop means that there is no
// single suitable selection and the setting goes to the template alone; Stop means that a
// callout's text is selected but its shape is gone, and then nothing is changed, not even the
// template.
int TDrawBoard::SettingsTarget(bool &Stop) const {
  Stop = false;
  if (ImgV->SelectedObjectsCount() != 1)
    return -1;
  const int H = ImgV->GetSelectedObject(0);
  if (ObjectPage(H) <= pgReady)
    return -1;
  const TVectObject *O = ImgV->Object(H);
  if (O->Kind == okTextBox && O->StyleOption && O->Group > 0) {
    const int Shape = FindCalloutShape(O->Group);
    Stop = Shape < 0;
    return Shape;
  }
  return H;
}

void TDrawBoard::PenColorClick(TColorSelectPanel *Panel) {
  if (Panel->Pick())
    PenColorChanged(Panel);
}

void TDrawBoard::BrushColorClick(TColorSelectPanel *Panel) {
  if (Panel->Pick())
    BrushColorChanged(Panel);
}

// The common frame for a setting: ends the text edit, finds the target and runs Change with it.
// Change returns false when there is nothing to report, as after a cancelled dialog. The board is
// redrawn and marked modified just for a placed object, because a change to the template alters
// nothing on the picture. Exceptions end here.
void TDrawBoard::ChangeSetting(const std::function<bool(int Target)> &Change) {
  try {
    ImgV->EndTextEdit();
    bool Stop = false;
    const int Target = SettingsTarget(Stop);
    if (Stop || !Change(Target))
      return;
    if (Target >= 0) {
      ImgV->Invalidate();
      FModified = true;
    }
  } catch (...) {
  }
}

void TDrawBoard::PenColorChanged(TColorSelectPanel *Panel) {
  ChangeSetting([this, Panel](int Target) {
    const TColor C = Panel->Color();
    const int Page = PageOfPanel(Panel);
    for (int H : TargetAndTemplate(Target)) {
      if (Page == pgText) {
        ImgV->SetObjectMemoBorderColor(H, C);
      } else {
        // On the line page the brush follows the pen's colour, as the next lines show; the text
        // page's colour is the memo border instead.
        ImgV->SetObjectPenColor(H, C);
        if (Page == pgLine)
          ImgV->SetObjectBrushColor(H, C);
      }
    }
    // A callout's colours are part of its bitmap, so setting the object's colour is not enough and
    // the picture is loaded and recoloured again. With a target of -1 this refreshes the template.
    if (Page == pgCallout)
      LoadCalloutPicture(Target, CalloutList->SelectedImage());
    return true;
  });
}

void TDrawBoard::BrushColorChanged(TColorSelectPanel *Panel) {
  ChangeSetting([this, Panel](int Target) {
    const int Page = PageOfPanel(Panel);
    // While the text background is switched off, the style stays clear, so choosing a colour
    // stores it without making the background appear.
    const TBrushStyle Style = Page == pgText && !ChkTextBackground->isChecked() ? bsClear : bsSolid;
    for (int H : TargetAndTemplate(Target)) {
      ImgV->SetObjectBrushColor(H, Panel->Color());
      ImgV->SetObjectBrushStyle(H, Style);
    }
    if (Page == pgCallout)
      LoadCalloutPicture(Target, CalloutList->SelectedImage());
    return true;
  });
}

// Finds its target without SettingsTarget and turns a callout's text into its shape just on the
// callout page. If no shape is found, Target becomes -1 and the width goes to the template alone.
// FLoading keeps values set by the code from being written back to an object.
void TDrawBoard::PenWidthChange(QSpinBox *Edit) {
  if (FLoading)
    return;
  try {
    ImgV->EndTextEdit();
    const int Page = PageOfPanel(Edit);
    int Target = -1;
    if (ImgV->SelectedObjectsCount() == 1 && ObjectPage(ImgV->GetSelectedObject(0)) > pgReady)
      Target = ImgV->GetSelectedObject(0);
    if (Page == pgCallout && Target >= 0)
      Target = CalloutShapeOf(Target);
    const int W = Edit->value();
    for (int H : TargetAndTemplate(Target)) {
      ImgV->SetObjectPenWidth(H, W);
      // A width of 0 stands for no outline on these pages, so the pen style is switched along with
      // the width; the text page does the same with its memo border.
      if (Page == pgRect2 || Page == pgEllipse2)
        ImgV->SetObjectPenStyle(H, W > 0 ? psSolid : psClear);
      if (Page == pgText)
        ImgV->SetObjectMemoBorderStyle(H, W > 0 ? psSolid : psClear);
    }
    if (Page == pgCallout)
      LoadCalloutPicture(Target, CalloutList->SelectedImage());
    if (Target >= 0) {
      ImgV->Invalidate();
      FModified = true;
    }
  } catch (...) {
  }
}

void TDrawBoard::TransparencySliderChange(TOpacitySlider *Slider) {
  if (FLoading)
    return;
  ChangeSetting([this, Slider](int Target) {
    // The slider shows opacity while objects store transparency, so the value is converted here
    // and converted back in ShowObjectSettings.
    const int T = OpacityToTransparency(Slider->value());
    for (int H : TargetAndTemplate(Target))
      ImgV->SetObjectTransparency(H, T);
    return true;
  });
}

void TDrawBoard::ShadowBoxClick(QCheckBox *Box) {
  if (FLoading)
    return;
  ChangeSetting([this, Box](int Target) {
    const bool On = Box->isChecked();
    bool Changed = false;
    if (TPxVSoftShadow *S = Target >= 0 ? ImgV->GetObjectSoftShadow(Target) : nullptr) {
      S->Enabled = On;
      Changed = true;
    }
    if (TPxVSoftShadow *S = ImgV->GetObjectSoftShadow(-1)) {
      // Except with the polyline and marker tools checked here, the template's shadow goes back to
      // an offset of 2 and a radius of 3 at each click. The selected object keeps its own offsets
      // and has just the switch changed.
      if (!BntPolyline->isChecked() && !BntLMarker->isChecked()) {
        S->OffsetX = S->OffsetY = 2;
        S->Radius = 3;
      }
      S->Enabled = On;
    }
    return Changed;
  });
}

// Edits the shadow values held for one page, then hands them to the target and the template.
// Enabled is left as it was, so new values can be prepared for a shadow that is switched off.
// Cancelling changes nothing.
void TDrawBoard::BntShadowSettingsClick(int Page) {
  if (FLoading || Page <= pgReady || Page >= pgCount)
    return;
  ChangeSetting([this, Page](int Target) {
    auto Dialog = std::make_unique<TShadowSettings>(FOwner);
    Dialog->SetValues(Shadows[size_t(Page)]);
    ShowModal(Dialog.get());
    if (!Dialog->Result())
      return false;
    const ToolShadowValue V = Dialog->GetValues();
    Shadows[size_t(Page)] = V;
    for (int H : TargetAndTemplate(Target))
      if (TPxVSoftShadow *S = ImgV->GetObjectSoftShadow(H)) {
        S->OffsetX = V.HOffset;
        S->OffsetY = V.VOffset;
        S->Radius = V.Radius;
        S->Intensity = V.Darkness;
      }
    return true;
  });
}

void TDrawBoard::RectRoundCornerClick(QCheckBox *Box) {
  if (FLoading)
    return;
  ChangeSetting([this, Box](int Target) {
    // Round corners are recorded in the object's name, which ShowObjectSettings reads back. Unlike
    // most settings here, this one goes to a single handle: the selected object, or the template
    // when Target is -1.
    ImgV->SetObjectName(Target, Box->isChecked() ? QStringLiteral("Round") : QString());
    return true;
  });
}

void TDrawBoard::MarkerBlurClick(QCheckBox *Box) {
  if (FLoading)
    return;
  ChangeSetting([this, Box](int Target) {
    for (int H : TargetAndTemplate(Target))
      ImgV->SetObjectEndStyle(H, Box->isChecked() ? 2 : 0);
    return true;
  });
}

void TDrawBoard::SLineArrowClick() {
  if (FLoading)
    return;
  ChangeSetting([this](int Target) {
    const int Style = Pages[pgLine].Option->isChecked() ? 2 : 0;
    // The template takes the style first, whatever is selected. The selected object follows only
    // if it is a line; otherwise false is returned and the board is not marked modified.
    ImgV->SetObjectEndStyle(-1, Style);
    if (Target < 0 || ObjectPage(Target) != pgLine)
      return false;
    ImgV->SetObjectEndStyle(Target, Style);
    return true;
  });
}

void TDrawBoard::ChkTextBackgroundClick() {
  if (FLoading)
    return;
  ChangeSetting([this](int Target) {
    const bool On = ChkTextBackground->isChecked();
    for (int H : TargetAndTemplate(Target))
      ImgV->SetObjectBrushStyle(H, On ? bsSolid : bsClear);
    if (Target >= 0 && ObjectPage(Target) == pgText) {
      const int W = ImgV->GetObjectPenWidth(Target);
      if (W > 0) {
        // The border adds its width on both sides, so the box grows or shrinks by twice that: a
        // width of 3 changes it by 6 each way. The floor of 5 keeps a small box from vanishing
        // when the background is switched off.
        const int D = On ? 2 * W : -2 * W;
        ImgV->SetObjectWidth(Target, std::max(5, ImgV->GetObjectWidth(Target) + D));
        ImgV->SetObjectHeight(Target, std::max(5, ImgV->GetObjectHeight(Target) + D));
      }
    }
    return true;
  });
  // Runs even if the change was refused or failed, so the page's controls agree with the check box
  // in any case.
  ArrangeTextPage();
}

void TDrawBoard::ArrangeTextPage() {
  const TPageControls &C = Pages[pgText];
  const bool On = ChkTextBackground->isChecked();
  // Repainting is held back while the controls change, so the page is redrawn once and not control
  // by control.
  C.Page->setUpdatesEnabled(false);
  for (QWidget *W : C.Page->findChildren<QWidget *>()) {
    // The controls to show or hide are recognised by the beginning of their object names. A new
    // control with one of these prefixes joins them without further code, and one with another
    // name stays visible.
    const QString N = W->objectName();
    if (N.startsWith(QLatin1String("TextBorderColor")) || N.startsWith(QLatin1String("TextBackgroundColor")) ||
        N.startsWith(QLatin1String("TextWeight")) || W == C.Option)
      W->setVisible(On);
  }
  C.Page->setUpdatesEnabled(true);
}

void TDrawBoard::TextSpaceChange() {
  if (FLoading)
    return;
  ChangeSetting([this](int Target) {
    // Goes to the selected object, or to the template when there is none, but not to both.
    ImgV->SetObjectLineSpacing(Target, TextSpace->value());
    return true;
  });
}

void TDrawBoard::WatermarkBackgroundClick() {
  if (FLoading)
    return;
  ChangeSetting([this](int Target) {
    if (Target < 0)
      return false;
    // The name of a watermark object holds the path of its picture. The picture is loaded again in
    // both directions, because making the corner colour transparent alters the bitmap and the
    // background can be brought back just from the file.
    const QString File = ImgV->GetObjectName(Target);
    if (File.isEmpty() || !QFileInfo(File).isFile() || !ImgV->LoadObjectBitmap(Target, File))
      return false;
    const bool On = Pages[pgWatermark].Option->isChecked();
    if (!On)
      MakeCornerColorTransparent(ImgV->GetObjectBitmap(Target));
    ImgV->SetObjectBrushStyle(Target, On ? bsSolid : bsClear);
    return true;
  });
}

void TDrawBoard::ChkAntialiasClick() {
  ImgV->SetObjAntialias(ChkAntialias->isChecked());
  FModified = true;
}

void TDrawBoard::ImgVSelectObject() {
  if (ImgV->SelectedObjectsCount() == 1 && ObjectPage(ImgV->GetSelectedObject(0)) > pgReady)
    ShowObjectSettings(ImgV->GetSelectedObject(0));
  // Outside select mode the tool page stays as it is, so an object that becomes selected while a
  // drawing tool is in use does not change the tool.
  if (ImgV->GetObjectMouseMode() & vmSelect)
    UpdateToolPage();
}

// Shows an object's values in the controls of its page. For a callout's text these are the values
// of its shape, since that is also where changes made on the callout page go.
void TDrawBoard::ShowObjectSettings(int Handle) {
  const int Page = ObjectPage(Handle);
  if (Page <= pgReady)
    return;
  // Filling the controls sets off their change handlers; the flag makes those that test it return,
  // so the values are not written back to the object and the template half way through.
  TLoading Hold(FLoading);
  const int H = Page == pgCallout ? CalloutShapeOf(Handle) : Handle;
  const TVectObject *O = ImgV->Object(H);
  if (!O)
    return;
  TPageControls &C = Pages[size_t(Page)];
  if (C.PenColor)
    C.PenColor->SetColor(Page == pgText ? O->MemoBorderColor : O->PenColor);
  if (C.BrushColor)
    C.BrushColor->SetColor(O->BrushColor);
  if (C.Weight)
    C.Weight->setValue(O->PenWidth);
  C.Trans->setValue(TransparencyToOpacity(O->Transparency));
  C.Shadow->setChecked(O->SoftShadow.Enabled);
  // The order is radius, horizontal offset, vertical offset, darkness and must match the fields of
  // ToolShadowValue. The radius is rounded, so 2.6 is shown as 3.
  Shadows[size_t(Page)] = {int(std::lround(O->SoftShadow.Radius)), O->SoftShadow.OffsetX, O->SoftShadow.OffsetY,
                           O->SoftShadow.Intensity};
  switch (Page) {
  case pgText:
    ChkTextBackground->setChecked(O->BrushStyle != bsClear);
    // Called directly, because the click handler that would normally do this returns while
    // FLoading is set.
    ArrangeTextPage();
    C.Option->setChecked(O->Name == QLatin1String("Round"));
    TextSpace->setValue(O->LineSpacing);
    break;
  case pgLine: C.Option->setChecked(O->EndStyle == 2); break;
  case pgRect:
  case pgRect2: C.Option->setChecked(O->Name == QLatin1String("Round")); break;
  case pgMarker:
  case pgLMarker: C.Option->setChecked(O->EndStyle == 2); break;
  case pgWatermark: C.Option->setChecked(O->BrushStyle != bsClear); break;
  case pgCallout:
    // A restored callout can be selected before its tool was ever used, so the strip has to be
    // filled before an item in it can be chosen. An index outside the strip is ignored by
    // SelectCalloutInStrip.
    LoadCallouts();
    SelectCalloutInStrip(CalloutNameIndex(O->Name));
    break;
  default: break;
  }
}

void TDrawBoard::SettingsToControls() {
  TLoading Hold(FLoading);
  // The text options window has a loading flag of its own, which must be held separately while its
  // controls are filled further down.
  TLoading HoldText(TextOptions->Loading);
  bool Damaged = false;
  Settings = LoadTextBoardSettings(FOwner ? FOwner->ConfigFolder() : QString(), DataFolder(), Damaged);
  // Loading goes on after the warning: the settings returned are used for the controls either way.
  if (Damaged) {
    const QString Text = MyStringCollection->S03();
    if (FApp && FApp->GetMessager())
      FApp->GetMessager()->MessageDlg(Text, mtWarning, mbOKOnly);
    else
      MessageDlg(Text, mtWarning, mbOKOnly);
  }
  const TTextBoardSettings &S = *Settings;
  for (int I = pgText; I < pgCount; ++I) {
    TPageControls &C = Pages[size_t(I)];
    // Pages differ in what they offer, so a missing colour panel, width box or option is null and
    // skipped. Opacity and shadow controls are taken to exist on each page.
    for (TColorSelectPanel *P : {C.PenColor, C.BrushColor})
      if (P)
        P->SetColor(S.property(NameOf(P)).value<TColor>());
    if (C.Weight)
      C.Weight->setValue(S.property(NameOf(C.Weight)).toInt());
    C.Trans->setValue(S.property(NameOf(C.Trans)).toInt());
    C.Shadow->setChecked(S.property(NameOf(C.Shadow)).toBool());
    if (C.Option)
      C.Option->setChecked(S.property(NameOf(C.Option)).toBool());
    // The page number indexes ShadowValueNames, whose null entry at 0 is passed over because the
    // loop starts at pgText. A new page needs its name at the matching position in that table.
    Shadows[size_t(I)] = TextToShadowValue(S.property(ShadowValueNames[I]).toString());
  }
  ChkTextBackground->setChecked(S.TextChkBackground);
  TextSpace->setValue(S.TextSpace);
  TextOptions->SelectFontName(S.TextFontName);
  TextOptions->SetFontSizeValue(S.TextSize);
  TextOptions->BoldButton->setChecked(S.TextBold);
  TextOptions->ItalicButton->setChecked(S.TextItalic);
  TextOptions->UnderlineButton->setChecked(S.TextUnderline);
  TextOptions->PressLayerAlign(SettingsAlignToLayer(S.TextAlign));
  TextOptions->ColorSelect->SetColor(S.TextColor);
  ChkAntialias->setChecked(S.AntiAlias);
  ArrangeTextPage();
}

// The counterpart of SettingsToControls. It ends by dropping the settings, so a second call
// returns at once and does not write the file again.
void TDrawBoard::ControlsToSettings() {
  if (!Settings)
    return;
  TTextBoardSettings &S = *Settings;
  for (int I = pgText; I < pgCount; ++I) {
    const TPageControls &C = Pages[size_t(I)];
    for (TColorSelectPanel *P : {C.PenColor, C.BrushColor})
      if (P)
        S.setProperty(NameOf(P), QVariant::fromValue(P->Color()));
    if (C.Weight)
      S.setProperty(NameOf(C.Weight), C.Weight->value());
    S.setProperty(NameOf(C.Trans), C.Trans->value());
    S.setProperty(NameOf(C.Shadow), C.Shadow->isChecked());
    if (C.Option)
      S.setProperty(NameOf(C.Option), C.Option->isChecked());
    S.setProperty(ShadowValueNames[I], ShadowValueToText(Shadows[size_t(I)]));
  }
  S.TextChkBackground = ChkTextBackground->isChecked();
  S.TextSpace = TextSpace->value();
  // With no font chosen in the list the stored name is kept, and the alignment below is likewise
  // kept when none of its buttons is pressed.
  if (TextOptions->FontName->currentIndex() >= 0)
    S.TextFontName = TextOptions->FontName->currentText();
  S.TextSize = TextOptions->FontSizeUpDown;
  S.TextBold = TextOptions->BoldButton->isChecked();
  S.TextItalic = TextOptions->ItalicButton->isChecked();
  S.TextUnderline = TextOptions->UnderlineButton->isChecked();
  if (TextOptions->LeftAlign->isChecked() || TextOptions->CenterAlign->isChecked() ||
      TextOptions->RightAlign->isChecked() || TextOptions->JustifyAlign->isChecked())
    S.TextAlign = LayerAlignToSettings(TextOptions->LayerAlign());
  S.TextColor = TextOptions->ColorSelect->Color();
  // The strip is filled on demand. If callouts were not used in this session it is empty, and the
  // index stored earlier must survive.
  if (CalloutList->ImageCount() > 0 && CalloutList->SelectedImage() >= 0)
    S.CalloutIndex = CalloutList->SelectedImage();
  S.AntiAlias = ChkAntialias->isChecked();
  // The settings folder comes from the main window, so without an owner nothing is saved.
  if (FOwner)
    SaveTextBoardSettings(FOwner->ConfigFolder(), S);
  Settings.reset();
}
