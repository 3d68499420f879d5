// The tool windows' control tables: each window opened from its menu as a user opens it, and
// each of its buttons clicked at its place with a visible effect checked: a dialog, file dialog,
// colour dialog or menu opens (and Escape closes it again), a tool stays pressed, a count or a
// list changes, or the window closes. Every button the window shows is a row or is named as left
// out with the reason.

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>
#include <QTreeView>

#include "Journey.h"
#include "WindowSteps.h"

namespace journey {
namespace {

using ToolWindowControls = TJourney;

// A bound for waits that a machine loaded many times over can stretch (the first thumbnails of
// a start under the sanitizers); a passing wait ends as soon as its state shows.
constexpr int Slow = 60000;

enum TEffect {
  efOpens,   // a dialog or a menu comes up over the window; Escape closes it
  efCloses,  // the window goes
  efPressed, // a tool button stays down
  efCheck,   // Check holds
};

struct TRow {
  QString Button; // object name, or the text of a button without one
  TEffect Effect;
  std::function<bool()> Check = {}; // efCheck (GUI thread)
  std::function<void()> Before = {}; // a step that gives the button something to act on
};

struct TTable {
  QStringList Menu;
  QString Window; // the window's object name
  std::vector<TRow> Rows;
  QStringList LeftOut; // buttons not clicked, each with its reason in the table's comment
};

QWidget *WindowNamed(const QString &Name) {
  for (QWidget *W : QApplication::topLevelWidgets())
    if (W->isVisible() && W->objectName() == Name)
      return W;
  return nullptr;
}

QString ButtonKey(const QAbstractButton *B) {
  return B->objectName().isEmpty() ? B->text() : B->objectName();
}

// The push and tool buttons the window shows (check boxes and radios are settings, not commands).
QSet<QString> ShownButtons(QWidget *W) {
  QSet<QString> Keys;
  for (QAbstractButton *B : W->findChildren<QAbstractButton *>())
    if (B->isVisible() && !qobject_cast<QCheckBox *>(B) && !qobject_cast<QRadioButton *>(B))
      Keys << ButtonKey(B);
  return Keys;
}

bool Over(QWidget *W) {
  return QApplication::activePopupWidget() || TJourney::ActiveWindow() != W;
}

// Opens the table's window, clicks every row, and closes the window when no row did. Returns
// the number of rows.
int Walk(TJourney &J, const TTable &T) {
  J.MenuCommand(T.Menu);
  QPointer<QWidget> W;
  EXPECT_TRUE(J.WaitUntil([&] { return (W = WindowNamed(T.Window)) && TJourney::ActiveWindow() == W; }, Slow))
      << "the menu " << T.Menu.join(u'>').toStdString() << " opened no " << T.Window.toStdString();
  if (!W)
    return 0;
  QSet<QString> Shown;
  J.OnGui([&] { Shown = ShownButtons(W); });
  QSet<QString> Listed(T.LeftOut.begin(), T.LeftOut.end());
  for (const TRow &R : T.Rows)
    Listed << R.Button;
  EXPECT_EQ(Shown - Listed, QSet<QString>()) << T.Window.toStdString() << ": buttons without a row";

  for (const TRow &R : T.Rows) {
    SCOPED_TRACE((T.Window + u':' + R.Button).toStdString());
    if (!W || !W->isVisible())
      break;
    if (R.Before)
      R.Before();
    bool Down = false;
    J.OnGui([&] {
      for (QAbstractButton *B : W->findChildren<QAbstractButton *>())
        if (ButtonKey(B) == R.Button && B->isVisible())
          Down = B->isChecked();
    });
    J.Click(R.Button);
    switch (R.Effect) {
    case efOpens:
      EXPECT_TRUE(J.WaitUntil([&] { return Over(W); }, Slow)) << "nothing opened";
      J.PressKey(Qt::Key_Escape);
      EXPECT_TRUE(J.WaitUntil([&] { return !Over(W); }, Slow)) << "Escape left it open";
      break;
    case efCloses:
      EXPECT_TRUE(J.WaitUntil([&] { return !W || !W->isVisible(); }, Slow)) << "the window stayed";
      break;
    case efPressed:
      EXPECT_FALSE(Down);
      EXPECT_TRUE(J.WaitUntil([&] {
        for (QAbstractButton *B : W->findChildren<QAbstractButton *>())
          if (ButtonKey(B) == R.Button && B->isVisible())
            return B->isChecked();
        return false;
      }, Slow)) << "the tool is not down";
      break;
    case efCheck:
      EXPECT_TRUE(J.WaitUntil(R.Check, Slow)) << "no visible effect";
      break;
    }
  }
  if (W && W->isVisible()) {
    J.PressKey(Qt::Key_Escape);
    EXPECT_TRUE(J.WaitUntil([&] { return !W || !W->isVisible(); }, Slow)) << T.Window.toStdString() << " stayed open";
  }
  return int(T.Rows.size());
}

bool BoxTicked(const QString &Window, const QString &Name) {
  QWidget *W = WindowNamed(Window);
  auto *B = W ? W->findChild<QCheckBox *>(Name) : nullptr;
  return B && B->isChecked();
}

QString EditText(const QString &Window, const QString &Name) {
  QWidget *W = WindowNamed(Window);
  auto *E = W ? W->findChild<QLineEdit *>(Name) : nullptr;
  return E ? E->text() : QString();
}

int TreeRows(const QString &Window) {
  QWidget *W = WindowNamed(Window);
  auto *T = W ? W->findChild<QTreeView *>(QStringLiteral("TreeView")) : nullptr;
  return T && T->model() ? T->model()->rowCount() : -1;
}

TEST_F(ToolWindowControls, EditAndCreateWindows) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }, Slow));
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    std::vector<std::pair<QString, int>> Counts;
    const TTable Tables[] = {
        {{"Settings", "Settings"},
         "SettingsWindow",
         // Reset puts the page's boxes back: "Display file name" of the Viewer page, unticked first.
         {{"BntReset", efCheck, [] { return BoxTicked("SettingsWindow", "ChkDisplayFilename"); },
           [this] {
             ASSERT_TRUE(ClickTab(*this, QStringLiteral("Viewer")));
             ClickCheckBox(*this, QStringLiteral("ChkDisplayFilename"));
             ASSERT_TRUE(WaitUntil([] { return !BoxTicked("SettingsWindow", "ChkDisplayFilename"); }));
           }},
          {"BntCancel", efCloses}},
         {"BntOK"}}, // OK: the Settings journey
        {{"Edit", "Resize / Resample"}, "ResizeImage", {{"BntCancel", efCloses}}, {"BntOK"}},
        {{"Edit", "Enhance Colors"},
         "EnhanceColors",
         {{"BntSideBySide", efPressed},
          {"BntReset", efCheck, [] { return WindowNamed("EnhanceColors") != nullptr; }},
          {"BntCancel", efCloses}},
         {"BntOriginalSize1", "BntBestFit1", "BntPreview", "BntOK"}},
        {{"Edit", "Draw Board"},
         "DrawBoard",
         {{"BntText", efPressed},
          {"BntCallout", efPressed},
          {"BntLine", efPressed},
          {"BntPolyline", efPressed},
          {"BntRectangle1", efPressed},
          {"BntRectangle2", efPressed},
          {"BntEllipse1", efPressed},
          {"BntEllipse2", efPressed},
          {"BntLMarker", efPressed},
          {"BntMarker", efPressed},
          {"BntSelect", efPressed},
          {"BntWatermark", efOpens},
          {"BntCancel", efCloses}},
         {"BntDelete", "BntOriginalSize", "BntFit", "BntOK"}},
        {{"Edit", "Crop Board"},
         "CropBoard",
         {{"BntPaperSize", efOpens},
          {"BntRuleOfThirds", efPressed},
          // The crop buttons act on a selection: Select All (Ctrl+A) first.
          {"BntSaveAs", efOpens, {}, [this] { PressKey(Qt::Key_A, Qt::ControlModifier); }},
          {"BntCopy", efCheck, [] { return !QGuiApplication::clipboard()->image().isNull(); }},
          {"BntCancel", efCloses}},
         {"BntPrev", "BntNext", "BntOK"}},
        {{"Create", "Multi-Page File Builder"},
         "MultipageBuilder",
         {{"BntAdd", efOpens}, {"BntCreate", efOpens}, {"BntClose", efCloses}},
         {"BntRemove"}},
        {{"Create", "Contact Sheet Builder"},
         "ContactSheet",
         {{"BntPrintSize", efOpens},
          {"SheetBackground", efOpens},
          {"ThumbBackground", efOpens},
          {"BorderColor", efOpens},
          {"HeaderLeftBnt", efOpens},
          {"HeaderCenterBnt", efOpens},
          {"HeaderRightBnt", efOpens},
          {"HeaderCaptionBnt", efOpens},
          {"FooterLeftBnt", efOpens},
          {"FooterCenterBnt", efOpens},
          {"FooterRightBnt", efOpens},
          {"Font", efOpens},
          {"BntLoad", efOpens},
          {"BntSave", efOpens},
          {"BntClose", efCloses}},
         {"BntReset", "BntOK"}},
        {{"Create", "Slide Show Builder"},
         "SlideShowEXE",
         {{"BntAddFile", efOpens},
          {"BntAddFolder", efOpens},
          {"BntText", efOpens},
          {"BntEffects", efOpens},
          {"BntCancel", efCloses}},
         {"BntRemove", "BntClear", "BntOK"}},
    };
    for (const TTable &T : Tables)
      Counts.push_back({T.Window, Walk(*this, T)});
    for (const auto &[Window, Rows] : Counts)
      std::fprintf(stderr, "control table %s: %d rows\n", qPrintable(Window), Rows);
  });
}

