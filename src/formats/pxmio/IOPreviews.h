#pragma once
// The file-format options dialog as the I/O components open it: a factory the program's
// windows install (none until the dialog exists; then every call answers false and changes
// nothing).

#include <functional>
#include <memory>

#include <QString>

#include "platform/Graphics.h"

class TIOParamsVals;
class TPxBitmap;

struct TIOPreviewsRequest {
  QString Caption = QStringLiteral("File Format Options");
  TPxBitmap *Image = nullptr;   // a copy the dialog previews
  TIOParamsVals *Params = nullptr; // edited in place on OK
  int Pages = 0;                 // the option pages of the file type
  bool LockPreview = false;
  bool Simplified = true;
  int PageControlHeight = 0;     // simplified dialogs: sizes by the screen's pixels per inch
  int DialogHeight = 0;
  TFont Font;
};

// True when the dialog could show the pages and closed with OK.
using TIOPreviewsFactory = std::function<bool(TIOPreviewsRequest &Request)>;

void SetIOPreviewsFactory(TIOPreviewsFactory Factory);
// False without a factory.
bool RunIOPreviews(TIOPreviewsRequest &Request);
