/*
 * Runs the batch window from creation to teardown. The constructor lays out two empty pages and,
 * through FormCreate, loads the settings and picks a size. Showing the window starts a short
 * timer, whose tick builds the page needed through BuildListTab, gives it the browser's folder and
 * adds the browser's selection to a requested page. Settings is the shared state: pages are filled
 * from it when built, SaveSettings collects their choices and writes it out as three texts, and
 * FormClose records the window's geometry in it. PagesReady holds back tab-change handling until
 * the first tick is done.
 */
#include "BatchConvert.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "settings/CommonClass.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/ResizerSettings.h"
#include "batch/BatchConvertDialog.h"
#include "batch/BatchConvertTab.h"
#include "batch/BatchRenameTab.h"
#include "batch/ConvertFile.h"
#include "batch/InputListModel.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "platform/WindowPlacement.h"
#include "platform/base/OstrelUtils.h"

namespace {

QProgressBar *NewGauge(QWidget *Page, const char *Name) {
  auto *G = new QProgressBar(Page);
  G->setObjectName(QString::fromLatin1(Name));
  G->setFormat(QStringLiteral("Loading, please wait ..."));
  G->setTextVisible(true);
  G->setFixedSize(400, 22);
  G->hide();
  return G;
}

// Building a page keeps the event loop busy, so repaint draws at once; an ordinary update would
// only appear after the work had ended.
void ShowGauge(QProgressBar *Gauge, int Value) {
  Gauge->setValue(Value);
  Gauge->show();
  Gauge->repaint();
}

// A component of class T read from Text; null when the text is empty or unreadable.
template <class T> std::unique_ptr<T> ReadObject(const QString &Text) {
  if (Text.isEmpty())
    return nullptr;
  try {
    std::unique_ptr<TComponent> C = TextToComponent(AnsiString(Text));
    // Ownership passes on only after the cast has succeeded. An object of another class stays with
    // C, is destroyed there, and the caller gets null, just as for text that throws.
    if (auto *Typed = qobject_cast<T *>(C.get())) {
      C.release();
      return std::unique_ptr<T>(Typed);
    }
  } catch (...) {
  }
  return nullptr;
}

// Old is the text already stored, so a failed write leaves the earlier setting in place instead of
// blanking it.
QString WriteObject(const TComponent *C, const QString &Old) {
  try {
    return ComponentToText(C);
  } catch (...) {
    return Old; // a failing object is skipped
  }
}

// FormCreate and FormClose both use this, so the screen size recorded at closing is compared with
// one found the same way at the next creation. The result can be null when there is no screen.
QScreen *MonitorOf(const QWidget *W) {
  if (MainWin && MainWin->screen())
    return MainWin->screen();
  if (W && W->screen())
    return W->screen();
  return QGuiApplication::primaryScreen();
}

} // namespace

TBatchWindowSize BatchWindowSize(QSize Monitor, const TResizerSettings &S) {
  if (Monitor.width() == S.lastScreenWidth && Monitor.height() == S.lastScreenHeight && S.lastWidth > 100 &&
      S.lastHeight > 100 && S.lastWidth <= Monitor.width() && S.lastHeight <= Monitor.height())
    return {QSize(S.lastWidth, S.lastHeight), true};
  // The width steps are strict except at 1024. A 1920x1080 monitor gives 1280x560, 1280x768 gives
  // 1120x540, 1024x768 gives 930x540 and 800x600 gives 797x540.
  const int W = Monitor.width() > 1280   ? 1280
                : Monitor.width() > 1120 ? 1120
                : Monitor.width() >= 1024 ? 930
                                          : 797;
  const int H = Monitor.height() > 768 ? 560 : 540;
  return {QSize(W, H), false};
}

TBatchConvert::TBatchConvert(TMainWin *Owner, TAppServices *App) : QDialog(Owner), FOwner(Owner), FApp(App) {
  setObjectName(QStringLiteral("BatchConvert"));
  setWindowTitle(QStringLiteral("Batch Image Convert / Rename"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);

  TopPanel = new QWidget(this);
  TopPanel->setObjectName(QStringLiteral("TopPanel"));
  TopPanel->setFixedHeight(4);
  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  Page1 = new QWidget;
  Page1->setObjectName(QStringLiteral("Page1"));
  Page2 = new QWidget;
  Page2->setObjectName(QStringLiteral("Page2"));
  for (QWidget *P : {Page1, Page2}) {
    auto *L = new QVBoxLayout(P);
    L->setContentsMargins(0, 0, 0, 0);
  }
  Pages->addTab(Page1, QStringLiteral("Batch Convert"));
  Pages->addTab(Page2, QStringLiteral("Batch Rename"));
  TabSheetLoading = NewGauge(Page1, "TabSheetLoading");
  TabSheetLoading2 = NewGauge(Page2, "TabSheetLoading2");

  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(8, 4, 8, 8);
  Layout->setSpacing(0);
  Layout->addWidget(TopPanel);
  Layout->addWidget(Pages, 1);

  LoadingTimer = new QTimer(this);
  LoadingTimer->setObjectName(QStringLiteral("LoadingTimer"));
  LoadingTimer->setSingleShot(true);
  LoadingTimer->setInterval(10);
  connect(LoadingTimer, &QTimer::timeout, this, [this] { LoadingTimerTimer(); });
  connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesChange(); });
  // Comes last because FormCreate applies the language to the finished widgets and sets the format
  // of both gauges.
  FormCreate();
}

