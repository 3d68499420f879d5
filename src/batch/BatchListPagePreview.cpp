// The batch pages' two small previews: the selected file of either list, decoded at thumbnail
// size on the page's worker, with its size, file size and date below.

#include "batch/BatchListPage.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QThreadPool>
#include <QTreeView>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "batch/InputListModel.h"
#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/FolderScan.h"
#include "controls/ThumbnailDelegate.h"
#include "formats/media/ViewerFileTypes.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "thumbdb/ListThumbs.h"
#include "thumbdb/ThumbMaker.h"

namespace {

constexpr int PreviewWidth = 100, PreviewHeight = 75;

} // namespace

// Shows the file in view 1 (input list) or view 2 (source list). True means the request was taken,
// not that a picture is there: decoding runs on the pool and PreviewReady fills the view later.
bool TBatchListPage::ShowPreview(const QString &Path, int Which) {
  if (!ChkPreview->isChecked() || (Which != 1 && Which != 2))
    return false;
  QLabel *View = Which == 1 ? ThumbIOView1 : ThumbIOView2;
  (Which == 1 ? ThumbIOView2 : ThumbIOView1)->hide();
  View->show();
  QLabel *const Labels[] = {FileInfo1, FileInfo2, FileInfo3};
  // The view still holds its last picture, so for the same path only the shared text lines have to
  // be put back.
  if (Path == FPreviewPath[Which]) {
    for (int I = 0; I < 3; ++I)
      Labels[I]->setText(FPreviewInfo[Which].value(I));
    ++FPreviewGeneration; // a picture still on its way for the other view is stale
    return true;
  }
  // The number identifies this request. If it is 7 and another selection raises the counter to 8,
  // the result arriving with 7 is dropped by PreviewReady. The setting below is read here as well,
  // on the calling thread, and passed to the worker by value.
  const unsigned Generation = ++FPreviewGeneration;
  const bool Orientation = !MainWin || !MainWin->ProgramSettings() || MainWin->ProgramSettings()->AutoOrientation;
  FPreviewPool->start([this, Generation, Which, Path, Orientation] {
    TThumbMaker Maker;
    PrepareListThumbMaker(Maker, PreviewWidth, PreviewHeight, Orientation);
    const TMadeThumb Made = Maker.MakeThumbnail(Path);
    QImage Picture;
    // The deep copy owns its pixels and so outlives Maker, which is destroyed when the job ends.
    if (Made.ImageType != 0 && Maker.ThumbWorkBitmap && !Maker.ThumbWorkBitmap->IsEmpty())
      Picture = ThumbnailImage(*Maker.ThumbWorkBitmap).copy();
    // Queues the result to the page's own thread, since labels and pixmaps must not be touched
    // from a worker. The page has to exist until this call is made.
    QMetaObject::invokeMethod(
        this,
        [this, Generation, Which, Path, Picture, Made] {
          PreviewReady(Generation, Which, Path, Picture, Made.Width, Made.Height);
        },
        Qt::QueuedConnection);
  });
  return true;
}

// Takes a worker's result. Width and Height are the stored size and are swapped when the picture
// has the other orientation: 4000 x 3000 with a 56 x 75 picture is reported as 3000 x 4000.
// Without a picture there is nothing to compare, so the size stays as stored.
void TBatchListPage::PreviewReady(unsigned Generation, int Which, const QString &Path, const QImage &Picture,
                                    int Width, int Height) {
  if (Generation != FPreviewGeneration)
    return; // the selection moved on
  QLabel *View = Which == 1 ? ThumbIOView1 : ThumbIOView2;
  if (Picture.isNull()) {
    View->clear();
  } else {
    // White behind any transparency.
    QImage Flat(Picture.size(), QImage::Format_RGB32);
    Flat.fill(Qt::white);
    {
      // The inner block ends the painter before Flat is turned into a pixmap.
      QPainter P(&Flat);
      P.drawImage(0, 0, Picture);
    }
    View->setPixmap(QPixmap::fromImage(Flat));
  }
  // The stored size turned as the picture shows it.
  if (!Picture.isNull() && (Picture.width() > Picture.height()) != (Width > Height) && Width != Height)
    std::swap(Width, Height);
  // Camera RAW files show their picture without the three lines.
  QStringList Info{QString(), QString(), QString()};
  const int Type = ViewerTypeOfExtension(UpperExtension(QFileInfo(Path).fileName()));
  if (Type < 20 || Type > 31) {
    Info.clear();
    // A missing value is added as an empty string, so that the size, the file size and the date
    // keep their own labels.
    Info << (Width > 0 && Height > 0 ? QStringLiteral("%1 x %2").arg(Width).arg(Height) : QString());
    const int64_t Size = GetFileSize64(Path);
    Info << (Size >= 0 ? FormatFileSize(Size, QStringLiteral(" ")) : QString());
    const TDateTime Date = MainWin ? MainWin->GetImageDateTime(Path) : GetFileDateTime(Path);
    Info << DateTimeToQDateTime(Date).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  }
  // Remembered even when no picture could be made, so selecting the same file again does not start
  // another decode.
  FPreviewPath[Which] = Path;
  FPreviewInfo[Which] = Info;
  QLabel *const Labels[] = {FileInfo1, FileInfo2, FileInfo3};
  for (int I = 0; I < 3; ++I)
    Labels[I]->setText(Info.value(I));
}

void TBatchListPage::PreviewSelected(int Which) {
  QString Path;
  if (Which == 1) {
    const QModelIndexList Rows = TreeView->selectionModel()->selectedRows();
    // Only a single selected file qualifies; a folder or several rows leave Path empty and lead to
    // the clearing below.
    if (Rows.size() == 1 && !InputList->Node(Rows.first())->Entry.IsFolder)
      Path = InputList->Node(Rows.first())->Entry.Path;
  } else {
    const QList<int> Rows = ShellList->SelectedRows();
    if (Rows.size() == 1)
      if (const TMyMCThumbnail *R = ShellList->Model()->Record(Rows.first()); R && !R->IsFolder)
        Path = R->FullPath();
  }
  // An entry's file can have been deleted or moved since it was listed.
  if (!Path.isEmpty() && QFileInfo(Path).isFile()) {
    ShowPreview(Path, Which);
    return;
  }
  // No single file selected: that list's preview goes, with the lines below it.
  QLabel *View = Which == 1 ? ThumbIOView1 : ThumbIOView2;
  // The text lines are shared by both views. If this view is hidden, they may belong to the other
  // list's preview and must stay.
  if (View->isHidden())
    return;
  ++FPreviewGeneration;
  View->hide();
  for (QLabel *L : {FileInfo1, FileInfo2, FileInfo3})
    L->clear();
}

void TBatchListPage::WaitForPreviews() {
  // Waits for the workers only. The PreviewReady calls they queued still run later, from the event
  // loop.
  for (QThreadPool *Pool : {FPreviewPool, FThumbPool})
    Pool->waitForDone();
}

void TBatchListPage::MakeSourceThumbnails() {
  // Earlier work is made stale and unqueued before the view style is tested, so leaving the icon
  // view also stops thumbnails that are no longer needed.
  const unsigned Generation = ++FThumbGeneration;
  FThumbPool->clear();
  if (ShellList->ViewStyle() != vsIcon)
    return;
  const bool Orientation = !MainWin || !MainWin->ProgramSettings() || MainWin->ProgramSettings()->AutoOrientation;
  QueueListThumbnails(*ShellList, *FThumbPool, Orientation,
                      [this, Generation] { return Generation == FThumbGeneration; });
}
