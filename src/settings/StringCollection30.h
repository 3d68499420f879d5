#pragma once
// TMyStringCollection30: the texts S01 to S30 a window shows in message boxes and changing
// captions, kept on the window so that its language file translates them. A plain holder.

#include "platform/base/Component.h"

#include "settings/StringCollection_p.h"

class TMyStringCollection30 : public TComponent {
  Q_OBJECT
  TW_STRING_ITEMS_01_09
  TW_STRING_ITEMS_TENS(1)
  TW_STRING_ITEMS_TENS(2)
  TW_STRING_ITEM(30)

public:
  explicit TMyStringCollection30(QObject *AOwner = nullptr);
};
