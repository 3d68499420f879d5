/*
 * Runs the destination dialog around a single path box. Selecting a history or favourite row and
 * browsing all write into that box, and OK reads it back through TypedFolder, so every way of
 * choosing a folder meets the same checks. The constructor builds the controls and ends in
 * FormCreate, which loads the history; each showing then runs FormShow, the base handler and
 * FormActivate. An accepted folder moves to the top of the history list, and done writes that list
 * to the settings whichever way the dialog closes.
 */
#include "CopyMoveFolder.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "app/MyBrowseForFolder.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection30.h"
#include "browser/FolderListComboBox.h"
#include "browser/FolderNav.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"
#include "browser/FrameWidgets.h"
#include "platform/Messager.h"
#include "platform/ShellFileOps.h"
#include "platform/ShellUtils.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"

namespace {

constexpr int ListImageIndex = 38;

// Null until there is a main window with a frame; callers test the result and fall back to a
// default.
TFrameShell *Frame() {
  return MainWin ? MainWin->FrameShell() : nullptr;
}

TProgramSettings *SettingsOrNull() {
  return MainWin ? MainWin->ProgramSettings() : nullptr;
}

// Prefers the frame's own message service and uses the general MessageDlg when there is no frame
// or it has no such service. Returns the button pressed in either case.
int Ask(const QString &Text, TMsgDlgType Type, TMsgDlgButtons Buttons) {
  if (TFrameShell *Fr = Frame(); Fr && Fr->W().Messager)
    return Fr->W().Messager->MessageDlg(Text, Type, Buttons);
  return MessageDlg(Text, Type, Buttons);
}

// Tries the list image first, then the folder image from the same list, and last the style's
// standard directory icon, so rows get an icon even without a frame.
QIcon ListIcon(const QWidget *Owner) {
  TFrameShell *Fr = Frame();
  const QIcon Folder = Fr ? Fr->W().MenuImageList.value(TFrameWidgets::FolderIconIndex) : QIcon();
  const QIcon Icon = Fr ? Fr->W().MenuImageList.value(ListImageIndex, Folder) : QIcon();
  return Icon.isNull() ? Owner->style()->standardIcon(QStyle::SP_DirIcon) : Icon;
}

// Upper-cased with one trailing "/", the form history entries are compared in.
QString HistoryKey(const QString &Path) {
  return AddTrailingBackslash(Path).toUpper();
}

QTreeWidget *NewList(QWidget *Parent, const char *Name, const QStringList &Columns) {
  auto *L = new QTreeWidget(Parent);
  L->setObjectName(QString::fromLatin1(Name));
  L->setColumnCount(static_cast<int>(Columns.size()));
  L->setHeaderLabels(Columns);
  L->setRootIsDecorated(false);
  L->setUniformRowHeights(true);
  L->setSelectionMode(QAbstractItemView::SingleSelection);
  L->setSelectionBehavior(QAbstractItemView::SelectRows);
  L->setEditTriggers(QAbstractItemView::NoEditTriggers); // in-place editing is refused
  L->setAllColumnsShowFocus(true);
  return L;
}

} // namespace

