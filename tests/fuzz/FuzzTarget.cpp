#include "FuzzTarget.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <QImage>
#include <QTemporaryFile>

#include "browser/CustomOrderFile.h"
#include "browser/FolderListComboBox.h"
#include "formats/exif/ImgData.h"
#include "formats/gif/GIFImage.h"
#include "formats/gif/GIFPainter.h"
#include "formats/gif/giflzw.h"
#include "formats/jpeg/JPGComment.h"
#include "formats/tiff/tifccitt.h"
#include "formats/tiff/tiflzw.h"
#include "imagecore/PxImagingAnnot.h"
#include "formats/psd/GraphicX.h"
#include "formats/pxv/PxvStream.h"
#include "formats/raw/pxraw.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "platform/Canvas.h"
#include "platform/FileListMime.h"
#include "platform/HttpGet.h"
#include "platform/Metafile.h"
#include "platform/MimeApps.h"
#include "app/JpegFileRoutines.h"
#include "app/XdgAssociations.h"
#include "platform/Translation.h"
#include "platform/base/Stream.h"
#include "platform/base/Thread.h"
#include "controls/ExifTexts.h"
#include "thumbdb/ThumbCache.h"
#include "thumbdb/ThumbMaker.h"
#include "thumbdb/engine/MemoryMedium.h"
#include "thumbdb/engine/MiniDB.h"

#include <QBuffer>

namespace {

// A clock whose waits end at once.
class TNoWaitClock : public TGIFClock {
public:
  int64_t NowMs() override { return 0; }
  bool WaitFor(TGIFWakeEvent &Event, int64_t) override { return Event.Wait(0); }
};

// GIF: the LZW decoder (frame size from the first bytes), the graphic class, and one painter pass
// composing every frame on a small target.
void FuzzGif(const uint8_t *Data, size_t Size) {
  if (Size >= 3) {
    const int W = Data[0] % 64 + 1, H = Data[1] % 64 + 1;
    std::vector<uint8_t> Pixels(size_t(W * H));
    TMemoryStream L;
    L.WriteBuffer(Data + 3, static_cast<int64_t>(Size - 3));
    L.SetPosition(0);
    GIFLZWDecode(&L, H, W, Pixels.data(), (Data[2] & 1) != 0);
  }
  TMemoryStream S;
  S.WriteBuffer(Data, static_cast<int64_t>(Size));
  S.SetPosition(0);
  TGIFImage Image;
  try {
    Image.LoadFromStream(&S);
  } catch (...) {
  }
  if (Image.Count() < 2)
    return;
  QImage Target(64, 64, QImage::Format_RGB32);
  Target.fill(Qt::gray);
  TCanvas Canvas(&Target);
  Image.Clock = std::make_shared<TNoWaitClock>();
  Image.SetDrawOptions(PaintAsync | PaintTransparent | PaintAnimate | PaintDirect | PaintClearOnLoop);
  Image.Draw(&Canvas, TRect(0, 0, 64, 64));
  const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Image.PainterCount() > 0 && std::chrono::steady_clock::now() < End)
    if (!TThread::CheckSynchronize())
      std::this_thread::yield();
  Image.HaltAllPainters();
}

} // namespace

namespace {

// The TIFF codecs on the bytes themselves: the first bytes choose a row width and options.
void FuzzTiffCodecs(const uint8_t *Data, size_t Size) {
  if (Size < 3)
    return;
  const int Width = 1 + ((Data[0] << 8 | Data[1]) % 4096);
  const bool EOLs = Data[2] & 1;
  const uint8_t *Body = Data + 3;
  const int64_t Length = static_cast<int64_t>(Size - 3);
  void *State = nullptr;
  for (int Row = 0; Row < 64 && TIFFLZWDecodeRow(Body, Length, Width, State); ++Row) {
  }
  TIFFLZWDecodeRow(nullptr, 0, 0, State);
  std::vector<uint8_t> Row(static_cast<size_t>((Width + 7) / 8)), Ref(Row.size(), 0xFF);
  int64_t Bit = 0, Byte = 0, Bit2 = 0;
  for (int Y = 0; Y < 64; ++Y) {
    if (Byte < Length)
      Byte += DecodeMHRow(Body + Byte, Length - Byte, Row.data(), Width);
    Bit = DecodeFaxRow1D(Body, Length, Bit, Row.data(), Width, EOLs);
    Bit2 = DecodeFaxRow2D(Body, Length, Bit2, Row.data(), Ref.data(), Width, EOLs);
  }
  TPxImagingAnnot Annot;
  Annot.LoadFromTagData(Data, static_cast<int64_t>(Size));
  Annot.SaveToTagData();
}

} // namespace

