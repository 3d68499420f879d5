#pragma once
// TMyStringCollection10: the texts S01 to S10 a window shows in message boxes and changing
// captions, kept on the window so that its language file translates them. A plain holder.

#include "platform/base/Component.h"

#include "settings/StringCollection_p.h"

class TMyStringCollection10 : public TComponent {
  Q_OBJECT
  TW_STRING_ITEMS_01_09
  TW_STRING_ITEM(10)

public:
  explicit TMyStringCollection10(QObject *AOwner = nullptr);
};