TEST_F(ToolWindowControls, FileAndToolsWindows) {
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  Run({Photos}, [&] {
    ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(2); }, Slow));
    ClickItem(QStringLiteral("ListView"), PhotoName(2));
    std::vector<std::pair<QString, int>> Counts;
    const QString Batch = QStringLiteral("BatchConvert");
    const TTable Tables[] = {
        {{"Tools", "Change Timestamp"}, "ChangeTimestamp", {{"BntCancel", efCloses}}, {"BntOK"}},
        {{"Tools", "Open Batch Convert / Rename Dialog"},
         Batch,
         {{"BntAdd", efOpens}, // nothing selected in the source list: it says so
          {"BntAddAll", efCheck, [Batch] { return TreeRows(Batch) == 2; }},
          {"BntClear", efCheck, [Batch] { return TreeRows(Batch) == 0; }},
          {"BntSelectFolder", efOpens},
          {"BntSourceFolder", efOpens},
          {"BntStart", efOpens}, // an empty input list: it says so
          {"BntPreview", efOpens},
          {"skSkinButton3", efOpens},
          {"IconListButton", efPressed},
          {"TumbnailsButton", efPressed},
          {"DetailsButton", efPressed},
          {"ParentButton", efCheck, [Batch, Home = Home] { return EditText(Batch, "SourceFolder") == Home + "/"; }},
          {"BntClose", efCloses}},
         {"BntRemove", "RefreshButton"}},
        {{"File", "Email"},
         "EmailImagesWindow",
         {{"BntBorder", efOpens},
          {"BntAdd", efOpens},
          {"BntPreview", efOpens},
          {"BntCopyTo", efOpens},
          {"BntClose", efCloses}},
         {"BntRemove", "BntReset", "BntSend"}},
        {{"File", "Print"},
         "PrintWindow",
         {{"BntAdd", efOpens},
          {"BntSetup", efOpens},
          {"SpeedButton1", efPressed},
          {"SpeedButton2", efPressed},
          {"SpeedButton3", efPressed},
          {"SpeedButton4", efPressed},
          {"SpeedButton5", efPressed},
          {"SpeedButton6", efPressed},
          {"SpeedButton7", efPressed},
          {"SpeedButton8", efPressed},
          {"SpeedButton9", efPressed},
          {"Button2", efCloses}},
         {"BntRemove", "BntReset", "Button1"}},
        {{"File", "Download Photos"},
         "DownloadMemoryCard",
         {{"BntSelect", efOpens}, {"BntBrowser", efOpens}, {"BntClose", efCloses}},
         {"BntOpen", "BntOpen2", "BntStart"}},
    };
    for (const TTable &T : Tables)
      Counts.push_back({T.Window, Walk(*this, T)});
    for (const auto &[Window, Rows] : Counts)
      std::fprintf(stderr, "control table %s: %d rows\n", qPrintable(Window), Rows);
  });
}

} // namespace
} // namespace journey
