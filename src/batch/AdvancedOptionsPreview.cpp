// The advanced options window's Text, Watermark and Border pages: their live previews, the
// variable menu, the font, the opacity pairs and moving the layers.

#include "batch/AdvancedOptions.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QWheelEvent>

#include "app/InfoVariables.h"
#include "settings/OptionsInfo.h"
#include "app/SettingsWindow.h"
#include "batch/BatchOverlays.h"
#include "batch/ConvertChain.h"
#include "app/AppServices.h"
#include "controls/ImgDialogs.h"
#include "platform/FileDialogs.h"
#include "controls/ImgView.h"
#include "controls/ImgViewRoutines.h"
#include "controls/SlideText.h"
#include "imagecore/BorderEffects.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxSoftShadow.h"
#include "platform/Graphics.h"
#include "platform/SaveFileDialog.h"
#include "platform/WindowUtils.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"

namespace {

// The preview's fill behind glyphs without a box, keyed out afterwards.
constexpr QRgb PreviewFill = 0xFF0B0D11; // RGB 11, 13, 17

// The views' background: a vertical gradient from white to RGB 185, 185, 255.
void PaintGradient(TImgView *View) {
  // A view that has not been laid out can report a size of 0. A QImage without pixels cannot be
  // painted on, so each side is at least 1.
  const int W = std::max(1, View->ClientWidth()), H = std::max(1, View->ClientHeight());
  QImage G(W, H, QImage::Format_ARGB32);
  QPainter P(&G);
  QLinearGradient L(0, 0, 0, H);
  L.setColorAt(0, QColor(255, 255, 255));
  L.setColorAt(1, QColor(185, 185, 255));
  P.fillRect(G.rect(), L);
  // The painter must let go of the image before it is converted.
  P.end();
  auto B = ArgbToPxBitmap(G);
  B->RemoveAlphaChannel();
  View->PxBitmap()->Assign(B.get());
  View->Update();
}

// Turns an opacity in percent into the layer's transparency value. The clamp keeps a number
// outside 0 to 100 from reaching the conversion.
int LayerAlpha(int Opacity) {
  return SlideTextTransparency(std::clamp(Opacity, 0, 100));
}

// The layer's place in a V x H view (the table of positions), offsets added when asked.
QPoint LayerPos(int Position, int W, int H, int ViewW, int ViewH, bool Shadow, int X, int Y, bool WithOffsets) {
  const TPoint P = SlideTextPosition(Position, W, H, ViewW, ViewH, Shadow, true, WithOffsets ? X : 0,
                                     WithOffsets ? Y : 0);
  return {P.X, P.Y};
}

// Makes Key transparent in an ARGB32 image.
void KeyOut(QImage &Img, QRgb Key) {
  // Compares all four bytes, so only pixels of exactly the key color disappear. A pixel that
  // antialiasing blended slightly away from it stays visible in its blended color.
  for (int Y = 0; Y < Img.height(); ++Y) {
    auto *Row = reinterpret_cast<QRgb *>(Img.scanLine(Y));
    for (int X = 0; X < Img.width(); ++X)
      if (Row[X] == Key)
        Row[X] = 0;
  }
}

// When Shadow is set, callers have already made Layer 3 pixels wider and higher than its content,
// which leaves room at the right and bottom. Text is given an Offset of 1, a watermark 2.
std::unique_ptr<TPxBitmap> WithShadow(const QImage &Layer, int Offset, bool Shadow) {
  auto B = ArgbToPxBitmap(Layer);
  if (Shadow)
    AddSoftShadowToBitmap(B.get(), 1, Offset, Offset, TPxPixelBGR24{0, 0, 0}, 0, false, false);
  return B;
}

// Replaces layer 1 of View by Bitmap at Pos with the opacity.
void SetLayer(TImgView *View, std::unique_ptr<TPxBitmap> Bitmap, QPoint Pos, int Opacity) {
  // Layer 0 is left alone and the old content layers go. The lock spans the removal, the adding
  // and the setting of the fields, so the view has no cause to show a half-filled layer.
  View->LockUpdate();
  while (View->LayersCount() > 1)
    View->LayersRemove(1);
  // The size is read before the bitmap is moved into the layer; after the move Bitmap is null.
  const int Index = View->LayersAdd(Bitmap->GetWidth(), Bitmap->GetHeight());
  TImgViewLayer *L = View->Layer(Index);
  L->Bitmap = std::move(Bitmap);
  L->PosX = Pos.x();
  L->PosY = Pos.y();
  L->Transparency = LayerAlpha(Opacity);
  View->UnlockUpdate();
  View->Update();
}

} // namespace

