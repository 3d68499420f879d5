/*
 * Makes the missing thumbnails of a file list in the background. QueueListThumbnails walks the
 * rows on the calling thread and starts one pool job per file, each with its own TThumbMaker. The
 * job posts its picture back to the list's thread, where the record is looked up again before it
 * is changed.
 */
#include "thumbdb/ListThumbs.h"

#include <memory>

#include <QThreadPool>

#include "controls/FileListModel.h"
#include "controls/FileListView.h"
#include "controls/MyMCThumbnail.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/PxBitmap.h"
#include "thumbdb/ThumbMaker.h"

void PrepareListThumbMaker(TThumbMaker &Maker, int Width, int Height, bool AutoOrientation) {
  Maker.ThumbnailWidth = Width;
  Maker.ThumbnailHeight = Height;
  Maker.AutoOrientation = AutoOrientation;
  Maker.WaitUnlocked = [](const QString &) {};
}

void QueueListThumbnails(TFileListView &List, QThreadPool &Pool, bool AutoOrientation,
                         std::function<bool()> StillWanted) {
  const TThumbCellSettings &Cell = List.ThumbDelegate()->Settings();
  // Sizes and path are copied by value, so the jobs read neither the delegate nor the records.
  const int Width = Cell.ThumbnailWidth, Height = Cell.ThumbnailHeight;
  TFileListModel *Model = List.Model();
  TFileListView *Target = &List;
  for (int Row = 0; Row < Model->Count(); ++Row) {
    const TMyMCThumbnail *R = Model->Record(Row);
    if (R->IsFolder || R->ThumbReady)
      continue;
    const QString Path = R->FullPath();
    Pool.start([Target, StillWanted, Row, Path, Width, Height, AutoOrientation] {
      TThumbMaker Maker;
      PrepareListThumbMaker(Maker, Width, Height, AutoOrientation);
      const TMadeThumb Made = Maker.MakeThumbnail(Path);
      // The functor has to be copyable, which a lambda holding a unique_ptr is not. The shared_ptr
      // around it allows copies, and the picture is moved out once.
      auto Picture = std::make_shared<std::unique_ptr<TPxBitmap>>(std::make_unique<TPxBitmap>());
      (*Picture)->Assign(Maker.ThumbWorkBitmap.get());
      QMetaObject::invokeMethod(
          Target,
          [Target, StillWanted, Row, Path, Made, Picture] {
            if (!StillWanted())
              return;
            TMyMCThumbnail *R = Target->Model()->Record(Row);
            // The row number alone proves nothing after a reload or sort, so the path has to match
            // too.
            if (!R || R->FullPath() != Path)
              return; // the list changed meanwhile
            R->SetThumbShared(std::shared_ptr<const TPxBitmap>(std::move(*Picture)));
            R->ImageWidth = Made.Width;
            R->ImageHeight = Made.Height;
            R->ImageType = Made.ImageType;
            R->PageCount = Made.Pages;
            R->ThumbReady = true;
            Target->Model()->RecordChanged(Row);
          },
          Qt::QueuedConnection);
    });
  }
}
