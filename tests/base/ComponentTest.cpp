/*
 * Covers component ownership and free notification, message delivery, threads that call back into
 * the main thread, and colour conversion. The helper classes record what reaches them so that the
 * tests can check it afterwards. Posted messages need a turn of the event loop, while sent ones
 * are answered before the call returns.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVariant>

#include "platform/base/Component.h"
#include "platform/base/Messages.h"
#include "platform/base/Thread.h"
#include "platform/base/Colors.h"

namespace {
class TWatcher : public TComponent {
public:
  using TComponent::TComponent;
  TComponent *Removed = nullptr;

protected:
  void Notification(TComponent *C, TOperation Op) override {
    if (Op == opRemove)
      Removed = C;
    TComponent::Notification(C, Op);
  }
};
} // namespace

TEST(Component, OwnershipNamesAndFreeNotification) {
  TComponent Owner;
  auto *A = new TComponent(&Owner);
  A->SetName("Alpha");
  A->SetTag(7);
  EXPECT_EQ(Owner.ComponentCount(), 1);
  EXPECT_EQ(Owner.FindComponent("ALPHA"), A);
  EXPECT_EQ(A->property("Tag").toInt(), 7);
  TWatcher W;
  A->FreeNotification(&W);
  delete A;
  // A is already destroyed, so its address may be compared here but not followed.
  EXPECT_EQ(W.Removed, A);
  EXPECT_EQ(Owner.ComponentCount(), 0);
}

namespace {
class TReceiver : public QObject {
public:
  std::vector<uint32_t> Got;
  bool event(QEvent *E) override {
    if (TMessage *M = TMessageEvent::From(E)) {
      Got.push_back(M->Msg);
      // The sum gives the sender an answer that depends on both parameters: 2 and 3 make 5.
      M->Result = static_cast<intptr_t>(M->WParam + M->LParam);
      return true;
    }
    return QObject::event(E);
  }
};

class TCounter : public TThread {
public:
  // The thread is created suspended, which lets the test set OnTerminate before it calls Start.
  TCounter() : TThread(true) {}
  // The thread must have ended before Synced goes away, because the synchronized closures reach it
  // through this.
  ~TCounter() override {
    Terminate();
    WaitFor();
  }
  int Synced = 0;

protected:
  void Execute() override {
    for (int I = 0; I < 5 && !Terminated(); ++I)
      Synchronize([this] { ++Synced; });
    ReturnValue = 42;
  }
};
} // namespace

TEST(Messages, PostIsQueuedSendAnswers) {
  TReceiver R;
  EXPECT_EQ(SendMessage(&R, WM_USER + 1, 2, 3), 5);
  PostMessage(&R, 8024);
  // The posted message is still in the queue, so the count shows the sent one alone.
  EXPECT_EQ(R.Got.size(), 1u);
  QCoreApplication::processEvents();
  EXPECT_EQ(R.Got, std::vector<uint32_t>({WM_USER + 1, 8024}));
  EXPECT_FALSE(PostMessage(nullptr, 1));
}

TEST(Thread, SynchronizeRunsOnMainWhileWaiting) {
  TCounter T;
  bool Terminated = false;
  T.OnTerminate = [&](TThread *) { Terminated = true; };
  T.Start();
  // The main thread waits here while the worker needs it to run five closures. WaitFor has to
  // serve them, or both threads would wait for each other.
  EXPECT_EQ(T.WaitFor(), 42);
  EXPECT_EQ(T.Synced, 5);
  EXPECT_TRUE(Terminated);
}

TEST(Colors, SystemColoursResolveAndPlainOnesPass) {
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
  EXPECT_EQ(ColorToRGB(clBtnFace), DefaultSysColor(15));
  // Red is in the lowest byte and blue in the third.
  EXPECT_EQ(RGB(1, 2, 3), 0x030201);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}
