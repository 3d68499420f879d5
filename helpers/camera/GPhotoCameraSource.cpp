// twcamera.so: the cameras through libgphoto2, loaded by platform/CameraSource.cpp when the
// download first asks for cameras.
#include "platform/CameraSource.h"

#include <cerrno>
#include <vector>

#include <unistd.h>

#include <QDateTime>
#include <QFileInfo>

#include <gphoto2/gphoto2.h>

namespace {

// Folders deeper than this are not walked (a camera's tree is shallow; a loop is not).
constexpr int MaxDepth = 16;
// Transfers go in pieces of this size so that no whole file sits in memory.
constexpr uint64_t Piece = 8u << 20;

// One write() may take only part of the data, so the loop moves on by what was accepted: if 3 of
// 10 bytes go out, the next call offers the remaining 7. An interrupted call is repeated, while
// any other error or a zero result fails with part of the data possibly already written. A Size of
// 0 succeeds without a call.
bool WriteAll(int Fd, const char *Data, uint64_t Size) {
  while (Size > 0) {
    const ssize_t N = ::write(Fd, Data, Size);
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0)
      return false;
    Data += N;
    Size -= uint64_t(N);
  }
  return true;
}

// Results that mean the device is no longer there.
bool DeviceGone(int R) {
  return R == GP_ERROR_IO_USB_FIND || R == GP_ERROR_MODEL_NOT_FOUND || R == GP_ERROR_IO ||
         R == GP_ERROR_IO_USB_CLAIM || R == GP_ERROR_IO_LOCK || R == GP_ERROR_DIRECTORY_NOT_FOUND;
}

// Two numberings tie the calls together. Connect takes a position in FFound, which Cameras fills,
// and Thumbnail, Transfer and Delete take a position in FItems, which Items fills. So the order is
// Cameras, Connect, Items, then work on single items; connecting again empties FItems. With a
// fixed model there is no detection and FFound holds that one entry.
class TGPhotoCameraSource : public TCameraSource {
public:
  TGPhotoCameraSource(QString Model, QString Port) : FFixedModel(std::move(Model)), FFixedPort(std::move(Port)) {
    FContext = gp_context_new();
  }
  ~TGPhotoCameraSource() override {
    Disconnect();
    if (FAbilities)
      gp_abilities_list_free(FAbilities);
    if (FPorts)
      gp_port_info_list_free(FPorts);
    // The context goes last because Disconnect still passes it to gp_camera_exit.
    if (FContext)
      gp_context_unref(FContext);
  }

  QStringList Cameras() override {
    FFound.clear();
    if (!FFixedModel.isEmpty()) {
      FFound.push_back({FFixedModel, FFixedPort});
      return {FFixedModel};
    }
    if (!LoadLists())
      return {};
    CameraList *List = nullptr;
    if (gp_list_new(&List) < GP_OK)
      return {};
    QStringList Names;
    if (gp_abilities_list_detect(FAbilities, FPorts, List, FContext) >= GP_OK) {
      for (int I = 0, N = gp_list_count(List); I < N; ++I) {
        const char *Name = nullptr, *Port = nullptr;
        if (gp_list_get_name(List, I, &Name) < GP_OK || gp_list_get_value(List, I, &Port) < GP_OK || !Name || !Port)
          continue;
        const QString P = QString::fromUtf8(Port);
        // Mounted disks are left out of detection, so a "disk:" port can be reached only as the
        // fixed one. Skipped entries get no number: if the second of three is a disk, the third
        // becomes index 1 in both Names and FFound.
        if (P.startsWith(QLatin1String("disk:")))
          continue;
        FFound.push_back({QString::fromUtf8(Name), P});
        Names << QString::fromUtf8(Name);
      }
    }
    gp_list_free(List);
    return Names;
  }

  bool Connect(int Index) override {
    // The old camera is released before the index is checked, so a failed call leaves nothing
    // connected.
    Disconnect();
    if (Index < 0 || Index >= int(FFound.size()) || !LoadLists())
      return false;
    const QByteArray Model = FFound[size_t(Index)].first.toUtf8(), Port = FFound[size_t(Index)].second.toUtf8();
    Camera *C = nullptr;
    if (gp_camera_new(&C) < GP_OK)
      return false;
    CameraAbilities A;
    GPPortInfo Info;
    const int M = gp_abilities_list_lookup_model(FAbilities, Model.constData());
    const int P = gp_port_info_list_lookup_path(FPorts, Port.constData());
    // The chain stops at the first failure, so A and Info are used only once filled. Abilities and
    // port must be set before gp_camera_init, which opens the camera. C reaches FCamera only after
    // all of it succeeds, and is released here otherwise.
    if (M < GP_OK || P < GP_OK || gp_abilities_list_get_abilities(FAbilities, M, &A) < GP_OK ||
        gp_camera_set_abilities(C, A) < GP_OK || gp_port_info_list_get_info(FPorts, P, &Info) < GP_OK ||
        gp_camera_set_port_info(C, Info) < GP_OK || gp_camera_init(C, FContext) < GP_OK) {
      gp_camera_unref(C);
      return false;
    }
    FCamera = C;
    FIndex = Index;
    FGone = false;
    return true;
  }