namespace {

// Language files: the parser, then the texts applied to a small window named as in the file.
void FuzzLanguageFile(const uint8_t *Data, size_t Size) {
  TLanguageFile File;
  int Line = 0;
  QString Reason;
  const QByteArray Bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(Data), static_cast<qsizetype>(Size));
  if (!ParseLanguageText(Bytes, File, Line, Reason) || File.Entries.empty())
    return;
  QObject Form;
  Form.setObjectName(File.Entries.front().Form);
  QObject Child(&Form);
  Child.setObjectName(File.Entries.front().Component);
  ApplyLanguageFile(File, &Form);
}

// Lists of files as drops and the clipboard bring them.
void FuzzFileLists(const uint8_t *Data, size_t Size) {
  const QByteArray Bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(Data), static_cast<qsizetype>(Size));
  ParseUriList(Bytes);
  TFileList List;
  ParseGnomeCopiedFiles(Bytes, List);
}

// A thumbnail database in memory: the cache's open, its settings row, a folder's slot and the
// rows and pictures of the first cache tables.
void FuzzThumbDatabase(const uint8_t *Data, size_t Size) {
  if (Size < 6 || std::memcmp(Data, "MiniDB", 6) != 0)
    return;
  QByteArray Bytes(reinterpret_cast<const char *>(Data), static_cast<qsizetype>(Size));
  QBuffer Device(&Bytes);
  Device.open(QIODevice::ReadWrite);
  const QString Name = RegisterMemoryMedium(&Device);
  {
    TThumbCache Cache(mtMemory);
    Cache.Bind(Name);
    Cache.ReadDBSettings();
    Cache.CountCachedFolders();
    Cache.AssignFolderSlot(QStringLiteral("/fuzz/folder/"));
    for (int Slot : {0, 1, 2}) {
      if (!Cache.OpenCacheTable(Slot))
        continue;
      try {
        TMiniTable *T = Cache.CacheDB;
        T->SetIndexName(QStringLiteral("IDX_ItemNO"));
        int Rows = 0;
        for (T->First(); !T->Eof() && Rows < 64; T->Next(), ++Rows) {
          TCacheRow Row;
          TThumbCache::ReadCacheRow(T, Row);
          TPxBitmap Picture;
          TThumbMaker::LoadJpegBlob(TThumbCache::ReadCacheBlob(T), Picture);
        }
      } catch (...) {
      }
    }
    Cache.CloseAll();
  }
  UnregisterMemoryMedium(Name);
}

// The custom order file: the lines and a lookup of each, then the merge with a listed order.
void FuzzCustomOrder(const uint8_t *Data, size_t Size) {
  TCustomOrder Order;
  const QByteArray Bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(Data), static_cast<qsizetype>(Size));
  if (!Order.Parse(Bytes))
    return;
  for (const QString &N : Order.Names()) {
    Order.IndexOf(N.toUpper());
    if (Order.IndexOf(N) < 0) // every line finds itself
      std::abort();
  }
  const QStringList Listed = Order.Names().mid(0, Order.Count() / 2);
  MergeCustomOrder(Listed, Order.Names(), [](const QString &N) { return N.size() % 2 == 0; });
}

// The folder history file's reader: no empty line and no NUL ever comes back.
void FuzzHistoryFile(const uint8_t *Data, size_t Size) {
  const QStringList Lines = TMyFolderListComboBox::ParseHistoryLines(
      QByteArray(reinterpret_cast<const char *>(Data), static_cast<qsizetype>(Size)));
  for (const QString &L : Lines)
    if (L.isEmpty() || L.contains(QChar(0)) || L.contains(u'\n') || L.contains(u'\r'))
      std::abort();
}

} // namespace

