#pragma once
// TSSExeBuilder: builds a slideshow program file (controls/SSExeFile.h) from a list of images,
// music files and the slideshow options, for the builder window and twbench. Widget-free.
// Images are prepared on worker threads (load, fit, encode, thumbnail), a bounded number at a
// time; the calling thread writes every record in list order, steps the progress and checks for
// cancel between records. The database lives in a private temporary folder; the program file
// takes the target's name only when whole, so a failed or cancelled build leaves the old target.

#include <cstdint>
#include <functional>

#include <QString>
#include <QStringList>

class TPxBitmap;
class TProgramSettings;
class TSSExeSettings;

struct TSSExeBuildJob {
  QString StubFile; // the player
  QString Target;   // the program file to write
  QStringList Images;
  QStringList Music; // in playing order
  int CoverIndex = 0; // the image the cover is made of
  bool Resize = true;
  int Width = 800, Height = 600;
  int Quality = 85; // limited to 10 .. 100
  bool KeepExif = true;
  bool StartupPage = true, ViewButton = true, ExportButton = true;
  int Style = 1;      // cover style, 0 none
  QString MaskFolder; // holds MaskNN.jpg
  QString Title, Description;
  // The slideshow options copied into the program; null: the defaults of TProgramSettings.
  const TProgramSettings *Settings = nullptr;
  int Threads = 0; // workers; 0: one per core
};

enum class TSSExeBuildStatus { Ok, NoStub, Cancelled, Failed };

struct TSSExeBuildResult {
  TSSExeBuildStatus Status = TSSExeBuildStatus::Failed;
  int64_t Size = 0;  // of the written program
  QStringList LeftOut; // images that could not be read, each "name: reason"
  QString Error;     // why a build failed (for the log; the window shows its own text)
};

class TSSExeBuilder {
public:
  // Asked between records; true ends the build without a program file.
  std::function<bool()> OnCheckCancel;
  // After every step, with the running size of the program.
  std::function<void(int64_t Total)> OnStep;

  // Progress steps of Job: settings, each music file, each image, the thumbnails, the program.
  static int StepCount(const TSSExeBuildJob &Job);
  // 0 no music, 1 one file, 2 several shuffled (Mp3FileNO 1), 3 several in list order.
  static int MusicMode(int MusicCount, int Mp3FileNO);
  // The settings record of Job.
  static void FillSettings(const TSSExeBuildJob &Job, TSSExeSettings &S);

  TSSExeBuildResult Build(const TSSExeBuildJob &Job);

private:
  bool Cancelled() const { return OnCheckCancel && OnCheckCancel(); }
  void Step(int64_t Total) const {
    if (OnStep)
      OnStep(Total);
  }
};

// Loads FileName upright and reduces it to fit MaxWidth x MaxHeight (never enlarged); false when
// the file cannot be read.
bool LoadFittedPicture(const QString &FileName, int MaxWidth, int MaxHeight, TPxBitmap &Picture);
// The mask picture of cover style Style (1 .. 10) in MaskFolder; empty for other styles.
QString CoverMaskFile(const QString &MaskFolder, int Style);
// Loads FileName (first page, metadata cleared) fitted into Width x Height, enlarged or reduced
// (FastLinear), with the cover style applied; false when the file cannot be read.
bool MakeCoverPicture(const QString &FileName, int Width, int Height, int Style, const QString &MaskFolder,
                      bool Preview, TPxBitmap &Picture);
// Whitens Picture where the mask is dark: white blended over each pixel with the inverted mask's
// red (the mask resampled to the picture's size, FastLinear for a preview, else Lanczos3). A
// missing or unreadable mask leaves the picture plain (false).
bool ApplyCoverStyle(TPxBitmap &Picture, const QString &MaskFile, bool Preview);
