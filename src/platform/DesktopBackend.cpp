/*
 * Changes the wallpaper and desktop colour in the way the running desktop expects, and opens
 * files, folders and programs. The GNOME-like, KDE and XFCE backends run a settings tool through a
 * TRunner and take exit code 0 as success, while the bare window manager backend paints the X root
 * window itself. ShowItems and OpenFolder ask the file manager over D-Bus first and fall back to
 * OpenUrl. DesktopBackend() creates the backend on first use from XDG_CURRENT_DESKTOP and keeps it
 * until SetDesktopBackend replaces it.
 */
#include "DesktopBackend.h"

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QUrl>

#include "FileProperties.h"
#include "MimeApps.h"
#include "X11RootWallpaper.h"
#include "platform/base/OstrelUtils.h"

namespace {

// Desktop settings tools answer at once; a hung one must not hang the program.
int RunProgram(const QString &Program, const QStringList &Args, QByteArray *Output) {
  return RunAndWait(Program, Args, 30000, Output);
}

QString HexColor(TColor Color) {
  // Red sits in the low byte, so the parts come out in reverse order: 0x336699 becomes "#996633".
  // Each part is padded to two digits.
  const int32_t C = ColorToRGB(Color);
  return QStringLiteral("#%1%2%3")
      .arg(C & 0xFF, 2, 16, QLatin1Char('0'))
      .arg(C >> 8 & 0xFF, 2, 16, QLatin1Char('0'))
      .arg(C >> 16 & 0xFF, 2, 16, QLatin1Char('0'));
}

class TRunningBackend : public TDesktopBackend {
public:
  // An empty Runner selects RunProgram; any other one receives every command of the backend.
  explicit TRunningBackend(TRunner Runner) : FRun(Runner ? std::move(Runner) : TRunner(&RunProgram)) {}

protected:
  bool Run(const QString &Program, const QStringList &Args, QByteArray *Output = nullptr) {
    return FRun(Program, Args, Output) == 0;
  }

private:
  TRunner FRun;
};

// GNOME and its relatives: one gsettings schema holding the picture and the colours.
class TGSettingsBackend : public TRunningBackend {
public:
  // PictureIsUri picks both the key and the form of the value: picture-uri with a file URL, or
  // picture-filename with a plain path.
  TGSettingsBackend(TRunner Runner, QString Schema, bool PictureIsUri)
      : TRunningBackend(std::move(Runner)), FSchema(std::move(Schema)), FPictureIsUri(PictureIsUri) {}

  bool SetWallpaper(const QString &FileName, bool Tile, bool Stretch) override {
    // Without a picture only the option changes; the stored picture name stays as it was.
    if (FileName.isEmpty())
      return Set(QStringLiteral("picture-options"), Quoted(QStringLiteral("none")));
    const QString Picture =
        FPictureIsUri ? QUrl::fromLocalFile(FileName).toString(QUrl::FullyEncoded) : FileName;
    const QString Key = FPictureIsUri ? QStringLiteral("picture-uri") : QStringLiteral("picture-filename");
    if (!Set(Key, Quoted(Picture)))
      return false;
    // The result is ignored, so a schema without this key does not make the whole call fail.
    if (FPictureIsUri)
      Set(QStringLiteral("picture-uri-dark"), Quoted(Picture)); // absent before GNOME 42
    // Tile wins when both flags are set.
    const char *Option = Tile ? "wallpaper" : Stretch ? "stretched" : "centered";
    return Set(QStringLiteral("picture-options"), Quoted(QString::fromLatin1(Option)));
  }
  bool CanSetDesktopColor() const override { return true; }
  bool SetDesktopColor(TColor Color) override {
    // With a gradient the primary colour would be only one end of it, so shading is set to solid
    // first.
    Set(QStringLiteral("color-shading-type"), Quoted(QStringLiteral("solid")));
    return Set(QStringLiteral("primary-color"), Quoted(HexColor(Color)));
  }
  bool DesktopColor(TColor &Color) override {
    QByteArray Out;
    if (!Run(QStringLiteral("gsettings"), {QStringLiteral("get"), FSchema, QStringLiteral("primary-color")}, &Out))
      return false;
    // "'#rrggbb'" (or '#rrrrggggbbbb' from older tools).
    const QColor C(QString::fromUtf8(Out.trimmed()).remove(u'\''));
    if (!C.isValid())
      return false;
    // Longer colour strings are reduced to 8 bits a part: #333366669999 gives the same colour as
    // #336699.
    Color = RGB(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue()));
    return true;
  }

private:
  bool Set(const QString &Key, const QString &Value) {
    return Run(QStringLiteral("gsettings"), {QStringLiteral("set"), FSchema, Key, Value});
  }
  // A GVariant string literal, so that quotes in a path stay text.
  static QString Quoted(QString S) {
    // Backslashes are doubled before quotes are escaped; in the other order the backslashes added
    // for the quotes would be doubled too.
    S.replace(u'\\', QStringLiteral("\\\\"));
    S.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + S + u'\'';
  }