namespace {

// mimeapps.list files and the association backup ("mime=value" lines): reading every type the
// program associates, then the edits the association routines make.
void FuzzMimeApps(const uint8_t *Data, size_t Size) {
  TMimeAppsFile F(QByteArray(reinterpret_cast<const char *>(Data), static_cast<qsizetype>(Size)));
  const QString Default = QStringLiteral("Default Applications"), Added = QStringLiteral("Added Associations");
  for (const QString &Mime : AssociationMimeTypes()) {
    F.Value(QString(), Mime);
    F.List(Default, Mime);
  }
  const QString Jpeg = QStringLiteral("image/jpeg"), Dir = QStringLiteral("inode/directory");
  F.SetValue(QString(), Jpeg, F.Value(Default, Jpeg));
  F.SetValue(Default, Jpeg, QStringLiteral("tallowick.desktop;"));
  F.AddToList(Added, Dir, QStringLiteral("tallowick-folder.desktop"));
  F.RemoveFromList(Added, Dir, QStringLiteral("tallowick-folder.desktop"));
  F.RemoveKey(Default, Jpeg);
  TMimeAppsFile(F.Text()).List(Default, Jpeg);
}

} // namespace

namespace {

// The JFIF density patch: only the units byte and the two densities of an APP0 "JFIF" header
// right after SOI may change, and only where there is one.
void FuzzJfifDensity(const uint8_t *Data, size_t Size) {
  const QByteArray Bytes(reinterpret_cast<const char *>(Data), static_cast<qsizetype>(Size));
  QByteArray Patched = Bytes;
  const int X = Size > 20 ? Data[19] << 10 : 0, Y = Size > 21 ? Data[20] - 128 : 0;
  const bool Ok = PatchJfifDensity(Patched, X, Y);
  const bool Header = Size >= 18 && Data[0] == 0xFF && Data[1] == 0xD8 && Data[2] == 0xFF && Data[3] == 0xE0 &&
                      ((Data[4] << 8) | Data[5]) >= 16 && std::memcmp(Data + 6, "JFIF\0", 5) == 0;
  if (Ok != Header || Patched.size() != Bytes.size())
    std::abort();
  for (qsizetype I = 0; I < Bytes.size(); ++I)
    if (Patched[I] != Bytes[I] && (!Ok || I < 13 || I > 17))
      std::abort();
  if (Ok && (Patched[13] != 1 || (uint8_t(Patched[14]) << 8 | uint8_t(Patched[15])) == 0 ||
             (uint8_t(Patched[16]) << 8 | uint8_t(Patched[17])) == 0))
    std::abort();
}

// The JPEG comment walk: read the comment, then remove it and write one in its place.
void FuzzJpegComment(const uint8_t *Data, size_t Size) {
  const QByteArray In = QByteArray::fromRawData(reinterpret_cast<const char *>(Data), qsizetype(Size));
  JpegCommentText(JpegFindComment(In));
  QByteArray Out;
  if (JpegReplaceComment(In, QByteArray(), Out) == TJpegCommentResult::Ok && !JpegFindComment(Out).isEmpty())
    std::abort();
  if (JpegReplaceComment(In, QByteArrayLiteral("comment"), Out) == TJpegCommentResult::Ok &&
      JpegFindComment(Out) != "comment")
    std::abort();
}

} // namespace

namespace {

// The web address splitter and the URL made from it (nothing is requested).
void FuzzWebAddress(const uint8_t *Data, size_t Size) {
  const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(Data), static_cast<qsizetype>(Size));
  for (const QString &Address : {Text, QStringLiteral("http://") + Text, QStringLiteral("https://") + Text}) {
    THttpAddress A;
    if (SplitHttpAddress(Address, A) == THttpAddressKind::Ok)
      HttpAddressUrl(A);
  }
}

} // namespace

