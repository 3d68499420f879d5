#pragma once
// TBatchConverter: the convert page's per-file conversion without widgets. It loads one input
// file (every page of a multi-page file), asks before overwriting, runs the chain of operations,
// applies the output-format options, saves, keeps the file date and reports a row through the
// callbacks. The walk of a run (ConvertRun.h) sets Counter and OutputRoot and calls ConvertFile
// once per file. One thread at a time; a save never leaves a half-written or a temporary file.

#include <cstdint>
#include <memory>
#include <set>

#include <QString>

#include "batch/BatchTypes.h"

class TIOParas;
class TIOParamsVals;
class TOptionsInfo;
class TPxBitmap;
class TStream;
class TConvertWork;

// The page's status texts (its string collection); English unless the page fills them.
struct TConvertTexts {
  QString S05 = QStringLiteral("\"%1%\" already exists, overwrite?");
  QString S13 = QStringLiteral("Processing");
  QString S14 = QStringLiteral("Not Exist");
  QString S15 = QStringLiteral("Canceled");
  QString S16 = QStringLiteral("Skipped");
  QString S17 = QStringLiteral("Unknown format");
  QString S18 = QStringLiteral("Replaced");
  QString S19 = QStringLiteral("OK");
  QString S22 = QStringLiteral("Failed");
  QString S24 = QStringLiteral("Save in original folder!!!");
  QString S30 = QStringLiteral("The watermark image \"%1%\" cannot be loaded (%2%). The files are converted without it.");
  // Reasons after S16 and S22 in a row.
  QString KeptReason = QStringLiteral("the existing file is kept");
  QString NotRead = QStringLiteral("the file cannot be read");
  QString NotWritten = QStringLiteral("the output file could not be written");
  QString EmptyFile = QStringLiteral("the file is empty");
  QString FolderNotMade = QStringLiteral("the output folder \"%1%\" cannot be made");
  // After S19 and S18: a damaged file that was read in part.
  QString Damaged = QStringLiteral("the file is damaged: %1; the part that could be read is converted");
};

class TBatchConverter {
public:
  TBatchConverter(const TConvertChoices &Choices, TConvertCallbacks Callbacks, TConvertTexts Texts = {});
  virtual ~TBatchConverter();
  TBatchConverter(const TBatchConverter &) = delete;
  TBatchConverter &operator=(const TBatchConverter &) = delete;

  // Converts Source into Target (in save-in-source-folder mode only a name, placed beside the
  // source). True when the file went through loading and saving, also when the save failed and
  // was reported; false when it was skipped, cancelled, missing or of unknown format.
  virtual bool ConvertFile(const QString &Source, const QString &Target);
  // The preview form: no row, question, date or file; the result goes to PreviewStream and,
  // when Before is given, the loaded image before any operation into Before. With LosslessCrop
  // and a LosslessTarget, a JPEG source is cropped losslessly into that file instead.
  bool ConvertPreview(const QString &Source, TPxBitmap *Before, TStream *PreviewStream,
                      const QString &LosslessTarget = {});

  // The same in three steps, for a run that converts several files at once: BeginFile (GUI
  // thread: cancel check, "Processing" row, overwrite question; Ended when the file ends there),
  // RunOnWorker (any thread, its own work image; no callback), FinishFile (GUI thread, in input
  // order: bookkeeping and the row). Only files CanRunOnWorker allows (single images loaded by
  // the I/O engine, no lossless crop) go this way.
  struct TFileRun;
  std::shared_ptr<TFileRun> BeginFile(const QString &Source, const QString &Target);
  static bool Ended(const TFileRun &R);
  bool CanRunOnWorker(const QString &Source) const;
  void RunOnWorker(TFileRun &R, TConvertWork &Work);
  bool FinishFile(TFileRun &R);

  // The output name by Template for Source (Counter advances first).
  QString BuildTemplateName(const QString &Source, const QString &Template);
  // The output name of a file entry: by the template with rename on, else the source's name
  // with the output extension in lower case.
  QString OutputNameOf(const QString &Source);
  QString GetOutputExt() const { return GetOutputExt(FChoices.OutputFormat); }
  static QString GetOutputExt(int OutputFormat);
  // Before a run: false, after one warning naming the file and the reason, when the watermark
  // the options ask for does not load (the run then stamps none).
  bool CheckWatermark();
  // Decides LosslessCrop for the run.
  bool CanCropLossless();
  static bool CanCropLossless(int OutputFormat, bool UseAdvancedOptions, const TOptionsInfo &Options);
  // The output-format options into the save parameters.
  static void ApplyOutputParams(int OutputFormat, const TIOParas &Options, TIOParamsVals &Params);

  // True when this run wrote Path already (the walk numbers on past such names).
  bool WroteInThisRun(const QString &Path) const { return FWritten.count(Path) > 0; }
  // The run's cancel flag, also set by the answer Cancel; the callbacks' Cancelled counts too.
  bool IsCancelled() const;

  const TConvertChoices &Choices() const { return FChoices; }
  TConvertCallbacks &Callbacks() { return FCallbacks; }
  const TConvertTexts &Texts() const { return FTexts; }

  // Page state of a run.
  int Counter = 0;
  QString OutputRoot;
  bool LosslessCrop = false;
  int OverwriteAnswer = 0; // 0, 9 after No to All, 10 after Yes to All
  bool Cancelled = false;
  QString SourceFile, OutputFile;
  int SourceWidth = 0, SourceHeight = 0;
  bool ShownFileReplaced = false;

private:
  const TIOParas *IOParas() const;
  const TOptionsInfo *Options() const;
  bool Convert(TFileRun &R);
  bool Prepare(TFileRun &R);
  void Body(TFileRun &R);
  bool Complete(TFileRun &R);
  void SetRow(TFileRun &R, int Kind, const QString &Status);
  bool ConvertPage(TFileRun &R);
  int MayWrite(TFileRun &R);
  bool LoadPage(TFileRun &R);
  void PlanReducedLoad(TFileRun &R);
  // False with the reader's reason in Why.
  static bool LoadPsdFile(TConvertWork &W, const QString &Path, QString &Why);
  bool LosslessPath(TFileRun &R);
  bool SavePage(TFileRun &R);
  bool SaveTiff(TFileRun &R);
  bool SaveJpeg(TFileRun &R);
  bool CommitTiff(TFileRun &R);
  void DropTiffTemp(TFileRun &R);
  void Finish(TFileRun &R, int Kind, const QString &Status, int64_t NewSize, int64_t OldSize,
              const QString &Target);

  TConvertChoices FChoices;
  TConvertCallbacks FCallbacks;
  TConvertTexts FTexts;
  std::unique_ptr<TConvertWork> FWork;
  std::set<QString> FWritten;
};