TBatchConvert::~TBatchConvert() {
  FreeTabs();
}

int TBatchConvert::RequestedPage() const {
  return FOwner ? FOwner->FBatchMode : 0;
}

void TBatchConvert::SetRequestedPage(int Page) {
  if (FOwner)
    FOwner->FBatchMode = Page;
}

void TBatchConvert::FormCreate() {
  PagesReady = false;
  if (FOwner) {
    FOwner->ApplyLanguage(this);
    if (FOwner->TabSheetLoading)
      for (QProgressBar *G : {TabSheetLoading, TabSheetLoading2})
        G->setFormat(FOwner->TabSheetLoading->format());
  }
  PreviewIndex = 0;
  ViewScrollX = ViewScrollY = ConvScrollX = ConvScrollY = 0;
  LastConvZoom = 0;
  previewZ0_100 = previewZ1_100 = previewZ0_Force100 = previewZ1_Force100 = false;
  CentreViewOnce = CentreConvOnce = true;
  LoadSettings();
  previewZ1_100 = Settings->previewZ1_100;
  previewZ1_Force100 = Settings->previewZ1_Force100;

  const QScreen *M = MonitorOf(this);
  // Without a screen, 1024x768 is assumed, which leads to 930x540 unless a size was stored for
  // exactly that screen.
  const TBatchWindowSize Size = BatchWindowSize(M ? M->geometry().size() : QSize(1024, 768), *Settings);
  if (FOwner) {
    FOwner->SetFormClientSize(this, Size.Size.width(), Size.Size.height());
    FOwner->CenterOnMainMonitor(this);
  } else {
    resize(Size.Size);
  }
}

void TBatchConvert::LoadSettings() {
  RegisterConverterClasses();
  TProgramSettings *P = FOwner ? FOwner->ProgramSettings() : nullptr;
  // The three texts are read independently: an unreadable one falls back to defaults for its own
  // part and leaves the other two intact.
  Settings = P ? ReadObject<TResizerSettings>(P->ResizerSettings1) : nullptr;
  if (!Settings)
    Settings = std::make_unique<TResizerSettings>();
  std::unique_ptr<TIOParas> IO = P ? ReadObject<TIOParas>(P->ResizerSettings2) : nullptr;
  // release gives up the unique_ptr's hold, so from here the object belongs to Settings. A default
  // object is passed when nothing was read, so both parts are always set after loading.
  Settings->SetIOPara(IO ? IO.release() : new TIOParas);
  std::unique_ptr<TOptionsInfo> Options = P ? ReadObject<TOptionsInfo>(P->ResizerSettings3) : nullptr;
  Settings->SetAdvancedOptions(Options ? Options.release() : new TOptionsInfo);
  // Each run starts with an output folder to specify and the overwrite question on.
  if (Settings->SaveInSameFolder)
    Settings->OutputFolder = AnsiString();
  Settings->SaveInSameFolder = false;
  Settings->AskBeforeOverwrite = true;
}

void TBatchConvert::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // Spontaneous show events come from the window system, for instance on restoring a minimised
  // window. Running FormShow for them would clear the input list in the middle of a session.
  if (!Event->spontaneous())
    FormShow();
}

void TBatchConvert::FormShow() {
  FoldersCreated = ShownFileReplaced = RefreshFolder = false;
  for (TBatchListPage *Page : Tabs())
    Page->PrepareSourceList();
  if (RequestedPage() == 1) {
    // On the first showing PagesReady is still false, so this only switches the tab and the timer
    // builds the page. On later showings a real change of tab reaches PagesChange and builds a
    // missing page at once.
    Pages->setCurrentIndex(0);
    if (ConvertTab)
      ConvertTab->ClearInputList();
  } else if (RequestedPage() == 2) {
    Pages->setCurrentIndex(1);
    if (RenameTab)
      RenameTab->ClearInputList();
  }
  if (FApp)
    FApp->LoadCursors();
  // The delay lets the window appear before the page is built, which blocks the GUI thread.
  LoadingTimer->start(10);
}

