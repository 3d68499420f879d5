#pragma once
// TDropFileSource: drags files of one folder out to other programs (file managers take them for
// copy or move) through QDrag, with the file-list types of FileListMime.h. The result of a drag
// never touches the files: a program that moved them did so itself. A drag that ends without a
// drop (Escape, released over nothing that takes it) raises OnDragCancel. GUI thread only;
// Execute returns when the drag has ended, while events keep flowing.

#include <functional>

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QStringList>

#include "platform/base/Events.h"

class QDrag;
class QMimeData;

class TDropFileSource : public QObject {
  Q_OBJECT

public:
  explicit TDropFileSource(QObject *Owner = nullptr) : QObject(Owner) {}

  QString Folder;     // the folder holding the entries
  QStringList Files;  // names relative to Folder
  bool OwnListDrag = false; // the data also carries the browser list's private type
  QPixmap Pixmap;     // the drag image (none when null) and its hot spot
  QPoint HotSpot;
  int Tag = 0;
  TNotifyEvent OnDragCancel;
  // Runs the drag loop; replaceable so that tests can see the data and choose the outcome.
  std::function<Qt::DropAction(QDrag &Drag)> DragRunner;

  // The data a drag of Files carries (null when Files is empty).
  QMimeData *CreateDataObject() const;
  // Drags Files, allowing copy and move; the drop's action (IgnoreAction when none).
  Qt::DropAction Execute();
};
