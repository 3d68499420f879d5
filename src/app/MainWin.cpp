/*
 * Builds the main window and takes it through its start, and receives the messages a second start
 * causes. The constructor makes the object and its texts; FormCreate then chooses the settings
 * folder, loads the settings, looks at the command line, builds the widgets if that is still to be
 * done, and applies skin and language. These steps depend on each other's results, so their order
 * matters. A small hold and release mechanism lets a temporary window title stand while the
 * regular one keeps changing behind it.
 */
#include "MainWin.h"

#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "settings/AssociationBackend.h"
#include "app/BenchHooks.h"
#include "app/HandOver.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsFile.h"
#include "batch/fIOPreviews.h"
#include "settings/StringCollection10.h"
#include "settings/StringCollection30.h"
#include "app/WebAddresses.h"
#include "browser/FrameShell.h"
#include "imagecore/ColorConvert.h"
#include "platform/Translation.h"
#include "platform/WindowPlacement.h"
#include "platform/base/AppPaths.h"
#include "platform/base/Messages.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/Timer.h"

// Set by the constructor and cleared by the destructor, so other code has to test it for null
// before the window exists and after it is gone.
TMainWin *MainWin = nullptr;

namespace {

const char ProductTitle[] = "Tallowick Image Viewer 4.1 Beta";

// A label that reports clicks, for the status bar's link panel.
class TLinkLabel : public QLabel {
public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

protected:
  void mouseReleaseEvent(QMouseEvent *E) override {
    QLabel::mouseReleaseEvent(E);
    if (OnClick)
      OnClick();
  }
};

} // namespace

// The global is set first because the main form hook reads it; the hook looks it up at each call
// and so yields null once the window is destroyed. Unless Build is Now, the widgets do not exist
// until BuildMainForm runs, at the latest in FormCreate. The settings folder is the program's own
// until ChooseSettingsFolder decides.
TMainWin::TMainWin(QWidget *Parent, TFormBuild Build)
    : QMainWindow(Parent), FLanguageFolder(DataFolder() + QStringLiteral("Languages/")),
      FSkinFolder(DataFolder() + QStringLiteral("Skins/")), FHelpFolder(DataFolder() + QStringLiteral("help/")),
      FExeFolder(::ExeFolder()), FConfigFolder(FExeFolder) {
  BenchTrace("mainwin");
  MainWin = this;
  SetMainFormHook([] { return static_cast<QWidget *>(MainWin); });
  setObjectName(QStringLiteral("MainWin"));
  setWindowTitle(QStringLiteral("Tallowick"));
  BuildStringCollections();
  resize(1130, 760);
  if (Build == TFormBuild::Now)
    BuildMainForm();
}

TMainWin::~TMainWin() {
  // Before the menus it refers to; the events its widgets raise as they go (a synthetic mouse
  // entry into the menu bar) find no frame.
  FReady = false;
  FMainFrame = nullptr;
  // The member is null before the deletion begins, so code that runs during it finds no
  // half-destroyed shell.
  delete std::exchange(FFrameShell, nullptr);
  // A window created later may have taken over the global; its pointer is left alone.
  if (MainWin == this)
    MainWin = nullptr;
}

// May be called twice: MenuPanel, created by BuildForm, marks the work as done. The constructor
// and FormCreate both rely on this.
void TMainWin::BuildMainForm() {
  if (MenuPanel)
    return;
  BuildForm();
  BuildMenus();
  BindMenuItems();
  BenchTrace("menus");
}