void TBatchConvert::LoadingTimerTimer() {
  if (FInLoadingTimer)
    return;
  FInLoadingTimer = true;
  LoadingTimer->stop();
  // Remembers which pages existed before this tick. Unbuilt ones are null here, and Tabs never
  // returns null, so a null entry matches no page.
  const TBatchListPage *Before[] = {ConvertTab, RenameTab};
  if (RequestedPage() == 2 || (RequestedPage() == 0 && Pages->currentIndex() == 1))
    BuildRenameTab();
  else
    BuildConvertTab();
  for (TBatchListPage *Page : Tabs()) {
    const bool Existed = Page == Before[0] || Page == Before[1];
    const QString Folder = FApp ? FApp->Browser().GetCurrentFolder() : QString();
    if (!Folder.isEmpty() && FolderExistsQuiet(Folder)) {
      // A page on another folder opens the browser's folder. One already there is read again only
      // if it existed before, since a page built in this tick has just read it.
      if (!IsSameFolder(Folder, Page->SourceFolderPath()))
        Page->OpenSourceFolder(Folder);
      else if (Existed)
        Page->RefreshSourceList();
    }
  }
  TBatchListPage *Requested = RequestedPage() == 1   ? static_cast<TBatchListPage *>(ConvertTab)
                              : RequestedPage() == 2 ? static_cast<TBatchListPage *>(RenameTab)
                                                     : nullptr;
  // A requested page was built above if it was missing, so null here means that no page was
  // requested, and the input list is left as it was.
  if (Requested) {
    Requested->HidePreviews();
    Requested->setEnabled(false);
    Requested->AddBrowserSelection();
    Requested->setEnabled(true);
  }
  PagesReady = true;
  FInLoadingTimer = false;
}

namespace {

// Builds a page's tab once, behind its loading gauge: the browser's folder as its source, the
// batch settings; then sets its ContinueSN box.
template <class TTab, class TMake>
void BuildListTab(TTab *&Tab, QWidget *Page, QProgressBar *Loading, TAppServices *App,
                  const TResizerSettings &Settings, TMake Make) {
  if (!Tab) {
    // The gauge is in no layout, so it is centred by hand: on a page of 900x500 the 400x22 gauge
    // goes to x 250, y 239.
    Loading->move((Page->width() - Loading->width()) / 2, (Page->height() - Loading->height()) / 2);
    for (int V : {10, 20, 30, 40})
      ShowGauge(Loading, V);
    Tab = Make();
    const QString Folder = App ? App->Browser().GetCurrentFolder() : QString();
    if (!Folder.isEmpty() && FolderExistsQuiet(Folder) && !IsSameFolder(Folder, Tab->SourceFolderPath()))
      Tab->OpenSourceFolder(Folder);
    for (int V : {60, 95})
      ShowGauge(Loading, V);
    // Applied only on the first build, so choices made on the page survive later calls. ContinueSN
    // below is the exception and is set from Settings on every call.
    Tab->ApplySettings(Settings);
    Page->layout()->addWidget(Tab);
    Loading->hide();
  }
  Tab->ContinueSN->setChecked(Settings.ContinueSN);
}

} // namespace

void TBatchConvert::BuildConvertTab() {
  BuildListTab(ConvertTab, Page1, TabSheetLoading, FApp, *Settings, [this] {
    auto *Tab = new TBatchConvertTab(this, Page1);
    Tab->OnStartRun = [this](TBatchConvertTab &Page, const TConvertChoices &Choices) {
      TConvertTexts Texts;
      QString *const Fields[] = {&Texts.S05, &Texts.S13, &Texts.S14, &Texts.S15, &Texts.S16,
                                 &Texts.S17, &Texts.S18, &Texts.S19, &Texts.S22, &Texts.S24};
      // Runs parallel to Fields, so the order of both must match: index 8 puts message 22 into
      // S22.
      const int Numbers[] = {5, 13, 14, 15, 16, 17, 18, 19, 22, 24};
      for (int I = 0; I < 10; ++I)
        *Fields[I] = Page.Msg(Numbers[I]);
      const TConvertRunResult R = RunConvertDialog(this, *Page.InputList->Root(), Choices, Texts);
      // The flags add up over all runs of one showing; FormShow clears them.
      FoldersCreated = FoldersCreated || R.FoldersCreated;
      ShownFileReplaced = ShownFileReplaced || R.ShownFileReplaced;
      RunEnded(Page, Choices, R.Finished);
    };
    return Tab;
  });
}

