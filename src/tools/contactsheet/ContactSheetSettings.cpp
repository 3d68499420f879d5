// The "Settings" page: its controls, the options to and from them, their files and the rules
// that show and hide rows.

#include "tools/contactsheet/ContactSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/InfoVariables.h"
#include "app/MainWin.h"
#include "app/MyBrowseForFolder.h"
#include "app/AppServices.h"
#include "platform/FileDialogs.h"
#include "platform/Messager.h"
#include "platform/SaveFileDialog.h"
#include "platform/WindowUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "tools/common/PxImageBridge.h"
#include "tools/contactsheet/CSOptions.h"
#include "tools/print/InchToPixel.h"

namespace {

// Builds the "Settings" page and carries values between its controls, FOptions and the options
// files. LoadOptions reads or creates options, validates them and fills the controls through
// OptionsToControls. ApplySettings goes the other way: ControlsToOptions, then the engine's layout
// check, then validation and saving. FOptions stays the same object once made, because the engine
// refers to it. Rows are shown and hidden by a chain from ChkCreateClick through
// Output_FormatChange to ChkSaveInSameFolderClick, where later steps narrow what earlier ones
// showed. The page must be built and FOptions set before values are moved.
QSpinBox *Spin(QWidget *Parent, const char *Name, int Min, int Max) {
  auto *S = Named(new QSpinBox(Parent), Name);
  S->setRange(Min, Max);
  S->setMinimumWidth(60);
  return S;
}

// The order of Items matters: the options store the selected index or a value derived from it, so
// moving an entry changes the meaning of saved settings.
QComboBox *Combo(QWidget *Parent, const char *Name, const QStringList &Items) {
  auto *C = Named(new QComboBox(Parent), Name);
  C->addItems(Items);
  return C;
}

} // namespace

