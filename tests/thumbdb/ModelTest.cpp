// Random appends, updates and deletes compared with a model in memory after every reopen: every
// index order, every field, auto-increment numbers, and failed unique checks.

#include <map>
#include <random>

#include <gtest/gtest.h>

#include "MiniDBTestUtils.h"

using namespace dbtest;

namespace {

// What the model expects of one row. The ID is left out because it is the key of Model::Rows, and
// the day is a whole number so that it compares exactly.
struct TRow {
  int Code = 0;
  QString Name;
  double Score = 0;
  int Day = 0; // days after 2000-01-01
  QString Note;
};

// TDateTime counts in days, so adding a number moves the date: the largest day drawn here, 59,
// gives 2000-02-29.
TDateTime DayValue(int Day) {
  return EncodeDate(2000, 1, 1) + Day;
}

class Model {
public:
  // Keyed by ID, so the first entry is the oldest row still alive.
  std::map<int, TRow> Rows;

  // Key comparators of the indexes, by name.
  static int Cmp(const QString &Index, const TRow &A, const TRow &B) {
    // Gives -1, 0 or 1, so the result can be negated for the descending index: scores 2 and 1
    // compare as 1 here and as -1 for dScore.
    auto S = [](auto X, auto Y) { return X < Y ? -1 : Y < X ? 1 : 0; };
    if (Index == "uCode")
      return S(A.Code, B.Code);
    if (Index == "ciName") {
      const int C = A.Name.compare(B.Name, Qt::CaseInsensitive);
      return C < 0 ? -1 : C > 0 ? 1 : 0;
    }
    if (Index == "dScore")
      return -S(A.Score, B.Score);
    // Reached for dayNote: the day decides, and the note only breaks ties.
    const int C = S(A.Day, B.Day);
    if (C != 0)
      return C;
    const int N = A.Note.compare(B.Note);
    return N < 0 ? -1 : N > 0 ? 1 : 0;
  }
};

} // namespace

