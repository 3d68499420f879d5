/*
 * Holds one replaceable dialog factory for the whole program and fills in the options that
 * requests share. A caller fills its request, then runs it, and gets false while no factory is
 * set.
 */
#include "formats/pxmio/IOPreviews.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>

#include "imagecore/ImgIO.h"

namespace {

// A local static exists by its first use, even during the start of other units.
TIOPreviewsFactory &Factory() {
  static TIOPreviewsFactory F;
  return F;
}

} // namespace

void SetPreviewsOptions(TIOPreviewsRequest &Request, uint8_t PreviewsParams, bool Simplified, const TFont &Font,
                        double DialogInches) {
  Request.LockPreview = (PreviewsParams & ioppDefaultLockPreview) != 0;
  Request.Simplified = Simplified;
  if (Simplified) {
    const QScreen *S = QGuiApplication::primaryScreen();
    const double Ppi = S ? S->logicalDotsPerInch() : 96;
    // At 96 pixels per inch this is 96 * 61 / 48 = 122.
    Request.PageControlHeight = static_cast<int>(std::nearbyint(Ppi * 61 / 48));
    Request.DialogHeight = static_cast<int>(std::nearbyint(Ppi * DialogInches));
  }
  Request.Font = Font;
}

void SetIOPreviewsFactory(TIOPreviewsFactory F) {
  Factory() = std::move(F);
}

bool RunIOPreviews(TIOPreviewsRequest &Request) {
  return Factory() ? Factory()(Request) : false;
}