  int ConnectedIndex() const override { return FCamera ? FIndex : -1; }

  QList<TCameraItem> Items() override {
    FItems.clear();
    if (FCamera)
      Walk(QStringLiteral("/"), 0);
    return FItems;
  }

  QImage Thumbnail(int Item) override {
    if (!FCamera || Item < 0 || Item >= FItems.size())
      return {};
    CameraFile *F = nullptr;
    if (gp_file_new(&F) < GP_OK)
      return {};
    QImage Image;
    const TCameraItem &I = FItems[Item];
    if (gp_camera_file_get(FCamera, I.Folder.toUtf8().constData(), I.Name.toUtf8().constData(), GP_FILE_TYPE_PREVIEW, F,
                           FContext) >= GP_OK) {
      const char *Data = nullptr;
      unsigned long Size = 0;
      // Data points into F, so it is decoded before F is released. The 64 MiB limit also keeps the
      // cast of Size to int in range.
      if (gp_file_get_data_and_size(F, &Data, &Size) >= GP_OK && Data && Size > 0 && Size < (64u << 20))
        Image = QImage::fromData(reinterpret_cast<const uchar *>(Data), int(Size));
    }
    gp_file_unref(F);
    return Image;
  }

  bool Transfer(int Item, int Fd) override {
    if (!FCamera || Item < 0 || Item >= FItems.size() || Fd < 0)
      return false;
    const TCameraItem &I = FItems[Item];
    const QByteArray Folder = I.Folder.toUtf8(), Name = I.Name.toUtf8();
    std::vector<char> Buffer(Piece);
    uint64_t Offset = 0;
    for (;;) {
      // Size is both input and output: the room in Buffer going in, the bytes read coming out. It
      // must be set again for each piece because the last read may have lowered it.
      uint64_t Size = Piece;
      const int R = gp_camera_file_read(FCamera, Folder.constData(), Name.constData(), GP_FILE_TYPE_NORMAL, Offset,
                                        Buffer.data(), &Size, FContext);
      // Some drivers cannot read in pieces. Falling back only at offset 0 means nothing has been
      // written to Fd yet, so the whole file does not land after a partial copy.
      if (R == GP_ERROR_NOT_SUPPORTED && Offset == 0)
        return TransferWhole(Folder, Name, Fd);
      if (R < GP_OK) {
        FGone = FGone || DeviceGone(R);
        return false;
      }
      if (Size == 0)
        break;
      if (!WriteAll(Fd, Buffer.data(), Size))
        return false;
      Offset += Size;
      // With a known size the loop ends without another read. A 20 MiB file takes pieces of 8, 8
      // and 4 MiB, and Offset then equals I.Size.
      if (I.Size > 0 && Offset >= uint64_t(I.Size))
        break;
    }
    // An early end of data counts as failure when the size is known. With no size reported, the
    // first empty read is taken as the end.
    return I.Size <= 0 || Offset == uint64_t(I.Size);
  }

  bool Delete(int Item) override {
    if (!FCamera || Item < 0 || Item >= FItems.size())
      return false;
    const TCameraItem &I = FItems[Item];
    const int R =
        gp_camera_file_delete(FCamera, I.Folder.toUtf8().constData(), I.Name.toUtf8().constData(), FContext);
    // Once set, FGone stays set until the next successful Connect. FItems keeps the deleted entry,
    // so the numbers of the other items do not shift.
    FGone = FGone || DeviceGone(R);
    return R >= GP_OK;
  }

  bool Present() override {
    if (!FCamera || FGone)
      return false;
    const QString Port = FFound[size_t(FIndex)].second;
    // A disk is present while its folder exists; mid(5) drops "disk:", so "disk:/mnt/card" checks
    // "/mnt/card".
    if (Port.startsWith(QLatin1String("disk:")))
      return QFileInfo(Port.mid(5)).isDir();
    if (!FFixedModel.isEmpty())
      return true;
    // Still detected on its port.
    const std::vector<std::pair<QString, QString>> Saved = FFound;
    // Cameras rebuilds FFound, and a camera plugged in or removed could shift its entries. The
    // saved list is put back afterwards so that FIndex and the caller's numbers keep their
    // meaning. The match is by port, since two cameras may share a model name.
    Cameras();
    bool Found = false;
    for (const auto &F : FFound)
      Found = Found || F.second == Port;
    FFound = Saved;
    return Found;
  }

private:
  // The lists are loaded on first need and kept for the life of the object, so later detections
  // reuse them.
  bool LoadLists() {
    if (FAbilities && FPorts)
      return true;
    if (!FAbilities && (gp_abilities_list_new(&FAbilities) < GP_OK || gp_abilities_list_load(FAbilities, FContext) < GP_OK))
      return false;
    if (!FPorts && (gp_port_info_list_new(&FPorts) < GP_OK || gp_port_info_list_load(FPorts) < GP_OK))
      return false;
    return true;
  }

