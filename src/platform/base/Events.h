#pragma once
// Event types of the class-library layer: events are std::function members named OnX.

#include <functional>

#include <QFlags>

class QObject;

using TNotifyEvent = std::function<void(QObject *Sender)>;

enum TShiftStateFlag {
  ssShift = 0x01,
  ssAlt = 0x02,
  ssCtrl = 0x04,
  ssLeft = 0x08,
  ssRight = 0x10,
  ssMiddle = 0x20,
  ssDouble = 0x40
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

enum TMouseButton { mbLeft, mbRight, mbMiddle };
