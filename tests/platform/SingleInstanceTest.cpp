/*
 * Tests how a second start hands its request to the instance already running. A lock decides who
 * is first, the holder serves length-prefixed frames on a local socket, and the second start sends
 * frames and waits for the answers. Both ends live in one process here, so the blocking sender
 * gets its own thread while the test thread runs the event loop that drives the server. A server
 * has to win TryLock before Listen, and the tests set OnFrame before a client starts. Tests that
 * need the runtime folder point XDG_RUNTIME_DIR at a temporary one.
 */
#include <atomic>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include "TestUtils.h"
#include "platform/SingleInstance.h"

using namespace twtest;

namespace {

// Length is written as given and not compared with Payload, so a test can announce more than it
// sends. It counts the kind byte but not its own four bytes: kind 2 with two bytes of text has
// length 3 and is seven bytes long.
QByteArray RawFrame(quint32 Length, char Kind, const QByteArray &Payload) {
  QByteArray B(4, '\0');
  qToBigEndian<quint32>(Length, B.data());
  return B + Kind + Payload;
}

// Runs the event loop until Done or the time is up.
template <class F> bool SpinUntil(F Done, int Ms = 5000) {
  QElapsedTimer T;
  T.start();
  while (!Done() && T.elapsed() < Ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked once more, because the last round of events may have finished the work just as the time
  // ran out.
  return Done();
}

// A blocking second start on its own thread while this thread serves.
struct TClient {
  // Set last by the client thread. Once the test thread sees it, Ok and Error are complete and can
  // be read without a lock.
  std::atomic<bool> Done{false};
  bool Ok = false;
  QString Error;
  // Has to stay the last member: the thread starts in the constructor and writes to the members
  // above, which must exist by then.
  std::thread Thread;
  TClient(const QString &Path, QList<TInstanceFrame> Frames, TInstanceTimeouts T = {})
      : Thread([this, Path, Frames, T] {
          Ok = SendInstanceFrames(Path, Frames, T, &Error);
          Done = true;
        }) {}
  // Waits for the thread, since it writes to this object. A test left early by a failed assertion
  // stays here until the send returns.
  ~TClient() { Thread.join(); }
};

// The runtime folder of these tests, restored afterwards.
class TRuntimeDir {
public:
  explicit TRuntimeDir(const QString &Path) : FOld(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Path));
  }
  ~TRuntimeDir() { qputenv("XDG_RUNTIME_DIR", FOld); }

private:
  QByteArray FOld;
};

} // namespace

TEST(SingleInstance, FramesRoundTripAndMalformedOnesAreRejected) {
  QByteArray Buffer = EncodeInstanceFrame(TInstanceFrameKind::CopyData, QStringLiteral("/tmp/ü ä.jpg")) +
                      EncodeInstanceFrame(TInstanceFrameKind::Activate, QString());
  TInstanceFrame F;
  // A complete frame is cut off the front of Buffer, so the next call finds the second one.
  ASSERT_EQ(TakeInstanceFrame(Buffer, F), TFrameParse::Complete);
  EXPECT_EQ(F.Kind, TInstanceFrameKind::CopyData);
  EXPECT_EQ(F.Text, QStringLiteral("/tmp/ü ä.jpg"));
  ASSERT_EQ(TakeInstanceFrame(Buffer, F), TFrameParse::Complete);
  EXPECT_EQ(F.Kind, TInstanceFrameKind::Activate);
  EXPECT_TRUE(F.Text.isEmpty());
  EXPECT_TRUE(Buffer.isEmpty());

  // The largest frame fits; one more byte does not.
  const QString Max(InstanceFrameLimit - 5, u'x');
  // Four bytes of length and one of kind leave InstanceFrameLimit - 5 bytes for the text, and each
  // x takes one byte in UTF-8.
  EXPECT_EQ(EncodeInstanceFrame(TInstanceFrameKind::CopyData, Max).size(), InstanceFrameLimit);
  EXPECT_TRUE(EncodeInstanceFrame(TInstanceFrameKind::CopyData, Max + u'x').isEmpty());

  // The limit covers the whole frame: a length of InstanceFrameLimit - 3 plus the four length
  // bytes is one too many. Such a length is refused from the header alone, without waiting for the
  // body. A length of 10 with only four bytes in is merely incomplete.
  struct {
    const char *What;
    QByteArray Bytes;
    TFrameParse Expected;
  } const Cases[] = {
      {"half a header", QByteArray("\0\0", 2), TFrameParse::NeedMore},
      {"body not yet in", RawFrame(10, 2, "abc"), TFrameParse::NeedMore},
      {"zero length", RawFrame(0, 2, ""), TFrameParse::Bad},
      {"1 MiB announced", RawFrame(1 << 20, 2, "abc"), TFrameParse::Bad},
      {"one byte over the limit", RawFrame(InstanceFrameLimit - 3, 2, ""), TFrameParse::Bad},
      {"unknown kind", RawFrame(2, 9, "a"), TFrameParse::Bad},
      {"not UTF-8", RawFrame(3, 2, "\xC3\x28"), TFrameParse::Bad},
      {"zero byte inside", RawFrame(4, 2, QByteArray("a\0b", 3)), TFrameParse::Bad},
  };
  for (const auto &C : Cases) {
    QByteArray B = C.Bytes;
    EXPECT_EQ(TakeInstanceFrame(B, F), C.Expected) << C.What;
    EXPECT_EQ(B, C.Bytes) << C.What << ": nothing taken";
  }
}