TCopyMoveFolder::TCopyMoveFolder(QWidget *Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("CopyMoveFolder"));
  // With CustomizeWindowHint only the listed parts of the frame are requested. The title bar gets
  // no close button, which leaves OK, Cancel and the keys as the ways out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Label1 = new QLabel(QStringLiteral("Destination Folder:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  FolderText = new QLineEdit(this);
  FolderText->setObjectName(QStringLiteral("FolderText"));
  Label1->setBuddy(FolderText);
  const auto Button = [this](QPushButton *&B, const char *Name, const char *Caption) {
    B = new QPushButton(QString::fromLatin1(Caption), this);
    B->setObjectName(QString::fromLatin1(Name));
    // Qt makes push buttons in a dialog auto-default, so a focused one would take over the Enter
    // key. Turning this off keeps BntOK as the only default button.
    B->setAutoDefault(false);
    B->setMinimumWidth(90);
  };
  Button(BntFolderSelect, "BntFolderSelect", "Browse");
  Button(BntOK, "BntOK", "Copy (&C)");
  Button(BntCancel, "BntCancel", "Cancel");
  Button(BntFav, "BntFav", "Organize Favorites");
  Button(BntClear, "BntClear", "Clear History List");
  BntOK->setDefault(true);
  BntClear->setEnabled(false);

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  Page1 = new QWidget;
  Page1->setObjectName(QStringLiteral("Page1"));
  Page2 = new QWidget;
  Page2->setObjectName(QStringLiteral("Page2"));
  HisListView = NewList(Page1, "HisListView", {QStringLiteral("Path")});
  HisListView->setHeaderHidden(true);
  FavListView = NewList(Page2, "FavListView", {QStringLiteral("Name"), QStringLiteral("Location")});
  FavListView->header()->setMinimumSectionSize(60);
  FavListView->setColumnWidth(0, 160);
  for (auto [Page, List] : {std::pair{Page1, HisListView}, std::pair{Page2, FavListView}}) {
    auto *L = new QVBoxLayout(Page);
    L->setContentsMargins(6, 6, 6, 6);
    L->addWidget(List);
  }
  Pages->addTab(Page1, QStringLiteral("History"));
  Pages->addTab(Page2, QStringLiteral("Favorites"));

  auto *PathRow = new QHBoxLayout;
  PathRow->setSpacing(8);
  PathRow->addWidget(FolderText, 1);
  PathRow->addWidget(BntFolderSelect);
  auto *Buttons = new QHBoxLayout;
  Buttons->setSpacing(8);
  Buttons->addWidget(BntClear);
  Buttons->addWidget(BntFav);
  Buttons->addStretch();
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(12, 12, 12, 12);
  Layout->setSpacing(8);
  Layout->addWidget(Label1);
  Layout->addLayout(PathRow);
  Layout->addSpacing(4);
  Layout->addWidget(Pages, 1);
  Layout->addSpacing(4);
  Layout->addLayout(Buttons);

  MyStringCollection = new TMyStringCollection30(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  const char *const Texts[] = {"Destination folder is not specified.",
                               "Destination folder \"%1%\" does NOT exist.\nDo you want to create it?",
                               "Failed to create the folder.",
                               "Are you sure you want to clear the history list?",
                               "Copy",
                               "Move",
                               "Copy %1% items to Folder",
                               "Move %1% items to Folder",
                               "Select a folder as the destination for the file(s):",
                               "Copy \"%1%\" to Folder",
                               "Move \"%1%\" to Folder"};
  // Stores the texts under one-based, two-digit names: index 0 becomes S01 and index 10 becomes
  // S11. Msg builds the same names, so the order of the array, the loop bound and the numbers
  // passed to Msg have to change together. This must come before FormCreate, whose ApplyLanguage
  // call should find the texts in place.
  for (int I = 0; I < 11; ++I)
    MyStringCollection->setProperty(QStringLiteral("S%1").arg(I + 1, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(QString::fromUtf8(Texts[I]))));

  connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesChange(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { BntCancelClick(); });
  connect(BntFolderSelect, &QPushButton::clicked, this, [this] { BntFolderSelectClick(); });
  connect(BntFav, &QPushButton::clicked, this, [this] { BntFavClick(); });
  connect(BntClear, &QPushButton::clicked, this, [this] { BntClearClick(); });
  connect(HisListView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *Item) { HisListViewSelectItem(Item); });
  connect(FavListView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *Item) { FavListViewSelectItem(Item); });
  connect(HisListView, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem *Item) { ListViewDblClick(HisListView, Item); });
  connect(FavListView, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem *Item) { ListViewDblClick(FavListView, Item); });
  // The form sees the keys before its controls.
  for (QWidget *W : findChildren<QWidget *>())
    W->installEventFilter(this);
  // Comes last because it uses the lists, the buttons and the string collection made above.
  FormCreate();
}

// Number is one-based: Msg(4) reads S04, the question asked before the history is cleared.
QString TCopyMoveFolder::Msg(int Number) const {
  return MyStringCollection->property(QStringLiteral("S%1").arg(Number, 2, 10, QLatin1Char('0')).toLatin1().constData())
      .value<AnsiString>();
}

QStringList TCopyMoveFolder::HistoryEntries() const {
  QStringList L;
  for (int I = 0; I < HisListView->topLevelItemCount(); ++I)
    L << HisListView->topLevelItem(I)->text(0);
  return L;
}