bool TAdvancedOptionsWindow::LoadWatermarkFile(const QString &FileName, TPxBitmap &Into, QString &Reason) {
  return ::LoadWatermarkImage(FileName, Into, &Reason);
}

void TAdvancedOptionsWindow::BuildVariableMenu() {
  BuildInsertVariableMenu(FVariableMenu, false, false, [this](QAction *A) { InsertVariableClick(A->text()); });
}

// Needs the pages to be built already, as it reads the members that the page builders set. Call it
// once, since each further call would connect every handler again.
void TAdvancedOptionsWindow::ConnectPreviewHandlers() {
  connect(MemoText, &QTextEdit::textChanged, this, [this] { UpdateTextPreview(true); });
  connect(BntLeft, &QPushButton::clicked, this, [this] { SetTextAlign(0); });
  connect(BntCenter, &QPushButton::clicked, this, [this] { SetTextAlign(1); });
  connect(BntRight, &QPushButton::clicked, this, [this] { SetTextAlign(2); });
  connect(TextInsertVariable, &QPushButton::clicked, this, [this] { FVariableMenu->popup(QCursor::pos()); });
  connect(BntTextFont, &QPushButton::clicked, this, [this] { BntTextFontClick(); });
  // The activated signal comes from a choice by the user and not from setCurrentIndex, so loading
  // options does not wipe the offsets. The explicit update is needed because the boxes send no
  // signal when both are already 0.
  connect(TextPositionList, &QComboBox::activated, this, [this] {
    TextX->setValue(0);
    TextY->setValue(0);
    UpdateTextPreview(true);
  });
  for (QCheckBox *C : {ChkTextShadow, ChkTextUseBackGround, ChkTextRound})
    connect(C, &QCheckBox::toggled, this, [this] { UpdateTextPreview(true); });
  for (QSpinBox *S : {TextX, TextY})
    connect(S, &QSpinBox::valueChanged, this, [this] { UpdateTextPreview(true); });
  connect(BntWaterFN, &QPushButton::clicked, this, [this] { BntWaterFNClick(); });
  // Uses clicked and not toggled, so ticking the box from code does not fill in the default logo.
  connect(ChkApplyWatermark, &QCheckBox::clicked, this, [this] { ChkApplyWatermarkClick(); });
  connect(WaterPositionList, &QComboBox::activated, this, [this] {
    WaterX->setValue(0);
    WaterY->setValue(0);
    UpdateWatermarkPreview(true);
  });
  for (QCheckBox *C : {ChkWaterShadow, ChkWaterBackGround, ChkWaterRound})
    connect(C, &QCheckBox::toggled, this, [this] { UpdateWatermarkPreview(true); });
  for (QSpinBox *S : {WaterX, WaterY})
    connect(S, &QSpinBox::valueChanged, this, [this] { UpdateWatermarkPreview(true); });
  // The opacity pairs follow each other; the box sets the layer's transparency.
  auto Pair = [this](QSlider *Slide, QSpinBox *Edit, TImgView *View) {
    connect(Slide, &QSlider::valueChanged, this, [Slide, Edit] {
      if (Edit->value() != Slide->value())
        Edit->setValue(Slide->value());
    });
    connect(Edit, &QSpinBox::valueChanged, this, [Slide, Edit, View] {
      if (Slide->value() != Edit->value())
        Slide->setValue(Edit->value());
      if (TImgViewLayer *L = View->Layer(1)) {
        L->Transparency = LayerAlpha(Edit->value());
        View->Update();
      }
    });
    Slide->installEventFilter(this);
  };
  Pair(TextTransparentSlide, TextTransparentEdit, ImgView1);
  Pair(WaterTransparentSlide, WaterTransparentEdit, ImgView2);
  ImgView1->OnLayerNotify = [this](QObject *, int, TImgViewLayerEvent) { ImgView1LayerNotify(); };
  ImgView2->OnLayerNotify = [this](QObject *, int, TImgViewLayerEvent) { ImgView2LayerNotify(); };
  for (TImgView *V : {ImgView1, ImgView2}) {
    V->installEventFilter(this);
    // The client area has its new size only when the viewport's own resize arrives.
    V->viewport()->installEventFilter(this);
  }
  for (QCheckBox *C : {ChkApplyBorder, Frame1, Frame2, Frame3, InFrame, BorderShadow})
    connect(C, &QCheckBox::toggled, this, [this] { UpdateBorderPreview(); });
  for (QSpinBox *S : {F1W, F2W, F3W, InFD, InFW, InFO, RadiusEdit, DepthEdit})
    connect(S, &QSpinBox::valueChanged, this, [this] { UpdateBorderPreview(); });
  connect(BntReset2, &QPushButton::clicked, this, [this] { BntReset2Click(); });
}

