// twsane: the scanner host. It alone loads SANE, so a backend that hangs or leaves a lock held
// (some cancel their reader threads asynchronously) stalls only this process, which the program
// then kills. Started by TSaneScanner with its request socket on fd 3 and its cancel socket on
// fd 4 (platform/SaneHostChannel.h); it ends when the request socket closes.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <sane/sane.h>
#include <unistd.h>

#include "platform/SaneHostChannel.h"

using namespace sanehost;

namespace {

// Serves scanner requests one after another: main takes a frame, switches on its leading code
// byte, calls SANE and sends the answer back over the same socket. A scan sends Progress frames
// while it reads and ends with one ScanResult. Meanwhile main is busy in the backend, so
// CancelThread listens on its own descriptor and calls sane_cancel from outside. The threads share
// the open handle, guarded by GHandleLock, and atomics that name the running scan, the cancelled
// scan and the kind of cancel.
std::mutex GHandleLock; // the open handle against the cancel thread
// Changed only by the main thread and under the lock, so that thread may read it without locking.
SANE_Handle GHandle = nullptr;
std::atomic<int> GScanNumber{-1};      // the scan running, -1 none
std::atomic<int> GCancelledScan{-1};   // the scan a cancel names
std::atomic<char> GCancelKind{0};

QString StatusText(SANE_Status S) { return QString::fromUtf8(sane_strstatus(S)); }

// The values go out in argument order without type tags, so the receiver must read the same types
// in the same order; hence the fixed-width casts at the calls.
template <typename... T> bool Send(TCode Code, const T &...Values) {
  QByteArray Payload;
  QDataStream Out(&Payload, QIODevice::WriteOnly);
  Out << quint8(Code);
  ((Out << Values), ...);
  return WriteFrame(RequestFd, Payload);
}

// The number must match, so a late cancel for scan 4 does not stop scan 5.
bool CancelledNow(int Scan) { return GCancelledScan == Scan && GCancelKind != 0; }

// Reads cancels while the main thread is inside the backend.
void CancelThread() {
  for (;;) {
    char Msg[2];
    size_t Got = 0;
    while (Got < sizeof(Msg)) {
      const ssize_t N = ::read(CancelFd, Msg + Got, sizeof(Msg) - Got);
      if (N <= 0)
        return;
      Got += size_t(N);
    }
    // Unsigned, so that scan 200 stays 200 and matches RunScan's number instead of becoming -56.
    const int Scan = static_cast<unsigned char>(Msg[1]);
    // Stored before the scan number: once CancelledNow sees the number, the kind is already there.
    GCancelKind = Msg[0];
    GCancelledScan = Scan;
    // Holding the lock keeps CloseDevice from closing the handle between the test and sane_cancel.
    // If the scan is not running yet, the stored number still ends it after its first piece.
    std::lock_guard<std::mutex> G(GHandleLock);
    if (GHandle && GScanNumber == Scan)
      sane_cancel(GHandle);
  }
}

const SANE_Option_Descriptor *Descriptor(const QString &Name, int &Index) {
  Index = -1;
  if (!GHandle)
    return nullptr;
  const QByteArray N = Name.toUtf8();
  // Option 0 holds the option count, so the search starts at 1; SANE returns null past the last
  // option.
  for (int I = 1;; ++I) {
    const SANE_Option_Descriptor *D = sane_get_option_descriptor(GHandle, I);
    if (!D)
      return nullptr;
    if (D->name && N == D->name) {
      Index = I;
      return D;
    }
  }
}

void ListDevices() {
  const SANE_Device **List = nullptr;
  const SANE_Status S = sane_get_devices(&List, SANE_TRUE);
  QList<QStringList> Found;
  for (int I = 0; S == SANE_STATUS_GOOD && List && List[I]; ++I)
    Found.append({QString::fromUtf8(List[I]->name), QString::fromUtf8(List[I]->vendor),
                  QString::fromUtf8(List[I]->model), QString::fromUtf8(List[I]->type)});
  Send(Reply, S == SANE_STATUS_GOOD, S == SANE_STATUS_GOOD ? QString() : StatusText(S), Found);
}

void OpenDevice(const QString &Device) {
  SANE_Handle H = nullptr;
  // Opened outside the lock, so a slow device does not hold up CancelThread. main has already
  // closed any earlier handle.
  const SANE_Status S = sane_open(Device.toUtf8().constData(), &H);
  if (S == SANE_STATUS_GOOD) {
    std::lock_guard<std::mutex> G(GHandleLock);
    GHandle = H;
  }
  Send(Reply, S == SANE_STATUS_GOOD, S == SANE_STATUS_GOOD ? QString() : StatusText(S));
}

QStringList OptionChoices(const QString &Name) {
  QStringList Out;
  int I;
  const SANE_Option_Descriptor *D = Descriptor(Name, I);
  if (!D)
    return Out;
  if (D->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
    for (int K = 0; D->constraint.string_list[K]; ++K)
      Out << QString::fromUtf8(D->constraint.string_list[K]);
  } else if (D->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
    // Element 0 is the count: {3, 75, 150, 300} yields 75, 150 and 300. Fixed-point words are in
    // 1/65536, so 98304 yields 1.5.
    const SANE_Word *W = D->constraint.word_list;
    for (int K = 1; K <= W[0]; ++K)
      Out << (D->type == SANE_TYPE_FIXED ? QString::number(SANE_UNFIX(W[K])) : QString::number(W[K]));
  }
  return Out;
}

void SendRange(const QString &Name) {
  int I;
  const SANE_Option_Descriptor *D = Descriptor(Name, I);
  if (!D || D->constraint_type != SANE_CONSTRAINT_RANGE) {
    Send(Reply, false, 0.0, 0.0, 0.0);
    return;
  }
  const SANE_Range *R = D->constraint.range;
  const bool Fixed = D->type == SANE_TYPE_FIXED;
  Send(Reply, true, Fixed ? SANE_UNFIX(R->min) : double(R->min), Fixed ? SANE_UNFIX(R->max) : double(R->max),
       Fixed ? SANE_UNFIX(R->quant) : double(R->quant));
}

void SetOptionText(const QString &Name, const QString &Value) {
  int I;
  const SANE_Option_Descriptor *D = Descriptor(Name, I);
  if (!D) {
    Send(Reply, false, QStringLiteral("The scanner has no option \"%1\".").arg(Name));
    return;
  }
  // Starts as a failure, so a path that leaves the switch without setting the option is reported
  // as one.
  SANE_Status S = SANE_STATUS_INVAL;
  SANE_Int Info = 0;
  bool Ok = true;
  switch (D->type) {
  case SANE_TYPE_BOOL: {
    SANE_Word W = Value == QLatin1String("yes") || Value == QLatin1String("1") ? SANE_TRUE : SANE_FALSE;
    S = sane_control_option(GHandle, I, SANE_ACTION_SET_VALUE, &W, &Info);
    break;
  }
  case SANE_TYPE_INT:
  case SANE_TYPE_FIXED: {
    const double V = Value.toDouble(&Ok);
    if (!Ok || D->size < SANE_Int(sizeof(SANE_Word)))
      break;
    // Every element of an array option gets the value.
    std::vector<SANE_Word> W(size_t(D->size) / sizeof(SANE_Word),
                             D->type == SANE_TYPE_FIXED ? SANE_FIX(V) : SANE_Word(std::lround(V)));
    S = sane_control_option(GHandle, I, SANE_ACTION_SET_VALUE, W.data(), &Info);
    break;
  }
  case SANE_TYPE_STRING: {
    const QByteArray V = Value.toUtf8();
    // The option's size includes the terminating zero: 8 bytes hold at most 7 of text.
    if (V.size() >= D->size) {
      Ok = false;
      break;
    }
    std::vector<char> Buf(size_t(D->size), 0);
    std::memcpy(Buf.data(), V.constData(), size_t(V.size()));
    S = sane_control_option(GHandle, I, SANE_ACTION_SET_VALUE, Buf.data(), &Info);
    break;
  }
  default: break;
  }
  if (S != SANE_STATUS_GOOD)
    Send(Reply, false, QStringLiteral("%1 = %2: %3").arg(Name, Value, Ok ? StatusText(S) : QStringLiteral("not a valid value")));
  else
    Send(Reply, true, QString());
}

QString OptionText(const QString &Name) {
  int I;
  const SANE_Option_Descriptor *D = Descriptor(Name, I);
  if (!D || !SANE_OPTION_IS_ACTIVE(D->cap) || D->size <= 0)
    return QString();
  // The extra zero byte ends a string even if the backend fills the whole size.
  std::vector<char> Buf(size_t(D->size) + 1, 0);
  if (sane_control_option(GHandle, I, SANE_ACTION_GET_VALUE, Buf.data(), nullptr) != SANE_STATUS_GOOD)
    return QString();
  SANE_Word W = 0;
  std::memcpy(&W, Buf.data(), std::min(sizeof(W), Buf.size()));
  switch (D->type) {
  case SANE_TYPE_BOOL: return W ? QStringLiteral("yes") : QStringLiteral("no");
  case SANE_TYPE_INT: return QString::number(W);
  case SANE_TYPE_FIXED: return QString::number(SANE_UNFIX(W));
  case SANE_TYPE_STRING: return QString::fromUtf8(Buf.data());
  default: return QString();
  }
}

// The image as RunScan sends it: Data holds Height rows of BytesPerLine bytes, and Depth counts
// bits per sample. Rows from a single frame may carry padding.
struct TImage {
  int Width = 0, Height = 0, Channels = 1, Depth = 8, BytesPerLine = 0;
  QByteArray Data;
};

// One image (every frame of a three-pass scan), with a Progress message after each piece.
bool ScanImage(int Scan, int64_t MaxPixels, TImage &Out, QString &Error) {
  // Ends the scan for the failures below: the backend is told to stop, a cancel of this scan
  // replaces the given reason, and Out is emptied so that no partial image is sent.
  auto Fail = [&](const QString &Why) {
    if (GHandle)
      sane_cancel(GHandle);
    if (CancelledNow(Scan))
      Error = StatusText(GCancelKind == FailWithIOError ? SANE_STATUS_IO_ERROR : SANE_STATUS_CANCELLED);
    else
      Error = Why;
    Out = TImage();
    return false;
  };
  if (!GHandle)
    return Fail(QStringLiteral("No scanner is open."));
  // The frames of one image: one GRAY or RGB frame, or RED, GREEN and BLUE in any order.
  QByteArray Planes[3];
  bool ThreePass = false;
  SANE_Parameters P{};
  // One pass per frame. sane_start comes first because the parameters are exact only after it.
  for (;;) {
    SANE_Status S = sane_start(GHandle);
    if (S != SANE_STATUS_GOOD)
      return Fail(StatusText(S));
    S = sane_get_parameters(GHandle, &P);
    if (S != SANE_STATUS_GOOD)
      return Fail(StatusText(S));
    if (P.depth != 1 && P.depth != 8 && P.depth != 16)
      return Fail(QStringLiteral("Unsupported sample depth %1.").arg(P.depth));
    // Compared in bits and 64-bit arithmetic: 1000 RGB pixels at depth 8 need 24,000 bits, so at
    // least 3000 bytes per line. Longer lines are accepted as padded.
    if (P.pixels_per_line <= 0 || P.bytes_per_line <= 0 ||
        int64_t(P.bytes_per_line) * 8 < int64_t(P.pixels_per_line) * P.depth * (P.format == SANE_FRAME_RGB ? 3 : 1) ||
        (P.format == SANE_FRAME_RGB && P.depth == 1) || P.format > SANE_FRAME_BLUE)
      return Fail(QStringLiteral("The scanner sent an image this program cannot read."));
    // lines is -1 when the height is unknown; it then counts as 1 here, and MaxBytes limits the
    // data as it arrives.
    if (int64_t(P.pixels_per_line) * std::max(P.lines, 1) > MaxPixels)
      return Fail(QStringLiteral("The image is too large."));
    QByteArray *Target = &Planes[0];
    if (P.format >= SANE_FRAME_RED) {
      ThreePass = true;
      Target = &Planes[P.format - SANE_FRAME_RED];
      if (P.depth == 1)
        return Fail(QStringLiteral("The scanner sent an image this program cannot read."));
    }
    if (Out.Width && (Out.Width != P.pixels_per_line || Out.BytesPerLine != P.bytes_per_line))
      return Fail(QStringLiteral("The frames of the image differ in size."));
    Out.Width = P.pixels_per_line;
    Out.BytesPerLine = P.bytes_per_line;
    Out.Depth = P.depth;
    Target->clear();
    if (P.lines > 0)
      Target->reserve(int64_t(P.lines) * P.bytes_per_line);
    // Whole rows within MaxPixels, times the row size: 1,000,000 pixels at 1000 per line and 3000
    // bytes give 3,000,000 bytes, capped by MaxFrame / 2.
    const int64_t MaxBytes = std::min<int64_t>(MaxPixels / std::max(P.pixels_per_line, 1) * P.bytes_per_line,
                                               MaxFrame / 2);
    std::vector<SANE_Byte> Buf(64 * 1024);
    for (;;) {
      SANE_Int Len = 0;
      S = sane_read(GHandle, Buf.data(), SANE_Int(Buf.size()), &Len);
      if (S == SANE_STATUS_EOF)
        break;
      if (S != SANE_STATUS_GOOD)
        return Fail(StatusText(S));
      if (Target->size() + int64_t(Len) > MaxBytes)
        return Fail(QStringLiteral("The image is too large."));
      Target->append(reinterpret_cast<const char *>(Buf.data()), Len);
      if (!Send(Progress, qint32(Target->size() / P.bytes_per_line), qint32(P.lines)))
        std::_Exit(1);
      // Also for a backend that goes on reading after sane_cancel.
      if (CancelledNow(Scan))
        return Fail(QString());
    }
    if (P.last_frame)
      break;
  }
  // SANE wants sane_cancel after a complete scan too, before the next one starts.
  sane_cancel(GHandle);
  // Integer division drops an incomplete last row: 10,000 bytes at 3000 per line make 3 rows.
  const int Rows = int(Planes[0].size() / Out.BytesPerLine);
  if (ThreePass) {
    // A colour that never arrived leaves its plane empty and fails here if another plane has data.
    for (const QByteArray &Plane : Planes)
      if (Plane.size() != Planes[0].size())
        return Fail(QStringLiteral("The frames of the image differ in size."));
    const int Bytes = Out.Depth / 8;
    Out.Channels = 3;
    const int Line = Out.Width * 3 * Bytes;
    Out.Data.resize(int64_t(Line) * Rows);
    // Interleaves the planes into packed RGB. The source offset still uses the scanner's
    // BytesPerLine, so that field may change only after the loop. With 1000 pixels of one byte per
    // sample, green of pixel 2 in row 1 lands at 3000 + 7.
    for (int Y = 0; Y < Rows; ++Y)
      for (int X = 0; X < Out.Width; ++X)
        for (int C = 0; C < 3; ++C)
          std::memcpy(Out.Data.data() + int64_t(Y) * Line + (X * 3 + C) * Bytes,
                      Planes[C].constData() + int64_t(Y) * Out.BytesPerLine + X * Bytes, size_t(Bytes));
    Out.BytesPerLine = Line;
  } else {
    Out.Channels = P.format == SANE_FRAME_RGB ? 3 : 1;
    Out.Data = Planes[0].left(int64_t(Rows) * Out.BytesPerLine);
  }
  Out.Height = Rows;
  if (Rows == 0)
    return Fail(QStringLiteral("The scanner sent no image."));
  return true;
}

void RunScan(int Number, int64_t MaxPixels) {
  GScanNumber = Number;
  TImage Image;
  QString Error;
  const bool Ok = ScanImage(Number, MaxPixels, Image, Error);
  // Cleared before the result goes out, so that a late cancel does not reach the idle handle. A
  // failed scan sends the same fields, with zero sizes and no data.
  GScanNumber = -1;
  Send(ScanResult, Ok, Error, qint32(Image.Width), qint32(Image.Height), qint32(Image.Channels), qint32(Image.Depth),
       qint32(Image.BytesPerLine), Image.Data);
}

void CloseDevice() {
  std::lock_guard<std::mutex> G(GHandleLock);
  if (GHandle)
    sane_close(GHandle);
  GHandle = nullptr;
}

} // namespace

