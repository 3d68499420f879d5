// The slideshow player: plays the slideshow stored in its own file. Options for tests and
// scripts: --list (decode each image, print its name and size) and --first-slide PNG (draw the
// first slide at the screen's size into PNG and exit).

#include <cstdio>

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

#include "PlayerShow.h"
#include "QtPlayers.h"
#include "StartupPage.h"
#include "controls/SSExeReader.h"
#include "controls/SSExeSettings.h"
#include "formats/ImageCoreInit.h"
#include "platform/Messager.h"
#include "thumbdb/engine/MiniDB.h"

namespace {

void PrintLine(FILE *To, const QString &Text) {
  std::fputs((Text + u'\n').toLocal8Bit().constData(), To);
  std::fflush(To);
}

int List(TSSExeReader &Reader) {
  int Failed = 0;
  for (int I = 0; I < int(Reader.Images().size()); ++I) {
    const QString &Name = Reader.Images()[size_t(I)].FileName;
    QImage Image;
    bool Ok = false;
    try {
      Ok = DecodeSlide(Reader.ImageData(I), Image);
    } catch (const Exception &E) {
      PrintLine(stderr, E.Message());
    }
    if (Ok) {
      PrintLine(stdout, QStringLiteral("%1\t%2x%3").arg(Name).arg(Image.width()).arg(Image.height()));
    } else {
      PrintLine(stdout, QStringLiteral("%1\tnot decodable").arg(Name));
      ++Failed;
    }
  }
  return Failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
  QApplication App(argc, argv);
  SetBuiltInPlayerBackend(QtPlayerBackend());
  const QStringList Args = App.arguments();
  const bool ListOnly = Args.contains(QStringLiteral("--list"));
  const qsizetype ShotAt = Args.indexOf(QStringLiteral("--first-slide"));
  QString ShotFile;
  if (ShotAt > 0) {
    if (ShotAt + 1 >= Args.size()) {
      PrintLine(stderr, QStringLiteral("--first-slide needs a PNG file name."));
      return 2;
    }
    ShotFile = Args[ShotAt + 1];
  }
  const bool Quiet = ListOnly || !ShotFile.isEmpty();
  InitImageCore();
  InitMiniDB();
  int Result = 0;
  {
    std::unique_ptr<TSSExeReader> Reader;
    try {
      Reader = std::make_unique<TSSExeReader>(QCoreApplication::applicationFilePath());
    } catch (const Exception &E) {
      PrintLine(stderr, E.Message());
      if (!Quiet)
        TMessager().MessageDlg(E.Message(), mtError, mbOKOnly);
      return 2;
    }
    if (ListOnly)
      return List(*Reader);
    if (!ShotFile.isEmpty()) {
      TPlayerShow Show(*Reader, 0);
      const QSize Size = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(800, 600);
      Show.resize(Size); // drawn off screen: no music, no timers
      Show.layout()->activate();
      if (!Show.ShowAt(0, true, false)) {
        PrintLine(stderr, QStringLiteral("The slide show holds no image that can be shown."));
        return 1;
      }
      if (!Show.grab().toImage().save(ShotFile, "PNG")) {
        PrintLine(stderr, QStringLiteral("Cannot write \"%1\".").arg(ShotFile));
        return 1;
      }
      return 0;
    }
    // With a cover the show returns to it when it ends (Escape, the last slide); its Close
    // ends the program.
    const bool Cover = Reader->Settings().SS_StartupPage;
    do {
      int Start = 0;
      if (Cover) {
        TStartupPage Page(*Reader);
        if (Page.exec() != QDialog::Accepted)
          return 0;
        Start = Page.StartIndex();
      }
      TPlayerShow Show(*Reader, Start);
      // Covers the screen also where no window manager acts on the full-screen request.
      if (QScreen *Screen = QGuiApplication::primaryScreen())
        Show.setGeometry(Screen->geometry());
      Show.showFullScreen();
      Result = App.exec();
    } while (Cover && Result == 0);
  }
  return Result;
}