TEST(Model, RandomChangesMatchTheModelAfterEachReopen) {
  twtest::TempDir Dir;
  const QString Path = Dir.file("m.db");
  MakeDatabase(Path, "M",
               {MakeFieldItem("ID", ftAutoInc, 0, 0), MakeFieldItem("code", ftInteger, 0, 0),
                MakeFieldItem("name", ftString, 40, 0), MakeFieldItem("score", ftFloat, 0, 0),
                MakeFieldItem("day", ftDate, 0, 0), MakeFieldItem("note", ftMemo, 0, 0)});
  {
    TMiniDatabase Db;
    Db.SetDatabaseName(Path);
    // All indexes are created while the table is empty, so every entry in them comes from the
    // changes made below.
    ASSERT_TRUE(Db.CreateIndex("M", "uCode", {"code"}, tiUnique));
    ASSERT_TRUE(Db.CreateIndex("M", "ciName", {"name"}, tiCaseInsensitive));
    ASSERT_TRUE(Db.CreateIndex("M", "dScore", {"score"}, tiDescending));
    ASSERT_TRUE(Db.CreateIndex("M", "dayNote", {"day", "note"}, {}));
  }
  // A fixed seed with a plain remainder gives the same sequence on every platform, which the
  // standard distributions do not promise. N must be above zero.
  std::mt19937 Rng(12345);
  auto Rand = [&](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
  auto RandomText = [&](int MaxLen, const char *Letters) {
    QString S;
    const int L = Rand(MaxLen + 1);
    for (int I = 0; I < L; ++I)
      S += QLatin1Char(Letters[Rand(static_cast<int>(std::strlen(Letters)))]);
    return S;
  };
  Model M;
  int NextCode = 0;
  int LastId = 0;
  auto NewRow = [&] {
    TRow R;
    // Rises by 1 to 5 for each new row, so a code is never drawn twice and the unique index is
    // violated only where the test means to.
    R.Code = NextCode += 1 + Rand(5);
    // Few letters and short lengths, empty included, produce many names that are equal or differ
    // only in case.
    R.Name = RandomText(6, "abAB");
    // The small share of the code keeps two equal draws from giving equal scores.
    R.Score = Rand(1000000) / 7.0 + NextCode * 1e-9;
    R.Day = Rand(60);
    R.Note = RandomText(90, "xyz");
    return R;
  };
  auto Fill = [](TMiniTable &T, const TRow &R) {
    T.FieldByName("code")->SetAsInteger(R.Code);
    T.FieldByName("name")->SetAsString(R.Name);
    T.FieldByName("score")->SetAsFloat(R.Score);
    T.FieldByName("day")->SetAsDateTime(DayValue(R.Day));
    T.FieldByName("note")->SetAsString(R.Note);
  };

  const int Rounds = 4;
  for (int Round = 0; Round < Rounds; ++Round) {
    TMiniTable T;
    T.SetDatabaseName(Path);
    T.SetTableName("M");
    T.Open();
    for (int Op = 0; Op < 380; ++Op) {
      // Below 20 rows it always appends, so updates and deletes find a row to work on. After that,
      // 7 in 10 steps append, 2 update and 1 deletes.
      const int Kind = M.Rows.size() < 20 ? 0 : Rand(10);
      if (Kind < 7) { // append
        const TRow R = NewRow();
        T.Append();
        Fill(T, R);
        T.Post();
        const int Id = T.FieldByName("ID")->AsInteger();
        // LastId runs on across rounds and deletions, so numbers are neither reused nor restarted
        // after a reopen. A refused append at the end of a round must not use one up either.
        ASSERT_EQ(Id, ++LastId);
        M.Rows[Id] = R;
      } else {
        auto It = M.Rows.begin();
        std::advance(It, Rand(static_cast<int>(M.Rows.size())));
        ASSERT_TRUE(T.Locate("ID", It->first, {}));
        if (Kind < 9) { // update
          TRow R = NewRow();
          if (Rand(2))
            R.Code = It->second.Code; // keeps its own unique key
          T.Edit();
          Fill(T, R);
          T.Post();
          It->second = R;
        } else {
          T.Delete();
          M.Rows.erase(It);
        }
      }
    }
    // A duplicate unique key changes nothing on disk.
    T.Database()->FlushFile();
    const QByteArray Before = twtest::ReadFile(Path);
    T.Append();
    Fill(T, M.Rows.begin()->second);
    EXPECT_EQ(ErrorOf([&] { T.Post(); }),
              QStringLiteral("Invalid unique field value '%1'").arg(M.Rows.begin()->second.Code));
    T.Cancel();
    EXPECT_EQ(twtest::ReadFile(Path), Before);
    T.Close();

    // Reopen and compare every order with the model.
    TMiniTable R;
    R.SetDatabaseName(Path);
    R.SetTableName("M");
    R.Open();
    for (const QString Index : {"", "uCode", "ciName", "dScore", "dayNote"}) {
      R.SetIndexName(Index);
      std::map<int, TRow> Seen;
      TRow Prev;
      bool First = true;
      for (R.First(); !R.Eof(); R.Next()) {
        const int Id = R.FieldByName("ID")->AsInteger();
        const auto It = M.Rows.find(Id);
        ASSERT_NE(It, M.Rows.end()) << Id;
        const TRow &E = It->second;
        TRow Got;
        Got.Code = R.FieldByName("code")->AsInteger();
        Got.Name = R.FieldByName("name")->AsString();
        Got.Score = R.FieldByName("score")->AsFloat();
        Got.Day = static_cast<int>(R.FieldByName("day")->AsDateTime() - DayValue(0));
        Got.Note = R.FieldByName("note")->AsString();
        ASSERT_EQ(Got.Code, E.Code);
        ASSERT_EQ(Got.Name, E.Name);
        ASSERT_EQ(Got.Score, E.Score);
        ASSERT_EQ(Got.Day, E.Day);
        ASSERT_EQ(Got.Note, E.Note);
        if (Index.isEmpty()) {
          // IDs only grow, so without an index each one must exceed the largest seen so far, even
          // after deletions.
          ASSERT_TRUE(First || Seen.rbegin()->first < Id) << "physical order follows the IDs";
        } else if (!First) {
          // Equal keys are allowed, as names and day and note pairs may repeat.
          ASSERT_LE(Model::Cmp(Index, Prev, Got), 0) << Index.toStdString() << " at ID " << Id;
        }
        Seen[Id] = Got;
        Prev = Got;
        First = false;
      }
      // Every ID read was found in the model, so equal counts mean that this order leaves out no
      // row.
      ASSERT_EQ(Seen.size(), M.Rows.size()) << Index.toStdString();
    }
  }
  // Makes sure the run was long enough to append more rows than the 1024 slots that fit in one
  // record block.
  EXPECT_GT(LastId, 1024);
}