// Lays the groups out in two columns and makes the signal connections at the end. Filling a combo
// box already changes its index, so connecting earlier would run handlers before the controls they
// touch exist.
QWidget *TContactSheet::BuildSettingsPage() {
  auto *Page = new QWidget(this);
  auto *Columns = new QHBoxLayout(Page);
  Columns->setSpacing(10);
  auto *Left = new QVBoxLayout, *Right = new QVBoxLayout;
  Columns->addLayout(Left, 1);
  Columns->addLayout(Right, 1);

  // The sheet.
  auto *SheetBox = new QGroupBox(QStringLiteral("Sheet"), Page);
  auto *G = new QGridLayout(SheetBox);
  // The spin box ranges also limit loaded values: QSpinBox clamps in setValue, and
  // ControlsToOptions then stores the clamped number. A width of 12000 would come back as 10000.
  SheetWidth = Spin(SheetBox, "SheetWidth", 1, 10000);
  SheetHeight = Spin(SheetBox, "SheetHeight", 1, 10000);
  DPI = Spin(SheetBox, "DPI", 1, 1000);
  BntPrintSize = Named(new QToolButton(SheetBox), "BntPrintSize");
  BntPrintSize->setText(QStringLiteral("..."));
  BntPrintSize->setToolTip(QStringLiteral("Print Size to Pixels"));
  MarginL = Spin(SheetBox, "MarginL", 0, 10000);
  MarginR = Spin(SheetBox, "MarginR", 0, 10000);
  MarginT = Spin(SheetBox, "MarginT", 0, 10000);
  MarginB = Spin(SheetBox, "MarginB", 0, 10000);
  SheetBackground = Named(new QToolButton(SheetBox), "SheetBackground");
  SeparatePerFolder = Named(new QCheckBox(QStringLiteral("(Separate sheets per folder)"), SheetBox), "SeparatePerFolder");
  G->addWidget(new QLabel(QStringLiteral("Size (pixels):"), SheetBox), 0, 0);
  auto *SizeRow = new QHBoxLayout;
  SizeRow->addWidget(SheetWidth);
  SizeRow->addWidget(new QLabel(QStringLiteral("x"), SheetBox));
  SizeRow->addWidget(SheetHeight);
  SizeRow->addWidget(BntPrintSize);
  SizeRow->addStretch(1);
  G->addLayout(SizeRow, 0, 1, 1, 3);
  G->addWidget(new QLabel(QStringLiteral("DPI:"), SheetBox), 1, 0);
  G->addWidget(DPI, 1, 1);
  G->addWidget(new QLabel(QStringLiteral("Background:"), SheetBox), 1, 2);
  G->addWidget(SheetBackground, 1, 3);
  G->addWidget(new QLabel(QStringLiteral("Margins L / R:"), SheetBox), 2, 0);
  G->addWidget(MarginL, 2, 1);
  G->addWidget(MarginR, 2, 2);
  G->addWidget(new QLabel(QStringLiteral("Margins T / B:"), SheetBox), 3, 0);
  G->addWidget(MarginT, 3, 1);
  G->addWidget(MarginB, 3, 2);
  FSeparateLabel = new QLabel(QStringLiteral("Separated by Folders:"), SheetBox);
  G->addWidget(FSeparateLabel, 4, 0);
  G->addWidget(SeparatePerFolder, 4, 1, 1, 3);
  Left->addWidget(SheetBox);

  // The cells.
  auto *CellBox = new QGroupBox(QStringLiteral("Thumbnails"), Page);
  auto *C = new QGridLayout(CellBox);
  ThumbCols = Spin(CellBox, "ThumbCols", 1, 100);
  ThumbRows = Spin(CellBox, "ThumbRows", 1, 100);
  ThumbSpacingH = Spin(CellBox, "ThumbSpacingH", 0, 10000);
  ThumbSpacingV = Spin(CellBox, "ThumbSpacingV", 0, 10000);
  ThumbBackground = Named(new QToolButton(CellBox), "ThumbBackground");
  BorderShape = Combo(CellBox, "BorderShape", {QStringLiteral("None"), QStringLiteral("Rectangle"), QStringLiteral("Round")});
  BorderWidth = Spin(CellBox, "BorderWidth", 1, 20);
  BorderColor = Named(new QToolButton(CellBox), "BorderColor");
  ThumbShadow = Named(new QCheckBox(QStringLiteral("Shadow:"), CellBox), "ThumbShadow");
  // ThumbLayoutChange relies on these positions: 1 shows the caption height and 2 the caption
  // width.
  ThumbLayout = Combo(CellBox, "ThumbLayout",
                      {QStringLiteral("No Caption"), QStringLiteral("Caption Below"), QStringLiteral("Caption on the Right")});
  CaptionHeight = Spin(CellBox, "CaptionHeight", 0, 10000);
  CaptionWidth = Spin(CellBox, "CaptionWidth", 0, 10000);
  // Index 0 corresponds to RowMajorOrder being true, so the option and the index run in opposite
  // directions.
  RowMajorOrder = Combo(CellBox, "RowMajorOrder", {QStringLiteral("Across, then down"), QStringLiteral("Down, then across")});
  AutoRotate = Combo(CellBox, "AutoRotate",
                     {QStringLiteral("No"), QStringLiteral("Based on EXIF tag"), QStringLiteral("90 for Maximum Size"),
                      QStringLiteral("-90 for Maximum Size")});
  BorderWidthLabel = new QLabel(QStringLiteral("Frame width:"), CellBox);
  BorderColorLabel = new QLabel(QStringLiteral("Colour:"), CellBox);
  CaptionHeightLabel = new QLabel(QStringLiteral("Caption height:"), CellBox);
  CaptionWidthLabel = new QLabel(QStringLiteral("Caption width:"), CellBox);
  C->addWidget(new QLabel(QStringLiteral("Columns x Rows:"), CellBox), 0, 0);
  C->addWidget(ThumbCols, 0, 1);
  C->addWidget(ThumbRows, 0, 2);
  C->addWidget(new QLabel(QStringLiteral("Spacing H / V:"), CellBox), 1, 0);
  C->addWidget(ThumbSpacingH, 1, 1);
  C->addWidget(ThumbSpacingV, 1, 2);
  C->addWidget(new QLabel(QStringLiteral("Cell background:"), CellBox), 2, 0);
  C->addWidget(ThumbBackground, 2, 1);
  C->addWidget(ThumbShadow, 2, 2);
  C->addWidget(new QLabel(QStringLiteral("Border:"), CellBox), 3, 0);
  C->addWidget(BorderShape, 3, 1);
  C->addWidget(BorderWidthLabel, 4, 0);
  C->addWidget(BorderWidth, 4, 1);
  auto *ColourRow = new QHBoxLayout;
  ColourRow->addWidget(BorderColorLabel);
  ColourRow->addWidget(BorderColor);
  ColourRow->addStretch(1);
  C->addLayout(ColourRow, 4, 2);
  C->addWidget(new QLabel(QStringLiteral("Layout:"), CellBox), 5, 0);
  C->addWidget(ThumbLayout, 5, 1);
  C->addWidget(CaptionHeightLabel, 6, 0);
  C->addWidget(CaptionHeight, 6, 1);
  C->addWidget(CaptionWidthLabel, 7, 0);
  C->addWidget(CaptionWidth, 7, 1);
  C->addWidget(new QLabel(QStringLiteral("Order:"), CellBox), 8, 0);
  C->addWidget(RowMajorOrder, 8, 1);
  C->addWidget(new QLabel(QStringLiteral("Auto-rotate:"), CellBox), 9, 0);
  C->addWidget(AutoRotate, 9, 1);
  Left->addWidget(CellBox);
  Left->addStretch(1);

  // Header, caption and footer.
  auto *TextBox = new QGroupBox(QStringLiteral("Header, Caption and Footer"), Page);
  auto *T = new QGridLayout(TextBox);
  HeaderLeft = Named(new QLineEdit(TextBox), "HeaderLeft");
  HeaderCenter = Named(new QLineEdit(TextBox), "HeaderCenter");
  HeaderRight = Named(new QLineEdit(TextBox), "HeaderRight");
  FooterLeft = Named(new QLineEdit(TextBox), "FooterLeft");
  FooterCenter = Named(new QLineEdit(TextBox), "FooterCenter");
  FooterRight = Named(new QLineEdit(TextBox), "FooterRight");
  CaptionText = Named(new QPlainTextEdit(TextBox), "CaptionText");
  CaptionText->setFixedHeight(44);
  HeaderFontStyle = Named(new QLabel(QStringLiteral("AaBbYyZz"), TextBox), "HeaderFontStyle");
  CaptionFontStyle = Named(new QLabel(QStringLiteral("AaBbYyZz"), TextBox), "CaptionFontStyle");
  FooterFontStyle = Named(new QLabel(QStringLiteral("AaBbYyZz"), TextBox), "FooterFontStyle");
  CaptionCenter = Named(new QCheckBox(QStringLiteral("Center"), TextBox), "CaptionCenter");
  SpaceBelowHeader = Spin(TextBox, "SpaceBelowHeader", 0, 10000);
  SapceAboveFooter = Spin(TextBox, "SapceAboveFooter", 0, 10000);
  // The names follow the target numbers used by ShowMacroMenu and InsertMacroClick: 1 to 3 for the
  // header, 4 for the caption, 5 to 7 for the footer. The three places must keep the same order.
  const char *MacroNames[] = {"HeaderLeftBnt", "HeaderCenterBnt", "HeaderRightBnt", "HeaderCaptionBnt",
                              "FooterLeftBnt", "FooterCenterBnt", "FooterRightBnt"};
  for (int I = 0; I < 7; ++I) {
    MacroButtons[I] = Named(new QToolButton(TextBox), MacroNames[I]);
    MacroButtons[I]->setText(QStringLiteral("..."));
    MacroButtons[I]->setToolTip(QStringLiteral("Insert a Variable"));
    QToolButton *B = MacroButtons[I];
    connect(B, &QToolButton::clicked, this, [this, I, B] { ShowMacroMenu(I + 1, B); });
  }
  // The outer lambda may capture by reference, as it is used only while the page is built. The
  // click handler outlives this method and therefore holds its own copy of Sample.
  auto FontButton = [&](QLabel *Sample) {
    auto *B = new QToolButton(TextBox);
    B->setText(QStringLiteral("Font"));
    connect(B, &QToolButton::clicked, this, [this, Sample] { PickFont(Sample); });
    return B;
  };
  auto EditRow = [&](int Row, const QString &Label, QLineEdit *Edit, QToolButton *Macro) {
    T->addWidget(new QLabel(Label, TextBox), Row, 0);
    T->addWidget(Edit, Row, 1, 1, 2);
    T->addWidget(Macro, Row, 3);
  };
  EditRow(0, QStringLiteral("Header left:"), HeaderLeft, MacroButtons[0]);
  EditRow(1, QStringLiteral("Header centre:"), HeaderCenter, MacroButtons[1]);
  EditRow(2, QStringLiteral("Header right:"), HeaderRight, MacroButtons[2]);
  T->addWidget(HeaderFontStyle, 3, 1);
  T->addWidget(FontButton(HeaderFontStyle), 3, 2);
  T->addWidget(new QLabel(QStringLiteral("Space below:"), TextBox), 4, 0);
  T->addWidget(SpaceBelowHeader, 4, 1);
  T->addWidget(new QLabel(QStringLiteral("Caption:"), TextBox), 5, 0);
  T->addWidget(CaptionText, 5, 1, 1, 2);
  T->addWidget(MacroButtons[3], 5, 3);
  T->addWidget(CaptionFontStyle, 6, 1);
  T->addWidget(FontButton(CaptionFontStyle), 6, 2);
  T->addWidget(CaptionCenter, 6, 3);
  EditRow(7, QStringLiteral("Footer left:"), FooterLeft, MacroButtons[4]);
  EditRow(8, QStringLiteral("Footer centre:"), FooterCenter, MacroButtons[5]);
  EditRow(9, QStringLiteral("Footer right:"), FooterRight, MacroButtons[6]);
  T->addWidget(FooterFontStyle, 10, 1);
  T->addWidget(FontButton(FooterFontStyle), 10, 2);
  T->addWidget(new QLabel(QStringLiteral("Space above:"), TextBox), 11, 0);
  T->addWidget(SapceAboveFooter, 11, 1);
  Right->addWidget(TextBox);

  // The output.
  auto *OutBox = new QGroupBox(QStringLiteral("Output"), Page);
  auto *O = new QGridLayout(OutBox);
  ChkCreate = Named(new QRadioButton(QStringLiteral("Create"), OutBox), "ChkCreate");
  ChkPrint = Named(new QRadioButton(QStringLiteral("Print"), OutBox), "ChkPrint");
  // The index is the stored OutputFormat. BntOKClick treats 0 as PDF, and Output_FormatChange
  // offers the quality for 0 and 1.
  Output_Format =
      Combo(OutBox, "Output_Format",
            {QStringLiteral("PDF File"), QStringLiteral("JPEG Images"), QStringLiteral("BMP Images"),
             QStringLiteral("GIF Images"), QStringLiteral("PNG Images"), QStringLiteral("TIFF  Images")});
  JpegQuality = Combo(OutBox, "JpegQuality", {});
  // Offers 30, 40 and so on up to 100. The box is editable, so values between these can be typed;
  // ControlsToOptions checks them.
  for (int Q = 30; Q <= 100; Q += 10)
    JpegQuality->addItem(QString::number(Q));
  JpegQuality->setEditable(true);
  JpegQuality->setCompleter(nullptr); // what is typed stays as typed
  QualityLabel = new QLabel(QStringLiteral("Quality:"), OutBox);
  // Checked means that the folder typed beside it is used. Unchecked means the current folder, and
  // SameFolderHint then takes the place of the field.
  ChkSaveInSameFolder = Named(new QCheckBox(OutBox), "ChkSaveInSameFolder");
  ChkSaveInSameFolder->setToolTip(QStringLiteral("Specify Output Folder"));
  FolderLabel = new QLabel(QStringLiteral("Folder:"), OutBox);
  OutputFolder = Named(new QLineEdit(OutBox), "OutputFolder");
  BntFolder = Named(new QToolButton(OutBox), "BntFolder");
  BntFolder->setText(QStringLiteral("..."));
  BntFolder->setToolTip(QStringLiteral("Select Output Folder"));
  SameFolderHint = new QLabel(QStringLiteral("(Files will be saved in current folder!!! )"), OutBox);
  FilenameLabel = new QLabel(QStringLiteral("File name:"), OutBox);
  FilenameList = Combo(OutBox, "FilenameList", {QStringLiteral("ContactSheet_###"), QStringLiteral("$P_###")});
  FilenameList->setEditable(true);
  FilenameList->setCompleter(nullptr); // what is typed stays as typed
  BntHelp = Named(new QToolButton(OutBox), "BntHelp");
  BntHelp->setText(QStringLiteral("?"));
  OpenWhenDone = Named(new QCheckBox(QStringLiteral("Open Output Folder When Done"), OutBox), "OpenWhenDone");
  PrintListLabel = new QLabel(QStringLiteral("Pages:"), OutBox);
  PrintList = Combo(OutBox, "PrintList", {QStringLiteral("First Page Only"), QStringLiteral("All Pages")});
  FitToPrintPage = Named(new QCheckBox(QStringLiteral("Fit to Page"), OutBox), "FitToPrintPage");
  auto *Radio = new QHBoxLayout;
  Radio->addWidget(ChkCreate);
  Radio->addWidget(Output_Format, 1);
  Radio->addWidget(QualityLabel);
  Radio->addWidget(JpegQuality);
  O->addLayout(Radio, 0, 0, 1, 4);
  auto *FolderRow = new QHBoxLayout;
  FolderRow->addWidget(ChkSaveInSameFolder);
  FolderRow->addWidget(FolderLabel);
  FolderRow->addWidget(OutputFolder, 1);
  FolderRow->addWidget(BntFolder);
  FolderRow->addWidget(SameFolderHint, 1);
  O->addLayout(FolderRow, 1, 0, 1, 4);
  auto *NameRow = new QHBoxLayout;
  NameRow->addWidget(FilenameLabel);
  NameRow->addWidget(FilenameList, 1);
  NameRow->addWidget(BntHelp);
  NameRow->addWidget(OpenWhenDone);
  O->addLayout(NameRow, 2, 0, 1, 4);
  auto *PrintRow = new QHBoxLayout;
  PrintRow->addWidget(ChkPrint);
  PrintRow->addWidget(PrintListLabel);
  PrintRow->addWidget(PrintList, 1);
  PrintRow->addWidget(FitToPrintPage);
  O->addLayout(PrintRow, 3, 0, 1, 4);
  Right->addWidget(OutBox);
  Right->addStretch(1);

  for (QToolButton *Panel : {SheetBackground, ThumbBackground, BorderColor}) {
    Panel->setFixedSize(44, 22);
    // The panel's colour goes from the stored number to a QColor for the dialog and back through
    // RGB. Leaving the dialog without accepting keeps the old colour.
    connect(Panel, &QToolButton::clicked, this, [this, Panel] {
      QColor C = ColorOfTColor(PanelColor(Panel));
      if (ExecuteColorDialog(C, QString(), this))
        SetColorPanel(Panel, RGB(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue())));
    });
  }
  connect(ThumbLayout, &QComboBox::currentIndexChanged, this, [this] { ThumbLayoutChange(); });
  // Changing the order or the rotation also runs ThumbLayoutChange, so CaptionCenter is set again
  // from the current layout.
  connect(RowMajorOrder, &QComboBox::currentIndexChanged, this, [this] { ThumbLayoutChange(); });
  connect(AutoRotate, &QComboBox::currentIndexChanged, this, [this] { ThumbLayoutChange(); });
  connect(BorderShape, &QComboBox::currentIndexChanged, this, [this] { BorderShapeChange(); });
  // Shows the chosen alignment in the caption editor itself. It is a setting of the document, so
  // the text stays unchanged.
  connect(CaptionCenter, &QCheckBox::toggled, this, [this](bool On) {
    QTextOption Option = CaptionText->document()->defaultTextOption();
    Option.setAlignment(On ? Qt::AlignHCenter : Qt::AlignLeft);
    CaptionText->document()->setDefaultTextOption(Option);
  });
  // One connection serves both radio buttons: they share a parent, so Qt makes them exclusive and
  // choosing ChkPrint also toggles ChkCreate.
  connect(ChkCreate, &QRadioButton::toggled, this, [this] { ChkCreateClick(); });
  connect(Output_Format, &QComboBox::currentIndexChanged, this, [this] { Output_FormatChange(); });
  connect(ChkSaveInSameFolder, &QCheckBox::toggled, this, [this] { ChkSaveInSameFolderClick(); });
  connect(BntFolder, &QToolButton::clicked, this, [this] {
    // The home path is expanded just to find where browsing starts; the field changes only when a
    // folder is chosen. If the typed folder does not exist, browsing starts in MainFolder.
    QString Start = ExpandHomePath(OutputFolder->text().trimmed());
    if (!FolderExistsQuiet(Start))
      Start = MainFolder();
    const QString Folder = BrowseForFolder(QStringLiteral("Output Folder"), Start, false);
    if (!Folder.isEmpty())
      OutputFolder->setText(AddTrailingBackslash(Folder));
  });
  connect(BntPrintSize, &QToolButton::clicked, this, [this] { BntPrintSizeClick(); });
  connect(BntHelp, &QToolButton::clicked, this, [this] {
    Say(QStringLiteral("#  - One digit of the page number\r\n$P - Original folder name"), mtInformation, mbOKOnly);
  });
  // Rows, columns and the separation by folder decide how many pages the input fills, so a change
  // to one of them updates the counts at once.
  for (QSpinBox *S : {ThumbCols, ThumbRows})
    connect(S, &QSpinBox::valueChanged, this, [this] { UpdateCounts(); });
  connect(SeparatePerFolder, &QCheckBox::toggled, this, [this] { UpdateCounts(); });
  return Page;
}

