#pragma once
// TImage: a picture holder (not a widget) with a platform bitmap and a modified notice, for code
// that works on a plain TBitmap (the I/O engine's AttachedTImage).

#include <memory>

#include "platform/base/Component.h"
#include "platform/base/Events.h"

class TBitmap;

class TImage : public TComponent {
  Q_OBJECT

public:
  explicit TImage(QObject *AOwner = nullptr);
  ~TImage() override;

  TBitmap *Bitmap() { return FBitmap.get(); }
  // Tells the holder its bitmap changed; fires OnChange.
  void Modified();

  TNotifyEvent OnChange;

private:
  std::unique_ptr<TBitmap> FBitmap;
};
