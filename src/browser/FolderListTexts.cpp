// The list's status texts and message panels, its captions, and the end of a list fill.

#include "viewer/Viewer.h"
#include "FolderList.h"
#include "browser/ThumbCacheLink.h"
#include "browser/ListTags.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

#include <QLabel>
#include <QSplitter>
#include <QToolButton>

#include "app/MainWin.h"
#include "browser/CustomOrderRoom.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "settings/ProgramSettings.h"
#include "browser/CustomOrderFile.h"
#include "browser/FolderListComboBox.h"
#include "controls/FileListModel.h"
#include "controls/ListSort.h"
#include "controls/Placeholders.h"
#include "controls/ShellFolderTree.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "viewer/FullScreenStrip.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/FullScreenRoom.h"
#include "browser/FolderNav.h"
#include "browser/ListInput.h"
#include "browser/ToolLaunchers.h"


namespace {

// Files waiting for a picture show their cell without one; folders get the folder picture.
bool NeedsFolderPicture(const TMyMCThumbnail &R) {
  return R.IsFolder && !R.HasThumbnail();
}

} // namespace

void TFolderList::UpdateCountTexts() {
  const TProgramSettings &S = R.App().Settings();
  // One of a kind reads in the singular; a translated text stays as it is.
  QString Folders = R.App().Msg(67), Files = R.App().Msg(68);
  if (FFolderCount == 1 && Folders == u"%1% Folders")
    Folders = QStringLiteral("%1% Folder");
  if (FFileCount == 1 && Files == u"%1% Files (%2%)")
    Files = QStringLiteral("%1% File (%2%)");
  // The folder count is left blank when the list shows no folders, either by the setting or
  // because just tagged files are listed.
  R.W().FolderNumberPanel->setText(S.ShowFolders == 2 || FTaggedOnly
                                       ? QString()
                                       : FillMessageArgs(Folders, QString::number(FFolderCount)));
  R.W().FileNumberPanel->setText(FillMessageArgs(Files, QString::number(FFileCount),
                                                 FormatFileSize(FolderTotalBytes, QStringLiteral(" "))));
  // Full screen has panels of its own; they copy the finished texts, so the two places cannot
  // differ.
  if (R.Full().FullScreenWindow()) {
    R.Full().FullScreenWindow()->FolderNumberPanel->setText(R.W().FolderNumberPanel->text());
    R.Full().FullScreenWindow()->FileNumberPanel->setText(R.W().FileNumberPanel->text());
  }
}

void TFolderList::PlaceMessagePanels() {
  // The messages sit on the strip's panel in full screen, on the list otherwise.
  QWidget *Panel = R.W().ListView;
  const TFullScreenWindow *Full = R.Full().FullScreenWindow();
  if (Full && Full->ShellPanel && R.App().Viewer().IsFullScreen())
    Panel = Full->ShellPanel;
  // Leaves 15 pixels on either side within limits: a panel 200 wide gives 170, one 1000 wide gives
  // 300, and one 90 wide still gives 100.
  const int W = std::clamp(Panel->width() - 30, 100, 300);
  for (QLabel *L : {R.W().NoItemsMessage, R.W().RetrieveingInfoMessage}) {
    // The width is fixed first, so adjustSize fits the height to the text at that width.
    L->setFixedWidth(W);
    L->adjustSize();
    // Centred across the panel. On the list the top is set to 40; on the strip's panel the label
    // keeps the height it has.
    L->move((Panel->width() - W) / 2, Panel == R.W().ListView ? 40 : L->y());
  }
}

void TFolderList::ShowNoItemsMessage(bool Show) {
  if (!Show) {
    R.W().NoItemsMessage->hide();
    return;
  }
  // FScanError is a system error number from the last scan, turned into words here. A tagged-only
  // list gets its own text even after an error.
  if (FScanError != 0 && !FTaggedOnly)
    NoItemsText = FillMessageArgs(R.App().Msg2(98), QString::fromLocal8Bit(std::strerror(FScanError)));
  else
    NoItemsText = R.App().Msg(FTaggedOnly ? 72 : 71);
  // The text goes in before placing, because the label's size depends on it.
  R.W().NoItemsMessage->setText(NoItemsText);
  PlaceMessagePanels();
  R.W().NoItemsMessage->show();
  R.W().NoItemsMessage->raise();
  R.W().NoItemsMessage->repaint();
}

void TFolderList::ShowRetrievingMessage(bool Show) {
  // Hidden whether the other message is shown or taken down, so the two never overlap after this
  // call.
  R.W().NoItemsMessage->hide();
  if (!Show) {
    R.W().RetrieveingInfoMessage->hide();
    return;
  }
  PlaceMessagePanels();
  R.W().RetrieveingInfoMessage->show();
  R.W().RetrieveingInfoMessage->raise();
  R.W().RetrieveingInfoMessage->repaint();
}

void TFolderList::RefreshCaptions(bool HideNames, TViewStyle Style) {
  R.W().ListView->Model()->SetBlankCaptions(Style == vsIcon || HideNames);
}