// The number kept in the "TColor" property is the panel's value, and the style sheet merely
// displays it. PanelColor reads the property, so a colour set through the style alone would not
// reach the options.
void TContactSheet::SetColorPanel(QToolButton *Panel, int Color) {
  Panel->setProperty("TColor", Color);
  const QColor C = ColorOfTColor(Color);
  Panel->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid palette(mid); }").arg(C.name()));
}

// A panel that has not been given a colour yields 0, the result of converting a missing property.
int TContactSheet::PanelColor(QToolButton *Panel) const {
  return Panel->property("TColor").toInt();
}

void TContactSheet::SetFontSample(QLabel *Sample, const QString &Name, int Size, int Style, int Color) {
  QFont F(Name);
  F.setPointSize(std::clamp(Size, 5, 300));
  F.setBold(Style & fsBold);
  F.setItalic(Style & fsItalic);
  F.setUnderline(Style & fsUnderline);
  F.setStrikeOut(Style & fsStrikeOut);
  F.setStyleStrategy(QFont::PreferAntialias);
  // The sample keeps the exact values; its look is capped so that the page stays readable.
  QFont Shown = F;
  // A size of 48 is drawn at 16, while the "FontSize" property below stays 48.
  Shown.setPointSize(std::min(Size, 16));
  Sample->setFont(Shown);
  // PickFont and ControlsToOptions read these four properties by name. A renamed key would give
  // them an empty name or 0 without an error.
  Sample->setProperty("FontName", Name);
  Sample->setProperty("FontSize", Size);
  Sample->setProperty("FontStyle", Style);
  Sample->setProperty("FontColor", Color);
  Sample->setStyleSheet(QStringLiteral("color: %1;").arg(ColorOfTColor(Color).name()));
}

