/*
 * Gathers the choices for a download, lists the files at the source and hands them to the download
 * dialog. DetectSources fills the drive list and SourcePaths side by side, Options() turns the
 * controls into plain data, and Start checks the choices, builds and sorts Items and calls
 * RunDialog, which works on this window's Items, Camera and Cancel. Saved settings are loaded at
 * the first show and written back once on closing. After a finished run the window closes and the
 * browser can be sent to the destination folder.
 */
#include "DownloadMemoryCard.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "app/MyBrowseForFolder.h"
#include "platform/FileDialogs.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection30.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "platform/CameraSource.h"
#include "platform/USBDetector.h"
#include "platform/Messager.h"
#include "platform/RemovableVolumes.h"
#include "platform/ShellUtils.h"
#include "platform/WindowUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"
#include "platform/base/TextFormat.h"
#include "platform/base/strnatcmp.h"
#include "tools/download/DownloadDialog.h"
#include "tools/download/DownloadNaming.h"
#include "tools/download/DownloadPlan.h"
#include "tools/download/FileTemplateWin.h"

// Takes the place of a path in SourcePaths for a camera. The Open button and BntStartClick compare
// with it, so it must not equal a real folder path.
const QString TDownloadMemoryCard::CameraTag = QStringLiteral("\x01camera");

namespace {

// The SPECIFIED sub-folder text lives until the program ends, not in the settings.
QString &RememberedSubFolder() {
  // Created at the first call and handed out by reference, so FormClose can assign to it and the
  // next window of the same program run reads it back.
  static QString Text;
  return Text;
}

// Numbered from 1 by position: Msg(2) is "( Not Found )" and Msg(16) is "(Example)". The empty
// fourth entry keeps its number, so that the texts after it stay at 5 and up.
const char *const MemoryCardTexts[] = {
    "#  - One digit of the sequential number\n$Y - Year, $M - Month, $D - Day\n$H - Hour, $N - Minute, $S - "
    "Second\n$F - Original file name",
    "( Not Found )",
    "Apply a filter (case-insensitive) to the source file list.\n\nFor example:\n\n*.jpg - get JPEG files "
    "only\n*.cr2 - get CR2 raw files only\n*.jpg+*.cr2 - get both JPEG and CR2 raw files",
    "",
    "Filename template has not been specified.",
    "No files found in the Source.",
    "Destination location has not been specified.",
    "Destination folder \"%1%\" does NOT exist.\n\nDo you want to create it?",
    "Failed to create the destination folder",
    "File \"%1%\" already exists, overwrite?",
    "Source folder not found.",
    "Source folder does not exist.",
    "Destination folder does not exist.",
    "(No subfolder)",
    "Camera Not Found !",
    "(Example)",
};

// Offered when the settings hold no template list; the first one is then also the starting text if
// no template was saved. In the terms of the help text, "####" stands for four digits of the
// sequential number.
const char *const BuiltInTemplates[] = {"$Y-$M-$D_$H.$N.$S", "$Y-$M-$D_####", "$Y-$M-$D_$H.$N.$S_####", "IMG_####"};

// The button is returned without a parent and gets one from the layout it is added to, so a caller
// has to place it.
QPushButton *SmallButton(const QString &Text, const QString &Hint, const char *Name) {
  auto *B = new QPushButton(Text);
  B->setObjectName(QString::fromLatin1(Name));
  B->setToolTip(Hint);
  FitSmallButton(B, 36);
  return B;
}

} // namespace

