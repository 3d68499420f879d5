/*
 * Keeps texts with their object pointers in one vector and builds searching, sorting, name=value
 * access and text conversion on it. Edits are bracketed by Changing and Changed, which stay silent
 * while an update count is open, so bulk loads end in a single OnChange. A sorted list depends on
 * its order matching CompareStrings: AddObject asks Find for the place, and SetStrings and
 * InsertObject refuse to work on it. The text setters clear the list and refill it through Add, so
 * sorting and duplicate rules apply to loaded lines too.
 */
#include "StringList.h"

#include <algorithm>

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>

#include "Exceptions.h"

const QString &TStringList::Strings(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].S;
}

void TStringList::SetStrings(int Index, const QString &S) {
  if (FSorted)
    throw EListError(QStringLiteral("Operation not allowed on sorted list"));
  CheckIndex(Index);
  // The checks come before the notification, so a rejected call raises no event.
  Changing();
  FItems[static_cast<size_t>(Index)].S = S;
  Changed();
}

void *TStringList::Objects(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].Obj;
}

void TStringList::SetObjects(int Index, void *Obj) {
  CheckIndex(Index);
  Changing();
  FItems[static_cast<size_t>(Index)].Obj = Obj;
  Changed();
}

int TStringList::AddObject(const QString &S, void *Obj) {
  // An unsorted list appends at Count. On a sorted one Find overwrites Index even when it fails,
  // leaving the insert position: adding "b" to "a", "c" gives 1.
  int Index = Count();
  if (FSorted && Find(S, Index)) {
    // The existing line keeps its own object; the Obj passed in is dropped.
    if (FDuplicates == dupIgnore)
      return Index;
    if (FDuplicates == dupError)
      throw EListError(QStringLiteral("String list does not allow duplicates"));
  }
  Changing();
  FItems.insert(FItems.begin() + Index, Item{S, Obj});
  Changed();
  return Index;
}

void TStringList::AddStrings(const TStringList &Other) {
  BeginUpdate();
  for (int I = 0; I < Other.Count(); ++I)
    AddObject(Other.Strings(I), Other.Objects(I));
  EndUpdate();
}

void TStringList::InsertObject(int Index, const QString &S, void *Obj) {
  if (FSorted)
    throw EListError(QStringLiteral("Operation not allowed on sorted list"));
  // Index equal to Count is valid and appends.
  if (Index < 0 || Index > Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  Changing();
  FItems.insert(FItems.begin() + Index, Item{S, Obj});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list raises no events.
  if (FItems.empty())
    return;
  Changing();
  FItems.clear();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex)
    return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  Changing();
  Item It = FItems[static_cast<size_t>(CurIndex)];
  FItems.erase(FItems.begin() + CurIndex);
  // NewIndex counts positions after the removal, so the item ends up exactly there: moving 0 to 2
  // in a, b, c gives b, c, a.
  FItems.insert(FItems.begin() + NewIndex, It);
  Changed();
}

void TStringList::Assign(const TStringList &Other) {
  if (&Other == this)
    return;
  // Content and settings are copied together, so a sorted source arrives with the order and case
  // rule that belong to it. The event handlers and the update count stay those of this list.
  Changing();
  FItems = Other.FItems;
  FSorted = Other.FSorted;
  FDuplicates = Other.FDuplicates;
  FCaseSensitive = Other.FCaseSensitive;
  FNameValueSeparator = Other.FNameValueSeparator;
  FDelimiter = Other.FDelimiter;
  FQuoteChar = Other.FQuoteChar;
  FStrictDelimiter = Other.FStrictDelimiter;
  Changed();
}

int TStringList::IndexOf(const QString &S) const {
  if (FSorted) {
    int Index = 0;
    return Find(S, Index) ? Index : -1;
  }
  for (int I = 0; I < Count(); ++I)
    if (CompareStrings(FItems[static_cast<size_t>(I)].S, S) == 0)
      return I;
  return -1;
}

int TStringList::IndexOfObject(void *Obj) const {
  for (int I = 0; I < Count(); ++I)
    if (FItems[static_cast<size_t>(I)].Obj == Obj)
      return I;
  return -1;
}

// Scans from the start even when the list is sorted, since the order is that of whole lines and
// not of names. Lines without a separator are passed over.
int TStringList::IndexOfName(const QString &Name) const {
  for (int I = 0; I < Count(); ++I) {
    const QString &S = FItems[static_cast<size_t>(I)].S;
    const int P = S.indexOf(FNameValueSeparator);
    if (P >= 0 && CompareStrings(S.left(P), Name) == 0)
      return I;
  }
  return -1;
}

