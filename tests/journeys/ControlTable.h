#pragma once
// A window's control table: one row per menu item, pop-up item, button, key or combo, acted on
// as a user does and checked by what the user then sees: a window or question that opens (and
// is closed again as a user closes it), the window's pixels, the files of a folder, the desktop
// asked to open or start something, the clipboard, or a check mark. A menu item the state table
// (CommandRules) greys in that state is checked to be greyed and counted, not clicked.

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "Journey.h"

namespace twtest {
class TDesktopRecorder;
}

namespace journey {

enum class TEffect {
  Window,    // a window or a question opens
  Screen,    // the main window (or full screen) shows something else
  Disk,      // the files of the watched folder change
  Desktop,   // the desktop is asked to open, show or start something, or sets a wallpaper
  Clipboard, // the clipboard's content changes
  Checked,   // the item's check mark changes (seen when its menu opens again)
  Seen,      // the row's own check holds
  Any,       // any of the above but a check mark (a window, the screen, the disk, the desktop, the
             // clipboard)
};

struct TControlRow {
  QString Name; // the control, as the closing note names it
  // Acts as the user does; false when the control showed greyed (the state table's word).
  std::function<bool()> Act;
  TEffect Effect;
  std::function<bool()> Check = {}; // for TEffect::Seen
  std::function<void()> After = {}; // puts things back as a user would
  // An open fault: the control is acted on and reported, but what it shows is not yet right (the
  // reason is the text). Listed in the table so that it is mended, not forgotten.
  QString OpenFault = {};
  std::function<void()> Prepare = {}; // what the user does first (the focus in the list)
};

struct TTableCount {
  int Rows = 0, Acted = 0, Greyed = 0, Open = 0;
};

class TControlTable {
public:
  // Folder: the folder whose files the Disk effect watches; Desk: the recorded desktop.
  TControlTable(TJourney &J, const QString &Folder, twtest::TDesktopRecorder *Desk);

  // Runs the rows in order; a failing row is reported with its name and the table goes on.
  TTableCount Run(const std::vector<TControlRow> &Rows);

  // ---- Ways to act (each returns false when the control is greyed, as the rules say)
  // The main menu by object names: the top menu's, then each item's (a sub-menu's name opens
  // it). The last item's enabled state is checked against the state table first.
  bool Menu(const QStringList &Names);
  // The pop-up menu that Open brings up (a right click), by its items' object names.
  bool Popup(const std::function<void()> &Open, const QStringList &Names);
  // The walk of Popup; with Lost given, a menu that closed on the way is not a failure: Lost is
  // set and the caller opens it again. Ms bounds the wait for each item.
  bool WalkMenu(const QStringList &Names, bool *Lost, int Ms);
  // A key pressed on the widget that has the focus after Focus ran.
  bool Key(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier);
  // A tool button clicked at its place (false when greyed).
  bool Button(const QString &Name);
  // Right click at Point of the file list's viewport (negative: from the right or bottom).
  void RightClickList(QPoint Point);
  // The checked state of a main-menu item, as the user sees it when its menu opens.
  bool MenuChecked(const QStringList &Names);
  // Closes whatever the row opened: questions and dialogs (Escape, else Cancel, Close, No or
  // OK, else the window's close button), full screen (Escape), open menus.
  void CloseOpened();

private:
  struct TLook;
  TLook Look(bool WithPixels);
  bool Changed(const TLook &Before, const TLook &Now, const TControlRow &Row);
  bool MenuItemShownEnabled(const QString &Name, bool &Known, bool &Expected);
  // The check mark of the main-menu item Names (object names) as its menu shows it.
  bool ReadChecked(const QStringList &Names);
  bool FLastChecked = false; // the last clicked item's mark as it showed

  TJourney &J;
  QString FFolder;
  twtest::TDesktopRecorder *FDesk;
  QStringList FCheckedPath; // the Checked effect's item
};

} // namespace journey
