#pragma once
// TListTags: the tags of the open folder. Owns the marks changed while the thumbnail thread works
// (pending for their folder's cache table until it is done), the tagged count and its panel, and
// the tag button with the tagging layout. Calls the thumbnail cache (the cache table's "isTag"
// marks, the thread's state) and the list (records, repaint, the tagged-only refill).

#include <QHash>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QString>

class QObject;
class TFrameRooms;
class TFileListView;
struct TMyMCThumbnail;

class TListTags {
public:
  explicit TListTags(TFrameRooms &R);

  // ---- Hot spot and marks
  // The item whose tag hot spot holds Point (list viewport coordinates); -1 none.
  int TagHotspotItemAt(const QPoint &Point) const;
  void DrawTagBox(TFileListView *List, int Index, bool Tagged);
  void ToggleTagAt(int Index);
  bool IsItemTagged(int Index) const;
  // Sets the marks of Rows' files to Value in the open folder's cache table; the records take
  // what was stored.
  void WriteTagsToCache(const QList<int> &Rows, bool Value);
  void SaveTagsToCache();
  void CountTagged(bool UpdatePanel);
  void UpdateTaggedCountPanel();
  // Keeps the folder's tagged names as pending marks, so that emptying its cache table (a
  // complete refresh) loses no tag; call before the table is emptied.
  void KeepTagsPending(const QString &Folder);
  // The pending mark of a record of FTagFolder, else Stored.
  bool PendingTagOr(const TMyMCThumbnail &Rec, bool Stored) const;
  // Names (tagged in Folder's cache table) with the pending marks of Folder applied.
  void ApplyPendingTags(const QString &Folder, QSet<QString> &Names) const;
  // Writes the pending marks into FTagFolder's table before the list is cleared for Folder;
  // marks whose rows are missing stay pending only when Folder is FTagFolder.
  void FlushPendingTags(const QString &Folder);
  // Sets Rows' marks to Value by one of the two roads, then recounts; RepaintList repaints the
  // whole list rather than each changed cell.
  void ChangeTags(const QList<int> &Rows, bool Value, bool RepaintList);
  // Marks wait to be written.
  bool TagsDirty() const { return FTagsDirty; }
  // The tagged files of the list, as last counted.
  int TaggedCount() const { return FTaggedCount; }
  // The list was filled or refreshed: Count of its files are tagged.
  void SetTaggedCount(int Count) { FTaggedCount = Count; }

  // ---- Commands
  // The mouse at GlobalPos (the button's message) over a tag hot spot; ButtonDown toggles it.
  bool ToggleTagUnderCursor(bool ButtonDown, QPoint GlobalPos);
  void ToggleTagOfShownImage();
  void TagUntagSelected();
  void UntagAll();
  void SelectTagged(bool Tagged);
  void BntTagClick(QObject *Sender);
  // The tag button's glyph: a tag box filled with the setting TagColor.
  void PaintTagButtonGlyph();
  void ApplyTaggingLayout();

private:
  TFrameRooms &R;
  // Marks changed while the thumbnail thread works wait here (exact name -> mark) for
  // FTagFolder's table; FTagsDirty while any wait.
  bool FTagsDirty = false;
  QString FTagFolder;
  QHash<QString, bool> FPendingTags;
  int FTaggedCount = 0;
};
