/*
 * Drives a scanner through a separate host process. Requests of an instance take FLock, make sure
 * a host runs with the device open, send a frame and decode the reply; a host that does not answer
 * is killed, and the next request starts a new one and replays the stored options. Scan reads
 * progress frames until the result comes, with deadlines for stalls and cancels. Cancel avoids
 * FLock, which Scan holds throughout, and uses FCancelLock instead. GLock guards what the process
 * shares: the device list, the row hook and the host program's name.
 */
#include "platform/SaneScanner.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <QDataStream>
#include <QIODevice>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/SaneHostChannel.h"
#include "platform/base/AppPaths.h"

extern char **environ;

namespace {

std::mutex GLock; // the device cache, the hook and the test settings
bool GDevicesRead = false;
QList<TSaneDevice> GDevices;
QString GDevicesError;
std::function<bool(TSaneScanner &, int)> GRowHook;
QString GProgram;
// In milliseconds: the limit for a reply, the longest silence during a scan, and the time a host
// gets to finish after Quit or a cancel. They are atomic and read without GLock.
std::atomic<int> GReplyMs{60000};
std::atomic<int> GStallMs{180000};
std::atomic<int> GGraceMs{5000};

// SANE's own texts, for scans the program ends itself.
const char CanceledText[] = "Operation was canceled";
const char IOErrorText[] = "Error during device I/O";
const char GoneText[] = "The scanner stopped answering.";

// Builds a payload from the code byte and the values in the order given. The argument's type
// decides how many bytes are written, which is why Scan casts its numbers to quint8 and qint64.
template <typename... T> QByteArray Request(sanehost::TCode Code, const T &...Values) {
  QByteArray Payload;
  QDataStream Out(&Payload, QIODevice::WriteOnly);
  Out << quint8(Code);
  ((Out << Values), ...);
  return Payload;
}

// The steady clock keeps deadlines unaffected by changes of the system time.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A socket pair: the parent's end (close-on-exec) and the child's, moved above the descriptors
// the child is given so that dup2 always copies.
bool MakePair(int &Parent, int &Child) {
  int Fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Fds) != 0)
    return false;
  Parent = Fds[0];
  // The lowest free descriptor from 10 up. A dup2 onto the same number would leave close-on-exec
  // set, and the host would lose the socket.
  Child = ::fcntl(Fds[1], F_DUPFD_CLOEXEC, 10);
  ::close(Fds[1]);
  if (Child < 0) {
    ::close(Parent);
    return false;
  }
  return true;
}

} // namespace

// One scanner host process and its two sockets.
class TSaneScanner::THost {
public:
  // Null on failure, with the reason in Error.
  static std::unique_ptr<THost> Start(QString &Error);
  ~THost() { Stop(false); }

  // Quits the host (Kill: at once), waiting at most the cancel grace before killing it.
  void Stop(bool Kill);
  // Sends Req and waits for its reply's values (after the code). False: the host is gone or
  // took too long.
  bool Call(const QByteArray &Req, QByteArray &Reply);

  pid_t Pid = -1;
  int Fd = -1;
  int CancelFd = -1;
  sanehost::TFrameReader Reader{-1};
};