// Sets the starting state once, at construction. As in the other handlers here, exceptions are
// caught so that none travels into Qt's event code.
void TCopyMoveFolder::FormCreate() {
  try {
    if (MainWin)
      MainWin->ApplyLanguage(this);
    SingleName.clear();
    FolderCreated = false;
    HisListView->clear();
    if (TProgramSettings *S = SettingsOrNull()) {
      const QIcon Icon = ListIcon(this);
      // Accepts all three line endings and skips empty parts, so the line break that FormClose
      // writes after the last entry makes no blank row. The stored order is kept, with the most
      // recent first.
      for (const QString &Line : S->CopyMoveHistoryStringText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")),
                                                                         Qt::SkipEmptyParts))
        new QTreeWidgetItem(HisListView, {Line}, 0);
      for (int I = 0; I < HisListView->topLevelItemCount(); ++I)
        HisListView->topLevelItem(I)->setIcon(0, Icon);
    }
    HisListViewChange();
    FolderText->clear();
    CallerForm = nullptr;
    FolderText->setCompleter(CreateFolderCompleter(this));
  } catch (...) {
  }
}

// Prepares one showing from the values the caller has set. ChosenFolder is emptied here and filled
// only by AcceptFolder, which is why it stays empty after a cancel.
void TCopyMoveFolder::FormShow() {
  try {
    ChosenFolder.clear();
    FolderCreated = false;
    PlaceSharedForm(this, 700, 450);
    const bool Move = Mode == 1;
    // A single name selects text 10 or 11, several entries text 7 or 8. With Mode 0 and FileCount
    // 3 the default title is "Copy 3 items to Folder"; with Mode 1 and SingleName "a.jpg" it is
    // "Move "a.jpg" to Folder".
    if (!SingleName.isEmpty())
      setWindowTitle(FillMessageArgs(Msg(Move ? 11 : 10), SingleName));
    else
      setWindowTitle(FillMessageArgs(Msg(Move ? 8 : 7), QString::number(FileCount)));
    BntOK->setText(Move ? Msg(6) + QStringLiteral(" (&M)") : Msg(5) + QStringLiteral(" (&C)"));
    PagesChange();
    RefreshFavorites();
  } catch (...) {
  }
}

// The texts, size and lists are prepared before the base handler; focus is settled afterwards,
// when the dialog is being shown.
void TCopyMoveFolder::showEvent(QShowEvent *Event) {
  FormShow();
  QDialog::showEvent(Event);
  FormActivate();
}

// Rebuilds the list only when it differs from the main window's favourites, so an unchanged list
// keeps its selection and scroll position.
void TCopyMoveFolder::RefreshFavorites() {
  try {
    if (!MainWin)
      return;
    const std::vector<TExProgram> &Favs = MainWin->Favorites();
    // The sizes are compared first, which keeps the index into Favs within range in the loop
    // below.
    bool Same = FavListView->topLevelItemCount() == static_cast<int>(Favs.size());
    for (int I = 0; Same && I < FavListView->topLevelItemCount(); ++I) {
      const QTreeWidgetItem *Item = FavListView->topLevelItem(I);
      Same = Item->text(0) == Favs[I].DisplayName && Item->text(1) == Favs[I].Location;
    }
    if (Same)
      return;
    FavListView->clear();
    const QIcon Icon = ListIcon(this);
    for (const TExProgram &F : Favs) {
      auto *Item = new QTreeWidgetItem(FavListView, {F.DisplayName, F.Location});
      Item->setIcon(0, Icon);
    }
  } catch (...) {
  }
}

// Offers the most recent destination when the path box is empty, then chooses the focus: the path
// box if there is still no text, otherwise the active list if it has a selected row.
void TCopyMoveFolder::FormActivate() {
  try {
    if (FolderText->text().trimmed().isEmpty() && HisListView->topLevelItemCount() > 0) {
      QTreeWidgetItem *First = HisListView->topLevelItem(0);
      // Written directly, because setCurrentItem sends no signal when the first row is already
      // current and the box would then stay empty.
      FolderText->setText(First->text(0).trimmed());
      HisListView->setCurrentItem(First);
      First->setSelected(true);
      HisListView->setFocus();
    }
    QTreeWidget *List = ActiveList();
    if (FolderText->text().isEmpty())
      FolderText->setFocus();
    else if (List && List->currentItem() && List->currentItem()->isSelected())
      List->setFocus();
  } catch (...) {
  }
}

QTreeWidget *TCopyMoveFolder::ActiveList() const {
  return Pages->currentWidget() == Page1 ? HisListView : FavListView;
}

