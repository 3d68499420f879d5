#include "formats/pxmio/IOPreviews.h"

namespace {

TIOPreviewsFactory &Factory() {
  static TIOPreviewsFactory F;
  return F;
}

} // namespace

void SetIOPreviewsFactory(TIOPreviewsFactory F) {
  Factory() = std::move(F);
}

bool RunIOPreviews(TIOPreviewsRequest &Request) {
  return Factory() ? Factory()(Request) : false;
}
