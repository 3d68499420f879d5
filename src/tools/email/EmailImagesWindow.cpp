/*
 * Collects pictures in a thumbnail strip together with the resize, rename and packing settings for
 * mailing or copying them, and opens the preview. RunEmailImagesWindow fills the strip through
 * AddFiles and then shows the same window again for as long as Tag comes back as 1. While the
 * window lives, its controls hold the settings: LoadSettings fills them, StoreSettings writes them
 * back on closing, and Options copies them into the form the attachment builder takes. ValidateRun
 * and BntPreviewClick check them first, because the spin boxes accept values that a run refuses.
 */
#include "tools/email/EmailImagesWindow.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgDialogs.h"
#include "editing/BorderEffectsWin.h"
#include "controls/ImgMView.h"
#include "controls/ImgView.h"
#include "controls/ThumbCaption.h"
#include "platform/Graphics.h"
#include "platform/Messager.h"
#include "platform/WindowUtils.h"
#include "platform/base/AppPaths.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "tools/common/ToolWindowParts.h"
#include "tools/email/EMailImagePreview.h"
#include "tools/email/EmailTexts_p.h"
#include "tools/email/SfxUtils.h"
#include "tools/email/Zip.h"

// The order of the steps counts: the controls have to exist before the language and the settings
// are applied, and the archive name is put together last because its extension depends on the type
// that LoadSettings selected.
TEmailImagesWindow::TEmailImagesWindow(TAppServices &App, QWidget *Owner) : QDialog(Owner), FApp(App) {
  setObjectName(QStringLiteral("EmailImagesWindow"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  BuildControls();
  ImgView2 = new TImgView(this);
  ImgView2->hide();
  ImgView2->SetEnableAlphaChannel(true);
  Zip = new TZip(this);
  Zip->ShowProgressDialog = false;
  ProgressDialog = CreateRunProgress(this, QStringLiteral("Processing"), Cancelled);
  // PackingAvailable looks for this file; without it FormShow takes the packing option away, for
  // plain ZIP archives too.
  StubPath = ExeFolder() + QStringLiteral("EmailZipEXE.bin");
  WorkFolder = (FApp.OwnerWindow() ? FApp.OwnerWindow()->ConfigFolder() : GetAppDataFolder()) +
               QStringLiteral("Email/");
  if (FApp.OwnerWindow())
    FApp.OwnerWindow()->ApplyLanguage(this);
  LoadSettings();
  // The mask from the browser's folder; a root or a virtual folder gives the bare number.
  const QString Folder = FolderNameOfPath(FApp.Browser().GetCurrentFolder());
  const bool Plain = Folder.isEmpty() || Folder.contains(u':') || Folder.contains(u'/') ||
                     Folder.contains(u'*') || !FolderExistsQuiet(FApp.Browser().GetCurrentFolder());
  // For a folder "Holiday" the mask is "Holiday_###", which numbers the items Holiday_001,
  // Holiday_002 and so on.
  SMask->setText(Plain ? QStringLiteral("###") : Folder + QStringLiteral("_###"));
  // Remembered for Reset Settings, which puts this mask back after the user has edited the field.
  DefaultMask = SMask->text();
  ZipFilename->setText(DefaultArchiveName() + ArchiveExtension());
  UpdateCaption();
}

TEmailImagesWindow::~TEmailImagesWindow() = default;

// Creates the widgets and connects them. The connections are made before LoadSettings runs, so
// loading a value that differs from a control's initial state already triggers the handlers.
void TEmailImagesWindow::BuildControls() {
  auto *Root = new QVBoxLayout(this);
  Root->setContentsMargins(10, 10, 10, 10);
  Root->setSpacing(8);

  ImgMView1 = Named(new TImgMView(this), "ImgMView1");
  // The strip calls back into the window for two things: removing the selected item and drawing
  // the caption of a cell.
  SetUpThumbStrip(
      ImgMView1, [this] { RemoveSelected(); },
      [this](int Index, QPainter &P, const QRect &Cell) { ImgMView1ImageDraw(Index, P, Cell); });
  ImgMView1->SelectionColor = palette().color(QPalette::Highlight);
  ImgMView1->Background = ToQColor(FApp.Settings().BrowserBKColor);
  ImgMView1->setMinimumSize(600, 210);
  ImgMView1->OnImageDblClick = [this](TImgMView *, int) { BntPreviewClick(); };
  Root->addWidget(ImgMView1, 1);

  auto *Options = new QHBoxLayout;
  Options->setSpacing(10);
  Root->addLayout(Options);

  // Resizing.
  auto *ResizeBox = new QGroupBox(this);
  auto *RG = new QGridLayout(ResizeBox);
  RG->setHorizontalSpacing(6);
  RG->setVerticalSpacing(6);
  ChkResize = Named(new QCheckBox(QStringLiteral("Resize using JPEG format if possible"), ResizeBox), "ChkResize");
  RG->addWidget(ChkResize, 0, 0, 1, 5);
  LabelSize = new QLabel(QStringLiteral("Size:"), ResizeBox);
  SWidth = Named(new QSpinBox(ResizeBox), "SWidth");
  SHeight = Named(new QSpinBox(ResizeBox), "SHeight");
  // Wider than what a run accepts: sizes below 3 are refused later, by ValidateRun and
  // BntPreviewClick, with a message. The same goes for a quality below 10.
  for (QSpinBox *S : {SWidth, SHeight})
    S->setRange(0, 100000);
  LabelX = new QLabel(QStringLiteral("x"), ResizeBox);
  RG->addWidget(LabelSize, 1, 0);
  RG->addWidget(SWidth, 1, 1);
  RG->addWidget(LabelX, 1, 2);
  RG->addWidget(SHeight, 1, 3);
  StandardSize = Named(new QComboBox(ResizeBox), "StandardSize");
  for (const char *Item : emailtexts::StandardSizes)
    StandardSize->addItem(QString::fromLatin1(Item));
  RG->addWidget(StandardSize, 2, 1, 1, 4);
  LabelQuality = new QLabel(QStringLiteral("Quality:"), ResizeBox);
  SQuality = Named(new QSpinBox(ResizeBox), "SQuality");
  SQuality->setRange(0, 100);
  LabelQualityRange = new QLabel(QStringLiteral("(10 - 100)"), ResizeBox);
  RG->addWidget(LabelQuality, 3, 0);
  RG->addWidget(SQuality, 3, 1);
  RG->addWidget(LabelQualityRange, 3, 2, 1, 3);
  ChkBorder = Named(new QCheckBox(QStringLiteral("Add Border Effects"), ResizeBox), "ChkBorder");
  BntBorder = Named(new QPushButton(QStringLiteral("..."), ResizeBox), "BntBorder");
  BntBorder->setToolTip(QStringLiteral("Options for Border Effects"));
  BntBorder->setFixedWidth(40);
  RG->addWidget(ChkBorder, 4, 0, 1, 3);
  RG->addWidget(BntBorder, 4, 3);
  ChkEXIF = Named(new QCheckBox(QStringLiteral("Keep EXIF / IPTC Data"), ResizeBox), "ChkEXIF");
  RG->addWidget(ChkEXIF, 5, 0, 1, 5);
  // The empty last row takes the spare height, so the rows above stay together at the top when
  // ChkResizeClick hides some of them.
  RG->setRowStretch(6, 1);
  Options->addWidget(ResizeBox, 3);

  // Renaming.
  auto *RenameBox = new QGroupBox(this);
  auto *NG = new QGridLayout(RenameBox);
  NG->setHorizontalSpacing(6);
  NG->setVerticalSpacing(6);
  ChkRename = Named(new QCheckBox(QStringLiteral("Rename"), RenameBox), "ChkRename");
  NG->addWidget(ChkRename, 0, 0, 1, 3);
  LabelMask = new QLabel(QStringLiteral("Mask:"), RenameBox);
  SMask = Named(new QLineEdit(RenameBox), "SMask");
  BntHelp = Named(new QPushButton(QStringLiteral("?"), RenameBox), "BntHelp");
  BntHelp->setFixedWidth(40);
  NG->addWidget(LabelMask, 1, 0);
  NG->addWidget(SMask, 1, 1);
  NG->addWidget(BntHelp, 1, 2);
  LabelStart = new QLabel(QStringLiteral("Start From:"), RenameBox);
  StartFromNO = Named(new QSpinBox(RenameBox), "StartFromNO");
  StartFromNO->setRange(0, 100000);
  NG->addWidget(LabelStart, 2, 0);
  NG->addWidget(StartFromNO, 2, 1);
  NG->setRowStretch(3, 1);
  Options->addWidget(RenameBox, 2);

  // Packing.
  auto *ZipBox = new QGroupBox(this);
  auto *ZG = new QGridLayout(ZipBox);
  ZG->setHorizontalSpacing(6);
  ZG->setVerticalSpacing(6);
  ChkZip = Named(new QCheckBox(QStringLiteral("Compress images into one single file"), ZipBox), "ChkZip");
  ZG->addWidget(ChkZip, 0, 0, 1, 3);
  LabelZipName = new QLabel(QStringLiteral("File name:"), ZipBox);
  ZipFilename = Named(new QLineEdit(ZipBox), "ZipFilename");
  ZG->addWidget(LabelZipName, 1, 0);
  ZG->addWidget(ZipFilename, 1, 1, 1, 2);
  LabelZipType = new QLabel(QStringLiteral("Type:"), ZipBox);
  ZipTypeList = Named(new QComboBox(ZipBox), "ZipTypeList");
  // The position is the meaning: index 1 is the self-extracting type for ArchiveExtension,
  // LoadSettings and StoreSettings, so a new type must not be put before it.
  ZipTypeList->addItems({QStringLiteral("ZIP"), QStringLiteral("Self-extracting (Linux)")});
  BntZipHelp = Named(new QPushButton(QStringLiteral("?"), ZipBox), "BntZipHelp");
  BntZipHelp->setFixedWidth(40);
  ZG->addWidget(LabelZipType, 2, 0);
  ZG->addWidget(ZipTypeList, 2, 1);
  ZG->addWidget(BntZipHelp, 2, 2);
  ZG->setRowStretch(3, 1);
  Options->addWidget(ZipBox, 2);

  auto *Buttons = new QHBoxLayout;
  Buttons->setSpacing(6);
  auto Button = [this](const char *Icon, const char *Text, const char *Name) {
    return Named(new QPushButton(QIcon::fromTheme(QLatin1String(Icon)), QString::fromLatin1(Text), this), Name);
  };
  BntAdd = Button("list-add", "Add", "BntAdd");
  BntRemove = Button("list-remove", "Remove", "BntRemove");
  BntPreview = Button("document-print-preview", "Preview", "BntPreview");
  BntReset = Button("edit-undo", "Reset Settings", "BntReset");
  BntSend = Button("mail-send", "Send Email", "BntSend");
  BntCopyTo = Button("edit-copy", "Copy to Folder...", "BntCopyTo");
  BntClose = Button("window-close", "Close", "BntClose");
  QFont Bold = BntSend->font();
  Bold.setBold(true);
  BntSend->setFont(Bold);
  BntSend->setDefault(true);
  for (QPushButton *B : {BntAdd, BntRemove, BntPreview, BntReset})
    Buttons->addWidget(B);
  Buttons->addStretch(1);
  for (QPushButton *B : {BntSend, BntCopyTo, BntClose})
    Buttons->addWidget(B);
  Root->addLayout(Buttons);

  connect(BntAdd, &QPushButton::clicked, this, [this] { BntAddClick(); });
  connect(BntRemove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
  connect(BntPreview, &QPushButton::clicked, this, [this] { BntPreviewClick(); });
  connect(BntReset, &QPushButton::clicked, this, [this] { BntResetClick(); });
  connect(BntSend, &QPushButton::clicked, this, [this] { BntSendClick(); });
  connect(BntCopyTo, &QPushButton::clicked, this, [this] { BntCopyToClick(); });
  connect(BntClose, &QPushButton::clicked, this, [this] { close(); });
  connect(BntBorder, &QPushButton::clicked, this, [this] { BntBorderClick(); });
  connect(BntHelp, &QPushButton::clicked, this, [this] { Say(emailtexts::Text(emailtexts::S01)); });
  connect(BntZipHelp, &QPushButton::clicked, this, [this] { Say(emailtexts::Text(emailtexts::S21)); });
  // activated is sent only for a choice made by the user, so filling or setting the list in code
  // does not overwrite the width and height.
  connect(StandardSize, &QComboBox::activated, this, [this] { StandardSizeChange(); });
  connect(ChkResize, &QCheckBox::toggled, this, [this] { ChkResizeClick(); });
  // Shares the handler of ChkResize because the button for the border options depends on both
  // boxes.
  connect(ChkBorder, &QCheckBox::toggled, this, [this] { ChkResizeClick(); });
  connect(ChkRename, &QCheckBox::toggled, this, [this] { ChkRenameClick(); });
  connect(ChkZip, &QCheckBox::toggled, this, [this] { ChkZipClick(); });
  // This signal also comes when code changes the index. ZipTypeListChange therefore checks Shown,
  // and BntResetClick blocks the signal.
  connect(ZipTypeList, &QComboBox::currentIndexChanged, this, [this] { ZipTypeListChange(); });
}

// Fills the controls from the program settings. The mask is not read here; the constructor derives
// it from the browser's current folder.
void TEmailImagesWindow::LoadSettings() {
  const TProgramSettings &S = FApp.Settings();
  ChkResize->setChecked(S.EmailResize);
  SWidth->setValue(S.EmailWidth);
  SHeight->setValue(S.EmailHeight);
  SQuality->setValue(S.EmailQuality);
  ChkBorder->setChecked(S.EmailShadowe);
  ChkEXIF->setChecked(S.EmailEXIF);
  ChkRename->setChecked(S.EmailRename);
  StartFromNO->setValue(S.EmailStartID);
  ChkZip->setChecked(S.EmailUseZip);
  ZipTypeList->setCurrentIndex(S.EmailZipSelfExtract ? 1 : 0);
  // Called directly because toggled is sent only when a box changes: a stored "off" matches the
  // initial state of a new check box, sends nothing, and would leave the dependent controls
  // visible.
  ChkResizeClick();
  ChkRenameClick();
  ChkZipClick();
}

// The counterpart of LoadSettings. closeEvent calls it, so changes made in the controls, a reset
// included, reach the settings when the window closes.
void TEmailImagesWindow::StoreSettings() {
  TProgramSettings &S = FApp.Settings();
  S.EmailResize = ChkResize->isChecked();
  S.EmailWidth = SWidth->value();
  S.EmailHeight = SHeight->value();
  S.EmailQuality = SQuality->value();
  S.EmailShadowe = ChkBorder->isChecked();
  S.EmailEXIF = ChkEXIF->isChecked();
  S.EmailRename = ChkRename->isChecked();
  S.EmailMask = AnsiString(SMask->text());
  S.EmailStartID = StartFromNO->value();
  S.EmailUseZip = ChkZip->isChecked();
  S.EmailZipSelfExtract = ZipTypeList->currentIndex() == 1;
}

bool TEmailImagesWindow::PackingAvailable() const {
  return QFileInfo(StubPath).isFile();
}

// One-time set-up at the first showing. RunEmailImagesWindow may show the same window several
// times, and Shown keeps later showings from moving or resizing it.
void TEmailImagesWindow::FormShow() {
  if (MainWin) {
    MainWin->SetFormClientSize(this, 820, 360);
    MainWin->CenterOnMainMonitor(this);
  }
  if (!PackingAvailable()) {
    ChkZip->setChecked(false);
    ChkZip->setVisible(false);
    // Needed besides setChecked(false), which sends no signal when the box was already off, so the
    // archive fields would stay visible.
    ChkZipClick();
  }
  UpdateCaption();
  // From here on a change of the archive type also changes the extension in the name field.
  Shown = true;
}

void TEmailImagesWindow::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  if (!Shown)
    FormShow();
  // Done at each showing, not just the first, so the strip takes the keys again after a return
  // from a run.
  ImgMView1->setFocus();
}

void TEmailImagesWindow::closeEvent(QCloseEvent *Event) {
  StoreSettings();
  QDialog::closeEvent(Event);
}

void TEmailImagesWindow::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    // Goes through close() so that closeEvent stores the settings.
    close();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TEmailImagesWindow::UpdateCaption() {
  setWindowTitle(FillMessageArgs(emailtexts::Text(emailtexts::S03), QString::number(ImgMView1->ImageCount())));
}

// Uses the application's messager when there is one and the plain message box otherwise. The type
// and the buttons come as int and are cast to the dialog's own types; the result is the dialog's
// answer.
int TEmailImagesWindow::Say(const QString &Msg, int DlgType, int Buttons) {
  if (FApp.GetMessager())
    return FApp.GetMessager()->MessageDlg(Msg, TMsgDlgType(DlgType), TMsgDlgButtons(Buttons));
  return MessageDlg(Msg, TMsgDlgType(DlgType), TMsgDlgButtons(Buttons));
}

// Appends each file to the strip with a thumbnail fitted to 150 x 150. False means cancelled; the
// files added up to then stay in the list, and the caller decides what that means:
// RunEmailImagesWindow gives up, BntAddClick keeps them.
bool TEmailImagesWindow::AddFiles(const QStringList &Files) {
  if (Files.isEmpty())
    return true;
  Cancelled = false;
  ProgressDialog->setLabelText(emailtexts::Text(emailtexts::S02));
  ProgressDialog->setValue(0);
  ProgressDialog->show();
  QCoreApplication::processEvents();
  for (int I = 0; I < Files.size() && !Cancelled; ++I) {
    // A new view for each file, so after a failed load it is empty and cannot pass on the previous
    // file's picture.
    TImgView Temp;
    try {
      FApp.Viewer().LoadFileIntoViewFitted(Files[I], &Temp, 150, 150);
    } catch (...) {
    }
    // Extended before the strip gets its new cell, because ImgMView1ImageDraw skips an index that
    // lies beyond FileList.
    FileList << Files[I];
    const int Index = ImgMView1->AppendImage();
    if (!Temp.IsEmpty())
      ImgMView1->SetImage(Index, Temp.PxBitmap());
    // Named also without a thumbnail, so that a run can say why the file was left out.
    ImgMView1->SetImageFileName(Index, Files[I]);
    // With three files the bar shows 33, 66 and 100.
    ProgressDialog->setValue(int((I + 1) * 100 / Files.size()));
    // Lets the progress dialog repaint and react to the user; the loop looks at Cancelled before
    // each further file.
    QCoreApplication::processEvents();
  }
  ProgressDialog->setValue(100);
  ProgressDialog->hide();
  UpdateCaption();
  return !Cancelled;
}

void TEmailImagesWindow::ImgMView1ImageDraw(int Index, QPainter &P, const QRect &Cell) {
  if (Index < 0 || Index >= FileList.size())
    return;
  // The caption band is 130 x 20 pixels, 10 from the cell's left edge, and starts 150 pixels plus
  // the strip's VertBorder and UpperGap below the cell's top.
  const QRect Band(Cell.left() + 10, Cell.top() + 125 + ImgMView1->VertBorder + ImgMView1->UpperGap + 25, 130, 20);
  DrawThumbCaptionAndBadge(P, Cell, Band, ImgMView1->ImageFileName(Index), 1);
}

void TEmailImagesWindow::BntAddClick() {
  std::unique_ptr<TOpenImgDialog> Dialog = FApp.CreateOpenDialog(this, true);
  if (!Dialog)
    return;
  if (FolderExistsQuiet(FApp.Browser().GetCurrentFolder()))
    Dialog->InitialDir = FApp.Browser().GetCurrentFolder();
  if (!Dialog->Execute() || Dialog->Files.isEmpty())
    return;
  QStringList Files = Dialog->Files;
  // Plain QString order compares character codes, so capitals come first: "B.jpg" stands before
  // "a.jpg". The order in the list also decides the numbers that renaming gives.
  std::sort(Files.begin(), Files.end());
  // Noted before adding and set again afterwards, so that the user's item stays selected. Without
  // a selection there is nothing to restore.
  const int Selected = ImgMView1->SelectedImage();
  AddFiles(Files);
  if (Selected >= 0)
    ImgMView1->SetSelectedImage(Selected);
}

// Also serves the preview window, which relies on a neighbour being selected afterwards as long as
// items remain.
void TEmailImagesWindow::RemoveSelected() {
  const int Index = ImgMView1->SelectedImage();
  if (Index < 0 || Index >= ImgMView1->ImageCount()) {
    Say(emailtexts::Text(emailtexts::S04));
    return;
  }
  ImgMView1->DeleteImage(Index);
  // The index now belongs to the item that followed the removed one. After removing the last of
  // five, index 4 becomes min(4, 3) = 3.
  if (ImgMView1->ImageCount() > 0)
    ImgMView1->SetSelectedImage(std::min(Index, ImgMView1->ImageCount() - 1));
  UpdateCaption();
}

// Empty when the selected index lies outside the list; the preview uses that to notice that the
// last item has been removed.
QString TEmailImagesWindow::CurrentFileName() const {
  const int Index = ImgMView1->SelectedImage();
  return Index >= 0 && Index < ImgMView1->ImageCount() ? ImgMView1->ImageFileName(Index) : QString();
}

namespace {

// Moves the selection and returns the file name there. An index outside the list, or the one
// already selected, gives an empty name and changes nothing, which the preview reads as nothing
// new to show.
QString SelectAt(TImgMView *View, int Index) {
  if (Index < 0 || Index >= View->ImageCount() || Index == View->SelectedImage())
    return {};
  View->SetSelectedImage(Index);
  return View->ImageFileName(Index);
}

} // namespace

// No end check is needed here: one past the last item is refused by SelectAt. With an index of -1
// the step leads to item 0.
QString TEmailImagesWindow::SelectNext() {
  return SelectAt(ImgMView1, ImgMView1->SelectedImage() + 1);
}

QString TEmailImagesWindow::SelectPrevious() {
  const int Index = ImgMView1->SelectedImage();
  return Index > 0 ? SelectAt(ImgMView1, Index - 1) : QString();
}

QString TEmailImagesWindow::SelectFirst() {
  return SelectAt(ImgMView1, 0);
}

// In an empty list this asks for index -1, which SelectAt refuses.
QString TEmailImagesWindow::SelectLast() {
  return SelectAt(ImgMView1, ImgMView1->ImageCount() - 1);
}

// Takes a snapshot of the controls, so later changes in the window do not affect a
// TAttachmentOptions already handed out. Values are copied as they stand, without a range check;
// the callers validate beforehand.
TAttachmentOptions TEmailImagesWindow::Options(const TBorderEffectsWin *Border) const {
  TAttachmentOptions O;
  O.Resize = ChkResize->isChecked();
  O.Rename = ChkRename->isChecked();
  O.Border = ChkBorder->isChecked();
  O.Exif = ChkEXIF->isChecked();
  O.Width = SWidth->value();
  O.Height = SHeight->value();
  O.Quality = SQuality->value();
  O.Mask = SMask->text().trimmed();
  O.StartNo = StartFromNO->value();
  if (O.Border) {
    // Declared outside the inner block so that a window made here lives until Values() has been
    // read. The order of choice is the caller's window, then the window's own BorderOptionsWin,
    // then a temporary one.
    std::unique_ptr<TBorderEffectsWin> Made;
    if (!Border)
      Border = BorderOptionsWin.get();
    if (!Border) {
      Made = std::make_unique<TBorderEffectsWin>(FApp, nullptr);
      Border = Made.get();
    }
    O.BorderOptions = Border->Values();
  }
  return O;
}

// Checks what the preview depends on and then shows it modally. The archive name is not checked,
// since the preview does not pack anything.
void TEmailImagesWindow::BntPreviewClick() {
  if (CurrentFileName().isEmpty() && ImgMView1->SelectedImage() < 0) {
    Say(emailtexts::Text(emailtexts::S04));
    return;
  }
  // Size and quality matter only when a JPEG is to be built, so with resizing off any values pass.
  if (ChkResize->isChecked()) {
    if (SWidth->value() < 3 || SHeight->value() < 3) {
      Say(emailtexts::Text(emailtexts::S05));
      return;
    }
    if (SQuality->value() < 10 || SQuality->value() > 100) {
      Say(emailtexts::Text(emailtexts::S06));
      return;
    }
  }
  if (ChkRename->isChecked() && !ValidMask())
    return;
  // Lives on the stack and refers back to this window for its list and options, so it must not
  // outlive this call.
  TEMailImagePreview Preview(*this);
  FApp.ShowModalForm(&Preview);
}

// Tells the user what is wrong and returns false, so callers just stop. The text is trimmed as in
// Options, so what is checked is what gets used.
bool TEmailImagesWindow::ValidMask() {
  const QString Mask = SMask->text().trimmed();
  // Without a "#" MaskedName returns an empty text and AttachmentName falls back to the source's
  // name, so the renaming would have no effect.
  if (!Mask.contains(u'#')) {
    Say(emailtexts::Text(emailtexts::S07));
    return false;
  }
  // The mask becomes part of a file name; "day/##" would point into a subfolder instead.
  if (Mask.contains(u'\\') || Mask.contains(u'/') || Mask.contains(u'*')) {
    Say(emailtexts::Text(emailtexts::S08));
    return false;
  }
  return true;
}

// Checks the settings from top to bottom and stops at the first problem, after its message. Values
// in a group that is switched off are not checked, because they are not used.
bool TEmailImagesWindow::ValidateRun() {
  if (ImgMView1->ImageCount() == 0) {
    Say(emailtexts::Text(emailtexts::S09));
    return false;
  }
  if (ChkResize->isChecked()) {
    if (SWidth->value() < 3 || SHeight->value() < 3) {
      Say(emailtexts::Text(emailtexts::S10));
      return false;
    }
    if (SQuality->value() < 10 || SQuality->value() > 100) {
      Say(emailtexts::Text(emailtexts::S06));
      return false;
    }
  }
  if (ChkRename->isChecked() && !ValidMask())
    return false;
  if (ChkZip->isChecked()) {
    // Same characters as in ValidMask, since this text is to be a bare file name without a folder.
    const QString Name = ZipFilename->text().trimmed();
    if (Name.isEmpty()) {
      Say(emailtexts::Text(emailtexts::S11));
      return false;
    }
    if (Name.contains(u'\\') || Name.contains(u'/') || Name.contains(u'*')) {
      Say(emailtexts::Text(emailtexts::S08));
      return false;
    }
  }
  return true;
}

void TEmailImagesWindow::StandardSizeChange() {
  PickStandardSize(StandardSize, SWidth, SHeight);
}

// Handles both the resize and the border box. The button for border options needs both: with
// resizing off it stays hidden even if ChkBorder is still ticked.
void TEmailImagesWindow::ChkResizeClick() {
  const bool On = ChkResize->isChecked();
  // The list type is written out because the controls are of different classes and the compiler
  // cannot deduce a common pointer type from them.
  for (QWidget *W : std::initializer_list<QWidget *>{LabelSize, SWidth, LabelX, SHeight, StandardSize, LabelQuality,
                                                     SQuality, LabelQualityRange, ChkBorder, ChkEXIF})
    W->setVisible(On);
  BntBorder->setVisible(On && ChkBorder->isChecked());
}

void TEmailImagesWindow::ChkRenameClick() {
  const bool On = ChkRename->isChecked();
  for (QWidget *W : std::initializer_list<QWidget *>{LabelMask, SMask, LabelStart, StartFromNO, BntHelp})
    W->setVisible(On);
}

void TEmailImagesWindow::ChkZipClick() {
  const bool On = ChkZip->isChecked();
  for (QWidget *W : std::initializer_list<QWidget *>{LabelZipName, ZipFilename, LabelZipType, ZipTypeList, BntZipHelp})
    W->setVisible(On);
}

QString TEmailImagesWindow::ArchiveExtension() const {
  return ZipTypeList->currentIndex() == 1 ? SelfExtractorExtension : QStringLiteral(".zip");
}

// Proposes the current folder's name, or the date in the form yyyy_MM_dd when the folder does not
// exist, has a blank name or is the root.
QString TEmailImagesWindow::DefaultArchiveName() const {
  QString Name = QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"));
  if (FolderExistsQuiet(FApp.Browser().GetCurrentFolder())) {
    const QString Last = FolderNameOfPath(FApp.Browser().GetCurrentFolder());
    if (!Last.trimmed().isEmpty() && Last != u"/")
      Name = Last;
  }
  return Name;
}

// Keeps the name and swaps its extension, so "Holiday.zip" gets the self-extractor's extension
// when that type is chosen. Before the first showing nothing is done, since the constructor writes
// the whole name itself; an empty field is left empty.
void TEmailImagesWindow::ZipTypeListChange() {
  const QString Name = ZipFilename->text().trimmed();
  if (Shown && !Name.isEmpty())
    ZipFilename->setText(ChangeFileExtension(Name, ArchiveExtension()));
}

void TEmailImagesWindow::BntBorderClick() {
  // Options only: OK stores the options the runs read and leaves the viewer's image alone.
  TBorderEffectsWin Window(FApp, this);
  // Has to be set before the form is shown, because it decides what the form's OK does.
  Window.OptionsOnly = true;
  FApp.ShowModalForm(&Window);
}

// Puts fixed defaults into the controls only. The program settings change later, when closing the
// window runs StoreSettings.
void TEmailImagesWindow::BntResetClick() {
  ChkResize->setChecked(true);
  SWidth->setValue(640);
  SHeight->setValue(480);
  SQuality->setValue(85);
  ChkRename->setChecked(true);
  SMask->setText(DefaultMask);
  StartFromNO->setValue(1);
  ChkBorder->setChecked(true);
  ChkEXIF->setChecked(true);
  ZipFilename->setText(DefaultArchiveName() + QStringLiteral(".zip"));
  {
    // The name was just given its ".zip", so the index can change without ZipTypeListChange
    // working on it again. The braces end the blocking right after this change.
    const QSignalBlocker Block(ZipTypeList);
    ZipTypeList->setCurrentIndex(0);
  }
  // FormShow hides the box when packing is not available and has unticked it by then, so nothing
  // is left to do in that case.
  if (!ChkZip->isHidden())
    ChkZip->setChecked(false);
  // Brings the dependent controls in line even if both boxes were already ticked and sent no
  // signal.
  ChkResizeClick();
}

// Cuts the last two characters off the formatted size, as the preview does before it adds its own
// "KB".
QString TEmailImagesWindow::KBFigure(int64_t Bytes) {
  QString Figure = FormatFileSizeKB(Bytes, QString());
  Figure.chop(2);
  return Figure;
}

// Runs the whole tool on the given files and returns when the window is closed for good. A single
// window object serves all showings, so the list and the settings survive a round trip to the mail
// program.
void RunEmailImagesWindow(TAppServices &App, const QStringList &Files) {
  TEmailImagesWindow Window(App, App.OwnerWindow());
  // The browser is held while the pictures are collected.
  if (!WhileBrowserHeld(App.Browser(), [&] { return Window.AddFiles(Files); }))
    return;
  // Selects the first item so that Preview and Remove have something to work on at once.
  if (Window.ImgMView1->ImageCount() > 0)
    Window.ImgMView1->SetSelectedImage(0);
  App.LoadCursors();
  for (;;) {
    // Reset before each showing; a 1 left from the previous round would bring the window back even
    // after the user closed it.
    Window.Tag = 0;
    App.ShowModalForm(&Window);
    if (Window.Tag != 1)
      break;
    // Back from the mail program: the program comes to the front before the window shows again.
    if (App.OwnerWindow())
      App.OwnerWindow()->ActivateMainWindow();
  }
}