// Starts the dialog from the stored properties and not from the label's own font, whose size is
// capped at 16. Otherwise opening the dialog and accepting it would shrink a larger font.
void TContactSheet::PickFont(QLabel *Sample) {
  QFont Font(Sample->property("FontName").toString());
  Font.setPointSize(Sample->property("FontSize").toInt());
  const int Style = Sample->property("FontStyle").toInt();
  Font.setBold(Style & fsBold);
  Font.setItalic(Style & fsItalic);
  Font.setUnderline(Style & fsUnderline);
  Font.setStrikeOut(Style & fsStrikeOut);
  TColor Color = Sample->property("FontColor").toInt();
  if (!ExecuteFontDialog(Font, Color, this))
    return;
  // Packs the four switches back into the bit set stored in "FontStyle"; bold and italic together
  // give fsBold | fsItalic. These are the same bits tested above.
  const int NewStyle = (Font.bold() ? int(fsBold) : 0) | (Font.italic() ? int(fsItalic) : 0) |
                       (Font.underline() ? int(fsUnderline) : 0) | (Font.strikeOut() ? int(fsStrikeOut) : 0);
  SetFontSample(Sample, Font.family(), Font.pointSize(), NewStyle, int(Color));
}

// A config folder given to the constructor wins over the main window's. With neither, the empty
// result makes SaveOptions write nothing.
QString TContactSheet::DefaultOptionsFile() const {
  if (!FConfigFolder.isEmpty())
    return AddTrailingBackslash(FConfigFolder) + QString::fromLatin1(CSOptionsFileName);
  // This folder is joined as it stands, unlike FConfigFolder above, so it has to bring its own
  // trailing separator.
  if (FApp && FApp->OwnerWindow())
    return FApp->OwnerWindow()->ConfigFolder() + QString::fromLatin1(CSOptionsFileName);
  return {};
}