void TFolderList::SetHideFileNames(bool Hide) {
  TFileListView *const ListView = R.W().ListView;
  ListView->LockUpdate();
  FHideFileNames = Hide;
  if (ListView->Count() > 0)
    RefreshCaptions(Hide, ListView->ViewStyle());
  ListView->ThumbDelegate()->SetSettings(CellSettings());
  ListView->ApplyCellSize();
  ListView->UnlockUpdate();
  ListView->Repaint();
}

// False when no row is current, as the record is then null.
bool TFolderList::FocusedItemIsFolder() const {
  TFileListView *const ListView = this->R.W().ListView;
  const TMyMCThumbnail *R = ListView->Model()->Record(ListView->CurrentRow());
  return R && R->IsFolder;
}

// Ends a fill: releases the list's locks, gives folders a picture, then picks the current row and
// scroll position. FFillFinished makes a second call for the same fill do nothing.
void TFolderList::FinishListFill() {
  TFileListView *const ListView = this->R.W().ListView;
  if (FFillFinished)
    return;
  FFillFinished = true;
  // Locks nest, so they are released until none is left, however many the fill took.
  while (ListView->Locked())
    ListView->UnlockUpdate();
  // Until the thumbnail cache makes them, folders show the folder picture.
  if (this->R.App().Settings().ShowFolders == 0)
    for (TMyMCThumbnail *R : ListView->Model()->Records())
      if (NeedsFolderPicture(*R)) {
        // ThumbReady is not set here, unlike in ScanFolder when ShowFolders is 1, so the
        // placeholder does not count as the finished picture.
        AssignPlaceholderThumbnail(*R);
      }
  const int Count = ListView->Count();
  if (Count > 0) {
    auto ScrollTo = [this, ListView](int Row) {
      if (ListView->ViewStyle() == vsIcon)
        ListView->ScrollToRow(ItemHalfListAway(Row), false);
      else
        ListView->ScrollToRow(Row, false);
    };
    // The strip shows the same item, scrolled only in full screen.
    TFullScreenStrip *Strip =
        this->R.Full().FullScreenWindow() ? this->R.Full().FullScreenWindow()->ListView : nullptr;
    auto MarkInStrip = [&](int Row, bool Scroll) {
      // Row numbers carry over to the strip only if it holds as many rows as the list.
      if (!Strip || Strip->Count() != Count)
        return;
      Strip->SetCurrentRow(Row, true);
      if (Scroll && this->R.App().Viewer().IsFullScreen())
        Strip->ScrollToRow(TFullScreenStrip::HalfPageItemIndex(*Strip, Row), false);
    };
    // The index is -1 when the scan did not meet the folder just left; the null check covers that.
    const TMyMCThumbnail *Previous = ListView->Model()->Record(FPreviousFolderIndex);
    // The name is compared as well as the row, so a row that now holds another record is not
    // selected in its place.
    if (FReturnToParent && Previous && Previous->FileName == FPreviousFolderName) {
      ListView->SetCurrentRow(FPreviousFolderIndex, true);
      if (!this->R.App().Viewer().IsFullScreen())
        ScrollTo(FPreviousFolderIndex);
      MarkInStrip(FPreviousFolderIndex, true);
    } else if (FFocusIndexAfterFill >= 0 && FFocusIndexAfterFill < Count) {
      const bool Requested = FFocusRequested;
      // The request is cleared as it is used, and its value is kept for the strip. Without a
      // request the list starts from the top.
      if (FFocusRequested) {
        FFocusRequested = false;
        ScrollTo(FFocusIndexAfterFill);
      } else {
        ListView->ScrollToRow(0, false);
        if (Strip && this->R.App().Viewer().IsFullScreen())
          Strip->ScrollToRow(0, false);
      }
      ListView->SetCurrentRow(FFocusIndexAfterFill, true);
      MarkInStrip(FFocusIndexAfterFill, Requested);
    }
    // The shown file's place and count in the new list (in full screen the list reports no change).
    this->R.View().SyncCurrentItemIndex(ListView);
  }
  if (!this->R.App().Viewer().IsFullScreen() && !this->R.Tools().SlideshowActive())
    ListView->Repaint();
}

// Finds the farthest item whose top lies less than half the view's height from that of Index, so
// that scrolling to it shows Index with room around it. With a height of 600, rows 100 apart and
// row 0 at the top, rows 1 and 2 qualify and row 3, at 300, does not: the result is 2.
int TFolderList::ItemHalfListAway(int Index) const {
  TFileListView *const ListView = R.W().ListView;
  const int Count = ListView->Count();
  if (Index < 0 || Index >= Count)
    return Index;
  const int Half = ListView->ViewHeight() / 2;
  const int Y = ListView->RowRect(Index).top();
  int Result = Index;
  // An item above the view is searched upward, any other downward. Items side by side in icon view
  // share a top, so their difference is 0 and they are passed over. At either end of the list the
  // last item reached is returned.
  if (Y < 0) {
    for (int I = Index - 1; I >= 0 && Y - ListView->RowRect(I).top() < Half; --I)
      Result = I;
  } else {
    for (int I = Index + 1; I < Count && ListView->RowRect(I).top() - Y < Half; ++I)
      Result = I;
  }
  return Result;
}
