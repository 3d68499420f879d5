#pragma once
// Window messages as custom events. PostMessage queues a TMessageEvent for the receiver;
// SendMessage delivers it at once (same thread) and answers its Result. A receiver overrides
// QObject::event, takes the message with TMessageEvent::From and calls the handler named as in the
// program (WMActivateInstance ...).

#include <cstdint>

#include <QByteArray>
#include <QEvent>

class QObject;

constexpr uint32_t WM_COPYDATA = 0x004A;
constexpr uint32_t WM_USER = 0x0400;

struct TMessage {
  uint32_t Msg = 0;
  intptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
  QByteArray Data; // payload of messages that carry bytes (WM_COPYDATA)
};

class TMessageEvent : public QEvent {
public:
  explicit TMessageEvent(const TMessage &M);
  static QEvent::Type EventType();
  // The message when E is a TMessageEvent, else nullptr.
  static TMessage *From(QEvent *E);
  TMessage Message;
};

// Queues the message; false when Target is null.
bool PostMessage(QObject *Target, uint32_t Msg, intptr_t WParam = 0, intptr_t LParam = 0,
                 const QByteArray &Data = {});
// Delivers the message on the calling thread and returns its Result (0 when Target is null).
intptr_t SendMessage(QObject *Target, uint32_t Msg, intptr_t WParam = 0, intptr_t LParam = 0,
                     const QByteArray &Data = {});
