// The full-screen window's thumbnail strip (made over the browser list's model, placed between
// the panel's tool bar and its status bar, painted with the browser's cell settings), its tool
// bar and its folder-history box, which hand their work to the frame.

#include "FullScreenWindow.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "browser/FolderList.h"
#include "browser/FolderListComboBox.h"
#include "settings/ProgramSettings.h"
#include "browser/FileCommands.h"
#include "browser/FrameRooms.h"
#include "browser/FolderNav.h"
#include "editing/Editing.h"
#include "controls/FileListView.h"
#include "controls/ThumbnailDelegate.h"
#include "viewer/FullScreenStrip.h"
#include "browser/ToolLaunchers.h"
#include "platform/ShellUtils.h"

// Makes the strip once and may be called again at no cost: it returns while the rooms or the
// browser's list are not there yet, and when the strip exists already. BindToolBar comes last and
// uses FRooms unchecked, relying on this guard.
void TFullScreenWindow::BindStrip() {
  if (!FRooms || !FRooms->W().ListView || ListView)
    return;
  ListView = new TFullScreenStrip(FRooms->W().ListView->Model(), ShellPanel);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->Rooms = FRooms;
  ListView->SelectedNumberPanel = SelectedNumberPanel;
  ListView->TaggedNumberPanel = TaggedNumberPanel;
  // A callback rather than a copied flag, so that the strip learns the panel's state at the moment
  // it asks.
  ListView->PanelOut = [this] { return ThumbnailPanelShown(); };
  if (auto *Column = qobject_cast<QVBoxLayout *>(ShellPanel->layout())) {
    // takeAt only unhooks the item and leaves it to the caller to free, hence the delete. The
    // strip then goes in at the same index 1, between tool bar and status bar, and takes over the
    // stretch factor.
    delete Column->takeAt(1); // the stretch kept the strip's place
    Column->insertWidget(1, ListView, 1);
  }
  ApplyListColors();
  BindToolBar();
}

// To be run once only: a second run would connect each button twice, so that one click ran its
// command twice, and would append the history entries again.
void TFullScreenWindow::BindToolBar() {
  TFrameRooms &F = *FRooms;
  const std::pair<QToolButton *, void (TFullScreenWindow::*)()> Clicks[] = {
      {BntFolderPrev, &TFullScreenWindow::BntFolderPrevClick},
      {BntFolderNext, &TFullScreenWindow::BntFolderNextClick},
      {ParentButton2, &TFullScreenWindow::ParentButton2Click},
      {BntRefreshFolder, &TFullScreenWindow::BntRefreshFolderClick},
      {BntFavorite, &TFullScreenWindow::BntFavoriteClick},
      {NewFolderButton, &TFullScreenWindow::NewFolderButtonClick},
      {BntCopyTo, &TFullScreenWindow::BntCopyToClick},
      {BntMoveTo, &TFullScreenWindow::BntMoveToClick},
      {BntDelete, &TFullScreenWindow::BntDeleteClick},
      {Bnt_90, &TFullScreenWindow::Bnt_90Click},
      {Bnt90, &TFullScreenWindow::Bnt90Click},
      {BntCompareImage, &TFullScreenWindow::BntCompareImageClick},
      {BntSlideShow, &TFullScreenWindow::BntSlideShowClick},
      {BntEmail, &TFullScreenWindow::BntEmailClick},
      {BntImagePrint, &TFullScreenWindow::BntImagePrintClick},
      {BntSettings, &TFullScreenWindow::BntSettingsClick},
      {BntImageExit, &TFullScreenWindow::BntImageExitClick},
      {BntExitApp, &TFullScreenWindow::BntExitAppClick}};
  for (const auto &[Button, Click] : Clicks)
    connect(Button, &QToolButton::clicked, this, Click);
  // The box starts as the browser's: same entries, entry and text.
  if (F.W().HistroyList) {
    for (int I = 0; I < F.W().HistroyList->count(); ++I)
      HistroyList->addItem(F.W().HistroyList->itemIcon(I), F.W().HistroyList->itemText(I), F.W().HistroyList->itemData(I));
    HistroyList->setCurrentIndex(F.W().HistroyList->currentIndex());
    // Set after the index, because choosing an entry overwrites the edit line; the text in the
    // browser's box may differ from its chosen entry.
    HistroyList->setEditText(F.W().HistroyList->currentText());
  }
  // The counts of the open folder; the frame writes both status bars from now on.
  if (F.W().FolderNumberPanel && F.W().FileNumberPanel) {
    FolderNumberPanel->setText(F.W().FolderNumberPanel->text());
    FileNumberPanel->setText(F.W().FileNumberPanel->text());
  }
  // Hooked up after the box was filled, so the index set above cannot start a navigation through
  // this callback.
  HistroyList->OnNavigateUrl = [this](QObject *Sender, const QString &Url) { HistroyListNavigateUrl(Sender, Url); };
  connect(HistroyList, &TMyFolderListComboBox::ReturnPressed, this, [this] {
    // The handler takes the key by reference and may change it, so it needs a variable; the
    // changed value is dropped here.
    int Key = Qt::Key_Return;
    HistroyListKeyDown(Key, {});
  });
  // A one-time copy of the state, for which the browser's two buttons must exist by now.
  BntFolderPrev->setEnabled(F.W().BntFolderPrev->isEnabled());
  BntFolderNext->setEnabled(F.W().BntFolderNext->isEnabled());
}