// Narrows L..H until they cross; L then stands at the first line not less than S, which is where S
// would be inserted. It relies on the lines being in CompareStrings order.
bool TStringList::Find(const QString &S, int &Index) const {
  bool Result = false;
  int L = 0;
  int H = Count() - 1;
  while (L <= H) {
    const int I = (L + H) / 2;
    const int C = CompareStrings(FItems[static_cast<size_t>(I)].S, S);
    if (C < 0) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == 0) {
        Result = true;
        if (FDuplicates != dupAccept)
          L = I;
      }
    }
  }
  Index = L;
  return Result;
}

void TStringList::SetSorted(bool Value) {
  if (Value == FSorted)
    return;
  // Existing equal lines are all kept; the duplicate rule is applied by AddObject. Turning sorting
  // off leaves the order as it is.
  if (Value)
    Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive)
    return;
  FCaseSensitive = Value;
  // The order was made under the other case rule, and binary search would miss lines unless it is
  // rebuilt.
  if (FSorted)
    Sort();
}

void TStringList::Sort() {
  CustomSort([](TStringList *L, int A, int B) { return L->CompareStrings(L->Strings(A), L->Strings(B)); });
}

void TStringList::CustomSort(const TCompare &Compare) {
  if (Count() < 2)
    return;
  Changing();
  // Sort a permutation so that the comparator sees the list's own indexes.
  std::vector<Item> Old = FItems;
  std::vector<int> Order(Old.size());
  for (size_t I = 0; I < Order.size(); ++I)
    Order[I] = static_cast<int>(I);
  // FItems stays untouched while the comparator runs, so the indexes it receives remain valid. The
  // stable sort keeps lines that compare equal in their former order.
  std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) { return Compare(this, A, B) < 0; });
  for (size_t I = 0; I < Order.size(); ++I)
    FItems[I] = Old[static_cast<size_t>(Order[I])];
  Changed();
}

QString TStringList::Names(int Index) const {
  const QString &S = Strings(Index);
  const int P = S.indexOf(FNameValueSeparator);
  return P >= 0 ? S.left(P) : QString();
}

QString TStringList::ValueFromIndex(int Index) const {
  const QString &S = Strings(Index);
  // The first separator divides the line, so "a=b=c" has the name "a" and the value "b=c".
  const int P = S.indexOf(FNameValueSeparator);
  return P >= 0 ? S.mid(P + 1) : QString();
}

QString TStringList::Values(const QString &Name) const {
  const int I = IndexOfName(Name);
  return I >= 0 ? ValueFromIndex(I) : QString();
}

void TStringList::SetValues(const QString &Name, const QString &Value) {
  int I = IndexOfName(Name);
  if (Value.isEmpty()) {
    if (I >= 0)
      Delete(I);
    return;
  }
  const QString Line = Name + FNameValueSeparator + Value;
  if (I < 0) {
    Add(Line);
  } else if (FSorted) {
    // A changed value can alter the line's place in the order, so it is removed and added again,
    // which gives it a null object. The unsorted branch below replaces the text and keeps the
    // object.
    Delete(I);
    Add(Line);
  } else {
    SetStrings(I, Line);
  }
}

QString TStringList::Text() const {
  QString R;
  for (const Item &It : FItems) {
    R += It.S;
    // The last line gets its CR LF too; SetText does not turn that ending into an extra empty
    // line.
    R += QStringLiteral("\r\n");
  }
  return R;
}

void TStringList::SetText(const QString &Value) {
  BeginUpdate();
  Clear();
  const int N = static_cast<int>(Value.size());
  int Start = 0;
  int I = 0;
  while (I < N) {
    const QChar C = Value[I];
    // CR, LF and CR LF each end one line: "a", CR LF, CR LF, "b" gives "a", an empty line and "b".
    if (C == u'\r' || C == u'\n') {
      Add(Value.mid(Start, I - Start));
      if (C == u'\r' && I + 1 < N && Value[I + 1] == u'\n')
        ++I;
      Start = I + 1;
    }
    ++I;
  }
  // Text after the last line break is a line of its own; when the break ends the text nothing is
  // added.
  if (Start < N)
    Add(Value.mid(Start));
  EndUpdate();
}