std::unique_ptr<TSaneScanner::THost> TSaneScanner::THost::Start(QString &Error) {
  QString Program;
  {
    // GLock is not recursive, so no caller may hold it when starting a host.
    std::lock_guard<std::mutex> G(GLock);
    Program = GProgram.isEmpty() ? HelperFile(QStringLiteral("twsane")) : GProgram;
  }
  if (Program.isEmpty()) {
    Error = QStringLiteral("The scanner program twsane is missing.");
    return nullptr;
  }
  int Req = -1, ReqChild = -1, Can = -1, CanChild = -1;
  if (!MakePair(Req, ReqChild)) {
    Error = QStringLiteral("The scanner program could not be started.");
    return nullptr;
  }
  if (!MakePair(Can, CanChild)) {
    ::close(Req);
    ::close(ReqChild);
    Error = QStringLiteral("The scanner program could not be started.");
    return nullptr;
  }
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // The copies made by dup2 are not close-on-exec, unlike the descriptors from MakePair, so of the
  // two pairs the host keeps just these ends.
  posix_spawn_file_actions_adddup2(&Actions, ReqChild, sanehost::RequestFd);
  posix_spawn_file_actions_adddup2(&Actions, CanChild, sanehost::CancelFd);
  const QByteArray Path = Program.toLocal8Bit();
  char *Argv[] = {const_cast<char *>(Path.constData()), nullptr};
  pid_t Pid = -1;
  const int R = posix_spawn(&Pid, Path.constData(), &Actions, nullptr, Argv, environ);
  // The child's ends are closed here whatever the result: a copy left open in this process would
  // keep a read from reporting the host's end.
  posix_spawn_file_actions_destroy(&Actions);
  ::close(ReqChild);
  ::close(CanChild);
  if (R != 0) {
    ::close(Req);
    ::close(Can);
    Error = QStringLiteral("The scanner program %1 could not be started.").arg(Program);
    return nullptr;
  }
  auto H = std::make_unique<THost>();
  H->Pid = Pid;
  H->Fd = Req;
  H->CancelFd = Can;
  H->Reader = sanehost::TFrameReader(Req);
  return H;
}

