#pragma once
// Steps of the viewer's and full screen's journeys that the harness leaves out: a window a
// control opens (seen, then closed as a user closes it), the save dialog answered by typing a
// name, the zoom box's percentage and a picture file's size on disk. Input events only, as the
// harness's own steps.

#include <functional>
#include <map>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QSize>
#include <QString>

#include "Journey.h"

class TProgramSettings;

namespace journey {

// One row of a control table: the control as the user names it, and the act on it that returns
// whether its visible effect came.
struct TViewerRow {
  QString Control;
  std::function<bool()> Run;
};
// Runs the rows in order, each a failure of its own when its effect does not come.
void RunControlTable(TJourney &J, const std::vector<TViewerRow> &Rows);
// The moving keys over a folder of five pictures, from the first to the last and back, each
// checked by the caption's place "[ n / 5 ]"; the picture has the keyboard.
std::vector<TViewerRow> MovingKeyRows(TJourney &J);

// Runs Act and waits for a window other than the one active before to come up (a dialog, a
// tool window, a menu); returns its title (a menu: its first item's text; empty when none came)
// and closes it with Escape, or its Cancel or Close button.
QString WindowOpenedBy(TJourney &J, const std::function<void()> &Act);
// Opens the main menu Title with a click and reads its items as the user sees them (sub-menus
// as they would show): object name -> enabled; closes it with Escape. Empty when it does not open.
std::map<QString, bool> MenuSeen(TJourney &J, const QString &Title);
// The top-level window that owns the open modal dialog (what it shows over); empty when none.
QString ModalOwnerName(TJourney &J);
// A slide show that plays at once, DelaySeconds a slide, in order, once, with no effects, text,
// music or next folder.
void PresetPlainSlideShow(TProgramSettings &S, int DelaySeconds);
// In the open save dialog: the name field takes Name, and Return saves.
void SaveAsTyped(TJourney &J, const QString &Name);
// The zoom box's percentage (0 when it shows none).
int ZoomPercent(TJourney &J);
// The picture's size as stored in the file.
QSize StoredSize(const QString &FileName);
// A Width x Height JPEG picture of four quarters: top left, top right, bottom left, bottom right
// in the colours Quarter[0..3].
void MakeQuarters(const QString &FileName, const QColor (&Quarter)[4], int Width = 320, int Height = 240);
// Where the view shows the colour: the centre of its pixels (-1, -1 when none show it).
QPointF ColorCentre(TJourney &J, const QColor &Color);
// Clicks into the zoom box, types Text over what it shows and presses Return.
void TypeZoom(TJourney &J, const QString &Text);
// The viewer has read File ahead and its reader has ended: a state the user cannot see, only
// waited for before a key that moves on to File. GUI thread.
bool ReadAheadDone(const QString &File);
// Turns the mouse wheel one notch (Up: away from the user) with the mouse at the middle of the
// widget Key (a scroll area's viewport).
void TurnWheel(TJourney &J, const QString &Key, bool Up);

} // namespace journey