// Null until BindStrip has made the strip, so callers must check.
QAbstractItemView *TFullScreenWindow::StripView() const {
  return ListView ? ListView->ActiveView() : nullptr;
}

void TFullScreenWindow::ApplyListColors() {
  if (ListView && FRooms)
    ListView->ApplySettings(FRooms->List().CellSettings());
}

// Sets the cells first and the panel's height after, from the thumbnail width and whether file
// names are shown.
void TFullScreenWindow::SetupStripCells() {
  if (!ListView || !FRooms)
    return;
  ApplyListColors();
  // The panel grows with the cells, so that a row of them fits with its names.
  const TThumbCellMetrics M = ThumbCellMetrics(FRooms->List().GetThumbnailWidth(), FRooms->App().Settings().ShowFileName);
  // The width stays as it is; the height changes only when metrics are known for this thumbnail
  // width.
  ShellPanel->resize(ShellPanel->width(), M.Known ? M.FullScreenAdd : ShellPanel->height());
}

// A null Sender is replaced by the history box, and blanks around a typed path are cut off.
void TFullScreenWindow::HistroyListNavigateUrl(QObject *Sender, const QString &Folder) {
  if (!FRooms)
    return;
  // Nudged to repaint the box before the folder is read.
  HistroyList->resize(HistroyList->width() + 1, HistroyList->height());
  HistroyList->resize(HistroyList->width() - 1, HistroyList->height());
  // Lets the pending paint through now, since reading the folder keeps the event loop from
  // running.
  QCoreApplication::processEvents();
  FRooms->Nav().HistroyListNavigateUrl(Sender ? Sender : HistroyList, Folder.trimmed());
}

void TFullScreenWindow::HistroyListKeyDown(int &Key, TShiftState) {
  if (FRooms)
    FRooms->Nav().HistroyListKeyDown(Key, HistroyList);
}

// This and the click handlers below use FRooms unchecked: they are connected in BindToolBar, which
// BindStrip reaches only with FRooms set.
void TFullScreenWindow::BntFolderPrevClick() {
  FRooms->Nav().BntFolderPrevClick();
}

void TFullScreenWindow::BntFolderNextClick() {
  FRooms->Nav().BntFolderNextClick();
}

void TFullScreenWindow::ParentButton2Click() {
  FRooms->Nav().ParentButtonClick();
}

void TFullScreenWindow::BntRefreshFolderClick() {
  FRooms->Nav().BntRefreshFolderClick();
}

void TFullScreenWindow::BntFavoriteClick() {
  // popup returns at once, unlike exec, so the handler does not wait for the choice.
  if (FRooms->W().FavoritePopupMenu)
    FRooms->W().FavoritePopupMenu->popup(QCursor::pos());
}

// Commands that may show a dialog bring the strip back afterwards.
void TFullScreenWindow::NewFolderButtonClick() {
  FRooms->Nav().NewFolderButtonClick();
  ShowThumbnailPanel();
}

void TFullScreenWindow::BntCopyToClick() {
  // With nothing selected in the strip neither the command nor the panel's return is run;
  // BntMoveToClick keeps the same rule.
  if (ListView && !ListView->SelectedRows().isEmpty()) {
    FRooms->Files().Context_CopyToClick();
    ShowThumbnailPanel();
  }
}

void TFullScreenWindow::BntMoveToClick() {
  if (ListView && !ListView->SelectedRows().isEmpty()) {
    FRooms->Files().Context_MoveToClick();
    ShowThumbnailPanel();
  }
}

void TFullScreenWindow::BntDeleteClick() {
  // Shift is read at the time of the click and handed on as the delete command's argument.
  FRooms->Files().DeleteSelectedFiles(EventShiftHeld());
}

// Differs from Bnt90Click only in the direction letter, "L" here and "R" there.
void TFullScreenWindow::Bnt_90Click() {
  FRooms->Files().LosslessTransformSelected(QStringLiteral("L"), 0);
}

void TFullScreenWindow::Bnt90Click() {
  FRooms->Files().LosslessTransformSelected(QStringLiteral("R"), 0);
}

void TFullScreenWindow::BntCompareImageClick() {
  FRooms->Tools().BntCompareImageClick();
}

void TFullScreenWindow::BntEmailClick() {
  FRooms->Editing().BntEmailClick();
}

void TFullScreenWindow::BntImagePrintClick() {
  FRooms->Editing().BntImagePrintClick();
}

void TFullScreenWindow::BntSettingsClick() {
  FRooms->Editing().BntSettingsClick();
}