// Ends the process and reaps it, so that no zombie stays. Pid is -1 afterwards, which makes a
// second call, such as the destructor's, do nothing.
void TSaneScanner::THost::Stop(bool Kill) {
  if (Pid <= 0)
    return;
  if (!Kill)
    sanehost::WriteFrame(Fd, Request(sanehost::Quit));
  ::close(Fd);
  ::close(CancelFd);
  Fd = CancelFd = -1;
  // With Kill the deadline has already passed, so SIGKILL follows the first waitpid unless the
  // host has ended by itself.
  const int64_t Deadline = NowMs() + (Kill ? 0 : GGraceMs.load());
  for (;;) {
    if (::waitpid(Pid, nullptr, WNOHANG) == Pid)
      break;
    if (NowMs() >= Deadline) {
      ::kill(Pid, SIGKILL);
      while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Pid = -1;
}

bool TSaneScanner::THost::Call(const QByteArray &Req, QByteArray &Reply) {
  if (!sanehost::WriteFrame(Fd, Req))
    return false;
  // One deadline covers the whole reply; a frame that arrives in pieces does not extend it.
  const int64_t Deadline = NowMs() + GReplyMs;
  QByteArray Frame;
  while (!Reader.Take(Frame)) {
    const int64_t Left = Deadline - NowMs();
    // Fill also returns true on a timeout, so the time is checked again at least once a second.
    if (Left <= 0 || !Reader.Fill(int(std::min<int64_t>(Left, 1000))))
      return false;
  }
  if (Frame.isEmpty() || quint8(Frame[0]) != sanehost::Reply)
    return false;
  Reply = Frame.mid(1);
  return true;
}

TSaneScanner::TSaneScanner() = default;

TSaneScanner::~TSaneScanner() { Close(); }

// Answers from the cache unless Refresh is set or nothing has been read yet; a failure is cached
// with its text as well. The query uses a host of its own, stopped after this one request.
QList<TSaneDevice> TSaneScanner::Devices(bool Refresh, QString *Error) {
  std::unique_lock<std::mutex> G(GLock);
  if (Refresh || !GDevicesRead) {
    GDevices.clear();
    GDevicesError.clear();
    G.unlock(); // the host's start reads the program's name under the lock
    QString StartError;
    std::unique_ptr<THost> Host = THost::Start(StartError);
    QByteArray Reply;
    const bool Answered = Host && Host->Call(Request(sanehost::Devices), Reply);
    if (Host)
      Host->Stop(!Answered);
    G.lock();
    bool Ok = false;
    QString Why;
    QList<QStringList> Found;
    if (Answered) {
      QDataStream In(Reply);
      In >> Ok >> Why >> Found;
    }
    if (!Host)
      GDevicesError = StartError;
    else if (!Answered)
      GDevicesError = QLatin1String(GoneText);
    else if (!Ok)
      GDevicesError = Why;
    // An entry needs exactly name, vendor, model and type; others are skipped.
    for (const QStringList &D : Found)
      if (D.size() == 4)
        GDevices.append({D[0], D[1], D[2], D[3]});
    if (GDevicesError.isEmpty() && GDevices.isEmpty())
      GDevicesError = QStringLiteral("No scanner was found.");
    GDevicesRead = true;
  }
  if (Error)
    *Error = GDevicesError;
  return GDevices;
}

// Makes the next Devices call ask a host again; an open scanner keeps its own host.
void TSaneScanner::Restart() {
  std::lock_guard<std::mutex> G(GLock);
  GDevicesRead = false;
  GDevices.clear();
  GDevicesError.clear();
}

void TSaneScanner::SetScanRowHook(std::function<bool(TSaneScanner &, int)> Hook) {
  std::lock_guard<std::mutex> G(GLock);
  GRowHook = std::move(Hook);
}

void TSaneScanner::SetFailAfterRows(int Rows) {
  // With Rows 100, reports up to row 99 pass and the first one of 100 or more ends the scan with
  // an I/O error. A negative number removes the hook.
  SetScanRowHook(Rows < 0 ? nullptr : std::function<bool(TSaneScanner &, int)>([Rows](TSaneScanner &, int R) {
    return R < Rows;
  }));
}

void TSaneScanner::SetHostProgram(const QString &Program) {
  std::lock_guard<std::mutex> G(GLock);
  GProgram = Program;
}

// Zero or a negative number leaves that limit unchanged.
void TSaneScanner::SetHostTimeouts(int ReplyMs, int ScanStallMs, int CancelGraceMs) {
  if (ReplyMs > 0)
    GReplyMs = ReplyMs;
  if (ScanStallMs > 0)
    GStallMs = ScanStallMs;
  if (CancelGraceMs > 0)
    GGraceMs = CancelGraceMs;
}

void TSaneScanner::DropHost(bool Kill) const {
  {
    // The descriptor is withdrawn under its lock before Stop closes it; otherwise a cancel could
    // write to a closed or reused number.
    std::lock_guard<std::mutex> G(FCancelLock);
    FCancelFd = -1;
  }
  if (FHost)
    FHost->Stop(Kill);
  FHost.reset();
}

// Needs FLock held. FHost stays set only when the device was opened and each stored option got a
// reply; the failing paths drop the host again.
bool TSaneScanner::EnsureHost(QString &Error) const {
  if (FHost)
    return true;
  if (FDevice.isEmpty()) {
    Error = QStringLiteral("No scanner is open.");
    return false;
  }
  FHost = THost::Start(Error);
  if (!FHost)
    return false;
  QByteArray Reply;
  bool Ok = false;
  if (!FHost->Call(Request(sanehost::Open, FDevice), Reply)) {
    DropHost(true);
    Error = QLatin1String(GoneText);
    return false;
  }
  QDataStream In(Reply);
  In >> Ok >> Error;
  if (!Ok) {
    DropHost(false);
    return false;
  }
  // A new host after a kill gets the options set so far, in their order.
  for (const auto &[Name, Value] : FOptions) {
    if (!FHost->Call(Request(sanehost::SetOption, Name, Value), Reply)) {
      DropHost(true);
      Error = QLatin1String(GoneText);
      return false;
    }
  }
  // Published last, so that no cancel goes to a host that is still opening the device.
  std::lock_guard<std::mutex> G(FCancelLock);
  FCancelFd = FHost->CancelFd;
  return true;
}

bool TSaneScanner::Open(const QString &Device, QString &Error) {
  // Close takes FLock itself, so it must run before the lock below. It also forgets the previous
  // device's options.
  Close();
  std::lock_guard<std::mutex> G(FLock);
  FDevice = Device;
  if (EnsureHost(Error))
    return true;
  // Without a name, later requests fail at once instead of trying this device again.
  FDevice.clear();
  return false;
}

void TSaneScanner::Close() {
  std::lock_guard<std::mutex> G(FLock);
  DropHost(false);
  FDevice.clear();
  FOptions.clear();
}

// Needs FLock held. After a failed exchange the host is killed, because a late reply could be
// taken for the answer to the next request.
bool TSaneScanner::Call(const QByteArray &Req, QByteArray &Reply) const {
  QString Error;
  if (!EnsureHost(Error))
    return false;
  if (FHost->Call(Req, Reply))
    return true;
  DropHost(true);
  return false;
}

// One value of the reply to a request about option Name; Default when the host does not answer.
template <typename T> T TSaneScanner::Ask(quint8 Code, const QString &Name, T Default) const {
  std::lock_guard<std::mutex> G(FLock);
  QByteArray Reply;
  if (Call(Request(sanehost::TCode(Code), Name), Reply)) {
    QDataStream In(Reply);
    In >> Default;
  }
  return Default;
}

bool TSaneScanner::HasOption(const QString &Name) const {
  return Ask(sanehost::HasOption, Name, false);
}

QStringList TSaneScanner::OptionChoices(const QString &Name) const {
  return Ask(sanehost::Choices, Name, QStringList());
}

bool TSaneScanner::OptionRange(const QString &Name, double &Min, double &Max, double &Quant) const {
  std::lock_guard<std::mutex> G(FLock);
  QByteArray Reply;
  bool Ok = false;
  double A = 0, B = 0, C = 0;
  if (Call(Request(sanehost::Range, Name), Reply)) {
    QDataStream In(Reply);
    In >> Ok >> A >> B >> C;
  }
  // The caller's variables change only on success.
  if (Ok) {
    Min = A;
    Max = B;
    Quant = C;
  }
  return Ok;
}

bool TSaneScanner::SetOption(const QString &Name, const QString &Value, QString &Error) {
  std::lock_guard<std::mutex> G(FLock);
  QByteArray Reply;
  // Call would discard the text of a failed start or open; starting the host here first keeps it
  // for the caller.
  if (!EnsureHost(Error))
    return false;
  if (!Call(Request(sanehost::SetOption, Name, Value), Reply)) {
    Error = QLatin1String(GoneText);
    return false;
  }
  bool Ok = false;
  QDataStream In(Reply);
  In >> Ok >> Error;
  if (Ok) {
    // An option set again moves to the end, so setting A, B and then A is replayed as B, A.
    FOptions.removeIf([&Name](const std::pair<QString, QString> &O) { return O.first == Name; });
    FOptions.append({Name, Value});
  }
  return Ok;
}

QString TSaneScanner::OptionValue(const QString &Name) const {
  return Ask(sanehost::Value, Name, QString());
}

void TSaneScanner::SendCancel(char Kind) {
  // Held during the write, so that DropHost cannot close the descriptor meanwhile.
  std::lock_guard<std::mutex> G(FCancelLock);
  if (FCancelFd < 0 || !FScanning)
    return;
  const char Msg[2] = {Kind, char(FScanNumber.load())};
  sanehost::WriteAll(FCancelFd, Msg, sizeof(Msg));
}

bool TSaneScanner::Scan(TSaneImage &Out, QString &Error, int64_t MaxPixels,
                        const std::function<void(int, int)> &OnRows) {
  Out = TSaneImage();
  std::lock_guard<std::mutex> G(FLock);
  // A cancel from before the scan is forgotten. One made while the host starts sends nothing, as
  // FScanning is still false, but stays in FCancelled for the loop below.
  FCancelled = false;
  if (!EnsureHost(Error))
    return false;
  std::function<bool(TSaneScanner &, int)> Hook;
  {
    std::lock_guard<std::mutex> GH(GLock);
    // Copied, so that the hook runs without GLock.
    Hook = GRowHook;
  }
  // The number travels as one byte, so 255 is followed by 0.
  FScanNumber = (FScanNumber + 1) & 0xFF;
  FScanning = true;
  // Clears FScanning on each way out of the function.
  struct TScanning {
    std::atomic<bool> &F;
    ~TScanning() { F = false; }
  } Scanning{FScanning};
  // The host ends the scan itself; a host that stops answering, or keeps going after a cancel
  // for longer than the grace, is killed.
  auto Gone = [&](const QString &Why) {
    DropHost(true);
    Error = Why;
    return false;
  };
  if (!sanehost::WriteFrame(FHost->Fd, Request(sanehost::Scan, quint8(FScanNumber), qint64(MaxPixels))))
    return Gone(QLatin1String(GoneText));
  int64_t Deadline = NowMs() + GStallMs;
  QString Ending; // the text of a scan the program ended
  // Ends the scan from this side: tells the host, keeps the text to report and brings the deadline
  // down to the grace, without ever moving it later.
  auto End = [&](char Kind, const char *Text) {
    SendCancel(Kind);
    Ending = QLatin1String(Text);
    Deadline = std::min(Deadline, NowMs() + GGraceMs);
  };
  // Buffered frames come first, then the cancel flag and the deadline, then a wait of at most 50
  // ms, so a cancel is noticed even when no data arrives.
  for (;;) {
    QByteArray Frame;
    while (FHost->Reader.Take(Frame)) {
      QDataStream In(Frame);
      quint8 Code = 0;
      In >> Code;
      if (Code == sanehost::Progress) {
        qint32 Rows = 0, Expected = 0;
        In >> Rows >> Expected;
        // After a cancel, progress no longer moves the deadline, so a host that keeps reporting
        // still runs into the grace.
        if (Ending.isEmpty())
          Deadline = NowMs() + GStallMs;
        if (OnRows)
          OnRows(Rows, Expected);
        if (Ending.isEmpty() && Hook && !Hook(*this, Rows))
          End(sanehost::FailWithIOError, IOErrorText);
        continue;
      }
      if (Code != sanehost::ScanResult)
        return Gone(QLatin1String(GoneText));
      bool Ok = false;
      QString Why;
      qint32 W = 0, H = 0, Channels = 0, Depth = 0, Bpl = 0;
      QByteArray Data;
      In >> Ok >> Why >> W >> H >> Channels >> Depth >> Bpl >> Data;
      // Once Ending is set, a result that still arrives is discarded, even a complete image.
      if (!Ending.isEmpty()) {
        Error = Ending;
        return false;
      }
      if (!Ok) {
        // The host may answer Cancel's own message before this loop has set Ending; the failure is
        // then still reported as a cancel.
        Error = FCancelled ? QLatin1String(CanceledText) : Why;
        return false;
      }
      // The data must fit exactly: 300 bytes per line and 200 rows need 60000 bytes. The product
      // is taken in 64 bits so that it cannot overflow.
      if (W <= 0 || H <= 0 || Bpl <= 0 || (Channels != 1 && Channels != 3) ||
          (Depth != 1 && Depth != 8 && Depth != 16) || Data.size() != int64_t(Bpl) * H) {
        Error = QStringLiteral("The scanner sent an image this program cannot read.");
        return false;
      }
      Out.Width = W;
      Out.Height = H;
      Out.Channels = Channels;
      Out.Depth = Depth;
      Out.BytesPerLine = Bpl;
      Out.Data = std::move(Data);
      return true;
    }
    // Cancel may have sent this message already; sending it here covers a cancel made before
    // FScanning was set.
    if (Ending.isEmpty() && FCancelled)
      End(sanehost::CancelByUser, CanceledText);
    const int64_t Left = Deadline - NowMs();
    if (Left <= 0)
      return Gone(Ending.isEmpty() ? QLatin1String(GoneText) : Ending);
    if (!FHost->Reader.Fill(int(std::min<int64_t>(Left, 50))))
      return Gone(Ending.isEmpty() ? QLatin1String(GoneText) : Ending);
  }
}

void TSaneScanner::Cancel() {
  // Set before sending, so that a running Scan sees the cancel even when SendCancel had nowhere to
  // send it.
  FCancelled = true;
  SendCancel(sanehost::CancelByUser);
}