// An empty FileName stands for the program's own options file. With UseDefaults set, no file is
// read, whatever name is given. Loading changes FOptions and the controls but writes nothing to
// disk.
void TContactSheet::LoadOptions(const QString &FileName, bool UseDefaults) {
  QString File = FileName;
  if (File.isEmpty()) {
    if (!FConfigFolder.isEmpty())
      File = DefaultOptionsFile();
    else if (FApp && FApp->OwnerWindow())
      File = CSOptionsReadPath(FApp->OwnerWindow()->ConfigFolder(), FApp->OwnerWindow()->ExeFolder());
  }
  std::unique_ptr<TCSOptions> Read = UseDefaults ? nullptr : ReadCSOptionsFile(File);
  // Reached for a requested reset and also when reading gave no options, so a missing file leads
  // to the defaults. The filled text is "Page: ($1) / ($2)", using the page number and page count
  // variables that ShowMacroMenu lists.
  if (!Read)
    Read = TCSOptions::CreateDefault(FillMessageArgs(QStringLiteral("Page: %1% / %2%"), QStringLiteral("($1)"),
                                                     QStringLiteral("($2)")));
  // Validation comes before the values are taken over, so the controls and the engine do not get
  // raw values from a file.
  Read->Validate();
  if (FOptions)
    FOptions->AssignFrom(*Read); // the engine keeps its reference
  else
    FOptions = std::move(Read);
  OptionsToControls();
}

// An empty FileName means the default file. Without options or a path it returns quietly, as when
// there is neither a config folder nor a main window.
void TContactSheet::SaveOptions(const QString &FileName) {
  if (!FOptions)
    return;
  const QString File = FileName.isEmpty() ? DefaultOptionsFile() : FileName;
  if (!File.isEmpty())
    WriteCSOptionsFile(File, *FOptions);
}