QString TStringList::QuotedText(const QString &S) const {
  bool Needs = false;
  for (QChar C : S) {
    // Unless the delimiter is strict, ParseDelimited also splits at blanks, so a text holding one
    // must be quoted to come back whole.
    if (C == FQuoteChar || C == FDelimiter || (!FStrictDelimiter && C.unicode() <= u' ')) {
      Needs = true;
      break;
    }
  }
  if (!Needs)
    return S;
  QString R(FQuoteChar);
  for (QChar C : S) {
    R += C;
    // A quote inside is doubled: a"b is written as "a""b".
    if (C == FQuoteChar)
      R += C;
  }
  R += FQuoteChar;
  return R;
}

QString TStringList::DelimitedText() const {
  // One empty line is written as two quotes, because an empty result would read back as a list
  // with no lines.
  if (Count() == 1 && FItems[0].S.isEmpty())
    return QString(FQuoteChar) + FQuoteChar;
  QString R;
  for (int I = 0; I < Count(); ++I) {
    if (I > 0)
      R += FDelimiter;
    R += QuotedText(FItems[static_cast<size_t>(I)].S);
  }
  return R;
}

void TStringList::SetDelimitedText(const QString &Value) {
  ParseDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

QString TStringList::CommaText() const {
  // The temporary list has the default comma, double quote and non-strict splitting, so this
  // list's own settings do not matter and SetCommaText can read the result.
  TStringList Tmp;
  Tmp.FItems = FItems;
  return Tmp.DelimitedText();
}

void TStringList::SetCommaText(const QString &Value) { ParseDelimited(Value, u',', u'"', false); }

// Each pass reads one item, quoted or plain, then the blanks and at most one delimiter after it.
// Without Strict a blank alone also separates: "a b,c" gives three lines, with Strict two.
void TStringList::ParseDelimited(const QString &Value, QChar Delim, QChar Quote, bool Strict) {
  BeginUpdate();
  Clear();
  const int N = static_cast<int>(Value.size());
  // False throughout when Strict is set, so spaces around items then stay part of them.
  auto IsBlank = [&](int P) { return !Strict && P < N && Value[P].unicode() >= 1 && Value[P].unicode() <= u' '; };
  int P = 0;
  while (IsBlank(P))
    ++P;
  while (P < N) {
    QString S;
    if (Value[P] == Quote) {
      ++P;
      while (P < N) {
        if (Value[P] == Quote) {
          // Two quotes in a row stand for one in the text; a single one closes the item. A missing
          // closing quote lets the item run to the end.
          if (P + 1 < N && Value[P + 1] == Quote) {
            S += Quote;
            P += 2;
            continue;
          }
          ++P;
          break;
        }
        S += Value[P++];
      }
    } else {
      const int P1 = P;
      while (P < N && Value[P] != Delim && (Strict || Value[P].unicode() > u' '))
        ++P;
      S = Value.mid(P1, P - P1);
    }
    Add(S);
    while (IsBlank(P))
      ++P;
    if (P < N && Value[P] == Delim) {
      // A delimiter at the very end is followed by one more, empty item: "a," gives "a" and an
      // empty line.
      if (P + 1 >= N)
        Add(QString());
      do {
        ++P;
      } while (IsBlank(P));
    }
  }
  EndUpdate();
}

void TStringList::LoadFromFile(const QString &FileName) {
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, F.errorString()));
  QByteArray Data = F.readAll();
  // Removed before decoding, so the mark stays out of the Latin-1 fallback as well.
  if (Data.startsWith("\xEF\xBB\xBF"))
    Data.remove(0, 3);
  // Stateless makes a sequence cut off at the end of the data count as an error instead of being
  // held for a next call.
  auto Decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString Text = Decoder(Data);
  if (Decoder.hasError())
    Text = QString::fromLatin1(Data);
  SetText(Text);
}

void TStringList::SaveToFile(const QString &FileName) const {
  QSaveFile F(FileName);
  const QByteArray Data = Text().toUtf8();
  // Unbuffered: a short write shows before the commit.
  if (!F.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || F.write(Data) != Data.size() || !F.commit())
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, F.errorString()));
}

void TStringList::EndUpdate() {
  // Nested updates notify once, at the outermost end, whether or not a line changed. An extra
  // EndUpdate does nothing, as the count does not go below zero.
  if (FUpdateCount > 0 && --FUpdateCount == 0)
    Changed();
}

// Sorting, Find, IndexOf and name lookup share this comparison, so an override changes them
// together and must give a consistent order.
int TStringList::CompareStrings(const QString &S1, const QString &S2) const {
  return QString::compare(S1, S2, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void TStringList::Changing() {
  if (FUpdateCount == 0 && OnChanging)
    OnChanging(nullptr);
}

void TStringList::Changed() {
  if (FUpdateCount == 0 && OnChange)
    OnChange(nullptr);
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}
