#pragma once
// Pieces the list-based tool windows share: the thumbnail strip's handlers and look, the
// progress dialog of their runs and the standard-size list. GUI thread.

#include <functional>

#include <QString>

class QComboBox;
class TAppServices;
class QPainter;
class QProgressDialog;
class QRect;
class QSpinBox;
class QWidget;
class TImgMView;

// Draw after each cell; Delete on the strip runs Remove.
void BindStripHandlers(TImgMView *Strip, std::function<void()> Remove,
                       std::function<void(int Index, QPainter &P, const QRect &Cell)> Draw);
// One scrolling row of 150 x 150 thumbnails whose captions the window draws, 200 pixels a wheel
// step, with the handlers above.
void SetUpThumbStrip(TImgMView *Strip, std::function<void()> Remove,
                     std::function<void(int Index, QPainter &P, const QRect &Cell)> Draw);
// A hidden 0..100 progress dialog with Cancel, which sets Cancelled.
QProgressDialog *CreateRunProgress(QWidget *Owner, const QString &Caption, bool &Cancelled);
// A chosen "W x H" item fills Width and Height (800 and 600 where the text is no number); the
// list goes back to its first item and Width gets the focus.
void PickStandardSize(QComboBox *List, QSpinBox *Width, QSpinBox *Height);
// The caption of the main window's menu item Item without its accelerator mark; Fallback
// without a main window (window captions and dialog titles of the tools).
QString MainMenuCaption(TAppServices *App, const char *Item, const QString &Fallback);