int main() {
  // A write to a closed socket then returns an error that Send can report, instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  SANE_Int Version = 0;
  sane_init(&Version, nullptr);
  // Never joined, since it blocks in read; the exits below use _Exit, which neither waits for it
  // nor runs static destructors while it is active.
  std::thread(CancelThread).detach();
  TFrameReader Requests(RequestFd);
  for (;;) {
    QByteArray Frame;
    while (!Requests.Take(Frame))
      if (!Requests.Fill(-1)) {
        CloseDevice();
        sane_exit();
        std::_Exit(0);
      }
    QDataStream In(Frame);
    quint8 Code = 0;
    In >> Code;
    QString Name, Text;
    switch (Code) {
    case sanehost::Devices: ListDevices(); break;
    case sanehost::Open:
      In >> Name;
      // Closing first means a failed open leaves no device open.
      CloseDevice();
      OpenDevice(Name);
      break;
    case sanehost::HasOption: {
      In >> Name;
      int I;
      const SANE_Option_Descriptor *D = Descriptor(Name, I);
      Send(Reply, D && SANE_OPTION_IS_ACTIVE(D->cap));
      break;
    }
    case sanehost::Choices:
      In >> Name;
      Send(Reply, OptionChoices(Name));
      break;
    case sanehost::Range:
      In >> Name;
      SendRange(Name);
      break;
    case sanehost::SetOption:
      In >> Name >> Text;
      SetOptionText(Name, Text);
      break;
    case sanehost::Value:
      In >> Name;
      Send(Reply, OptionText(Name));
      break;
    case sanehost::Scan: {
      // An unsigned byte, so it never equals the -1 that means no scan, and it fits the single
      // byte of a cancel message.
      quint8 Number = 0;
      qint64 MaxPixels = 0;
      In >> Number >> MaxPixels;
      RunScan(Number, MaxPixels);
      break;
    }
    case sanehost::Quit:
      CloseDevice();
      sane_exit();
      std::_Exit(0);
    default: std::_Exit(2);
    }
  }
}
