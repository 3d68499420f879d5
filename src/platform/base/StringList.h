#pragma once
// An ordered list of texts, each with an optional object pointer, with the sorting, name=value
// and delimited-text behaviour the program relies on. Lines are joined with CR LF.

#include <functional>
#include <vector>

#include <QString>

#include "Events.h"

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
  using TCompare = std::function<int(TStringList *List, int Index1, int Index2)>;

  TStringList() = default;
  virtual ~TStringList() = default;
  TStringList(const TStringList &Other) { Assign(Other); }
  TStringList &operator=(const TStringList &Other) {
    Assign(Other);
    return *this;
  }

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError "List index out of bounds (%d)" outside 0..Count-1.
  const QString &Strings(int Index) const;
  void SetStrings(int Index, const QString &S);
  const QString &operator[](int Index) const { return Strings(Index); }
  void *Objects(int Index) const;
  void SetObjects(int Index, void *Obj);

  int Add(const QString &S) { return AddObject(S, nullptr); }
  int AddObject(const QString &S, void *Obj);
  void AddStrings(const TStringList &Other);
  void Insert(int Index, const QString &S) { InsertObject(Index, S, nullptr); }
  void InsertObject(int Index, const QString &S, void *Obj);
  void Delete(int Index);
  void Clear();
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  void Assign(const TStringList &Other);

  // Sorted lists answer by binary search, others by a linear scan; -1 when absent.
  int IndexOf(const QString &S) const;
  int IndexOfObject(void *Obj) const;
  int IndexOfName(const QString &Name) const;
  // Binary search of a sorted list: true when found; Index is the match or the insert position.
  bool Find(const QString &S, int &Index) const;

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  void Sort();
  void CustomSort(const TCompare &Compare);

  // name=value pairs
  QChar NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(QChar C) { FNameValueSeparator = C; }
  QString Names(int Index) const;
  QString ValueFromIndex(int Index) const;
  QString Values(const QString &Name) const;
  // An empty value removes the pair.
  void SetValues(const QString &Name, const QString &Value);

  // Whole-list texts
  QString Text() const;
  void SetText(const QString &Value);
  QString CommaText() const;
  void SetCommaText(const QString &Value);
  QChar Delimiter() const { return FDelimiter; }
  void SetDelimiter(QChar C) { FDelimiter = C; }
  QChar QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(QChar C) { FQuoteChar = C; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool B) { FStrictDelimiter = B; }
  QString DelimitedText() const;
  void SetDelimitedText(const QString &Value);

  // UTF-8 (a BOM is skipped; invalid UTF-8 reads as Latin-1). Raises EFOpenError.
  void LoadFromFile(const QString &FileName);
  // UTF-8 with CR LF, through a temporary file renamed over the target. Raises EFCreateError.
  void SaveToFile(const QString &FileName) const;

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual int CompareStrings(const QString &S1, const QString &S2) const;

private:
  struct Item {
    QString S;
    void *Obj = nullptr;
  };
  void Changing();
  void Changed();
  void CheckIndex(int Index) const;
  QString QuotedText(const QString &S) const;
  void ParseDelimited(const QString &Value, QChar Delim, QChar Quote, bool Strict);

  std::vector<Item> FItems;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  bool FCaseSensitive = false;
  QChar FNameValueSeparator = u'=';
  QChar FDelimiter = u',';
  QChar FQuoteChar = u'"';
  bool FStrictDelimiter = false;
  int FUpdateCount = 0;
};