void TwFuzzOneInput(const uint8_t *Data, size_t Size) {
  FuzzWebAddress(Data, Size);
  FuzzJpegComment(Data, Size);
  FuzzJfifDensity(Data, Size);
  FuzzLanguageFile(Data, Size);
  FuzzMimeApps(Data, Size);
  FuzzCustomOrder(Data, Size);
  FuzzHistoryFile(Data, Size);
  FuzzFileLists(Data, Size);
  FuzzTiffCodecs(Data, Size);
  FuzzThumbDatabase(Data, Size);
  FuzzOptionFile(Data, Size);
  FuzzSheetOptions(Data, Size);
  FuzzSlideshowProgram(Data, Size);
  FuzzPaperList(Data, Size);
  FuzzCameraName(Data, Size);
  FuzzZipDirectory(Data, Size);
  TMemoryStream S;
  S.WriteBuffer(Data, static_cast<int64_t>(Size));
  TImgIO Loaded;
  try {
    S.SetPosition(0);
    Loaded.ParamsFromStream(&S);
    S.SetPosition(0);
    Loaded.LoadFromStream(&S);
  } catch (...) {
    // The dispatch swallows reader errors; anything else is still a clean failure here.
  }
  // The viewer's reduced reads: half and quarter scale, and the scale chosen from a wanted size.
  for (const uint8_t Scale : {2, 3, 0}) {
    try {
      TImgIO IO;
      IO.IOParams()->JPEG_SCALE = Scale;
      IO.IOParams()->WIDTH = 100;
      IO.IOParams()->HEIGHT = 75;
      S.SetPosition(0);
      IO.LoadFromStream(&S);
    } catch (...) {
    }
  }
  FuzzGif(Data, Size);
  // WBMP has no content test, PSD no engine type: both are fed directly.
  try {
    TImgIO IO;
    S.SetPosition(0);
    IO.LoadFromStreamFormat(&S, ioWBMP);
  } catch (...) {
  }
  try {
    TPSDGraphic Psd;
    S.SetPosition(0);
    Psd.LoadFromStream(&S);
  } catch (...) {
  }
  // The camera-RAW unit: the CRW walkers and the built-in stubs.
  try {
    TIOParamsVals P;
    TPxBitmap B;
    S.SetPosition(0);
    ReadCRWInfo(&S, P);
    LoadCRWPreviewJpeg(&B, &S);
    S.SetPosition(0);
    if (IsCameraRawStream(&S))
      std::abort();
    std::atomic<bool> Abort{false};
    TIOProgressState Progress;
    Progress.Aborting = &Abort;
    ReadCameraRawStream(&S, &B, P, false, Progress);
  } catch (...) {
  }
  // The vector layer's object stream (no registry entry: fed directly).
  try {
    TPxvContent Vect;
    S.SetPosition(0);
    ReadPxvStream(&S, Vect, DefaultVectFont());
  } catch (...) {
  }
  // The metadata reader, then the viewer's EXIF texts over what both readers found.
  exiftexts::TExifFileValues FileValues;
  try {
    TimgData Meta;
    S.SetPosition(0);
    if (!Meta.ReadJpegSections(&S)) {
      S.SetPosition(0);
      Meta.ReadTiff(&S);
    }
    exiftexts::ExifFileValuesOf(Meta, FileValues);
  } catch (...) {
  }
  try {
    TIOParamsVals &P = *Loaded.IOParams();
    exiftexts::ExifGridRows(P, &FileValues);
    exiftexts::ExifSummaryText(P, QStringList{QStringLiteral("Make")}, false, &FileValues);
  } catch (...) {
  }
  // Metafiles go through their converters from a file, drawn small so lying headers cost nothing.
  if (TMetafile::ReadHeader(QByteArray::fromRawData(reinterpret_cast<const char *>(Data),
                                                    static_cast<qsizetype>(std::min<size_t>(Size, 64))))
          .Valid) {
    QTemporaryFile F;
    if (F.open() && F.write(reinterpret_cast<const char *>(Data), static_cast<qint64>(Size)) == qint64(Size)) {
      F.close();
      try {
        TImgIO IO;
        IO.ImportMetafile(F.fileName(), 64, 64, true);
      } catch (...) {
      }
    }
  }
}
