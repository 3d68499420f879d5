#pragma once
// The caption variables "($A)" to "($S)" of the batch text overlay, the slideshow text and the
// contact-sheet captions: expanding them from a loaded image, its file and its EXIF data, and
// the "Insert a Variable" menu that offers them. GUI thread.

#include <functional>

#include <QString>

class QAction;
class QMenu;
class TIOParamsVals;
class TImgView;

// Template with every variable replaced (any case) in one pass: values go in verbatim, so a
// file name or an EXIF text that looks like a variable stays as it is. Width and Height are
// those of the current image; FileName is the file whose existence, date and EXIF count (a
// missing file gives 0 for the size and empty dates, comment and EXIF values);
// NameForVariables supplies ($C1) to ($C3). "($SN)" and "($T)" are left for the caller. Never
// raises: a value whose source fails is empty.
QString ExpandInfoVariables(const QString &Template, int Width, int Height, TIOParamsVals &Params,
                            const QString &FileName, const QString &NameForVariables);
// The same for the image of a view.
QString ExpandInfoVariables(const QString &Template, TImgView *View, const QString &FileName,
                            const QString &NameForVariables);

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