// Only sets what is visible and redraws nothing. Children such as TextBackground follow their own
// tick box here, yet stay hidden as long as the page's container is hidden.
void TAdvancedOptionsWindow::UpdatePreviewVisibility() {
  TextControls->setVisible(ChkApplyText->isChecked());
  TextBackground->setVisible(ChkTextUseBackGround->isChecked());
  ChkTextRound->setVisible(ChkTextUseBackGround->isChecked());
  WaterControls->setVisible(ChkApplyWatermark->isChecked());
  ChkWaterRound->setVisible(ChkWaterBackGround->isChecked());
  const bool Border = ChkApplyBorder->isChecked();
  BorderControls->setVisible(Border);
  F1Box->setVisible(Frame1->isChecked());
  F2Box->setVisible(Frame2->isChecked());
  F3Box->setVisible(Frame3->isChecked());
  InFBox->setVisible(InFrame->isChecked());
  ShadowBox->setVisible(BorderShadow->isChecked());
}

// ---- Text page

void TAdvancedOptionsWindow::InsertVariableClick(const QString &Caption) {
  // The code is cut out of the menu caption. A bracket right after one character makes it four
  // long, as in "($F)"; otherwise five are taken, as in "($F1)". Captions without "($" insert
  // nothing.
  const qsizetype At = Caption.indexOf(QLatin1String("($"));
  if (At < 0)
    return;
  const QString Code = Caption.mid(At, Caption.mid(At + 3, 1) == QLatin1String(")") ? 4 : 5);
  MemoText->textCursor().insertText(Code);
}

// Asks only the first paragraph, which stands for the whole text because SetTextAlign formats the
// entire document. The result is 0 for left, 1 for center and 2 for right.
int TAdvancedOptionsWindow::TextAlign() const {
  const Qt::Alignment A = MemoText->document()->firstBlock().blockFormat().alignment();
  return A & Qt::AlignHCenter ? 1 : A & Qt::AlignRight ? 2 : 0;
}

void TAdvancedOptionsWindow::SetTextAlign(int Align) {
  const Qt::Alignment A = Align == 0 ? Qt::AlignLeft : Align == 1 ? Qt::AlignHCenter : Qt::AlignRight;
  // A separate cursor does the formatting, so the user's own cursor and selection stay where they
  // are. Merging changes the alignment and keeps the other paragraph settings.
  QTextCursor C(MemoText->document());
  C.select(QTextCursor::Document);
  QTextBlockFormat F;
  F.setAlignment(A);
  C.mergeBlockFormat(F);
  BntLeft->setChecked(Align == 0);
  BntCenter->setChecked(Align == 1);
  BntRight->setChecked(Align != 0 && Align != 1);
  UpdateTextPreview(true);
}