void TBatchConvert::RunEnded(TBatchConvertTab &Page, const TConvertChoices &Choices, bool Finished) {
  const QString Shown = FApp ? FApp->Browser().GetCurrentFolder() : QString();
  const bool IntoShown =
      !Shown.isEmpty() && (Choices.SaveInSourceFolder || IsInFolder(Choices.OutputFolder, Shown));
  // Done after a complete run closes the window; the browser reads its folder again once the
  // window is down (the main window acts on RefreshFolder).
  if (Finished) {
    // Set before close, which passes through reject to done and ends the modal showing.
    RefreshFolder = RefreshFolder || IntoShown;
    close();
  }
  if (Choices.SaveInSourceFolder) {
    RefreshFolder = RefreshFolder || FApp != nullptr;
    Page.RefreshSourceList();
  } else if (IsSameFolder(Page.SourceFolderPath(), Choices.OutputFolder)) {
    Page.RefreshSourceList();
  }
}

void TBatchConvert::BuildRenameTab() {
  BuildListTab(RenameTab, Page2, TabSheetLoading2, FApp, *Settings,
               [this] { return new TBatchRenameTab(this, Page2); });
}

// Unbuilt pages are left out, so callers can use each pointer unchecked.
std::vector<TBatchListPage *> TBatchConvert::Tabs() const {
  std::vector<TBatchListPage *> Result;
  if (ConvertTab)
    Result.push_back(ConvertTab);
  if (RenameTab)
    Result.push_back(RenameTab);
  return Result;
}

void TBatchConvert::PagesChange() {
  if (!PagesReady)
    return;
  if (Pages->currentIndex() == 0)
    BuildConvertTab();
  else
    BuildRenameTab();
}

void TBatchConvert::SaveSettings() {
  if (!Settings) {
    Settings = std::make_unique<TResizerSettings>();
    Settings->SetIOPara(new TIOParas);
    Settings->SetAdvancedOptions(new TOptionsInfo);
  }
  Settings->previewZ0_100 = previewZ0_100;
  Settings->previewZ1_100 = previewZ1_100;
  Settings->previewZ0_Force100 = previewZ0_Force100;
  Settings->previewZ1_Force100 = previewZ1_Force100;
  // The pages must store their choices before Settings is turned into text below.
  if (ConvertTab)
    ConvertTab->StoreSettings(*Settings);
  if (RenameTab)
    RenameTab->StoreSettings(*Settings);
  TProgramSettings *P = FOwner ? FOwner->ProgramSettings() : nullptr;
  if (!P)
    return;
  P->ResizerSettings1 = WriteObject(Settings.get(), P->ResizerSettings1);
  if (Settings->IOPara())
    P->ResizerSettings2 = WriteObject(Settings->IOPara(), P->ResizerSettings2);
  if (Settings->AdvancedOptions())
    P->ResizerSettings3 = WriteObject(Settings->AdvancedOptions(), P->ResizerSettings3);
}

void TBatchConvert::done(int Result) {
  // Runs before the base class hides the window, so size and maximised state are read while it is
  // still up. Accepting, rejecting and closing all pass through here.
  FormClose();
  QDialog::done(Result);
}

void TBatchConvert::FormClose() {
  // Dropping the request makes a later showing without a new one stay on the active page and keep
  // its list.
  SetRequestedPage(0);
  for (TBatchListPage *Page : Tabs())
    Page->StopSourceWork();
  if (!Settings)
    return;
  if (const QScreen *M = MonitorOf(this)) {
    // Stored with the window size because BatchWindowSize demands an exact match: 1300x700 saved
    // on 1920x1080 returns there, while a 2560x1440 monitor gets the default 1280x560.
    Settings->lastScreenWidth = M->geometry().width();
    Settings->lastScreenHeight = M->geometry().height();
  }
  // The restored size when maximised, else the current one.
  const QSize Size = isMaximized() ? normalGeometry().size() : size();
  if (!Size.isEmpty()) {
    Settings->lastWidth = Size.width();
    Settings->lastHeight = Size.height();
  }
  Settings->WinMaximized = isMaximized();
}

void TBatchConvert::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(Event);
}

// May run twice, since the destructor calls it too: by then the pointers are null, so nothing is
// released again. Each step has its own try, so one failing page doesn't keep the other from being
// freed.
void TBatchConvert::FreeTabs() {
  for (TBatchListPage *Page : Tabs())
    try {
      Page->ReleaseResources();
    } catch (...) {
    }
  Settings.reset();
  try {
    delete ConvertTab;
  } catch (...) {
  }
  ConvertTab = nullptr;
  try {
    delete RenameTab;
  } catch (...) {
  }
  RenameTab = nullptr;
}
