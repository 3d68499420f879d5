// Speed of the embedded database engine: 10,000 rows with 8 KB blobs appended, reopened and
// filtered, and the creation of a thumbnail-cache-shaped file (500 slot rows, 501 tables with
// two indexes each).

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "thumbdb/engine/MiniDB.h"

namespace {

// Times three uses of the database engine, each on a file in a QTemporaryDir that is removed with
// its object. BuildBlobFile is the timed work of the append benchmark but the untimed setup of the
// filter benchmark. CacheTableFields gives the blob table and the 501 cache tables the same
// columns. main calls InitMiniDB before the run and DoneMiniDB after it, and the benchmarks keep
// their databases and tables as locals, so these exist only between the two calls.
constexpr int Rows = 10000;

TMiniFieldItems CacheTableFields() {
  return {MakeFieldItem("ItemNO", ftInteger, 0, 0),   MakeFieldItem("fileName", ftString, 280, 0),
          MakeFieldItem("isFolder", ftBoolean, 0, 0), MakeFieldItem("isTag", ftBoolean, 0, 0),
          MakeFieldItem("fileTime", ftInteger, 0, 0), MakeFieldItem("fileSize", ftInteger, 0, 0),
          MakeFieldItem("width", ftInteger, 0, 0),    MakeFieldItem("height", ftInteger, 0, 0),
          MakeFieldItem("pages", ftInteger, 0, 0),    MakeFieldItem("imageType", ftInteger, 0, 0),
          MakeFieldItem("RawData", ftBlob, 0, 0)};
}

// A cache table with Rows rows, each with an 8 KB blob.
void BuildBlobFile(const QString &Path) {
  // Db and T end with this function, so a caller that wants the rows opens the file again by its
  // path.
  TMiniDatabase Db;
  Db.SetDatabaseName(Path);
  Db.CreateDatabase(Path);
  Db.CreateTable("Cache1", CacheTableFields());
  Db.CreateIndex("Cache1", "IDX_isFolder", {"isFolder"}, {});
  Db.CreateIndex("Cache1", "IDX_ItemNO", {"ItemNO"}, {});
  TMiniTable T;
  T.SetDatabaseName(Path);
  T.SetTableName("Cache1");
  T.Open();
  const QByteArray Blob(8192, 'j');
  for (int I = 0; I < Rows; ++I) {
    // Each row is one Append and Post pair. The columns not named here, such as isTag and width,
    // are left unassigned.
    T.Append();
    T.FieldByName("ItemNO")->SetAsInteger(I);
    T.FieldByName("fileName")->SetAsString(QStringLiteral("IMG_%1.JPG").arg(I));
    // True for rows 0, 50, up to 9950: 200 of the 10,000, which are the rows the filter benchmark
    // selects.
    T.FieldByName("isFolder")->SetAsBoolean(I % 50 == 0);
    T.FieldByName("fileSize")->SetAsInteger(I * 1000);
    static_cast<TBlobField *>(T.FieldByName("RawData"))->SetAsBytes(Blob);
    T.Post();
  }
  Db.FlushFile();
}

void BM_AppendRowsWithBlobs(benchmark::State &State) {
  for (auto _ : State) {
    // Dir belongs to the iteration, so making and removing the directory is part of the measured
    // time.
    QTemporaryDir Dir;
    BuildBlobFile(Dir.filePath("b.db"));
  }
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_AppendRowsWithBlobs)->Unit(benchmark::kMillisecond);

void BM_ReopenAndFilter(benchmark::State &State) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath("b.db");
  BuildBlobFile(Path);
  for (auto _ : State) {
    TMiniTable T;
    T.SetDatabaseName(Path);
    T.SetTableName("Cache1");
    T.SetFilter("isFolder = True");
    T.SetFiltered(true);
    T.Open();
    // The sum gives the walk a result the optimiser must keep: 200 matching rows of 8192 bytes
    // make 1,638,400.
    int64_t Bytes = 0;
    for (T.First(); !T.Eof(); T.Next())
      Bytes += static_cast<TBlobField *>(T.FieldByName("RawData"))->BlobSize();
    benchmark::DoNotOptimize(Bytes);
  }
}
BENCHMARK(BM_ReopenAndFilter)->Unit(benchmark::kMillisecond);

void BM_CreateCacheShapedFile(benchmark::State &State) {
  for (auto _ : State) {
    QTemporaryDir Dir;
    const QString Path = Dir.filePath("RERovida.db");
    TMiniDatabase Db;
    Db.SetDatabaseName(Path);
    Db.SetKeepConnection(true);
    Db.CreateDatabase(Path);
    Db.CreateTable("Folders",
                   {MakeFieldItem("ID", ftAutoInc, 0, 0), MakeFieldItem("folderName", ftString, 300, 0),
                    MakeFieldItem("lastAccessTime", ftDateTime, 0, 0)});
    Db.CreateIndex("Folders", "PK_folderName", {"folderName"}, tiCaseInsensitive);
    Db.CreateIndex("Folders", "PK_lastAccessTime", {"lastAccessTime"}, {});
    {
      // F has a scope of its own, so it is destroyed before the cache tables are created.
      TMiniTable F;
      F.SetDatabaseName(Path);
      F.SetTableName("Folders");
      F.Open();
      for (int I = 0; I < 500; ++I) {
        // Only lastAccessTime is assigned; ID is an ftAutoInc column, and folderName stays unset
        // in all 500 rows.
        F.Append();
        F.FieldByName("lastAccessTime")->SetAsDateTime(0);
        F.Post();
      }
    }
    // The bound is inclusive: Cache0 to Cache500 make 501 tables and 1002 indexes.
    for (int I = 0; I <= 500; ++I) {
      const QString Name = QStringLiteral("Cache%1").arg(I);
      Db.CreateTable(Name, CacheTableFields());
      Db.CreateIndex(Name, "IDX_isFolder", {"isFolder"}, {});
      Db.CreateIndex(Name, "IDX_ItemNO", {"ItemNO"}, {});
    }
    // Flushing and closing are timed too, and they come before Dir removes the file.
    Db.FlushFile();
    Db.Close();
  }
}
BENCHMARK(BM_CreateCacheShapedFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication App(argc, argv);
  InitMiniDB();
  // Initialize takes the flags it knows out of argv, so what the next check finds is an unknown
  // argument.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DoneMiniDB();
  return 0;
}