// Keeps the font in two forms: as a QFont on the hidden label for the font dialog, and as name,
// style and size in the fields that UpdateTextPreview renders from. It does not redraw, so callers
// do that afterwards.
void TAdvancedOptionsWindow::SetSampleFont(const QString &Name, int Style, int Size) {
  TFont T;
  T.Name = Name;
  T.Size = std::max(1, Size);
  T.Style = TFontStyles::fromInt(Style);
  QFont F = T.ToQFont();
  SetFontAntialiased(F);
  MemoText1->setFont(F);
  FFontName = Name;
  FFontStyle = Style;
  FFontSize = Size;
  QString Text = QLatin1Char(' ') + Name + QLatin1Char(',') + QString::number(Size);
  if (F.bold())
    Text += QStringLiteral(", Bold");
  if (F.italic())
    Text += QStringLiteral(", Italic");
  if (F.underline())
    Text += QStringLiteral(", Underline");
  if (F.strikeOut())
    Text += QStringLiteral(", StrikeOut");
  FontStyleLabel->setText(Text);
}

void TAdvancedOptionsWindow::BntTextFontClick() {
  QFont F = MemoText1->font();
  TColor C = TextColor->Color();
  if (!ExecuteFontDialog(F, C, this))
    return;
  int Style = 0;
  if (F.bold())
    Style |= fsBold;
  if (F.italic())
    Style |= fsItalic;
  if (F.underline())
    Style |= fsUnderline;
  if (F.strikeOut())
    Style |= fsStrikeOut;
  // pointSize is -1 for a font that was set in pixels. The size is then converted at 96 pixels per
  // inch: 16 pixels give 16 * 72 / 96 = 12 points, and never less than 1.
  SetSampleFont(F.family(), Style, F.pointSize() > 0 ? F.pointSize() : std::max(1, F.pixelSize() * 72 / 96));
  TextColor->SetColor(C);
  UpdateTextPreview(true);
}

// Relies on the size of FTextBlock, so the block must be rendered first. Without offsets it gives
// the bare place for the chosen position, which the layer notification subtracts.
QPoint TAdvancedOptionsWindow::GetTextLayerPos(bool WithOffsets) {
  return LayerPos(TextPositionList->currentIndex(), FTextBlock.width(), FTextBlock.height(), ImgView1->ClientWidth(),
                  ImgView1->ClientHeight(), ChkTextShadow->isChecked(), TextX->value(), TextY->value(), WithOffsets);
}

QPoint TAdvancedOptionsWindow::GetWatermarkLayerPos(bool WithOffsets) {
  return LayerPos(WaterPositionList->currentIndex(), FWatermarkBitmap->GetWidth(), FWatermarkBitmap->GetHeight(),
                  ImgView2->ClientWidth(), ImgView2->ClientHeight(), ChkWaterShadow->isChecked(), WaterX->value(),
                  WaterY->value(), WithOffsets);
}

