// twbench batch FOLDER OUTFOLDER [SIZE] [--text TEXT] [--watermark FILE]: FOLDER's images (not
// its sub-folders) through the convert page's walk and per-file conversion, as the batch window
// runs them: JPEG output at quality 85 keeping EXIF, the chain fitting each image into
// SIZE x SIZE (1600 unless given) with Lanczos3, no questions. --text stamps TEXT (variables
// expanded) at the bottom right with a shadow, --watermark FILE at the top left at 50 %
// opacity. The wall time and the row counts go to stdout.

#include <cstdio>
#include <memory>
#include <utility>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include "settings/IOParas.h"
#include "settings/OptionsInfo.h"
#include "platform/Messager.h"
#include "settings/ResizerSettings.h"
#include "batch/BatchConvertDialog.h"
#include "batch/BatchTypes.h"
#include "batch/ConvertFile.h"
#include "batch/ConvertRun.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/strnatcmp.h"

int Batch(int argc, char **argv) {
  // The text overlay needs fonts: an offscreen GUI application.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  QStringList Args = App.arguments().mid(1);
  QString Text, Watermark;
  for (const auto &[Flag, Value] : {std::pair{QStringLiteral("--text"), &Text}, {QStringLiteral("--watermark"), &Watermark}}) {
    const qsizetype At = Args.indexOf(Flag);
    if (At < 0)
      continue;
    if (At + 1 >= Args.size()) {
      std::fprintf(stderr, "twbench batch: %s needs a value\n", qPrintable(Flag));
      return 2;
    }
    *Value = Args[At + 1];
    Args.remove(At, 2);
  }
  if (Args.size() != 3 && Args.size() != 4) {
    std::fprintf(stderr, "usage: twbench batch FOLDER OUTFOLDER [SIZE] [--text TEXT] [--watermark FILE]\n");
    return 2;
  }
  if (!Watermark.isEmpty() && !QFileInfo(Watermark).isFile()) {
    std::fprintf(stderr, "twbench batch: no watermark %s\n", qPrintable(Watermark));
    return 1;
  }
  const QString Folder = QFileInfo(Args[1]).absoluteFilePath(), Out = QFileInfo(Args[2]).absoluteFilePath();
  if (!QFileInfo(Folder).isDir() || !(QFileInfo(Out).isDir() || QDir().mkpath(Out))) {
    std::fprintf(stderr, "twbench batch: no folder %s or %s\n", qPrintable(Folder), qPrintable(Out));
    return 1;
  }
  static const QStringList Filter = {"*.jpg", "*.jpeg", "*.jpe", "*.png", "*.tif", "*.tiff", "*.bmp", "*.gif"};
  QStringList Names = QDir(Folder).entryList(Filter, QDir::Files, QDir::NoSort);
  std::sort(Names.begin(), Names.end(), [](const QString &A, const QString &B) {
    return NatCompareText(A.toUpper(), B.toUpper()) < 0;
  });
  TInputNode Root;
  for (const QString &Name : Names) {
    TMyFileObject E;
    E.Path = Folder + QLatin1Char('/') + Name;
    E.Name = Name;
    E.Size = GetFileSize64(E.Path);
    Root.Add(E);
  }

  TResizerSettings Settings;
  Settings.SetIOPara(new TIOParas);
  Settings.SetAdvancedOptions(new TOptionsInfo);
  Settings.IOPara()->JPEGQuality = 85;
  Settings.IOPara()->JPEGKeepEXIF = true;
  TOptionsInfo &O = *Settings.AdvancedOptions();
  O.UseResize = true;
  O.InPixel = true;
  O.SmartCropping = false;
  const int Size = Args.size() > 3 ? Args[3].toInt() : 1600;
  if (Size < 1) {
    std::fprintf(stderr, "twbench batch: bad size %s\n", qPrintable(Args[3]));
    return 1;
  }
  O.resizeWidth = Size;
  O.resizeHeight = Size;
  O.PreserveAspectRatio = true;
  O.ResizeOnlyLargerThan = true;
  O.ResizeFilter = 7;
  if (!Text.isEmpty()) {
    O.UseText = true;
    O.Text = Text;
    O.TextPosition = 6;
    O.TextShadow = true;
  }
  if (!Watermark.isEmpty()) {
    O.UseWatermark = true;
    O.ImageFilename = QFileInfo(Watermark).absoluteFilePath();
    O.WaterPosition = 0;
    O.WaterTrans = 50;
  }

  TConvertChoices C;
  C.OutputFormat = 0;
  C.OutputFolder = Out;
  C.UseAdvancedOptions = true;
  C.AskBeforeOverwrite = false;
  C.Settings = &Settings;
  int Rows[7] = {};
  TConvertCallbacks Callbacks;
  Callbacks.FinishRow = [&Rows](int Kind, const QString &, int64_t, int64_t, const QString &, const QString &) {
    if (Kind >= 1 && Kind <= 6)
      ++Rows[Kind];
  };
  Callbacks.ShowError = [](const QString &Text) {
    std::fprintf(stderr, "%s\n", qPrintable(Text));
    return int(mrOk); // the run goes on
  };

  QElapsedTimer T;
  T.start();
  Callbacks.ShowWarning = [](const QString &Text) { std::fprintf(stderr, "%s\n", qPrintable(Text)); };
  TBatchConverter Converter(C, Callbacks);
  TConvertRun Run(Converter);
  Run.Threads = DefaultConvertThreads();
  Run.ProcessInputList(Root);
  std::printf("batch: %d files, %d threads, in %.1f ms (converted %d, replaced %d, failed or skipped %d, unknown %d)\n",
              int(Names.size()), Run.Threads, double(T.nsecsElapsed()) / 1e6, Rows[1], Rows[2], Rows[3], Rows[4]);
  return Rows[3] + Rows[4] + Rows[5] + Rows[6] == 0 ? 0 : 1;
}