void TMainWin::BuildForm() {
  QFont F(QStringLiteral("Arial"));
  F.setPointSize(font().pointSize());
  setFont(F);

  MenuPanel = new QWidget(this);
  MenuPanel->setObjectName(QStringLiteral("MenuPanel"));
  auto *MenuLayout = new QVBoxLayout(MenuPanel);
  MenuLayout->setContentsMargins(0, 0, 0, 0);
  skSkinMainMenuBar1 = new QMenuBar(MenuPanel);
  skSkinMainMenuBar1->setObjectName(QStringLiteral("skSkinMainMenuBar1"));
  // Keeps the bar inside MenuPanel; a desktop with a global menu would otherwise take it out of
  // the window.
  skSkinMainMenuBar1->setNativeMenuBar(false);
  skSkinMainMenuBar1->installEventFilter(this);
  // What the clipboard holds decides which Paste takes Ctrl+V: the menus follow each change.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { skSkinMainMenuBar1MouseEnter(); });
  MenuLayout->addWidget(skSkinMainMenuBar1);
  setMenuWidget(MenuPanel);

  MainPanel = new QWidget(this);
  MainPanel->setObjectName(QStringLiteral("MainPanel"));
  auto *PanelLayout = new QVBoxLayout(MainPanel);
  PanelLayout->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(MainPanel);
  TabSheetLoading = new QProgressBar(MainPanel);
  TabSheetLoading->setObjectName(QStringLiteral("TabSheetLoading"));
  TabSheetLoading->setFormat(QStringLiteral("Loading, please wait ..."));
  TabSheetLoading->setTextVisible(true);
  TabSheetLoading->setFixedSize(400, 22);
  TabSheetLoading->hide();

  skSkinStatusBar1 = new QStatusBar(this);
  skSkinStatusBar1->setObjectName(QStringLiteral("skSkinStatusBar1"));
  setStatusBar(skSkinStatusBar1);
  FileplayingText = new QLabel(skSkinStatusBar1);
  FileplayingText->setObjectName(QStringLiteral("FileplayingText"));
  skSkinStatusBar1->addWidget(FileplayingText, 1);
  auto *Link = new TLinkLabel(CompanyLinkText(), skSkinStatusBar1);
  Link->setObjectName(QStringLiteral("CompanyLink"));
  Link->setCursor(Qt::PointingHandCursor);
  Link->OnClick = [this] { CompanyLinkClick(CompanyLink); };
  CompanyLink = Link;
  skSkinStatusBar1->addPermanentWidget(CompanyLink);

  LoadingTimer = new TTimer(this);
  LoadingTimer->setObjectName(QStringLiteral("LoadingTimer"));
  // The timer is created stopped; its handler waits until the timer is enabled elsewhere or
  // FormCreate calls the handler directly.
  LoadingTimer->SetEnabled(false);
  LoadingTimer->SetInterval(0);
  LoadingTimer->OnTimer = [this](QObject *Sender) { LoadingTimerTimer(Sender); };
}

// Runs the start sequence once the object exists. An exception ends the sequence at that step and
// does not reach the caller, so the steps behind it are not carried out.
void TMainWin::FormCreate(const QStringList &Args) {
  try {
    FArgs = Args;
    InstallInputFilters();
    // Floating-point and error modes need no setting up here.
    FFirstActivation = true;
    FSavedErrorMode = 18298;
    FOSClass = GetOSClass();
    if (FOSClass == 7)
      setWindowOpacity(0.0); // shown once the deferred start runs
    FRestartText = MyStringCollection->S09();
    FNextDrawObjectId = 1;
    FQuickLaunchForm = nullptr;
    FQuickLaunchView = nullptr;
    FMainFrame = nullptr;
    FFrameShell = nullptr;
    FBackToBrowser = true;
    FReady = false;
    FStartFileForBrowser.clear();
    FFavorites.clear();
    FExPrograms.clear();
    FMusicFiles.clear();
    FExeFolder = ::ExeFolder();
    // Needs FOSClass and FExeFolder from above, and must precede LoadSettings, which looks in the
    // chosen folder first.
    ChooseSettingsFolder();
    LoadSettings();
    BenchTrace("settings");
    EnableColorManagement = FProgramSettings->UseCMS;
    // Valid types are 0 to 2; any other stored number becomes 2.
    if (FProgramSettings->BrowserType < 0 || FProgramSettings->BrowserType > 2)
      FProgramSettings->BrowserType = 2;
    RestoreWindowGeometry();

    FHasFileArgument = false;
    const QString Here = CurrentFolder();
    QString FileArg;
    // A single argument is the file. Of two, the first is read as a screen rectangle switch and
    // the second is the file. With three or more no file is taken here.
    if (Args.size() == 1) {
      FileArg = Args[0];
    } else if (Args.size() == 2) {
      ParseScreenRectSwitch(Args[0]);
      FileArg = Args[1];
    }
    if (!FileArg.isEmpty() && FileExistsNotDir(ExpandStartArgument(FileArg, Here)))
      FHasFileArgument = true;
    // The quick launch comes before the widgets are built, so the picture need not wait for the
    // menus, skin and language.
    if (FHasFileArgument && FProgramSettings->LaunchMode == 1)
      QuickLaunch();

    // Input waits for the event loop: the whole window is built by then.
    BuildMainForm();
    if (FProgramSettings->SkinWinBorder != FSkinnableForm)
      SetSkinnableForm(FProgramSettings->SkinWinBorder);
    ApplyMenuFont();
    ApplySkin(FProgramSettings->SkinNewNo);
    BenchTrace("skin");

    // ApplyLanguage may replace the item's text, so the built-in caption is saved first; both are
    // needed to compose the final one.
    const QString Builtin = Language1->text();
    ApplyLanguage(this);
    Language1->setText(LanguageItemCaption(Builtin, Language1->text(), FProgramSettings->LanguageNo));
    Language1Click();
    CopySavePreviewTexts();
    RegisterIOPreviewsDialog();
    FBatchMode = 1;
    FConfigWindow = FCopyMoveFolder = FBatchConvert = nullptr;
    SetMainCaption();
    // After a quick launch the deferred part of the start runs here at once, not through the
    // timer.
    if (FHasFileArgument && FProgramSettings->LaunchMode == 1)
      LoadingTimerTimer(LoadingTimer);
  } catch (...) {
  }
}