// Fills the page from FOptions, which must exist.
void TContactSheet::OptionsToControls() {
  const TCSOptions &O = *FOptions;
  const std::pair<QSpinBox *, int> Spins[] = {
      {SheetWidth, O.SheetWidth},       {SheetHeight, O.SheetHeight},     {DPI, O.DPI},
      {MarginL, O.MarginL},             {MarginR, O.MarginR},             {MarginT, O.MarginT},
      {MarginB, O.MarginB},             {ThumbCols, O.ThumbCols},         {ThumbRows, O.ThumbRows},
      {ThumbSpacingH, O.ThumbSpacingH}, {ThumbSpacingV, O.ThumbSpacingV}, {BorderWidth, O.BorderWidth},
      {CaptionHeight, O.CaptionHeight}, {CaptionWidth, O.CaptionWidth},   {SpaceBelowHeader, O.SpaceBelowHeader},
      {SapceAboveFooter, O.SapceAboveFooter}};
  for (const auto &[S, V] : Spins) {
    // ThumbCols and ThumbRows are connected to UpdateCounts. Muting keeps it from running while
    // just some of the controls hold the new values; SeparatePerFolder is muted below for the same
    // reason.
    const QSignalBlocker Mute(S);
    S->setValue(V);
  }
  SetColorPanel(SheetBackground, O.SheetBackground);
  SetColorPanel(ThumbBackground, O.ThumbBackground);
  SetColorPanel(BorderColor, O.BorderColor);
  {
    const QSignalBlocker M1(SeparatePerFolder);
    SeparatePerFolder->setChecked(O.SeparatePerFolder);
  }
  ThumbShadow->setChecked(O.ThumbShadow);
  CaptionCenter->setChecked(O.CaptionCenter);
  OpenWhenDone->setChecked(O.OpenWhenDone);
  FitToPrintPage->setChecked(O.FitToPrintPage);
  BorderShape->setCurrentIndex(O.BorderShape);
  {
    FLoadingLayout = true;
    ThumbLayout->setCurrentIndex(O.ThumbLayout);
    RowMajorOrder->setCurrentIndex(O.RowMajorOrder ? 0 : 1);
    AutoRotate->setCurrentIndex(O.AutoRotate);
    FLoadingLayout = false;
  }
  Output_Format->setCurrentIndex(O.OutputFormat);
  PrintList->setCurrentIndex(O.PrintAll ? 1 : 0);
  ChkCreate->setChecked(O.OutputCreate);
  // Both buttons are set because Qt ignores the unchecking of the checked button in an exclusive
  // group. When loading a print setting over a create setting, this line is what makes the switch.
  ChkPrint->setChecked(!O.OutputCreate);
  ChkSaveInSameFolder->setChecked(!O.OutputInSameFolder);
  // The box is editable, so a quality that is not in the list, such as 85, is shown as well.
  JpegQuality->setCurrentText(QString::number(O.JpegQuality));
  OutputFolder->setText(O.OutputFolder.trimmed());
  FilenameList->setCurrentText(O.Filename.trimmed());
  HeaderLeft->setText(O.HeaderLeft);
  HeaderCenter->setText(O.HeaderCenter);
  HeaderRight->setText(O.HeaderRight);
  FooterLeft->setText(O.FooterLeft);
  FooterCenter->setText(O.FooterCenter);
  FooterRight->setText(O.FooterRight);
  CaptionText->setPlainText(O.CaptionText);
  SetFontSample(HeaderFontStyle, O.HeaderFontName, O.HeaderFontSize, int(O.HearderFontStyle), O.HeaderFontColor);
  SetFontSample(CaptionFontStyle, O.CaptionFontName, O.CaptionFontSize, int(O.CaptionFontStyle), O.CaptionFontColor);
  SetFontSample(FooterFontStyle, O.FooterFontName, O.FooterFontSize, int(O.FooterFontStyle), O.FooterFontColor);
  if (ChkLoadThumbnails)
    ChkLoadThumbnails->setChecked(O.LoadThumbnails);
  // The row rules are run directly because a control set to the value it already has sends no
  // change signal. On the first load the rows could otherwise keep their initial state.
  BorderShapeChange();
  ThumbLayoutChange();
  ChkCreateClick();
  ChkSaveInSameFolderClick();
}

// Writes straight into the FOptions object the engine refers to, so the engine sees the values at
// once, before they are checked. LoadThumbnails and UnitIsInch are not copied here; their own
// handlers store them.
void TContactSheet::ControlsToOptions() {
  TCSOptions &O = *FOptions;
  O.SheetWidth = SheetWidth->value();
  O.SheetHeight = SheetHeight->value();
  O.DPI = DPI->value();
  O.MarginL = MarginL->value();
  O.MarginR = MarginR->value();
  O.MarginT = MarginT->value();
  O.MarginB = MarginB->value();
  O.ThumbCols = ThumbCols->value();
  O.ThumbRows = ThumbRows->value();
  O.ThumbSpacingH = ThumbSpacingH->value();
  O.ThumbSpacingV = ThumbSpacingV->value();
  O.BorderWidth = BorderWidth->value();
  O.CaptionHeight = CaptionHeight->value();
  O.CaptionWidth = CaptionWidth->value();
  O.SpaceBelowHeader = SpaceBelowHeader->value();
  O.SapceAboveFooter = SapceAboveFooter->value();
  O.SheetBackground = PanelColor(SheetBackground);
  O.ThumbBackground = PanelColor(ThumbBackground);
  O.BorderColor = PanelColor(BorderColor);
  O.SeparatePerFolder = SeparatePerFolder->isChecked();
  O.ThumbShadow = ThumbShadow->isChecked();
  O.CaptionCenter = CaptionCenter->isChecked();
  O.OpenWhenDone = OpenWhenDone->isChecked();
  O.FitToPrintPage = FitToPrintPage->isChecked();
  O.BorderShape = BorderShape->currentIndex();
  O.ThumbLayout = ThumbLayout->currentIndex();
  O.RowMajorOrder = RowMajorOrder->currentIndex() == 0;
  O.AutoRotate = AutoRotate->currentIndex();
  O.OutputFormat = Output_Format->currentIndex();
  O.PrintAll = PrintList->currentIndex() == 1;
  O.OutputCreate = ChkCreate->isChecked();
  O.OutputInSameFolder = !ChkSaveInSameFolder->isChecked();
  bool Ok = false;
  int Quality = JpegQuality->currentText().trimmed().toInt(&Ok);
  // Accepts 10 to 100. So 85 is kept, while 5, 150 or a word becomes 90, and the field is
  // rewritten to show the number really used.
  if (!Ok || Quality < 10 || Quality > 100)
    Quality = 90;
  O.JpegQuality = Quality;
  JpegQuality->setCurrentText(QString::number(Quality));
  QString Folder = OutputFolder->text().trimmed();
  // An empty folder stays empty, which CreateImages reports as an output folder not specified.
  // Other entries get a trailing separator, in the field too.
  if (!Folder.isEmpty()) {
    Folder = AddTrailingBackslash(Folder);
    OutputFolder->setText(Folder);
  }
  O.OutputFolder = Folder;
  O.Filename = FilenameList->currentText().trimmed();
  O.HeaderLeft = HeaderLeft->text();
  O.HeaderCenter = HeaderCenter->text();
  O.HeaderRight = HeaderRight->text();
  O.FooterLeft = FooterLeft->text();
  O.FooterCenter = FooterCenter->text();
  O.FooterRight = FooterRight->text();
  O.CaptionText = CaptionText->toPlainText();
  // Pairs a sample label with the addresses of its option fields, so one loop can store the three
  // fonts. The order is name, style, size, colour and must match the names in the loop below;
  // SetFontSample takes size before style.
  const std::tuple<QLabel *, QString *, TFontStyles *, qint32 *, TColor *> Fonts[] = {
      {HeaderFontStyle, &O.HeaderFontName, &O.HearderFontStyle, &O.HeaderFontSize, &O.HeaderFontColor},
      {CaptionFontStyle, &O.CaptionFontName, &O.CaptionFontStyle, &O.CaptionFontSize, &O.CaptionFontColor},
      {FooterFontStyle, &O.FooterFontName, &O.FooterFontStyle, &O.FooterFontSize, &O.FooterFontColor}};
  for (const auto &[Sample, Name, Style, Size, Color] : Fonts) {
    *Name = Sample->property("FontName").toString();
    *Style = TFontStyles::fromInt(Sample->property("FontStyle").toInt());
    *Size = Sample->property("FontSize").toInt();
    *Color = Sample->property("FontColor").toInt();
  }
}

