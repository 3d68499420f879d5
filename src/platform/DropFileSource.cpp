/*
 * Builds the data for a drag from Folder and Files, runs the drag and reports how it ended.
 * Execute gets its data from CreateDataObject, hands it to a QDrag and runs that through
 * DragRunner or Qt's own loop.
 */
#include "DropFileSource.h"

#include <QDrag>
#include <QMimeData>
#include <QPointer>

#include "platform/FileListMime.h"

QMimeData *TDropFileSource::CreateDataObject() const {
  if (Files.isEmpty())
    return nullptr;
  QString Base = Folder;
  if (!Base.endsWith(QLatin1Char('/')))
    Base += QLatin1Char('/');
  QStringList Paths;
  Paths.reserve(Files.size());
  for (const QString &Name : Files)
    Paths << Base + Name;
  auto *Data = new QMimeData;
  WriteFileList(*Data, Paths);
  if (OwnListDrag)
    MarkOwnListDrag(*Data);
  return Data;
}

Qt::DropAction TDropFileSource::Execute() {
  Qt::DropAction Result = Qt::IgnoreAction;
  try {
    QMimeData *Data = CreateDataObject();
    if (!Data)
      return Result;
    // Qt deletes a drag it ran itself later; one the runner kept is deleted here.
    QPointer<QDrag> Drag = new QDrag(this);
    Drag->setMimeData(Data);
    if (!Pixmap.isNull()) {
      Drag->setPixmap(Pixmap);
      Drag->setHotSpot(HotSpot);
    }
    Result = DragRunner ? DragRunner(*Drag) : Drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    // The QPointer is null here when Qt has already deleted the drag.
    if (Drag)
      Drag->deleteLater();
  } catch (...) {
  }
  // An exception also ends here as a cancel; an empty Files returned earlier without one.
  if (Result == Qt::IgnoreAction && OnDragCancel)
    OnDragCancel(this);
  return Result;
}

#include "moc_DropFileSource.cpp"