// Shows the button that belongs to the page, Clear for History and Organize for Favorites. A row
// still selected on that page is copied to the path box again, replacing what was there, so the
// box matches the visible selection.
void TCopyMoveFolder::PagesChange() {
  try {
    const bool History = Pages->currentWidget() == Page1;
    BntClear->setVisible(History);
    BntFav->setVisible(!History);
    QTreeWidget *List = ActiveList();
    if (QTreeWidgetItem *Item = List->currentItem(); Item && Item->isSelected()) {
      if (History)
        HisListViewSelectItem(Item);
      else
        FavListViewSelectItem(Item);
    }
    List->setFocus();
  } catch (...) {
  }
}

// The list also reports a change to no item, for which the path is left as it is.
void TCopyMoveFolder::HisListViewSelectItem(QTreeWidgetItem *Item) {
  if (Item)
    FolderText->setText(Item->text(0).trimmed());
}

// Column 1 holds the location; column 0 is only the display name.
void TCopyMoveFolder::FavListViewSelectItem(QTreeWidgetItem *Item) {
  if (Item)
    FolderText->setText(Item->text(1).trimmed());
}

void TCopyMoveFolder::HisListViewChange() {
  BntClear->setEnabled(HisListView->topLevelItemCount() > 0);
}

void TCopyMoveFolder::ListViewDblClick(QTreeWidget *List, QTreeWidgetItem *Item) {
  if (Item && Item == List->currentItem() && Item->isSelected())
    BntOKClick();
}

// Home is expanded first, so the result is no longer relative when the second step sees it. That
// step is skipped when there is no frame or its current folder does not exist, and the path is
// then returned with only the home part expanded.
QString TCopyMoveFolder::TypedFolder() {
  // ~ is home; a relative path is taken from the browser's folder.
  QString Path = ExpandHomePath(FolderText->text().trimmed());
  if (TFrameShell *Fr = Frame(); !Path.isEmpty() && Fr && FolderExistsQuiet(Fr->Rooms().Nav().CurrentFolder()))
    Path = ExpandPathFromFolder(Fr->Rooms().Nav().CurrentFolder(), Path);
  return Path;
}

// The browser starts at the typed folder, else at the last folder chosen here, else at the frame's
// current folder. Cancelling, or choosing something that is not an existing folder, leaves both
// the path box and the remembered folder unchanged.
void TCopyMoveFolder::BntFolderSelectClick() {
  try {
    TProgramSettings *S = SettingsOrNull();
    QString Start = TypedFolder();
    if (Start.isEmpty() && S && !QString(S->DestionFolderPath).isEmpty())
      Start = S->DestionFolderPath;
    if (Start.isEmpty() && Frame())
      Start = Frame()->Rooms().Nav().CurrentFolder();
    const QString Chosen = RemoveTrailingBackslash(BrowseForFolder(Msg(9), Start, S && S->ShowHiddenFiles));
    if (Chosen.isEmpty() || !FolderExistsQuiet(Chosen))
      return;
    if (S)
      S->DestionFolderPath = AnsiString(Chosen);
    FolderText->setText(Chosen.trimmed());
  } catch (...) {
  }
}

void TCopyMoveFolder::BntFavClick() {
  try {
    if (MainWin)
      MainWin->OrganizeFavorites1Click(nullptr);
    // The favourites may have been edited in the call above, so they are compared and reloaded
    // here.
    RefreshFavorites();
  } catch (...) {
  }
}

// Empties only the visible list. The settings follow in FormClose, so a confirmed clearing is
// stored even if the dialog is then cancelled.
void TCopyMoveFolder::BntClearClick() {
  try {
    if (Ask(QStringLiteral(" ") + Msg(4), mtConfirmation, mbYesNo) != mrYes)
      return;
    HisListView->clear();
    HisListViewChange();
  } catch (...) {
  }
}

bool TCopyMoveFolder::FormKeyDown(int Key) {
  switch (Key) {
  case Qt::Key_Escape: BntCancelClick(); return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Enter cancels only when Cancel has the focus. On any other control, Browse and the lists
    // included, it acts as OK.
    if (BntCancel->hasFocus())
      BntCancelClick();
    else
      BntOKClick();
    return true;
  case Qt::Key_C:
  case Qt::Key_M:
    // The letter has to match the mode: in copy mode C passes and M is left to the control, in
    // move mode the reverse. While the path box has the focus both are ordinary text, so they are
    // not taken there.
    if ((Key == Qt::Key_C) != (Mode == 0) || FolderText->hasFocus())
      return false;
    FlushKeyboardMessages();
    BntOKClick();
    return true;
  default: return false;
  }
}