// Render says whether the text itself has changed. On a mere resize it is false, and the existing
// block is only placed again over a new gradient. Calls during loading or before the window is
// complete do nothing.
void TAdvancedOptionsWindow::UpdateTextPreview(bool Render) {
  if (!FCreated || FLoading)
    return;
  try {
    if (Render || FTextBlock.isNull()) {
      // The preview's own rules: lines padded by a blank, no wrapping, antialiased.
      TSlideTextStyle S;
      S.FontName = FFontName;
      S.FontSize = std::max(1, FFontSize);
      S.FontStyle = TFontStyles::fromInt(FFontStyle);
      S.Color = TextColor->Color();
      S.Align = TextAlign();
      S.Background = true;
      // TColor has blue in the high byte, so 0x110D0B is RGB 11, 13, 17, the same color as
      // PreviewFill. The two must stay equal, or the fill behind the glyphs would not be keyed
      // out.
      S.BackgroundColor = ChkTextUseBackGround->isChecked() ? TextBackground->Color() : TColor(0x110D0B);
      FTextBlock = RenderPreviewTextBlock(MemoText->toPlainText().split(QLatin1Char('\n')), S, true, 2)
                       .convertToFormat(QImage::Format_ARGB32);
    }
    // The gradient depends only on the view's size, so it is painted again only when that differs
    // from the bitmap's.
    if (ImgView1->PxBitmap()->GetWidth() != ImgView1->ClientWidth() ||
        ImgView1->PxBitmap()->GetHeight() != ImgView1->ClientHeight())
      PaintGradient(ImgView1);
    const bool Shadow = ChkTextShadow->isChecked(), Box = ChkTextUseBackGround->isChecked();
    const int M = Shadow ? 3 : 0, W = FTextBlock.width(), H = FTextBlock.height();
    // With a background box its color must survive, so a different key fills the layer. Then only
    // the parts the block does not cover, the shadow margin and the rounded corners, become
    // transparent.
    const QRgb Key = Box ? 0xFF010B6F : PreviewFill;
    QImage Layer(W + M, H + M, QImage::Format_ARGB32);
    Layer.fill(Key);
    {
      // The inner scope ends the painter before KeyOut works on the pixels directly.
      QPainter P(&Layer);
      QPainterPath Clip;
      if (Box && ChkTextRound->isChecked())
        Clip.addRoundedRect(QRectF(0, 0, W, H), 2.5, 2.5);
      else
        Clip.addRect(QRectF(0, 0, W, H));
      P.setClipPath(Clip);
      P.drawImage(0, 0, FTextBlock);
    }
    KeyOut(Layer, Key);
    SetLayer(ImgView1, WithShadow(Layer, 1, Shadow), GetTextLayerPos(), TextTransparentEdit->value());
  } catch (...) {
  }
}

void TAdvancedOptionsWindow::ImgView1LayerNotify() {
  const TImgViewLayer *L = ImgView1->Layer(1);
  if (!L)
    return;
  // The offset is the layer's place minus its place without offsets: a layer dragged to 25 with a
  // base of 10 gives 15. The blockers are needed because the boxes' change signals would otherwise
  // render the text and replace the layer in the middle of the drag.
  const QPoint Base = GetTextLayerPos(false);
  const QSignalBlocker B1(TextX), B2(TextY);
  TextX->setValue(L->PosX - Base.x());
  TextY->setValue(L->PosY - Base.y());
  ImgView1->Update();
}

void TAdvancedOptionsWindow::ImgView2LayerNotify() {
  const TImgViewLayer *L = ImgView2->Layer(1);
  if (!L)
    return;
  const QPoint Base = GetWatermarkLayerPos(false);
  // Blocked for the same reason as on the text page; here each signal would even load the picture
  // file again.
  const QSignalBlocker B1(WaterX), B2(WaterY);
  WaterX->setValue(L->PosX - Base.x());
  WaterY->setValue(L->PosY - Base.y());
  ImgView2->Update();
}

void TAdvancedOptionsWindow::MoveLayerByKey(bool Text, int Key) {
  TImgView *View = Text ? ImgView1 : ImgView2;
  if (View->LayersCount() < 2)
    return;
  // The keys change the offset boxes and not the layer. The boxes' change signal redraws it one
  // pixel further, and their range also limits the movement.
  QSpinBox *X = Text ? TextX : WaterX, *Y = Text ? TextY : WaterY;
  switch (Key) {
  case Qt::Key_Up: Y->setValue(Y->value() - 1); break;
  case Qt::Key_Down: Y->setValue(Y->value() + 1); break;
  case Qt::Key_Left: X->setValue(X->value() - 1); break;
  case Qt::Key_Right: X->setValue(X->value() + 1); break;
  default: break;
  }
}

// ---- Watermark page

void TAdvancedOptionsWindow::ChkApplyWatermarkClick() {
  // The default logo is offered only when the box has just been ticked and no path is set, so a
  // picture chosen earlier is kept.
  if (!ChkApplyWatermark->isChecked() || !ImageFileName->text().trimmed().isEmpty())
    return;
  const QString Logo = DataFolder() + QStringLiteral("TWLogo.png");
  if (!FileExistsNotDir(Logo))
    return;
  ImageFileName->setText(Logo);
  WaterX->setValue(0);
  WaterY->setValue(0);
  UpdateWatermarkPreview(true);
}