  void Disconnect() {
    if (FCamera) {
      gp_camera_exit(FCamera, FContext);
      gp_camera_unref(FCamera);
    }
    FCamera = nullptr;
    FIndex = -1;
    FItems.clear();
  }

  // Adds the files of Folder to FItems, then goes down into its subfolders, so a folder's own
  // files come before those below it. A folder that cannot be listed adds nothing and does not
  // stop the walk. At depth 16 files are still listed, but subfolders are not.
  void Walk(const QString &Folder, int Depth) {
    const QByteArray F = Folder.toUtf8();
    CameraList *List = nullptr;
    if (gp_list_new(&List) < GP_OK)
      return;
    if (gp_camera_folder_list_files(FCamera, F.constData(), List, FContext) >= GP_OK)
      for (int I = 0, N = gp_list_count(List); I < N; ++I) {
        const char *Name = nullptr;
        if (gp_list_get_name(List, I, &Name) < GP_OK || !Name)
          continue;
        TCameraItem Item;
        Item.Folder = Folder;
        Item.Name = QString::fromUtf8(Name);
        // The current time stands in when the camera gives no usable modification time.
        Item.Time = Now();
        CameraFileInfo Info;
        if (gp_camera_file_get_info(FCamera, F.constData(), Name, &Info, FContext) >= GP_OK) {
          if (Info.file.fields & GP_FILE_INFO_SIZE)
            Item.Size = int64_t(Info.file.size);
          if ((Info.file.fields & GP_FILE_INFO_MTIME) && Info.file.mtime > 0)
            Item.Time = QDateTimeToDateTime(QDateTime::fromSecsSinceEpoch(Info.file.mtime).toLocalTime());
        }
        FItems << Item;
      }
    gp_list_reset(List);
    QStringList Subs;
    if (Depth < MaxDepth && gp_camera_folder_list_folders(FCamera, F.constData(), List, FContext) >= GP_OK)
      for (int I = 0, N = gp_list_count(List); I < N; ++I) {
        const char *Name = nullptr;
        // The root already ends in a slash, so "/" gives "/DCIM" and "/DCIM" gives "/DCIM/100"
        // without doubled slashes.
        if (gp_list_get_name(List, I, &Name) >= GP_OK && Name)
          Subs << (Folder.endsWith(u'/') ? Folder : Folder + u'/') + QString::fromUtf8(Name);
      }
    // Subs holds copies of the names, so the list can be freed before the recursion and no level
    // keeps one open.
    gp_list_free(List);
    for (const QString &S : Subs)
      Walk(S, Depth + 1);
  }

  // Unlike the reads in pieces, this holds the whole file in memory until it is written. An empty
  // file counts as done even if Data is null.
  bool TransferWhole(const QByteArray &Folder, const QByteArray &Name, int Fd) {
    CameraFile *F = nullptr;
    if (gp_file_new(&F) < GP_OK)
      return false;
    bool Done = false;
    const int R = gp_camera_file_get(FCamera, Folder.constData(), Name.constData(), GP_FILE_TYPE_NORMAL, F, FContext);
    if (R >= GP_OK) {
      const char *Data = nullptr;
      unsigned long Size = 0;
      Done = gp_file_get_data_and_size(F, &Data, &Size) >= GP_OK && (Size == 0 || (Data && WriteAll(Fd, Data, Size)));
    } else {
      FGone = FGone || DeviceGone(R);
    }
    gp_file_unref(F);
    return Done;
  }

  QString FFixedModel, FFixedPort;
  GPContext *FContext = nullptr;
  CameraAbilitiesList *FAbilities = nullptr;
  GPPortInfoList *FPorts = nullptr;
  Camera *FCamera = nullptr;
  int FIndex = -1;
  bool FGone = false;
  std::vector<std::pair<QString, QString>> FFound; // model, port
  QList<TCameraItem> FItems;
};

} // namespace

extern "C" __attribute__((visibility("default"))) int TwCameraModuleVersion() {
  return TwCameraModuleAbi;
}

// Model and Port null: the system's cameras.
extern "C" __attribute__((visibility("default"))) TCameraSource *TwCreateCameraSource(const char *Model,
                                                                                     const char *Port) {
  try {
    // A null Model becomes an empty string, which is what Cameras and Present test to choose
    // detection over the fixed camera.
    return new TGPhotoCameraSource(QString::fromUtf8(Model ? Model : ""), QString::fromUtf8(Port ? Port : ""));
  } catch (...) {
    // Exceptions stop here, so a failed construction reaches the caller across the C interface as
    // null.
    return nullptr;
  }
}
