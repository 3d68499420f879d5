/*
 * Decodes thumbnails on request and keeps them in a least-recently-used list within a byte budget.
 * Picture looks an item up by its ThumbKey and, on a miss, tries its JPEG bytes, its shared
 * picture and then its cache row. A row that is not at hand waits in FPending until Supply brings
 * the bytes. New pictures enter through Insert, which calls Trim. FItems, FIndex and FUsed have to
 * change together, since FIndex holds iterators into FItems.
 */
#include "ThumbPictures.h"

#include <algorithm>

#include <QImage>

#include "controls/MyMCThumbnail.h"
#include "controls/ThumbnailDelegate.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

TThumbPictures::TThumbPictures() = default;
TThumbPictures::~TThumbPictures() = default;

bool TThumbPictures::DecodeJpeg(const QByteArray &Jpeg, TPxBitmap &Target) {
  if (Jpeg.isEmpty())
    return false;
  try {
    TPxBitmap Work;
    TImgIO IO;
    IO.SetAttachedPxBitmap(&Work);
    IO.IOParams()->JPEG_SKIPMETADATA = true;
    TMemoryStream S;
    S.WriteBuffer(Jpeg.constData(), Jpeg.size());
    // Writing leaves the position at the end, so the stream is rewound before the loader reads it.
    S.Seek(0, 0);
    IO.LoadFromStreamJpeg(&S);
    const bool Ok = !IO.AbortFlag() && !Work.IsEmpty();
    IO.SetAttachedPxBitmap(nullptr);
    if (!Ok)
      return false;
    Target.Assign(&Work);
    return true;
  } catch (...) {
    return false;
  }
}

std::shared_ptr<const TPxBitmap> TThumbPictures::BlankPicture() {
  static const std::shared_ptr<const TPxBitmap> Blank = [] {
    auto B = std::make_shared<TPxBitmap>();
    B->Allocate(5, 5, pxRGB24);
    return B;
  }();
  return Blank;
}

void TThumbPictures::SetScreen(int CellsOnScreen, int64_t CellBytes) {
  // 40 cells of 57,600 bytes ask for 9,216,000 bytes, which is below the default Floor, so Budget
  // stays at 64 MB.
  FScreenBudget = 4 * int64_t(std::max(CellsOnScreen, 0)) * std::max<int64_t>(CellBytes, 0);
  Trim();
}

int64_t TThumbPictures::Budget() const {
  return Limit > 0 ? Limit : std::max(Floor, FScreenBudget);
}

bool TThumbPictures::Holds(const TMyMCThumbnail &R) const {
  return R.ThumbKey != 0 && FIndex.count(R.ThumbKey) > 0;
}

TPxBitmap *TThumbPictures::Picture(const TMyMCThumbnail &R) {
  if (R.ThumbKey == 0)
    return nullptr;
  if (const auto It = FIndex.find(R.ThumbKey); It != FIndex.end()) {
    // Splicing moves the node without invalidating its iterator, so FIndex needs no update.
    FItems.splice(FItems.begin(), FItems, It->second);
    return FItems.front().Picture.get();
  }
  auto Picture = std::make_unique<TPxBitmap>();
  if (!R.ThumbJpeg.isEmpty()) {
    if (!DecodeJpeg(R.ThumbJpeg, *Picture))
      Picture->Assign(const_cast<TPxBitmap *>(BlankPicture().get()));
  } else if (R.ThumbShared) {
    Picture->Assign(const_cast<TPxBitmap *>(R.ThumbShared.get()));
  } else if (R.ThumbRecNo >= 0) {
    // A row already asked for is not fetched again by each repaint that comes before Supply.
    if (FPending.count(R.ThumbRecNo) > 0)
      return nullptr;
    QByteArray Jpeg;
    if (!FFetch) {
      return nullptr;
    }
    if (!FFetch(R.ThumbRecNo, Jpeg)) {
      FPending[R.ThumbRecNo] = R.ThumbKey;
      return nullptr;
    }
    if (!DecodeJpeg(Jpeg, *Picture))
      Picture->Assign(const_cast<TPxBitmap *>(BlankPicture().get()));
  } else {
    return nullptr;
  }
  return Insert(R.ThumbKey, std::move(Picture));
}

void TThumbPictures::Keep(const TMyMCThumbnail &R, std::unique_ptr<TPxBitmap> Picture) {
  if (R.ThumbKey != 0 && Picture && !Picture->IsEmpty())
    Insert(R.ThumbKey, std::move(Picture));
}

void TThumbPictures::Supply(int32_t RecNo, const QByteArray &Jpeg) {
  const auto It = FPending.find(RecNo);
  if (It == FPending.end())
    return;
  const uint64_t Key = It->second;
  // The row leaves FPending and its picture is inserted before OnArrived runs, so a repaint
  // started there finds the picture.
  FPending.erase(It);
  auto Picture = std::make_unique<TPxBitmap>();
  if (!DecodeJpeg(Jpeg, *Picture))
    Picture->Assign(const_cast<TPxBitmap *>(BlankPicture().get()));
  Insert(Key, std::move(Picture));
  if (OnArrived)
    OnArrived();
}

void TThumbPictures::Clear() {
  FItems.clear();
  FIndex.clear();
  FPending.clear();
  FUsed = 0;
}

TPxBitmap *TThumbPictures::Insert(uint64_t Key, std::unique_ptr<TPxBitmap> Picture) {
  if (const auto It = FIndex.find(Key); It != FIndex.end()) {
    // A picture kept again under the same key replaces the old one, whose bytes are taken off
    // first so they are not counted twice.
    FUsed -= It->second->Bytes;
    FItems.erase(It->second);
    FIndex.erase(It);
  }
  // Drawn as a platform image from now on, so that paints convert nothing.
  const int64_t Bytes = ThumbnailImage(*Picture).sizeInBytes() + int64_t(sizeof(TPxBitmap));
  FItems.push_front({Key, std::move(Picture), Bytes});
  FIndex[Key] = FItems.begin();
  FUsed += Bytes;
  TPxBitmap *Result = FItems.front().Picture.get();
  Trim();
  return Result;
}

void TThumbPictures::Trim() {
  // The newest picture always stays, whatever the budget.
  while (FUsed > Budget() && FItems.size() > 1) {
    TEntry &Old = FItems.back();
    FUsed -= Old.Bytes;
    FIndex.erase(Old.Key);
    FItems.pop_back();
  }
}