void TMainWin::SetSystemMenuFont(QFont &Font) {
  Font = QApplication::font("QMenu");
}

// Reduces the menu font to 8 points on OS class 7 with a screen of 120 dpi or more: 9 points
// become 8 there and stay 9 at 96 dpi. A font sized in pixels reports -1 points and is left as it
// is.
QFont TMainWin::MainMenuFont(const QFont &System, int OSClass, int ScreenDpi) {
  QFont F = System;
  if (OSClass == 7 && F.pointSizeF() > 8 && ScreenDpi >= 120)
    F.setPointSize(8);
  return F;
}

void TMainWin::ApplyMenuFont() {
  try {
    QFont System;
    SetSystemMenuFont(System);
    // Without any screen 96 dpi is assumed, which leaves the font size alone.
    const QScreen *Scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QFont F = MainMenuFont(System, FOSClass, Scr ? qRound(Scr->logicalDotsPerInchY()) : 96);
    // The bar and every menu of the tree; the bar would otherwise take the form's Arial.
    skSkinMainMenuBar1->setFont(F);
    for (QMenu *M : std::as_const(FSubMenus))
      M->setFont(F);
  } catch (...) {
  }
}

void TMainWin::ShowAtStart() {
  // The quick full-screen launch leaves the main window to the full-screen viewer.
  if (FShowMainForm)
    show();
}

QString TMainWin::CurrentFolder() const {
  return QDir::currentPath();
}

// Adds the built-in caption in brackets so that the language menu can be recognised in a foreign
// language: "Sprache" with "Language" becomes "Sprache (Language)". Language 1, or a text that
// differs only in case, stays without the addition.
QString TMainWin::LanguageItemCaption(const QString &Builtin, const QString &Translated, int LanguageNo) {
  if (LanguageNo != 1 && Translated.toUpper() != Builtin.toUpper())
    return Translated + QStringLiteral(" (") + Builtin + u')';
  return Translated;
}

void TMainWin::SetMainCaption() {
  FProductTitle = ProductTitle;
  ShowCaption(FProductTitle);
}

// During a hold the new caption is only remembered; ReleaseCaption shows the latest one.
void TMainWin::ShowCaption(const QString &Caption) {
  if (FCaptionHeld)
    FHeldCaption = Caption;
  else
    setWindowTitle(Caption);
}

void TMainWin::HoldCaption(const QString &Shown) {
  // A second hold must not save the title again, since the window then shows the temporary text
  // and the regular caption would be lost.
  if (!FCaptionHeld)
    FHeldCaption = windowTitle();
  FCaptionHeld = true;
  setWindowTitle(Shown);
}

// Belongs after a HoldCaption: it writes back whatever caption was last remembered.
void TMainWin::ReleaseCaption() {
  FCaptionHeld = false;
  setWindowTitle(FHeldCaption);
}

void TMainWin::ChooseSettingsFolder() {
  FConfigFolder = SelectSettingsFolder(FExeFolder, FOSClass, GetAppDataFolder());
}

void TMainWin::LoadSettings() {
  TLoadedSettings L =
      LoadSettingsFile({FConfigFolder, FExeFolder, DataFolder()}, QLocale::system(), AssociationBackend());
  FProgramSettings = std::move(L.Settings);
  FFavorites = std::move(L.Favorites);
  FExPrograms = std::move(L.ExPrograms);
  FMusicFiles = std::move(L.MusicFiles);
}

// False also when no settings have been loaded yet, so there is nothing to write.
bool TMainWin::SaveSettings() {
  return FProgramSettings && SaveSettingsFile(FConfigFolder, *FProgramSettings);
}

void TMainWin::ImportAutoAssociations(const QString &FileName) {
  ApplyAutoAssociateFile(FileName, AssociationBackend());
}

QString TMainWin::GetDefaultPaperSizes() const {
  return DefaultPaperSizes();
}

bool TMainWin::event(QEvent *Event) {
  // The messages ServeHandOver sends arrive here as Qt events. Every such message counts as
  // handled, even one with an unknown number, and never reaches QMainWindow.
  if (TMessage *M = TMessageEvent::From(Event)) {
    if (M->Msg == WM_ACTIVATEINSTANCE)
      WMActivateInstance(*M);
    else if (M->Msg == WM_COPYDATA)
      WMCopyData(*M);
    return true;
  }
  // The deferred start is armed by the first activation, or by the first show where no window
  // manager activates the window.
  if (Event->type() == QEvent::WindowActivate || Event->type() == QEvent::Show)
    FormActivate();
  return QMainWindow::event(Event);
}
