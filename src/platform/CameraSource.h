#pragma once
// TCameraSource: cameras as the memory-card download sees them (devices, connect, items with
// size and time, thumbnail, transfer into an open descriptor, delete). An interface so that the
// download runs on a fake in tests; the system's cameras come through MakeSystemCameraSource.
// GUI thread.

#include <cstdint>
#include <memory>

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/base/DateTime.h"

struct TCameraItem {
  QString Folder;         // on the camera
  QString Name;           // file name as the camera gives it
  int64_t Size = 0;
  TDateTime Time = 0;     // local time; now when the camera gives none
};

class TCameraSource {
public:
  virtual ~TCameraSource() = default;
  // The cameras' names, in index order (re-detected by each call).
  virtual QStringList Cameras() = 0;
  // Connects camera Index (of the last Cameras()); false when it cannot be opened.
  virtual bool Connect(int Index) = 0;
  // The connected camera's index; -1 when none.
  virtual int ConnectedIndex() const = 0;
  // The connected camera's files.
  virtual QList<TCameraItem> Items() = 0;
  // The item's preview thumbnail; a null image when there is none.
  virtual QImage Thumbnail(int Item) = 0;
  // Writes the item's data into Fd; false when the transfer failed.
  virtual bool Transfer(int Item, int Fd) = 0;
  // Deletes the item on the camera.
  virtual bool Delete(int Item) = 0;
  // False once the connected camera has gone away.
  virtual bool Present() = 0;
};

// The system's cameras through libgphoto2 (the module twcamera.so beside the executable, loaded on
// the first call; without it there are no cameras); cards behind "disk:" ports are left to the
// volumes.
std::unique_ptr<TCameraSource> MakeSystemCameraSource();
// One camera of a libgphoto2 model on an explicit port (as "Directory Browse" on "disk:/path"),
// the only one listed; for tests and for trying a camera driver by hand.
std::unique_ptr<TCameraSource> MakeGPhotoCameraSource(const QString &Model, const QString &Port);

// The module's interface version; twcamera.so exports TwCameraModuleVersion() returning it and
// TwCreateCameraSource(Model, Port) (UTF-8, both null for the system's cameras) returning a new
// source or null, both extern "C".
constexpr int TwCameraModuleAbi = 1;