// Moves the controls into FOptions and reports whether a sheet can be laid out with them. The
// preview, the outputs and BntSaveClick go on only after true. On false FOptions already holds the
// new values, but they have not been saved.
bool TContactSheet::ApplySettings(bool ShowMessage) {
  const TDateTime Start = Now();
  ControlsToOptions();
  // The layout is computed after the options and the items have been brought up to date, because
  // the engine works from both.
  SyncEngineItems();
  const TSheetEngine::TLayoutResult R = FEngine->ComputeLayout(Start);
  if (R == TSheetEngine::lrUsable) {
    FOptions->Validate();
    // Each success stores the settings in the default file, so opening the preview or starting an
    // output is enough to keep them.
    SaveOptions(QString());
    return true;
  }
  if (ShowMessage) {
    // The page is switched first so that the field to correct is in view: the width when the sheet
    // is too narrow, otherwise the height.
    Pages->setCurrentWidget(Page2);
    Say(QStringLiteral("Sheet size is too small based on other settings."), mtInformation, mbOKOnly);
    (R == TSheetEngine::lrTooNarrow ? SheetWidth : SheetHeight)->setFocus();
  }
  return false;
}

// Resets FOptions and the controls. The options file keeps its old contents until the settings are
// next saved.
void TContactSheet::BntResetClick() {
  if (Say(QStringLiteral("Load default settings?"), mtConfirmation, mbOKCancel) == mrOk)
    LoadOptions(QString(), true);
}

namespace {

// Shared by the load and save dialogs, so saved files show up for loading. BntSaveClick's default
// suffix has to agree with it.
const char *const SettingsFilter = "Contact Sheet Settings File (*.cssf)";

} // namespace

void TContactSheet::BntLoadClick() {
  TOpenDialogRequest Request;
  Request.Title = BntLoad->text();
  Request.Filters = {QString::fromLatin1(SettingsFilter)};
  const QStringList Files = ExecuteOpenDialog(Request, this);
  // LoadOptions would answer an unreadable name with the defaults and so replace the current
  // settings. Names that are not files are dropped here.
  if (!Files.isEmpty() && QFileInfo(Files.first()).isFile())
    LoadOptions(Files.first(), false);
}

// ApplySettings runs first so that the file receives what the controls show now, and settings
// without a usable layout are not exported. It also updates the default options file.
void TContactSheet::BntSaveClick() {
  if (!ApplySettings(true))
    return;
  TSaveDialogRequest Request;
  Request.Title = BntSave->text();
  Request.Filters = {QString::fromLatin1(SettingsFilter)};
  Request.DefaultSuffix = QStringLiteral("cssf");
  const QString File = ExecuteSaveDialog(Request, this);
  if (File.isEmpty())
    return;
  // Asked here after the dialog has returned; anything but OK leaves the existing file as it was.
  if (QFileInfo::exists(File) &&
      Say(QStringLiteral("Do you want to overwrite this file?"), mtConfirmation, mbOKCancel) != mrOk)
    return;
  SaveOptions(File);
}

// Shows the one caption size that the layout uses: the height for a caption below (1), the width
// for one on the right (2), neither for no caption (0).
void TContactSheet::ThumbLayoutChange() {
  const int Layout = ThumbLayout->currentIndex();
  CaptionHeightLabel->setVisible(Layout == 1);
  CaptionHeight->setVisible(Layout == 1);
  CaptionWidthLabel->setVisible(Layout == 2);
  CaptionWidth->setVisible(Layout == 2);
  // Outside loading, the layout also picks the alignment: a caption below is centred, one on the
  // right is not. "No Caption" leaves the box as it is.
  if (!FLoadingLayout) {
    if (Layout == 1)
      CaptionCenter->setChecked(true);
    else if (Layout == 2)
      CaptionCenter->setChecked(false);
  }
}

// With "None" at index 0 there is no frame, so its width and colour are hidden together with their
// labels. Their values stay and are still stored.
void TContactSheet::BorderShapeChange() {
  const bool Frame = BorderShape->currentIndex() != 0;
  for (QWidget *W : std::initializer_list<QWidget *>{BorderWidth, BorderWidthLabel, BorderColor, BorderColorLabel})
    W->setVisible(Frame);
}

// Switches the page between creating and printing. It first shows or hides the create controls as
// a group, then leaves the finer choice to Output_FormatChange.
void TContactSheet::ChkCreateClick() {
  const bool Create = ChkCreate->isChecked();
  for (QWidget *W : std::initializer_list<QWidget *>{Output_Format, QualityLabel, JpegQuality, FolderLabel, OutputFolder,
                                                     BntFolder, ChkSaveInSameFolder, SameFolderHint, FilenameLabel,
                                                     FilenameList, BntHelp, OpenWhenDone})
    W->setVisible(Create);
  BntOK->setText(Create ? QStringLiteral("Create") : QStringLiteral("Print"));
  BntOK->setIcon(QIcon::fromTheme(Create ? QStringLiteral("document-save") : QStringLiteral("document-print")));
  PrintListLabel->setVisible(!Create);
  PrintList->setVisible(!Create);
  FitToPrintPage->setVisible(!Create);
  // Has to come last: the loop above also shows rows that the chosen format does not use, and this
  // call hides them again.
  Output_FormatChange();
}