TEST(SingleInstance, PrivateFolderIsTheUsersAndClosed) {
  TempDir D;
  TRuntimeDir Env(D.path());
  QString Error;
  const QString Folder = InstanceFolder(&Error);
  ASSERT_EQ(Folder, D.path() + "/tallowick") << qPrintable(Error);
  struct stat St {};
  ASSERT_EQ(stat(QFile::encodeName(Folder).constData(), &St), 0);
  // The mask drops the file type and keeps the permission bits.
  EXPECT_EQ(St.st_mode & 0777, 0700u);

  // An existing folder open to others is closed.
  chmod(QFile::encodeName(Folder).constData(), 0755);
  EXPECT_EQ(InstanceFolder(), Folder);
  stat(QFile::encodeName(Folder).constData(), &St);
  EXPECT_EQ(St.st_mode & 0777, 0700u);

  // A link in its place is not followed.
  TempDir Other;
  // The folder has to go first, since a link cannot be created over an existing name.
  QDir(Folder).removeRecursively();
  ASSERT_TRUE(QFile::link(Other.path(), Folder));
  EXPECT_TRUE(InstanceFolder(&Error).isEmpty());
  EXPECT_FALSE(Error.isEmpty());
  // Removes the link itself, not the folder it points to.
  QFile::remove(Folder);
}

TEST(SingleInstance, OneHolderAtATimeAndTheLockDiesWithItsHolder) {
  TempDir D;
  TRuntimeDir Env(D.path());
  // Kept on the heap so that the holder can be destroyed in mid-test while Second lives on.
  auto First = std::make_unique<TSingleInstance>(QStringLiteral("LockTest"));
  TSingleInstance Second(QStringLiteral("LockTest"));
  EXPECT_EQ(First->TryLock(), TSingleInstance::lrFirst);
  EXPECT_EQ(First->TryLock(), TSingleInstance::lrFirst);
  // Both objects are in the same process, so the lock has to belong to the object; one held per
  // process would let Second in too.
  EXPECT_EQ(Second.TryLock(), TSingleInstance::lrRunning);
  EXPECT_FALSE(Second.Listen()); // only the holder serves
  First.reset();
  EXPECT_TRUE(QFileInfo::exists(Second.LockPath())); // the file stays, the lock does not
  EXPECT_EQ(Second.TryLock(), TSingleInstance::lrFirst);
}

TEST(SingleInstance, ServesFramesInOrderAndReplacesAStaleSocket) {
  TempDir D;
  TRuntimeDir Env(D.path());
  TSingleInstance Server(QStringLiteral("ServeTest"));
  ASSERT_EQ(Server.TryLock(), TSingleInstance::lrFirst);
  // A dead instance's socket file is in the way.
  ASSERT_TRUE(WriteFile(Server.SocketPath(), "stale"));
  // With the lock held, no other instance can be serving this path, so whatever lies there may be
  // replaced.
  ASSERT_TRUE(Server.Listen()) << qPrintable(Server.ErrorString());

  QStringList Seen;
  // The returned text is the answer sent to the client, where "1" means the frame was accepted.
  Server.OnFrame = [&Seen](const TInstanceFrame &F) {
    Seen << QString::number(static_cast<int>(F.Kind)) + u':' + F.Text;
    return QStringLiteral("1");
  };
  TClient C(Server.SocketPath(), {{TInstanceFrameKind::Activate, QStringLiteral("token")},
                                  {TInstanceFrameKind::CopyData, QStringLiteral("/a b/ü.jpg")}});
  ASSERT_TRUE(SpinUntil([&] { return C.Done.load(); }));
  EXPECT_TRUE(C.Ok) << qPrintable(C.Error);
  EXPECT_EQ(Seen, QStringList({"1:token", "2:/a b/ü.jpg"}));

  // An answer other than "1" is a failure.
  Server.OnFrame = [](const TInstanceFrame &) { return QStringLiteral("0"); };
  TClient Refused(Server.SocketPath(), {{TInstanceFrameKind::Activate, QString()}});
  ASSERT_TRUE(SpinUntil([&] { return Refused.Done.load(); }));
  EXPECT_FALSE(Refused.Ok);
}