  QString FSchema;
  bool FPictureIsUri;
};

class TKdeBackend : public TRunningBackend {
public:
  using TRunningBackend::TRunningBackend;
  bool SetWallpaper(const QString &FileName, bool, bool) override {
    // The tool is given only the file, so tiling and stretching have no effect here, and removing
    // the wallpaper (an empty name) reports false.
    return !FileName.isEmpty() && Run(QStringLiteral("plasma-apply-wallpaperimage"), {FileName});
  }
};

// XFCE keeps one picture and style per monitor and workspace in xfconf.
class TXfceBackend : public TRunningBackend {
public:
  using TRunningBackend::TRunningBackend;

  bool SetWallpaper(const QString &FileName, bool Tile, bool Stretch) override {
    // Tile is tested before Stretch and so wins when both are set; a picture with neither gets
    // style 1.
    const QString Style = FileName.isEmpty() ? QStringLiteral("0")
                          : Tile             ? QStringLiteral("2")
                          : Stretch          ? QStringLiteral("3")
                                             : QStringLiteral("1");
    bool Any = false;
    for (const QString &P : Properties(QStringLiteral("/last-image"))) {
      // 11 is the length of "/last-image". What remains, such as
      // "/backdrop/screen0/monitor0/workspace0", is the common path of that workspace's settings.
      const QString Base = P.left(P.size() - 11);
      // The property was just listed and so exists, which is why no type is given.
      if (!FileName.isEmpty() && !SetProperty(P, {QStringLiteral("-s"), FileName}))
        return false;
      SetProperty(Base + QStringLiteral("/image-style"),
                  {QStringLiteral("-t"), QStringLiteral("int"), QStringLiteral("-s"), Style});
      Any = true;
    }
    // False when no matching property was listed, as when xfconf-query cannot be run.
    return Any;
  }
  bool CanSetDesktopColor() const override { return true; }
  bool SetDesktopColor(TColor Color) override {
    const int32_t C = ColorToRGB(Color);
    QStringList Value;
    // The colour is an array of four doubles from 0 to 1, the last being full opacity. Each one
    // needs its own type and value arguments; a part of 128 is sent as 0.501961.
    for (const double Part : {(C & 0xFF) / 255.0, (C >> 8 & 0xFF) / 255.0, (C >> 16 & 0xFF) / 255.0, 1.0})
      Value << QStringLiteral("-t") << QStringLiteral("double") << QStringLiteral("-s")
            << QString::number(Part, 'f', 6);
    bool Any = false;
    for (const QString &P : Properties(QStringLiteral("/rgba1"))) {
      // 6 is the length of "/rgba1".
      const QString Base = P.left(P.size() - 6);
      SetProperty(Base + QStringLiteral("/color-style"),
                  {QStringLiteral("-t"), QStringLiteral("int"), QStringLiteral("-s"), QStringLiteral("0")});
      // The call stands before the "or" so that it runs for every match; the other way round, the
      // first success would skip the rest.
      Any = SetProperty(P, Value) || Any;
    }
    return Any;
  }

private:
  QStringList Properties(const QString &Suffix) {
    QByteArray Out;
    if (!Run(QStringLiteral("xfconf-query"),
             {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")}, &Out))
      return {};
    QStringList R;
    for (const QByteArray &Line : Out.split('\n')) {
      const QString P = QString::fromUtf8(Line.trimmed());
      // The listing covers the whole channel, so other settings and the empty last line are
      // dropped here.
      if (P.startsWith(QStringLiteral("/backdrop/")) && P.endsWith(Suffix))
        R << P;
    }
    return R;
  }
  // A typed value ("-t" given) also creates a property that is missing.
  bool SetProperty(const QString &Property, const QStringList &Value) {
    QStringList Args{QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), Property};
    if (Value.contains(QStringLiteral("-t")))
      Args << QStringLiteral("--create");
    return Run(QStringLiteral("xfconf-query"), Args + Value);
  }
};

// A bare X window manager: the root window's background is the wallpaper.
class TX11RootBackend : public TDesktopBackend {
public:
  bool SetWallpaper(const QString &FileName, bool Tile, bool Stretch) override {
    QImage Picture;
    // A file that does not load leaves the root window untouched. An empty name goes on with a
    // null picture, which leaves only the colour to show.
    if (!FileName.isEmpty() && !Picture.load(FileName))
      return false;
    const QImage Shown = Picture.isNull() ? QImage() : LayOutRootPicture(Picture, X11RootSize(), FColor, Tile, Stretch);
    return SetX11RootBackground(Shown, FColor);
  }
  bool CanSetDesktopColor() const override { return true; }
  // The colour shows around a centred picture and without one; it is laid out with the next one.
  bool SetDesktopColor(TColor Color) override {
    const int32_t C = ColorToRGB(Color);
    FColor = QColor(C & 0xFF, C >> 8 & 0xFF, C >> 16 & 0xFF);
    return true;
  }

private:
  QColor FColor = Qt::black;
};

std::unique_ptr<TDesktopBackend> &Current() {
  // A static inside the function is created on the first call, so it does not depend on the order
  // in which globals are initialised.
  static std::unique_ptr<TDesktopBackend> B;
  return B;
}

} // namespace

bool TDesktopBackend::OpenUrl(const QUrl &Url, const std::function<void()> &Failed) {
  // Without a callback, or for a URL that is not a local file, failure can show only in the return
  // value.
  if (!Failed || !Url.isLocalFile())
    return QDesktopServices::openUrl(Url);
  // xdg-open may run the handler until it closes: its end is awaited through the event loop.
  auto *Opener = new QProcess(QCoreApplication::instance());
  Opener->setProgram(QStringLiteral("xdg-open"));
  Opener->setArguments({Url.toLocalFile()});
  Opener->setStandardOutputFile(QProcess::nullDevice());
  // The lambda holds its own copy of Failed, since it runs after OpenUrl has returned. Opener is
  // still emitting its signal at that point, so it is deleted later rather than at once.
  QObject::connect(Opener, &QProcess::finished, Opener, [Opener, Failed](int Code, QProcess::ExitStatus Status) {
    Opener->deleteLater();
    if (Code != 0 || Status != QProcess::NormalExit)
      Failed();
  });
  Opener->start();
  // True means only that xdg-open started; a bad exit is reported through Failed afterwards.
  if (Opener->waitForStarted())
    return true;
  // A process that did not start never emits finished, so it is deleted here, and the caller
  // learns of it from false alone.
  delete Opener;
  return false;
}

QString TDesktopBackend::DefaultApplication(const QString &MimeType) {
  return DefaultDesktopEntry(MimeType);
}

// The answer of a backend that does not override it, such as the plain one for an unknown desktop.
bool TDesktopBackend::SetWallpaper(const QString &, bool, bool) {
  return false;
}

bool TDesktopBackend::SetDesktopColor(TColor) {
  return false;
}

bool TDesktopBackend::DesktopColor(TColor &) {
  return false;
}

bool TDesktopBackend::ShowItems(const QStringList &Paths, const std::function<void()> &Failed) {
  if (Paths.isEmpty() || Paths.front().isEmpty())
    return false;
  if (CallFileManager(QStringLiteral("ShowItems"), Paths))
    return true;
  // cleanPath drops a trailing slash, so "/a/b/" opens "/a" and not "/a/b" itself. Only the first
  // path's folder is opened.
  return OpenUrl(QUrl::fromLocalFile(QFileInfo(QDir::cleanPath(Paths.front())).absolutePath()), Failed);
}

bool TDesktopBackend::OpenFolder(const QString &Folder) {
  if (Folder.isEmpty())
    return false;
  if (CallFileManager(QStringLiteral("ShowFolders"), {Folder}))
    return true;
  // xdg-open starts and fails later when nothing opens folders: ask the desktop first.
  return !DefaultApplication(QStringLiteral("inode/directory")).isEmpty() &&
         OpenUrl(QUrl::fromLocalFile(QFileInfo(Folder).absoluteFilePath()));
}

bool TDesktopBackend::ShowItemProperties(const QStringList &Paths) {
  return !Paths.isEmpty() && CallFileManager(QStringLiteral("ShowItemProperties"), Paths);
}

bool TDesktopBackend::StartProgram(const QString &Program, const QStringList &Args) {
  // The program runs on independently of this one; true says that it started, not how it ended.
  return QProcess::startDetached(Program, Args);
}

bool TDesktopBackend::CallFileManager(const QString &Method, const QStringList &Paths) {
  // The leading "::" selects the free function; without it the name would mean this method.
  return ::CallFileManager(QDBusConnection::sessionBus(), Method, Paths);
}

std::unique_ptr<TDesktopBackend> CreateDesktopBackend(const QString &CurrentDesktop,
                                                      TDesktopBackend::TRunner Runner) {
  // The value is a colon-separated list, and the first known name wins: "ubuntu:GNOME" passes over
  // UBUNTU and takes GNOME. Upper case makes the comparison ignore case.
  for (const QString &Name : CurrentDesktop.split(u':', Qt::SkipEmptyParts)) {
    const QString D = Name.toUpper();
    if (D == u"GNOME" || D == u"UNITY" || D == u"BUDGIE" || D == u"PANTHEON" || D == u"GNOME-CLASSIC" ||
        D == u"GNOME-FLASHBACK")
      return std::make_unique<TGSettingsBackend>(std::move(Runner),
                                                 QStringLiteral("org.gnome.desktop.background"), true);
    if (D == u"X-CINNAMON" || D == u"CINNAMON")
      return std::make_unique<TGSettingsBackend>(std::move(Runner),
                                                 QStringLiteral("org.cinnamon.desktop.background"), true);
    if (D == u"MATE")
      return std::make_unique<TGSettingsBackend>(std::move(Runner), QStringLiteral("org.mate.background"),
                                                 false);
    if (D == u"KDE")
      return std::make_unique<TKdeBackend>(std::move(Runner));
    if (D == u"XFCE")
      return std::make_unique<TXfceBackend>(std::move(Runner));
  }
  // No desktop program named (a window manager alone, as Openbox): the X root window.
  const QString Only = CurrentDesktop.trimmed().toUpper();
  // The whole value is compared here, so an unknown desktop gets the plain backend even where an X
  // root window is available.
  if ((Only.isEmpty() || Only == u"OPENBOX") && X11RootAvailable())
    return std::make_unique<TX11RootBackend>();
  return std::make_unique<TDesktopBackend>();
}

TDesktopBackend &DesktopBackend() {
  if (!Current())
    Current() = CreateDesktopBackend(QString::fromUtf8(qgetenv("XDG_CURRENT_DESKTOP")));
  return *Current();
}

void SetDesktopBackend(std::unique_ptr<TDesktopBackend> Backend) {
  // This destroys the previous backend, so references from DesktopBackend() must not be kept
  // across it. After a null Backend, the next DesktopBackend() call creates one from the
  // environment again.
  Current() = std::move(Backend);
}