// Creates the parts and their connections; the saved choices are loaded later, in FormShow. The
// controls are built before the timer and the detector, whose callbacks use DriveList.
TDownloadMemoryCard::TDownloadMemoryCard(TAppServices *App, TProgramSettings *Settings, const QString &Fixed,
                                         QWidget *Owner)
    : QDialog(Owner), FixedDest(Fixed), FApp(App), FSettings(Settings) {
  setObjectName(QStringLiteral("DownloadMemoryCard"));
  setWindowTitle(QStringLiteral("Download Photos from Camera or Card Reader"));
  MyStringCollection = new TMyStringCollection30(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  // Entry 0 becomes S01 and entry 15 becomes S16, the same two-digit keys that Msg asks for.
  for (int I = 0; I < int(std::size(MemoryCardTexts)); ++I)
    MyStringCollection->setProperty(QStringLiteral("S%1").arg(I + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(QString::fromUtf8(MemoryCardTexts[I]))));
  Volumes = std::make_unique<TRemovableVolumes>();
  Camera = MakeSystemCameraSource();
  BuildControls();
  DetectTimer = new QTimer(this);
  DetectTimer->setObjectName(QStringLiteral("DetectTimer"));
  DetectTimer->setInterval(2000);
  // Looks again every two seconds while there is no usable source. Once SourcePaths has an entry
  // the tick does nothing, so the list is not rebuilt under the user's hands.
  connect(DetectTimer, &QTimer::timeout, this, [this] {
    if (SourcePaths.isEmpty())
      DetectSources();
  });
  Detector = new TUSBDetector(this);
  // A closed window can still exist and receive device changes, and FClosed keeps those from
  // touching the list.
  Detector->OnDeviceChange = [this](TUSBDetector *, int) {
    if (FClosed)
      return;
    // The source chosen stays chosen while it is there.
    const QString Chosen = DriveList->currentText();
    DetectSources();
    // Looked up by text, since the rebuilt list may have it at another row. If it has gone, the
    // choice made by DetectSources stands.
    if (const int I = DriveList->findText(Chosen); I >= 0)
      DriveList->setCurrentIndex(I);
  };
  // Held as a function so that it can be replaced. It returns true when a run reached its summary,
  // and Start closes the window on that answer alone.
  RunDialog = [](TDownloadMemoryCard &W) {
    TDownloadDialog D(W, W.FApp, &W);
    D.exec();
    return D.Done;
  };
  if (MainWin)
    MainWin->ApplyLanguage(this);
}

TDownloadMemoryCard::~TDownloadMemoryCard() = default;

// Reads the property at the moment of the call, so a text changed after construction is picked up.
QString TDownloadMemoryCard::Msg(int N) const {
  return MyStringCollection->property(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>()
      .str();
}

// An empty Arg shows the text as it is, with no marker filled in. Confirmations get OK and Cancel,
// other kinds just OK, and the button pressed is returned.
int TDownloadMemoryCard::Say(int N, int DlgType, const QString &Arg) {
  const QString T = Arg.isEmpty() ? Msg(N) : FillMessageArgs(Msg(N), Arg);
  return MessageDlg(T, TMsgDlgType(DlgType), DlgType == mtConfirmation ? mbOKCancel : mbOKOnly);
}

// Lays out the three groups and then connects the signals. Some grid cells hold two widgets on
// purpose, with other methods showing one of them at a time. The order of the combo box entries
// matters as well, because their indexes go into TDownloadOptions and the settings as numbers.
void TDownloadMemoryCard::BuildControls() {
  auto *Root = new QVBoxLayout(this);
  Root->setContentsMargins(12, 12, 12, 12);
  Root->setSpacing(10);

  auto *Source = new QGroupBox(QStringLiteral("Source"));
  auto *SG = new QGridLayout(Source);
  DriveList = new QComboBox;
  DriveList->setObjectName(QStringLiteral("DriveList"));
  // Sizes the box by a minimum length instead of its longest entry, so a long folder path does not
  // widen the window.
  DriveList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  BntSelect = SmallButton(QStringLiteral("..."), QStringLiteral("Select Source Folder"), "BntSelect");
  BntOpen = SmallButton(QString(), QStringLiteral("Open in File Manager"), "BntOpen");
  BntOpen->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  SG->addWidget(DriveList, 0, 0, 1, 3);
  SG->addWidget(BntSelect, 0, 3);
  SG->addWidget(BntOpen, 0, 4);
  UseFilter = new QCheckBox(QStringLiteral("Use file filter"));
  UseFilter->setObjectName(QStringLiteral("UseFilter"));
  FileFilter = new QLineEdit;
  FileFilter->setObjectName(QStringLiteral("FileFilter"));
  BntHelp2 = SmallButton(QStringLiteral("?"), QString(), "BntHelp2");
  SG->addWidget(UseFilter, 1, 0);
  SG->addWidget(FileFilter, 1, 1, 1, 2);
  SG->addWidget(BntHelp2, 1, 3);
  SG->setColumnStretch(1, 1);
  Root->addWidget(Source);

  auto *Dest = new QGroupBox(QStringLiteral("Destination"));
  auto *DG = new QGridLayout(Dest);
  Label3 = new QLabel(QStringLiteral("Location:"));
  Label3->setObjectName(QStringLiteral("Label3"));
  Location = new QLineEdit;
  Location->setObjectName(QStringLiteral("Location"));
  BntBrowser = SmallButton(QStringLiteral("..."), QStringLiteral("Select Destination Folder"), "BntBrowser");
  BntOpen2 = SmallButton(QString(), QStringLiteral("Open in File Manager"), "BntOpen2");
  BntOpen2->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  CurrentfolderText = new QLabel;
  CurrentfolderText->setObjectName(QStringLiteral("CurrentfolderText"));
  QFont Bold = CurrentfolderText->font();
  Bold.setBold(true);
  CurrentfolderText->setFont(Bold);
  CurrentfolderText->hide();
  DG->addWidget(Label3, 0, 0);
  DG->addWidget(Location, 0, 1, 1, 2);
  // Shares its cell with Location: FormShow hides the edit and shows this label when the
  // destination is fixed.
  DG->addWidget(CurrentfolderText, 0, 1, 1, 2);
  DG->addWidget(BntBrowser, 0, 3);
  DG->addWidget(BntOpen2, 0, 4);
  auto *SubLabel = new QLabel(QStringLiteral("Sub-folder:"));
  SubLabel->setObjectName(QStringLiteral("Label4"));
  SubFolderList = new QComboBox;
  SubFolderList->setObjectName(QStringLiteral("SubFolderList"));
  // The index is stored as SubFolderScheme. Index 6, the SPECIFIED folder, and index 7, (None),
  // are tested by number in Options() and SubFolderListChange, so a new entry in front of them
  // would break both.
  SubFolderList->addItems({QStringLiteral("Year / Month"), QStringLiteral("Year / Month / Date"),
                           QStringLiteral("Year / Month / Day"), QStringLiteral("Year / Date"),
                           QStringLiteral("Month"), QStringLiteral("Date"),
                           QStringLiteral("SPECIFIED folder"), QStringLiteral("(None)")});
  SubFolder = new QLineEdit;
  SubFolder->setObjectName(QStringLiteral("SubFolder"));
  SubfoolderTips = new QLabel;
  SubfoolderTips->setObjectName(QStringLiteral("SubfoolderTips"));
  DG->addWidget(SubLabel, 1, 0);
  DG->addWidget(SubFolderList, 1, 1);
  DG->addWidget(SubFolder, 1, 2);
  // Shares its cell with SubFolder; SubFolderListChange shows the edit for scheme 6 and this text
  // for the others.
  DG->addWidget(SubfoolderTips, 1, 2);
  DG->setColumnStretch(2, 1);
  Root->addWidget(Dest);

  auto *Names = new QGroupBox(QStringLiteral("File Names"));
  auto *NG = new QGridLayout(Names);
  KeepFilename = new QRadioButton(QStringLiteral("Keep original file names"));
  RenameFilename = new QRadioButton(QStringLiteral("Rename file names"));
  KeepFilename->setObjectName(QStringLiteral("KeepFilename"));
  RenameFilename->setObjectName(QStringLiteral("RenameFilename"));
  KeepFilename->setChecked(true);
  NG->addWidget(KeepFilename, 0, 0, 1, 2);
  NG->addWidget(RenameFilename, 0, 2, 1, 3);
  Label13 = new QLabel(QStringLiteral("Template:"));
  Label13->setObjectName(QStringLiteral("Label13"));
  FilenameTemplate = new QComboBox;
  FilenameTemplate->setObjectName(QStringLiteral("FilenameTemplate"));
  FilenameTemplate->setEditable(true);
  FilenameTemplate->setCompleter(nullptr); // what is typed stays as typed
  // Pressing Enter in the box must not add the typed text to the list, because FormClose saves the
  // list's entries as the user's templates.
  FilenameTemplate->setInsertPolicy(QComboBox::NoInsert);
  BntTemplate = SmallButton(QStringLiteral("..."), QStringLiteral("Edit Template List"), "BntTemplate");
  BntHelp = SmallButton(QStringLiteral("?"), QString(), "BntHelp");
  NG->addWidget(Label13, 1, 0);
  NG->addWidget(FilenameTemplate, 1, 1, 1, 2);
  NG->addWidget(BntTemplate, 1, 3);
  NG->addWidget(BntHelp, 1, 4);
  ExampleFilename = new QLabel;
  ExampleFilename->setObjectName(QStringLiteral("ExampleFilename"));
  ExampleFilename->setTextInteractionFlags(Qt::TextSelectableByMouse);
  NG->addWidget(ExampleFilename, 2, 1, 1, 4);
  Label14 = new QLabel(QStringLiteral("Ext Case:"));
  Label14->setObjectName(QStringLiteral("Label14"));
  ExtCaseList = new QComboBox;
  ExtCaseList->setObjectName(QStringLiteral("ExtCaseList"));
  // The index is ExtCase itself: 0 no change, 1 lower, 2 upper.
  ExtCaseList->addItems({QStringLiteral("No Change"), QStringLiteral("lower"), QStringLiteral("UPPER")});
  NG->addWidget(Label14, 3, 0);
  NG->addWidget(ExtCaseList, 3, 1);
  SNLabel = new QLabel(QStringLiteral("Sequential #:"));
  SNLabel->setObjectName(QStringLiteral("SNLabel"));
  SNStartsFrom = new QComboBox;
  SNStartsFrom->setObjectName(QStringLiteral("SNStartsFrom"));
  // The index is SNMode. Index 3 brings up SNEdit, and index 4 takes the number from the original
  // name, so these places are fixed.
  SNStartsFrom->addItems({QStringLiteral("Start from 1"), QStringLiteral("Start from 1, reset on a new date"),
                          QStringLiteral("Start from HIGHEST sequential # in destination folder"),
                          QStringLiteral("Start from SPECIFIED number"),
                          QStringLiteral("Use same sequential # from original file name")});
  SNEdit = new QSpinBox;
  SNEdit->setObjectName(QStringLiteral("SNEdit"));
  // The spin box holds its value within these limits, so Options() passes on a start number from 1
  // to 30000.
  SNEdit->setRange(1, 30000);
  SNEdit->setValue(1);
  NG->addWidget(SNLabel, 4, 0);
  NG->addWidget(SNStartsFrom, 4, 1, 1, 2);
  NG->addWidget(SNEdit, 4, 3, 1, 2);
  NG->setColumnStretch(2, 1);
  Root->addWidget(Names);

  ChkShowNewFiles = new QCheckBox(
      QStringLiteral("SKIP files that have already been downloaded to the destination location"));
  ChkShowNewFiles->setObjectName(QStringLiteral("ChkShowNewFiles"));
  Root->addWidget(ChkShowNewFiles);
  Root->addStretch();
  auto *Buttons = new QHBoxLayout;
  BntStart = new QPushButton(QStringLiteral("Download"));
  BntClose = new QPushButton(QStringLiteral("Close"));
  BntStart->setObjectName(QStringLiteral("BntStart"));
  BntClose->setObjectName(QStringLiteral("BntClose"));
  BntStart->setDefault(true);
  BntStart->setMinimumWidth(100);
  BntClose->setMinimumWidth(100);
  Buttons->addStretch();
  Buttons->addWidget(BntStart);
  Buttons->addWidget(BntClose);
  Root->addLayout(Buttons);

  // Connected after the controls are filled: adding the first entries to a combo box already emits
  // index changes, and FilenameTemplateChange reads controls from two groups, including some that
  // are created late.
  connect(BntClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(BntStart, &QPushButton::clicked, this, [this] { BntStartClick(); });
  connect(BntSelect, &QPushButton::clicked, this, [this] { BntSelectClick(); });
  connect(BntBrowser, &QPushButton::clicked, this, [this] { BntBrowserClick(); });
  connect(BntTemplate, &QPushButton::clicked, this, [this] { BntTemplateClick(); });
  connect(BntHelp, &QPushButton::clicked, this, [this] { Say(1, mtInformation); });
  connect(BntHelp2, &QPushButton::clicked, this, [this] { Say(3, mtInformation); });
  connect(BntOpen, &QPushButton::clicked, this, [this] {
    const int I = DriveList->currentIndex();
    // The row "( Not Found )" has no entry in SourcePaths, so row 0 can be current while there is
    // no path 0.
    if (I < 0 || I >= SourcePaths.size()) {
      Say(12, mtInformation);
      return;
    }
    // A camera has no folder to open, so for its entry the button does nothing.
    if (SourcePaths[I] != CameraTag && FolderExistsQuiet(SourcePaths[I]))
      ShellOpenFile(SourcePaths[I]);
  });
  connect(BntOpen2, &QPushButton::clicked, this, [this] {
    // The fixed destination wins over the edit, as in Options(), so the button opens the base
    // folder a download would use, without a sub-folder.
    const QString F = FixedDest.isEmpty() ? ExpandHomePath(Location->text().trimmed()) : FixedDest;
    if (FolderExistsQuiet(F))
      ShellOpenFile(F);
    else
      Say(13, mtInformation);
  });
  connect(UseFilter, &QCheckBox::toggled, this, [this](bool On) {
    FileFilter->setVisible(On);
    BntHelp2->setVisible(On);
  });
  connect(SubFolderList, &QComboBox::currentIndexChanged, this, [this] { SubFolderListChange(); });
  // One connection serves both radio buttons: they share a parent and exclude each other, so
  // choosing either one toggles KeepFilename.
  connect(KeepFilename, &QRadioButton::toggled, this, [this] { RenameFilenameClick(); });
  // The template, the number settings and the extension case all change the example name, and
  // FilenameTemplateChange also refreshes which controls show.
  connect(FilenameTemplate, &QComboBox::editTextChanged, this, [this] { FilenameTemplateChange(); });
  connect(SNEdit, &QSpinBox::valueChanged, this, [this] { FilenameTemplateChange(); });
  connect(SNStartsFrom, &QComboBox::currentIndexChanged, this, [this] { FilenameTemplateChange(); });
  connect(ExtCaseList, &QComboBox::currentIndexChanged, this, [this] { FilenameTemplateChange(); });
}

// Takes a snapshot of the controls; later changes in the window do not reach options already
// handed out. The index values go in unchanged and have the meanings listed at TDownloadOptions.
TDownloadOptions TDownloadMemoryCard::Options() const {
  TDownloadOptions O;
  O.Rename = RenameFilename->isChecked();
  O.Template = FilenameTemplate->currentText().trimmed();
  O.ExtCase = ExtCaseList->currentIndex();
  O.SNMode = SNStartsFrom->currentIndex();
  O.SNStart = SNEdit->value();
  O.SubFolderScheme = SubFolderList->currentIndex();
  O.FixedDest = FixedDest;
  QString Base = FixedDest.isEmpty() ? ExpandHomePath(Location->text().trimmed()) : FixedDest;
  // An empty location stays empty, without a slash or a sub-folder, because Start recognizes a
  // missing destination by that.
  if (!Base.isEmpty()) {
    Base = AddTrailingBackslash(Base);
    // With location "/home/me/Photos", scheme 6 and sub-folder "trip", Base becomes
    // "/home/me/Photos/trip/". A fixed destination takes no such sub-folder, and a blank one
    // leaves the location alone.
    if (FixedDest.isEmpty() && O.SubFolderScheme == 6 && !SubFolder->text().trimmed().isEmpty())
      Base += SubFolder->text().trimmed() + u'/';
  }
  O.Base = Base;
  return O;
}

// The filter text is passed on even when the box is off; the flag beside it tells whether the
// filter counts.
TExtensionLists TDownloadMemoryCard::ExtensionLists() const {
  return BuildExtensionLists(UseFilter->isChecked(), FileFilter->text());
}

void TDownloadMemoryCard::ListSources() {
  DriveList->clear();
  SourcePaths.clear();
  if (Camera)
    for (const QString &Name : Camera->Cameras()) {
      DriveList->addItem(Name);
      SourcePaths << CameraTag;
    }
  if (Volumes)
    for (const TRemovableVolume &V : Volumes->Volumes()) {
      DriveList->addItem(V.Display());
      SourcePaths << V.DcimPath;
    }
}

void TDownloadMemoryCard::DetectSources() {
  // The list is cleared and refilled here; with its signals blocked nobody reacts to the
  // half-built state. The block ends when the method returns.
  const QSignalBlocker Block(DriveList);
  ListSources();
  const QString Last = FSettings ? FSettings->MCDisk.str() : QString();
  if (SourcePaths.isEmpty()) {
    // With no camera or volume present, the source used last is offered if it is still a folder.
    // Failing that, a bare "( Not Found )" row is shown and SourcePaths stays empty, which turns
    // Download off and keeps DetectTimer looking.
    if (!Last.isEmpty() && FolderExistsQuiet(Last)) {
      DriveList->addItem(Last);
      SourcePaths << AddTrailingBackslash(Last);
    } else {
      DriveList->addItem(Msg(2));
    }
  }
  BntStart->setEnabled(!SourcePaths.isEmpty());
  // MCDisk holds the text of the row used last, not its path, so the search goes by text. Without
  // a match the first row is taken.
  const int I = DriveList->findText(Last);
  DriveList->setCurrentIndex(I >= 0 ? I : 0);
}

// The settings are loaded at the first show alone; showing the window again must not overwrite
// what the user has chosen since.
void TDownloadMemoryCard::showEvent(QShowEvent *Event) {
  if (!FShown) {
    FShown = true;
    FormShow();
  }
  QDialog::showEvent(Event);
}

void TDownloadMemoryCard::FormShow() {
  // One time for the whole life of the window, so the example name does not change with the clock
  // while the user types.
  ExampleDate = Now();
  if (MainWin)
    MainWin->SetFormClientSize(this, 650, 383);
  DetectSources();
  DetectTimer->start();
  // Gives the lines below a settings object to read when the opener passed none, so that case
  // needs no branches of its own.
  TProgramSettings Defaults;
  const TProgramSettings &S = FSettings ? *FSettings : Defaults;
  UseFilter->setChecked(S.MCUseFilter);
  FileFilter->setText(S.MCFilter.isEmpty() ? QStringLiteral("*.jpg") : S.MCFilter.str());
  // Set by hand because toggled is not emitted when setChecked leaves the state as it was: an
  // unchecked box that stays unchecked would leave the filter edit visible.
  FileFilter->setVisible(S.MCUseFilter);
  BntHelp2->setVisible(S.MCUseFilter);
  // A saved index outside the list falls back to the first entry, so a stored 9 becomes 0, "Year /
  // Month". The two lists further down are guarded in the same way with their own limits.
  SubFolderList->setCurrentIndex(S.MCSubFolder >= 0 && S.MCSubFolder <= 7 ? S.MCSubFolder : 0);
  (S.MCRename ? RenameFilename : KeepFilename)->setChecked(true);
  ExtCaseList->setCurrentIndex(S.MCExtCase >= 0 && S.MCExtCase <= 2 ? S.MCExtCase : 0);
  SNStartsFrom->setCurrentIndex(S.MCSNStartsFrom >= 0 && S.MCSNStartsFrom <= 4 ? S.MCSNStartsFrom : 0);
  ChkShowNewFiles->setChecked(S.MCShowNewFiles);
  // The text last used in this program run, or else today's date, such as "2024-05-31".
  SubFolder->setText(RememberedSubFolder().isEmpty() ? FormatDateTime(QStringLiteral("yyyy-mm-dd"), Now())
                                                     : RememberedSubFolder());
  const QString Loc = S.MCLoation.str().trimmed();
  Location->setText(AddTrailingBackslash(Loc.isEmpty() ? GetSpecialFolderPath(CSIDL_MYPICTURES) : Loc));
  FilenameTemplate->clear();
  // Templates are kept as one text with a line for each, as FormClose joins them. A blank value
  // brings the built-in ones.
  if (!S.MCTemplateList.str().trimmed().isEmpty())
    FilenameTemplate->addItems(S.MCTemplateList.str().split(u'\n', Qt::SkipEmptyParts));
  else
    for (const char *T : BuiltInTemplates)
      FilenameTemplate->addItem(QString::fromLatin1(T));
  // Comes after the entries are added, since filling an empty combo box selects its first entry
  // and would replace the text.
  FilenameTemplate->setEditText(S.MCTemplate.isEmpty() ? FilenameTemplate->itemText(0) : S.MCTemplate.str());
  // The opener has decided the folder, so the controls for choosing one give way to a label
  // showing it.
  if (!FixedDest.isEmpty()) {
    for (QWidget *W : {static_cast<QWidget *>(Location), static_cast<QWidget *>(BntBrowser),
                       static_cast<QWidget *>(Label3), static_cast<QWidget *>(SubFolderList),
                       static_cast<QWidget *>(SubFolder), static_cast<QWidget *>(SubfoolderTips)})
      W->hide();
    FixedDest = AddTrailingBackslash(FixedDest);
    CurrentfolderText->setText(FixedDest);
    CurrentfolderText->show();
  }
  // Called directly because the setters above emit nothing when a value stays the same, and the
  // visible controls and the example have to be right even then.
  SubFolderListChange();
  RenameFilenameClick();
  FilenameTemplateChange();
  if (MainWin)
    MainWin->CenterOnMainMonitor(this);
}

// Saves the choices once; a further call returns at the flag. Setting FClosed also silences the
// detector's callback.
void TDownloadMemoryCard::FormClose() {
  if (FClosed)
    return;
  FClosed = true;
  DetectTimer->stop();
  // Without a settings object the choices are lost with the window, apart from the sub-folder
  // text, which is remembered below in either case.
  if (FSettings) {
    TProgramSettings &S = *FSettings;
    S.MCUseFilter = UseFilter->isChecked();
    S.MCFilter = FileFilter->text().trimmed();
    S.MCSubFolder = SubFolderList->currentIndex();
    S.MCRename = RenameFilename->isChecked();
    S.MCShowNewFiles = ChkShowNewFiles->isChecked();
    S.MCTemplate = FilenameTemplate->currentText().trimmed();
    QStringList L;
    for (int I = 0; I < FilenameTemplate->count(); ++I)
      L << FilenameTemplate->itemText(I);
    S.MCTemplateList = L.join(u'\n');
    S.MCExtCase = ExtCaseList->currentIndex();
    S.MCSNStartsFrom = SNStartsFrom->currentIndex();
    S.MCLoation = Location->text().trimmed();
    // The "( Not Found )" row is not a source; skipping it keeps the one remembered from before.
    if (DriveList->currentText() != Msg(2))
      S.MCDisk = DriveList->currentText();
  }
  RememberedSubFolder() = SubFolder->text().trimmed();
  Items.clear();
}

// accept(), reject() and closing the window all pass through here, so the settings are saved
// whether or not anything was downloaded.
void TDownloadMemoryCard::done(int Result) {
  FormClose();
  QDialog::done(Result);
}

void TDownloadMemoryCard::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(Event);
}

// Picks what stands beside the scheme list: the edit for 6, "(No subfolder)" for 7, and the
// pattern of the scheme for 0 to 5. With a fixed destination neither widget shows.
void TDownloadMemoryCard::SubFolderListChange() {
  const int I = SubFolderList->currentIndex();
  const bool Fixed = !FixedDest.isEmpty();
  SubFolder->setVisible(!Fixed && I == 6);
  SubfoolderTips->setVisible(!Fixed && I != 6);
  if (I == 7)
    SubfoolderTips->setText(Msg(14));
  else if (I != 6)
    SubfoolderTips->setText(SubFolderPattern(I));
}

// Sets visibility and nothing else, so FilenameTemplateChange can call it without starting a loop
// of signals.
void TDownloadMemoryCard::RenameFilenameClick() {
  const bool Rename = RenameFilename->isChecked();
  for (QWidget *W : {static_cast<QWidget *>(Label13), static_cast<QWidget *>(FilenameTemplate),
                     static_cast<QWidget *>(Label14), static_cast<QWidget *>(ExtCaseList),
                     static_cast<QWidget *>(BntHelp), static_cast<QWidget *>(BntTemplate),
                     static_cast<QWidget *>(ExampleFilename)})
    W->setVisible(Rename);
  // The number controls make sense only for a template with "#". "IMG_####" shows the label and
  // the list, plus SNEdit when index 3 is chosen; "$Y-$M-$D_$H.$N.$S" hides all three.
  const bool Numbered = Rename && FilenameTemplate->currentText().contains(u'#');
  SNLabel->setVisible(Numbered);
  SNStartsFrom->setVisible(Numbered);
  SNEdit->setVisible(Numbered && SNStartsFrom->currentIndex() == 3);
}

// Builds the example with MakeNewFileName from a made-up item and the current options, with
// readable markers where the original name would go.
void TDownloadMemoryCard::FilenameTemplateChange() {
  TMCOject Example;
  Example.SourceName = QStringLiteral("<original file name>.jpg");
  Example.SourceBase = QStringLiteral("<original file name>");
  Example.FileDate = ExampleDate;
  const int M = SNStartsFrom->currentIndex();
  // Mode 3 shows the number in SNEdit, mode 4 a marker, and the others 1; for mode 2 the
  // destination folder is not searched just for the example.
  Example.SeqNumber = M == 3 ? QString::number(SNEdit->value()) : M == 4 ? QStringLiteral("<original #>")
                                                                          : QStringLiteral("1");
  ExampleFilename->setText(MakeNewFileName(Options(), Example, 0, true) + QStringLiteral("   ") + Msg(16));
  RenameFilenameClick();
}

void TDownloadMemoryCard::BntSelectClick() {
  // An exception ends here, since Qt does not support one leaving a slot. The other button
  // handlers below do the same.
  try {
    const int I = DriveList->currentIndex();
    // The dialog starts in the chosen source when that is an existing folder. The "( Not Found )"
    // row has no path and so gives an empty start.
    const QString Start = I >= 0 && I < SourcePaths.size() && FolderExistsQuiet(SourcePaths[I]) ? SourcePaths[I]
                                                                                                : QString();
    // The desktop's folder dialog, where a card's path can be typed or pasted.
    const QString F = ExecuteFolderDialog({BntSelect->toolTip(), Start, FSettings && FSettings->ShowHiddenFiles}, this);
    if (F.isEmpty() || !FolderExistsQuiet(F))
      return;
    const QString Path = AddTrailingBackslash(F);
    // Removes the "( Not Found )" row, which has no path; left in, it would make the list one row
    // longer than SourcePaths.
    if (SourcePaths.isEmpty())
      DriveList->clear();
    DriveList->insertItem(0, Path);
    SourcePaths.insert(0, Path);
    BntStart->setEnabled(true);
    DriveList->setCurrentIndex(0);
  } catch (...) {
  }
}

void TDownloadMemoryCard::BntBrowserClick() {
  try {
    const QString F =
        BrowseForFolder(BntBrowser->toolTip(), Location->text(), FSettings && FSettings->ShowHiddenFiles);
    if (!F.isEmpty())
      Location->setText(AddTrailingBackslash(F));
  } catch (...) {
  }
}

void TDownloadMemoryCard::BntTemplateClick() {
  try {
    QStringList L;
    for (int I = 0; I < FilenameTemplate->count(); ++I)
      L << FilenameTemplate->itemText(I);
    // indexOf gives -1 when the text in the box was typed and is not one of the templates.
    TFileTemplateWin W(L.join(u'\n'), L.indexOf(FilenameTemplate->currentText()), this);
    W.exec();
    if (W.OKTag != 1)
      return;
    if (W.Changed) {
      // clear() also empties the edit, so the text is held here and put back after the list is
      // refilled. A template picked in the window then replaces it below.
      const QString Text = FilenameTemplate->currentText();
      FilenameTemplate->clear();
      FilenameTemplate->addItems(W.ListText.split(u'\n', Qt::SkipEmptyParts));
      FilenameTemplate->setEditText(Text);
    }
    if (const int S = W.SelectedIndex(); S >= 0 && S < FilenameTemplate->count())
      FilenameTemplate->setEditText(FilenameTemplate->itemText(S));
    // Called directly so that the example is refreshed even if the text in the box ended up the
    // same.
    FilenameTemplateChange();
  } catch (...) {
  }
}

void TDownloadMemoryCard::BntStartClick() {
  const int I = DriveList->currentIndex();
  if (I < 0)
    return;
  try {
    // A row without a path goes the folder way, where Start finds the index out of range and
    // returns false.
    if (I < SourcePaths.size() && SourcePaths[I] == CameraTag)
      StartFromCamera();
    else
      StartFromFolder();
  } catch (...) {
  }
}

bool TDownloadMemoryCard::StartFromFolder() {
  return Start(true);
}

bool TDownloadMemoryCard::StartFromCamera() {
  return Start(false);
}

// Checks the source, the template, the files found and the destination in that order, and stops at
// the first problem, before the dialog opens. The result is false for such a stop and true once
// the checks are passed, even if the user then cancels the download.
bool TDownloadMemoryCard::Start(bool Folder) {
  // A cancelled run leaves the flag set; without the reset the next dialog would close itself
  // right after its preparation.
  Cancel = false;
  SourceIsFolder = Folder;
  const int Index = DriveList->currentIndex();
  if (Folder) {
    if (Index < 0 || Index >= SourcePaths.size())
      return false;
    // A copy, so the source of this run stays the same when a device change rebuilds SourcePaths
    // while the dialog is open.
    SourcePath = SourcePaths[Index];
    if (!FolderExistsQuiet(SourcePath)) {
      Say(11, mtError);
      return false;
    }
  } else {
    SourcePath.clear();
  }
  const TDownloadOptions O = Options();
  if (O.Rename && O.Template.isEmpty()) {
    Say(5, mtInformation);
    FilenameTemplate->setFocus();
    return false;
  }
  const TExtensionLists Lists = ExtensionLists();
  // Emptied before the source is read, so a camera that fails to connect does not leave the list
  // of an earlier attempt behind.
  Items.clear();
  if (Folder) {
    Items = ScanFolder(SourcePath, Lists, FSettings && FSettings->ShowHiddenFiles);
  } else {
    if (!Camera || !Camera->Connect(Index) || Camera->ConnectedIndex() < 0) {
      Say(11, mtInformation);
      return false;
    }
    const QList<TCameraItem> CI = Camera->Items();
    for (int I = 0; I < CI.size(); ++I) {
      const QString Name = CleanCameraName(CI[I].Name);
      const qsizetype Dot = Name.lastIndexOf(u'.');
      // The extension is tested in upper case with its dot: "IMG_0001.jpg" has its dot at 8 and is
      // tested as ".JPG", with the base "IMG_0001". A name without a dot is tested with an empty
      // extension and is its own base.
      if (Name.isEmpty() || !Lists.Accepts(Dot < 0 ? QString() : Name.mid(Dot).toUpper()))
        continue;
      auto Item = std::make_unique<TMCOject>();
      Item->SourceName = Name;
      Item->SourceBase = Dot < 0 ? Name : Name.left(Dot);
      Item->FileDate = CI[I].Time;
      Item->DateText = FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), CI[I].Time);
      Item->FileSize = CI[I].Size;
      // The index in the camera's own list, not in Items: skipped files and the sorting below make
      // the two differ, and the dialog asks for thumbnails by this one.
      Item->WiaItem = I;
      Items.push_back(std::move(Item));
    }
  }
  if (Items.empty()) {
    Say(6, mtInformation);
    return false;
  }
  // A starting value; the dialog replaces it when the run reports a folder of its own.
  LastDestFolder = O.Base;
  if (O.Base.isEmpty()) {
    Say(7, mtError);
    Location->setFocus();
    return false;
  }
  if (!FolderExistsQuiet(O.Base)) {
    if (MessageDlg(FillMessageArgs(Msg(8), O.Base), mtConfirmation, mbOKCancel) != mrOk)
      return false;
    // Creates missing parent folders too. Success is judged by looking for the folder afterwards,
    // not by the return value.
    QDir().mkpath(O.Base);
    if (!FolderExistsQuiet(O.Base)) {
      Say(9, mtError);
      return false;
    }
  }
  // Sorted before the dialog opens, because from then on table rows and run callbacks address
  // items by their index.
  SortItemsBySource(Items);
  // A missing RunDialog counts as not done. In that case, as after a cancel, the window stays open
  // with its choices for another try.
  const bool Done = RunDialog && RunDialog(*this);
  if (!Done)
    return true;
  hide();
  if (FApp) {
    FApp->Browser().SetBusy(false);
    // The browser is left alone when the folder is not there or is the one it already shows.
    if (FolderExistsQuiet(LastDestFolder) &&
        !IsSameFolder(LastDestFolder, FApp->Browser().GetCurrentFolder()))
      FApp->Browser().OpenFolderAfterClose(LastDestFolder);
  }
  // Leads through done() to FormClose, which saves the settings and empties Items, so this has to
  // come after the last use of the run's data.
  accept();
  return true;
}
