#pragma once
// Helpers of the thumbnail cache tests: rows put into a slot's table directly, counted, the
// settings row changed behind the cache's back, and folders of small PNGs for the update thread
// with a fake owner that records what it is handed.

#include <atomic>
#include <mutex>
#include <ostream>
#include <vector>

#include <QString>

#include "TestUtils.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/data/Field.h"
#include "thumbdb/UpdateThumbsThread.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/engine/MiniDB.h"

inline void PrintTo(const QString &S, std::ostream *Os) {
  *Os << '"' << S.toStdString() << '"';
}

namespace thumbtest {

inline void AddRow(TThumbCache &C, int Slot, const QString &Name, int ItemNO = 0, const QByteArray &Jpeg = "x") {
  if (!C.OpenCacheTable(Slot))
    throw std::runtime_error("open");
  TCacheRow R;
  R.ItemNO = ItemNO;
  R.FileName = Name;
  R.ImageType = 3;
  C.AppendCacheRow(R, Jpeg);
  C.CacheDB->Close();
}

inline int RowCount(TThumbCache &C, int Slot) {
  if (!C.OpenCacheTable(Slot))
    return -1;
  const int N = C.CacheDB->RecordCount();
  C.CacheDB->Close();
  return N;
}

inline void SetVersion(TThumbCache &C, int Version) {
  C.DataBase->Open();
  TMiniTable *T = C.SettingsDB;
  T->SetTableName("DBSettings");
  T->Open();
  T->First();
  T->Edit();
  T->FieldByName("Version")->SetAsInteger(Version);
  T->Post();
  T->Close();
  C.DataBase->FlushFile();
}

// A small PNG's bytes, made once.
inline const QByteArray &SmallPng() {
  static const QByteArray Bytes = [] {
    twtest::TempDir D;
    TPxBitmap B;
    B.Allocate(16, 12, pxRGB24);
    B.Fill(0x4080C0);
    TImgIO IO;
    IO.SetAttachedPxBitmap(&B);
    IO.SaveToFile(D.file("a.png"));
    IO.SetAttachedPxBitmap(nullptr);
    return twtest::ReadFile(D.file("a.png"));
  }();
  return Bytes;
}

// Count files "NNNN.png" in Folder, and their items.
inline std::vector<TThumbItem> MakeFolder(const twtest::TempDir &D, int Count) {
  std::vector<TThumbItem> Items;
  for (int I = 0; I < Count; ++I) {
    const QString Name = QStringLiteral("%1.png").arg(I, 4, 10, QLatin1Char('0'));
    twtest::WriteFile(D.file(Name), SmallPng());
    const TFileSizeAndTime ST = GetFileSizeAndTime(D.file(Name));
    TThumbItem T;
    T.FolderPath = D.path() + "/";
    T.FileName = Name;
    T.FileSize = ST.Size;
    T.FileTime = ST.DosTime;
    Items.push_back(T);
  }
  return Items;
}

// What the fake owner received.
struct TSink {
  std::mutex Lock;
  std::vector<TThumbUpdate> Updates;
  std::atomic<int> Made{0};
  void Take(TThumbUpdate &&U) {
    if (U.Kind == TThumbUpdate::ukMade)
      ++Made;
    std::lock_guard<std::mutex> G(Lock);
    Updates.push_back(std::move(U));
  }
  std::vector<int> MadeRows() {
    std::lock_guard<std::mutex> G(Lock);
    std::vector<int> Rows;
    for (const TThumbUpdate &U : Updates)
      if (U.Kind == TThumbUpdate::ukMade)
        Rows.push_back(U.Row);
    return Rows;
  }
};

inline TThumbThreadSetup FakeView(std::vector<TThumbItem> Items, TSink &Sink, int Workers) {
  TThumbThreadSetup S;
  S.Items = std::move(Items);
  S.Workers = Workers;
  S.SkipReconcile = true;
  S.ExtensionFilter = {".PNG"};
  S.WaitUnlocked = [](const QString &) {};
  S.Deliver = [&Sink](TThumbUpdate &&U) { Sink.Take(std::move(U)); };
  return S;
}

} // namespace thumbtest
