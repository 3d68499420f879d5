/*
 * Owns one bitmap for its whole life and passes change notices to a handler.
 */
#include "platform/Image.h"

#include "platform/Bitmap.h"

TImage::TImage(QObject *AOwner) : TComponent(AOwner), FBitmap(std::make_unique<TBitmap>()) {}

TImage::~TImage() = default;

void TImage::Modified() {
  if (OnChange)
    OnChange(this);
}

#include "moc_Image.cpp"