TEST(SingleInstance, DropsOversizedMalformedAndStalledConnectionsAndLivesOn) {
  TempDir D;
  TRuntimeDir Env(D.path());
  TSingleInstance Server(QStringLiteral("DropTest"));
  ASSERT_EQ(Server.TryLock(), TSingleInstance::lrFirst);
  ASSERT_TRUE(Server.Listen());
  int Frames = 0;
  Server.OnFrame = [&Frames](const TInstanceFrame &) {
    ++Frames;
    return QStringLiteral("1");
  };

  const QByteArray Huge = RawFrame(1 << 20, 2, QByteArray(1 << 20, 'x'));
  // Kinds 7 and 3 are wrong in different ways: 7 is unknown, while 3 belongs to an answer and has
  // no place in this direction.
  struct {
    const char *What;
    QByteArray Bytes;
    int StallMs; // long where the frame itself must get the connection dropped
  } const Cases[] = {
      {"1 MiB frame", Huge, 60000},
      {"unknown kind", RawFrame(2, 7, "a"), 60000},
      {"an answer sent to the instance", RawFrame(2, 3, "1"), 60000},
      {"stalled header", QByteArray("\0\0", 2), 200},
      {"stalled body", RawFrame(100, 2, "abc"), 200},
      {"nothing at all", QByteArray(), 200},
  };
  for (const auto &Case : Cases) {
    // The wait below ends after 3 seconds. With a stall limit of 60 seconds, a drop within that
    // time must come from the frame check; with 200 ms, the timer causes it.
    Server.SetStallTimeout(Case.StallMs);
    QLocalSocket S;
    S.connectToServer(Server.SocketPath());
    ASSERT_TRUE(S.waitForConnected(2000)) << Case.What;
    S.write(Case.Bytes);
    EXPECT_TRUE(SpinUntil([&] { return S.state() == QLocalSocket::UnconnectedState; }, 3000)) << Case.What;
  }
  // None of the six connections got as far as the handler.
  EXPECT_EQ(Frames, 0);

  // The 200 ms stall limit of the last case still applies to this client.
  TClient Good(Server.SocketPath(), {{TInstanceFrameKind::CopyData, QStringLiteral("/x")}});
  ASSERT_TRUE(SpinUntil([&] { return Good.Done.load(); }));
  EXPECT_TRUE(Good.Ok) << qPrintable(Good.Error);
  EXPECT_EQ(Frames, 1);
}

TEST(SingleInstance, SecondStartGivesUpOnAMissingOrHungInstance) {
  TempDir D;
  const TInstanceTimeouts Short{300, 300};
  QString Error;
  QElapsedTimer T;
  T.start();
  EXPECT_FALSE(
      SendInstanceFrames(D.file("none.sock"), {{TInstanceFrameKind::Activate, QString()}}, Short, &Error));
  EXPECT_GE(T.elapsed(), 300); // it retried until the time was up
  EXPECT_TRUE(Error.contains("cannot be reached")) << qPrintable(Error);

  // A server that accepts but never answers (this thread does not serve it).
  QLocalServer Hung;
  // The system accepts connections for a listening socket even while no event loop runs. The
  // client thus gets through and then waits in vain, which gives a different error from the
  // missing socket above.
  ASSERT_TRUE(Hung.listen(D.file("hung.sock")));
  EXPECT_FALSE(
      SendInstanceFrames(D.file("hung.sock"), {{TInstanceFrameKind::Activate, QString()}}, Short, &Error));
  EXPECT_TRUE(Error.contains("did not answer")) << qPrintable(Error);
}
