#pragma once
// The journeys' harness. Each journey starts the program as main() does (TProgramStart) in a
// fresh HOME, runs the program's event loop on the test's main thread as main() does, and plays
// the user on a thread of its own: the user finds widgets as a person would (visible text, tool
// tip, accessible name or object name), acts only through input events at their places on
// screen, and reads only what is shown or what lies on disk. Every look at a widget runs on the
// program's thread; a step that opens a modal loop (a dialog, full screen) returns once that
// loop runs, so the user acts inside it as a person would.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;
class TProgramStart;
class TProgramSettings;

namespace journey {

class TJourney : public ::testing::Test {
public:
  TJourney();
  ~TJourney() override;
  void SetUp() override;
  void TearDown() override;

  // ---- Before the start (main thread)
  // A folder under HOME (made when missing), with "/" at the end.
  QString Folder(const QString &Name);
  // A Width x Height picture of one colour with a black frame, saved by its extension.
  static void MakeImage(const QString &FileName, const QColor &Color, int Width = 320, int Height = 240);
  // Count photos a1.jpg, a2.png, a3.jpg ... in the folder Name, each of its PhotoColor.
  QString MakePhotos(const QString &Name, int Count);
  static QColor PhotoColor(int Number); // 1-based
  static QString PhotoName(int Number);
  // Settings a previous run left: the settings file written with Adjust's changes.
  void PresetSettings(const std::function<void(TProgramSettings &)> &Adjust);
  // Starts the program with the command line (without the program name), runs Script as the
  // user, and returns when the script has ended (the program then stops as the journey ends,
  // or when Run is called again: a restart in the same HOME).
  void Run(const QStringList &Args, const std::function<void()> &Script);
  QString Home;
  QString ProgramFile; // the built program, for second starts

  // ---- The user (script thread)
  // Waits until Check (run on the program's thread) holds; false after Ms.
  bool WaitUntil(const std::function<bool()> &Check, int Ms = 60000);
  // Waits until Check (run on the user's thread, looking through the readers below) holds.
  bool Eventually(const std::function<bool()> &Check, int Ms = 60000);
  // Runs Fn on the program's thread and waits for its result.
  void OnGui(const std::function<void()> &Fn);
  // Lets the program run for Ms without acting.
  static void Pause(int Ms);

  // Finding: a shown widget of the active window (else of any shown window) whose object
  // name, text, tool tip or accessible name is Key. GUI thread only.
  static QWidget *Find(const QString &Key);
  // The shown top-level window that is active, else the main window.
  static QWidget *ActiveWindow();

  // Acting (each through input events).
  void Click(const QString &Key, Qt::MouseButton Button = Qt::LeftButton);
  // Moves the mouse over the widget to At (negative coordinates count from the right or bottom).
  void MoveMouse(const QString &Key, QPoint At);
  void PressKey(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
  void TypeText(const QString &Text);
  // Double click, right click or middle click on the list item whose caption is Caption.
  void DoubleClickItem(const QString &ListKey, const QString &Caption);
  void ClickItem(const QString &ListKey, const QString &Caption, Qt::MouseButton Button = Qt::LeftButton);
  // Clicks the column header titled Title of the list's details view.
  void ClickHeader(const QString &ListKey, const QString &Title);
  // Opens the main menu's Path[0] with a click and clicks through the rest (sub-menus opened by
  // their items).
  void MenuCommand(const QStringList &Path);
  // Clicks through the pop-up menu that is shown.
  void PopupCommand(const QStringList &Path);
  // Opens the combo box Key and clicks its entry Text.
  void ChooseInCombo(const QString &Key, const QString &Text);
  // Waits for a modal message box, returns its text and clicks its button Button.
  QString AnswerQuestion(const QString &Button);
  // The first full screen of a profile shows a tip: read and closed.
  void CloseFirstFullScreenTip();

  // Seeing.
  QString Title();                  // the active window's title
  QString Text(const QString &Key); // a label's, button's, edit's, spin box's or combo box's text
  bool Shown(const QString &Key);   // a widget that is shown
  bool Enabled(const QString &Key); // a widget (or its action) that a user could use
  QString FocusName();              // the object name of the focused widget
  QImage Grab(const QString &Key);  // the widget's pixels as on screen
  // The captions of the list's selected items, and of its current one.
  QStringList SelectedItems(const QString &ListKey);
  QString CurrentItem(const QString &ListKey);
  // The list's cell of Caption as on screen.
  QImage GrabItem(const QString &ListKey, const QString &Caption);
  // Each channel of A within Tolerance of B's.
  static bool Near(const QColor &A, const QColor &B, int Tolerance = 40);
  // The share (0..1) of pixels of Image within Tolerance of Color.
  static double ColorShare(const QImage &Image, const QColor &Color, int Tolerance = 40);
  // The list's cells of the first Count photos each show their picture.
  bool ThumbnailsDrawn(int Count);
  // The view shows a picture of that colour (in whichever window shows it).
  bool ViewShows(const QColor &Color);
  // The view's picture of that colour shows wider than high.
  bool ShownWide(const QColor &Color);
  // The main window's status text of the shown image ("a2.png [ 2 / 4 ]").
  QString Caption();
  // A screenshot of the step when TW_JOURNEY_SHOTS names a folder (for a look under X).
  void Shot(const QString &Step);

private:
  std::unique_ptr<TProgramStart> FStart;
  QString FRoot;
  int FShots = 0;
};

} // namespace journey
