#pragma once
// The caption variables "($A)" to "($S)" of the batch text overlay, the slideshow text and the
// contact-sheet captions: their expansion (controls/InfoVariablesExpand.h) and the "Insert a
// Variable" menu that offers them. GUI thread.

#include <functional>

#include <QString>

#include "controls/InfoVariablesExpand.h"

class QAction;
class QMenu;

// The built-in English caption of the main frame's text SNN for the variable menu (1..37, 52),
// empty for other numbers.
QString InsertVariableBuiltinText(int N);

// Fills Menu with the variables (captions from the main frame's translated texts): with
// WithSequenceNumber "($SN)" and a separator first; with WithFileIndex the "($T)" item. Items
// that open a sub-menu get no handler; the others call OnClick with themselves.
void BuildInsertVariableMenu(QMenu *Menu, bool WithSequenceNumber, bool WithFileIndex,
                             const std::function<void(QAction *)> &OnClick);
// The variable a menu caption names: the text in the last "(" ... ")", brackets included.
QString VariableOfCaption(const QString &Caption);
