#pragma once
// Steps the harness leaves out: a page tab and a check box clicked, a drag over a widget, the
// list's captions in the order shown, and the colour at the middle of a widget. Input events
// only, as the harness's own steps.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include "Journey.h"

namespace journey {

// Clicks the tab Caption of a page control in the active window; false when none shows it.
bool ClickTab(TJourney &J, const QString &Caption);
// Clicks the box of the check box (or radio button) Caption (a click beside its text would miss it).
void ClickCheckBox(TJourney &J, const QString &Caption);
// The captions of the list's items, in the order shown.
QStringList ListedItems(TJourney &J, const QString &ListKey);
// The rows of the table Key as shown: each row's shown cells joined by " | ".
QStringList ShownRows(TJourney &J, const QString &Key);
// Drags with the left button over the widget Key (a scroll area's viewport) from From to To, as
// a hand does: press, a few moves with the button down, release.
void DragOver(TJourney &J, const QString &Key, QPoint From, QPoint To);
// The colour of the pixel at the middle of the widget Key as on screen; invalid when it is not
// shown.
QColor MiddleColor(TJourney &J, const QString &Key);
// The widget's area as the screen holds it now, without painting it again for the look (a
// grab would repaint); null when it is not shown.
QImage OnScreen(TJourney &J, const QString &Key);

} // namespace journey