// A key taken by FormKeyDown is swallowed by returning true, so the focused control does not see
// it; everything else goes on to the base class.
bool TCopyMoveFolder::eventFilter(QObject *Watched, QEvent *Event) {
  if (Event->type() == QEvent::KeyPress) {
    auto *K = static_cast<QKeyEvent *>(Event);
    // Shift and the keypad flag are not tested, so Shift+C and the keypad Enter count as plain,
    // while Ctrl+C stays free for copying text.
    const bool Plain = !(K->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // The completer's list takes Enter and Esc itself.
    if (Plain && !(FolderText->completer() && FolderText->completer()->popup() &&
                   FolderText->completer()->popup()->isVisible() && Watched != this)) {
      try {
        if (FormKeyDown(K->key()))
          return true;
      } catch (...) {
      }
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

// Checks in a fixed order: an empty path, a missing folder, a move that would change nothing, and
// only then acceptance. Each refusal returns with the dialog still open so the user can correct
// the path.
void TCopyMoveFolder::BntOKClick() {
  try {
    const QString Path = TypedFolder();
    if (Path.isEmpty()) {
      Ask(Msg(1), mtInformation, mbOKOnly);
      FolderText->setFocus();
      return;
    }
    // Shows the expanded path, so the user sees the folder that the following questions are about.
    if (Path != FolderText->text().trimmed())
      FolderText->setText(Path);
    if (!FolderExistsQuiet(Path)) {
      if (Ask(FillMessageArgs(Msg(2), Path), mtConfirmation, mbYesNo) != mrYes) {
        FolderText->setFocus();
        return;
      }
      bool Made = false;
      try {
        // mkpath also creates missing parent folders. The folder is looked up again afterwards, so
        // success does not rest on the return value alone.
        Made = QDir().mkpath(Path);
      } catch (...) {
      }
      if (!Made || !FolderExistsQuiet(Path)) {
        Ask(Msg(3), mtError, mbOKOnly);
        return;
      }
      FolderCreated = true;
    }
    // Only a move is refused here; copying into the folder the entries already lie in goes through
    // to AcceptFolder.
    if (Mode == 1 && AllLieIn(Sources, Path)) {
      Ask(SameFolderMoveText(Sources.front()), mtError, mbOKOnly);
      FolderText->setFocus();
      return;
    }
    AcceptFolder(Path);
  } catch (...) {
  }
}

// Records the result, puts the folder at the top of the history and closes the dialog. Entries for
// the same folder are removed first, so it appears once.
void TCopyMoveFolder::AcceptFolder(const QString &Folder) {
  ChosenFolder = Folder;
  const QString Key = HistoryKey(Folder);
  // Runs from the end because removing a row shifts the ones after it. Keys ignore case and a
  // trailing slash: "/Photos" and "/photos/" both compare as "/PHOTOS/". takeTopLevelItem hands
  // over ownership, hence the delete.
  for (int I = HisListView->topLevelItemCount() - 1; I >= 0; --I)
    if (HistoryKey(HisListView->topLevelItem(I)->text(0)) == Key)
      delete HisListView->takeTopLevelItem(I);
  auto *Item = new QTreeWidgetItem({Folder});
  Item->setIcon(0, ListIcon(this));
  HisListView->insertTopLevelItem(0, Item);
  HisListView->setCurrentItem(Item);
  Item->setSelected(true);
  HisListViewChange();
  // Hiding first and repainting the caller at once clears the dialog from the screen before accept
  // returns control to the code that showed it. CallerForm becomes null if that widget has been
  // destroyed.
  hide();
  if (CallerForm)
    CallerForm->repaint();
  accept();
}

void TCopyMoveFolder::BntCancelClick() {
  reject();
}

void TCopyMoveFolder::FormClose() {
  try {
    TProgramSettings *S = SettingsOrNull();
    if (!S)
      return;
    QStringList Lines = HistoryEntries();
    // New entries go in at the top, so cutting the tail drops the oldest: of 33 entries the last 2
    // are lost. The list on screen may be longer until then.
    if (Lines.size() > MaxHistory)
      Lines.resize(MaxHistory);
    S->CopyMoveHistoryStringText = Lines.isEmpty() ? QString() : Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  } catch (...) {
  }
}

// Both accept and reject end in done, which makes this the one place where the history is saved
// for either outcome.
void TCopyMoveFolder::done(int Result) {
  FormClose();
  QDialog::done(Result);
}
