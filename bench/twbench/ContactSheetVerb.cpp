// twbench contactsheet FOLDER OUT.pdf COLS ROWS: the JPEGs of FOLDER (name order) on 1275 x 1650
// sheets of COLS x ROWS cells without captions, header, footer, frames or shadows, written as one
// PDF at quality 90 by the contact sheet's own engine; cells decode on one worker per core. The
// time, the pages and the workers go to stdout.

#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include "formats/ImageCoreInit.h"
#include "platform/base/DateTime.h"
#include "tools/contactsheet/CSOptions.h"
#include "tools/contactsheet/SheetEngine.h"
#include "tools/contactsheet/SheetOutput.h"

int ContactSheet(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  const QStringList Args = App.arguments().mid(1);
  bool OkC = false, OkR = false;
  const int Cols = Args.value(3).toInt(&OkC), Rows = Args.value(4).toInt(&OkR);
  if (Args.size() != 5 || !OkC || !OkR || Cols < 1 || Rows < 1)
    return 2;
  InitImageCore();
  TCSOptions O;
  O.ThumbCols = Cols;
  O.ThumbRows = Rows;
  O.ThumbLayout = 0;
  O.BorderShape = 0;
  O.ThumbShadow = false;
  O.JpegQuality = 90;
  TSheetEngine E(O);
  E.Workers = QThread::idealThreadCount();
  const QString Folder = QDir(Args[1]).absolutePath() + u'/';
  for (const QString &Name :
       QDir(Folder).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files, QDir::Name))
    E.Items.push_back({Name, Folder});
  int Result = 1;
  if (E.ComputeLayout(Now()) == TSheetEngine::lrUsable) {
    QElapsedTimer T;
    T.start();
    const TSheetRun R = WriteSheetPDF(E, Args[2], O.JpegQuality, O.DPI);
    std::printf("contactsheet: %d pages of %zu files in %.3f s (%d workers)\n", R.PagesWritten, E.Items.size(),
                T.nsecsElapsed() / 1e9, E.Workers);
    Result = R.Succeeded() ? 0 : 1;
  }
  FinalizeImageCore();
  return Result;
}
