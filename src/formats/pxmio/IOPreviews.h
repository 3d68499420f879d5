#pragma once
// The file-format options dialog as the I/O components open it: a factory the program's
// windows install (none until the dialog exists; then every call answers false and changes
// nothing).

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "platform/Graphics.h"

class QObject;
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
  int BWConversionMode = 1;      // 0 ordered dither, 1 threshold (1-bit previews)
  // Called with the dialog once it has a page to show, before it opens (OnIOPreview).
  std::function<void(QObject *Dialog)> OnShow;
};

// True when the dialog could show the pages and closed with OK.
using TIOPreviewsFactory = std::function<bool(TIOPreviewsRequest &Request)>;

// The options every component gives the dialog: the lock-preview default from PreviewsParams,
// the simplified layout (page control 61/48 in high, the dialog DialogInches high, by the
// screen's logical pixels per inch) and the font.
void SetPreviewsOptions(TIOPreviewsRequest &Request, uint8_t PreviewsParams, bool Simplified, const TFont &Font,
                        double DialogInches);

void SetIOPreviewsFactory(TIOPreviewsFactory Factory);
// False without a factory.
bool RunIOPreviews(TIOPreviewsRequest &Request);