void TAdvancedOptionsWindow::BntWaterFNClick() {
  QString Chosen;
  if (FApp) {
    auto D = FApp->CreateOpenDialog(this, false);
    if (!D || !D->Execute())
      return;
    Chosen = D->FileName;
  } else {
    TOpenDialogRequest R;
    const QStringList Files = ExecuteOpenDialog(R, this);
    if (Files.isEmpty())
      return;
    Chosen = Files.constFirst();
  }
  // Cancelling has returned above. A choice that is not an existing file keeps the old path and
  // offsets, and the picture is then loaded again from that path.
  if (FileExistsNotDir(Chosen)) {
    ImageFileName->setText(Chosen);
    WaterX->setValue(0);
    WaterY->setValue(0);
  }
  UpdateWatermarkPreview(true);
}

void TAdvancedOptionsWindow::LoadWatermarkImage() {
  QString Reason;
  if (!FileExistsNotDir(ImageFileName->text()) ||
      !LoadWatermarkFile(ImageFileName->text(), *FWatermarkBitmap, Reason))
    FWatermarkBitmap->Allocate(3, 3, pxRGB24);
}

void TAdvancedOptionsWindow::UpdateWatermarkPreview(bool Reload) {
  if (!FCreated || FLoading)
    return;
  try {
    if (ImgView2->PxBitmap()->GetWidth() != ImgView2->ClientWidth() ||
        ImgView2->PxBitmap()->GetHeight() != ImgView2->ClientHeight())
      PaintGradient(ImgView2);
    if (!FileExistsNotDir(ImageFileName->text())) {
      // Without a file the view shows just the gradient, so a layer left from an earlier picture
      // is removed.
      while (ImgView2->LayersCount() > 1)
        ImgView2->LayersRemove(1);
      return;
    }
    if (Reload || FWatermarkBitmap->IsEmpty())
      LoadWatermarkImage();
    const bool Shadow = ChkWaterShadow->isChecked(), Box = ChkWaterBackGround->isChecked();
    const QImage Picture = PxBitmapToArgb(FWatermarkBitmap.get());
    const int M = Shadow ? 3 : 0, W = Picture.width(), H = Picture.height();
    QImage Layer(W + M, H + M, QImage::Format_ARGB32);
    if (FWatermarkBitmap->HasAlphaChannel()) {
      Layer.fill(0);
      QPainter P(&Layer);
      // Source mode copies the picture's alpha as it is instead of blending it into the layer. The
      // background and round settings play no part for such pictures.
      P.setCompositionMode(QPainter::CompositionMode_Source);
      P.drawImage(0, 0, Picture);
    } else {
      // Without a box the bottom-right pixel supplies the key, so a logo on plain white loses its
      // white, including white areas inside it. The mask forces full opacity, because KeyOut
      // compares the alpha byte too.
      const QRgb Key = Box ? 0xFF010B6F : (Picture.pixel(W - 1, H - 1) | 0xFF000000u);
      Layer.fill(Key);
      {
        QPainter P(&Layer);
        QPainterPath Clip;
        if (Box && ChkWaterRound->isChecked())
          Clip.addRoundedRect(QRectF(0, 0, W + 1, H + 1), 2.5, 2.5);
        else
          Clip.addRect(QRectF(0, 0, W + 1, H + 1));
        P.setClipPath(Clip);
        P.drawImage(0, 0, Picture);
      }
      KeyOut(Layer, Key);
    }
    SetLayer(ImgView2, WithShadow(Layer, 2, Shadow), GetWatermarkLayerPos(), WaterTransparentEdit->value());
  } catch (...) {
  }
}

// ---- Border page

