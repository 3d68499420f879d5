#pragma once
// TMyStringCollection30: the texts S01 to S30 a window shows in message boxes and changing
// captions, kept on the window so that its language file translates them. A plain holder.

#include "platform/base/Component.h"

#include "app/StringCollection_p.h"

class TMyStringCollection30 : public TComponent {
  Q_OBJECT
  TW_STRING_ITEM(01)
  TW_STRING_ITEM(02)
  TW_STRING_ITEM(03)
  TW_STRING_ITEM(04)
  TW_STRING_ITEM(05)
  TW_STRING_ITEM(06)
  TW_STRING_ITEM(07)
  TW_STRING_ITEM(08)
  TW_STRING_ITEM(09)
  TW_STRING_ITEM(10)
  TW_STRING_ITEM(11)
  TW_STRING_ITEM(12)
  TW_STRING_ITEM(13)
  TW_STRING_ITEM(14)
  TW_STRING_ITEM(15)
  TW_STRING_ITEM(16)
  TW_STRING_ITEM(17)
  TW_STRING_ITEM(18)
  TW_STRING_ITEM(19)
  TW_STRING_ITEM(20)
  TW_STRING_ITEM(21)
  TW_STRING_ITEM(22)
  TW_STRING_ITEM(23)
  TW_STRING_ITEM(24)
  TW_STRING_ITEM(25)
  TW_STRING_ITEM(26)
  TW_STRING_ITEM(27)
  TW_STRING_ITEM(28)
  TW_STRING_ITEM(29)
  TW_STRING_ITEM(30)

public:
  explicit TMyStringCollection30(QObject *AOwner = nullptr);
};
