#pragma once
// TMyStringCollection99: the texts S01 to S99 a window shows in message boxes and changing
// captions, kept on the window so that its language file translates them. A plain holder.

#include "platform/base/Component.h"

#include "settings/StringCollection_p.h"

class TMyStringCollection99 : public TComponent {
  Q_OBJECT
  TW_STRING_ITEMS_01_09
  TW_STRING_ITEMS_TENS(1)
  TW_STRING_ITEMS_TENS(2)
  TW_STRING_ITEMS_TENS(3)
  TW_STRING_ITEMS_TENS(4)
  TW_STRING_ITEMS_TENS(5)
  TW_STRING_ITEMS_TENS(6)
  TW_STRING_ITEMS_TENS(7)
  TW_STRING_ITEMS_TENS(8)
  TW_STRING_ITEMS_TENS(9)

public:
  explicit TMyStringCollection99(QObject *AOwner = nullptr);
};