// Quality applies to PDF (0) and JPEG (1), folder and file name to the image formats (1 to 5). So
// PNG (4) shows the folder and name without the quality. A PDF needs neither row, because
// CreatePDF asks for its file in a dialog.
void TContactSheet::Output_FormatChange() {
  const bool Create = ChkCreate->isChecked();
  const int Format = Output_Format->currentIndex();
  QualityLabel->setVisible(Create && Format <= 1);
  JpegQuality->setVisible(Create && Format <= 1);
  const bool Images = Create && Format > 0;
  for (QWidget *W : std::initializer_list<QWidget *>{FolderLabel, ChkSaveInSameFolder, FilenameLabel, FilenameList,
                                                     BntHelp, OpenWhenDone})
    W->setVisible(Images);
  // Depends on the visibility just given to ChkSaveInSameFolder, so it must follow the loop.
  ChkSaveInSameFolderClick();
}

void TContactSheet::ChkSaveInSameFolderClick() {
  // isHidden tells whether the box itself was hidden. isVisible would also be false while the page
  // or the window is not yet shown, and the folder row would then vanish during loading.
  const bool Row = !ChkSaveInSameFolder->isHidden();
  const bool Own = ChkSaveInSameFolder->isChecked();
  OutputFolder->setVisible(Row && Own);
  BntFolder->setVisible(Row && Own);
  SameFolderHint->setVisible(Row && !Own);
}

// Builds the menu of variables for one text field and runs it below its button. The menu lives on
// the stack; a chosen entry is handled before exec returns.
void TContactSheet::ShowMacroMenu(int Target, QToolButton *Button) {
  // Remembered for InsertMacroClick, which receives the entry's text but not the field it is meant
  // for.
  FMacroTarget = Target;
  QMenu Menu(this);
  auto Insert = [this](QAction *A) { InsertMacroClick(A->text()); };
  // The caption has its own set of variables, while headers and footers get page, folder and date
  // entries.
  if (Target == 4) {
    BuildInsertVariableMenu(&Menu, true, false, Insert);
  } else {
    // An empty string marks a separator. The handlers can keep the bare pointers because string
    // literals last as long as the program.
    const char *Entries[] = {"Page Number ($1)", "Number of Pages ($2)", "", "Folder Name ($3)", "Folder Path ($4)", ""};
    for (const char *E : Entries) {
      if (!*E)
        Menu.addSeparator();
      else
        connect(Menu.addAction(QString::fromLatin1(E)), &QAction::triggered, this,
                [this, E] { InsertMacroClick(QString::fromLatin1(E)); });
    }
    QMenu *Dates = Menu.addMenu(QStringLiteral("Current DateTime ($5x)"));
    const char *DateEntries[] = {"Date and Time ($51)", "Year ($52)", "Month ($53)", "Day ($54)",
                                 "Hour ($55)",          "Minute ($56)", "Second ($57)"};
    for (const char *E : DateEntries)
      connect(Dates->addAction(QString::fromLatin1(E)), &QAction::triggered, this,
              [this, E] { InsertMacroClick(QString::fromLatin1(E)); });
    // The per-folder page numbers are offered only when sheets are separated by folder.
    if (SeparatePerFolder->isChecked()) {
      Menu.addSeparator();
      for (const char *E : {"Page Number (Separated by Folders) ($6)", "Number of Pages (Separated by Folders) ($7)"})
        connect(Menu.addAction(QString::fromLatin1(E)), &QAction::triggered, this,
                [this, E] { InsertMacroClick(QString::fromLatin1(E)); });
    }
  }
  Menu.exec(Button->mapToGlobal(QPoint(0, Button->height())));
}

// Takes the macro out of a menu entry's text and puts it at the cursor of the field in
// FMacroTarget, replacing a selection. An entry without a macro changes nothing.
void TContactSheet::InsertMacroClick(const QString &Caption) {
  const QString Macro = MacroOfMenuEntry(Caption);
  if (Macro.isEmpty())
    return;
  // Targets count from 1, so target 5 is Edits[4], FooterLeft. The null at position 3 keeps the
  // numbering in step: target 4 is CaptionText, which is not a QLineEdit and is handled
  // separately.
  QLineEdit *Edits[] = {HeaderLeft, HeaderCenter, HeaderRight, nullptr, FooterLeft, FooterCenter, FooterRight};
  if (FMacroTarget == 4)
    CaptionText->insertPlainText(Macro);
  else if (FMacroTarget >= 1 && FMacroTarget <= 7 && Edits[FMacroTarget - 1])
    Edits[FMacroTarget - 1]->insert(Macro);
}

// Lets the user work out the pixel size from a print size, starting from the current width, height
// and DPI.
void TContactSheet::BntPrintSizeClick() {
  try {
    TInchToPixel Dialog(this);
    Dialog.SetValues(SheetWidth->value(), SheetHeight->value(), DPI->value(), FOptions->UnitIsInch);
    if (FApp)
      FApp->ShowModalForm(&Dialog);
    else
      Dialog.exec();
    // The dialog's pixel sizes, not its return value, decide whether something is taken over. If
    // either is zero, size, DPI and unit stay as they were.
    if (Dialog.PixelWidth() > 0 && Dialog.PixelHeight() > 0) {
      SheetWidth->setValue(Dialog.PixelWidth());
      SheetHeight->setValue(Dialog.PixelHeight());
      // The unit has no control on this page, so it goes straight into FOptions and reaches the
      // file with the next save. Index 0 in the dialog's list is inches.
      FOptions->UnitIsInch = Dialog.UnitList->currentIndex() == 0;
      DPI->setValue(Dialog.DPI->value());
    }
  } catch (...) {
  }
}
