/*
 * Carries window-style messages through Qt's event system: both senders wrap their arguments in a
 * TMessageEvent, one queued and one delivered directly, and the receiver unwraps it with From.
 */
#include "Messages.h"

#include <QCoreApplication>

TMessageEvent::TMessageEvent(const TMessage &M) : QEvent(EventType()), Message(M) {}

QEvent::Type TMessageEvent::EventType() {
  // Registered on the first call and then kept, since From recognizes events by this number.
  static const QEvent::Type T = static_cast<QEvent::Type>(QEvent::registerEventType());
  return T;
}

TMessage *TMessageEvent::From(QEvent *E) {
  return E && E->type() == EventType() ? &static_cast<TMessageEvent *>(E)->Message : nullptr;
}

bool PostMessage(QObject *Target, uint32_t Msg, intptr_t WParam, intptr_t LParam, const QByteArray &Data) {
  if (!Target)
    return false;
  // The event queue takes ownership and deletes the event.
  QCoreApplication::postEvent(Target, new TMessageEvent(TMessage{Msg, WParam, LParam, 0, Data}));
  return true;
}

intptr_t SendMessage(QObject *Target, uint32_t Msg, intptr_t WParam, intptr_t LParam, const QByteArray &Data) {
  if (!Target)
    return 0;
  TMessageEvent E(TMessage{Msg, WParam, LParam, 0, Data});
  QCoreApplication::sendEvent(Target, &E);
  // From hands out a pointer into E, so the receiver's Result is readable here.
  return E.Message.Result;
}