void TAdvancedOptionsWindow::BntReset2Click() {
  // While FLoading is set, the signals from these setters return early from UpdateBorderPreview,
  // so the border is drawn once at the end. The values are those of a freshly constructed
  // TOptionsInfo, and ChkApplyBorder keeps its state.
  FLoading = true;
  TOptionsInfo D;
  Frame1->setChecked(D.Frame1);
  F1W->setValue(D.F1W);
  F1C->SetColor(D.F1C);
  Frame2->setChecked(D.Frame2);
  F2W->setValue(D.F2W);
  F2C->SetColor(D.F2C);
  Frame3->setChecked(D.Frame3);
  F3W->setValue(D.F3W);
  F3C->SetColor(D.F3C);
  InFrame->setChecked(D.InFrame);
  InFD->setValue(D.InFD);
  InFW->setValue(D.InFW);
  InFC->SetColor(D.InFC);
  InFFC->SetColor(D.InFFC);
  InFO->setValue(D.InFO);
  BorderShadow->setChecked(D.BorderShadow);
  RadiusEdit->setValue(D.RadiusEdit);
  DepthEdit->setValue(D.DepthEdit);
  ShadowBK->SetColor(D.ShadowBK);
  ShadowColor->SetColor(D.ShadowColor);
  FLoading = false;
  UpdateBorderPreview();
}

void TAdvancedOptionsWindow::UpdateBorderPreview() {
  if (FLoading || !FCreated || !ChkApplyBorder->isChecked())
    return;
  try {
    // The application's sample comes first and the file in the data folder second. If neither
    // gives a picture, the label keeps what it shows.
    QImage Sample = FApp ? FApp->GetSampleJPEGImage2() : QImage();
    if (Sample.isNull())
      Sample.load(DataFolder() + QStringLiteral("samples/SampleJPEGImage2.jpg"));
    if (Sample.isNull())
      return;
    TConvertWork Work;
    auto B = ArgbToPxBitmap(Sample);
    B->RemoveAlphaChannel();
    Work.Bitmap()->Assign(B.get());
    // The controls are stored into a local options object, so the preview shows unsaved settings
    // without touching *FInfo.
    TOptionsInfo I;
    StoreBorderControls(I);
    DrawBorder(Work, I);
    Img3->setPixmap(QPixmap::fromImage(PxBitmapToArgb(Work.Bitmap())));
  } catch (...) {
  }
}

// ---- Events of the views and sliders

bool TAdvancedOptionsWindow::eventFilter(QObject *Watched, QEvent *Event) {
  // Returning true ends an event here. Resizes are watched on the viewports and fall through to
  // the base class, so the views still handle them; they reuse the rendered text and the loaded
  // picture.
  if (Event->type() == QEvent::Resize && (Watched == ImgView1->viewport() || Watched == ImgView2->viewport())) {
    if (Watched == ImgView1->viewport())
      UpdateTextPreview(false);
    else
      UpdateWatermarkPreview(false);
  } else if (Watched == ImgView1 || Watched == ImgView2) {
    const bool Text = Watched == ImgView1;
    switch (Event->type()) {
    case QEvent::KeyPress: {
      const int Key = static_cast<QKeyEvent *>(Event)->key();
      if (Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_Left || Key == Qt::Key_Right) {
        MoveLayerByKey(Text, Key);
        return true;
      }
      break;
    }
    case QEvent::Wheel: return true;
    case QEvent::Enter:
    case QEvent::MouseMove:
      // Hovering gives the view the focus so that the arrow keys move the layer at once. It is not
      // taken while the position list is open, nor from the text box while the user is typing
      // there.
      if (!(Text ? TextPositionList : WaterPositionList)->view()->isVisible() && !(Text && MemoText->hasFocus()))
        SafeSetFocus(static_cast<QWidget *>(Watched));
      break;
    default: break;
    }
  } else if (auto *Slider = qobject_cast<QSlider *>(Watched)) {
    if (Event->type() == QEvent::Enter) {
      Slider->setFocus();
    } else if (Event->type() == QEvent::Wheel) {
      // Turning the wheel down raises the value by 10 and turning it up lowers it: from 40 one
      // notch down gives 50. setValue stops at 0 and 100, and returning true keeps the slider from
      // adding its own step.
      const int Dy = static_cast<QWheelEvent *>(Event)->angleDelta().y();
      if (Dy != 0)
        Slider->setValue(Slider->value() + (Dy < 0 ? 10 : -10));
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}
