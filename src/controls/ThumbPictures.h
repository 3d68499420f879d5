#pragma once
// TThumbPictures: the decoded thumbnails of one file list, kept for the cells near the screen
// only. Items hold their picture's source (TMyMCThumbnail: JPEG bytes, a cache row, a shared
// picture); Picture decodes it when asked and keeps the result in a cache bounded by bytes,
// dropping the least recently used. A picture the cache database holds is read through Fetch,
// at once or later (then handed in by Supply). Every reader of an item's thumbnail goes through
// Picture. GUI thread.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

#include <QByteArray>

class TMyMCThumbnail;
class TPxBitmap;

class TThumbPictures {
public:
  // The bytes of the cache row RecNo: true with Jpeg filled (empty when the row cannot be read)
  // when they are there at once, false when they will come through Supply.
  using TFetch = std::function<bool(int32_t RecNo, QByteArray &Jpeg)>;

  TThumbPictures();
  ~TThumbPictures();
  TThumbPictures(const TThumbPictures &) = delete;
  TThumbPictures &operator=(const TThumbPictures &) = delete;

  // The smallest budget, whatever the screen (64 MB).
  int64_t Floor = int64_t(64) << 20;
  // A fixed budget in place of the others (tests); 0: none.
  int64_t Limit = 0;
  // The budget: Floor or four screens of CellBytes-sized pictures, whichever is more.
  void SetScreen(int CellsOnScreen, int64_t CellBytes);
  int64_t Budget() const;
  int64_t BytesUsed() const { return FUsed; }
  int Count() const { return static_cast<int>(FItems.size()); }
  void SetFetch(TFetch Fetch) { FFetch = std::move(Fetch); }
  // Told after a fetched picture arrived (the views repaint).
  std::function<void()> OnArrived;

  // R's picture, decoded now when it is not kept; null when R has none or its bytes are on
  // their way. Valid until the next call that changes the cache (Picture, Keep, Supply).
  TPxBitmap *Picture(const TMyMCThumbnail &R);
  // Whether R's picture is decoded and kept.
  bool Holds(const TMyMCThumbnail &R) const;
  // Keeps a picture already decoded for R's current source.
  void Keep(const TMyMCThumbnail &R, std::unique_ptr<TPxBitmap> Picture);
  // The bytes of cache row RecNo asked for through Fetch (empty: unreadable).
  void Supply(int32_t RecNo, const QByteArray &Jpeg);
  // Forgets every decoded picture and every pending fetch.
  void Clear();
  // Forgets the pending fetches only (their rows are gone).
  void DropPending() { FPending.clear(); }

  // Decodes a thumbnail JPEG into Target; false (Target untouched) when it cannot be read.
  static bool DecodeJpeg(const QByteArray &Jpeg, TPxBitmap &Target);
  // The 5 x 5 picture of an item whose stored picture cannot be read.
  static std::shared_ptr<const TPxBitmap> BlankPicture();

private:
  struct TEntry {
    uint64_t Key;
    std::unique_ptr<TPxBitmap> Picture;
    int64_t Bytes;
  };
  TPxBitmap *Insert(uint64_t Key, std::unique_ptr<TPxBitmap> Picture);
  void Trim();

  std::list<TEntry> FItems; // most recently used first
  std::unordered_map<uint64_t, std::list<TEntry>::iterator> FIndex;
  std::unordered_map<int32_t, uint64_t> FPending; // fetched row -> key
  int64_t FUsed = 0;
  int64_t FScreenBudget = 0;
  TFetch FFetch;
};
