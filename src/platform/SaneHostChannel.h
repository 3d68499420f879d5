#pragma once
// The socket protocol between TSaneScanner and its scanner host process (twsane), which alone
// loads SANE. Requests and replies are frames: a 32-bit length in the machine's byte order, then
// a QDataStream payload whose first value is the message code. The host reads requests on fd 3
// and answers on it; fd 4 carries cancels (two bytes: the kind, the scan's number), read by a
// thread of the host while its main thread is inside the backend.

#include <cstdint>

#include <QByteArray>

namespace sanehost {

constexpr int RequestFd = 3;
constexpr int CancelFd = 4;

enum TCode : quint8 {
  // Requests.
  Devices = 1, // -> Reply: ok, error, count, (name, vendor, model, type)...
  Open,        // device -> Reply: ok, error
  HasOption,   // name -> Reply: bool
  Choices,     // name -> Reply: QStringList
  Range,       // name -> Reply: ok, min, max, quant
  SetOption,   // name, value -> Reply: ok, error
  Value,       // name -> Reply: text
  Scan,        // scan number, max pixels -> Progress..., ScanResult
  Quit,        // no reply; the host closes the device and ends
  // Answers.
  Reply = 100,
  Progress,   // rows, expected
  ScanResult, // ok, error, width, height, channels, depth, bytes per line, data
};

// Cancel kinds on the cancel socket.
constexpr char CancelByUser = 'C';
constexpr char FailWithIOError = 'E';

// Frames above this are refused (a scan's image travels in one frame).
constexpr quint32 MaxFrame = 0x7FFF0000u;

// Writes one frame (blocking; no SIGPIPE). False when the peer is gone.
bool WriteFrame(int Fd, const QByteArray &Payload);
// Writes all of Data (blocking; no SIGPIPE).
bool WriteAll(int Fd, const char *Data, size_t Size);

// Frames read from a socket, as they arrive.
class TFrameReader {
public:
  explicit TFrameReader(int Fd) : FFd(Fd) {}
  // Waits up to TimeoutMs (-1: no limit) for bytes and buffers what arrived. False when the peer
  // closed, failed or sent a frame above MaxFrame; true also on a timeout.
  bool Fill(int TimeoutMs);
  // The next whole frame's payload, if one is buffered.
  bool Take(QByteArray &Payload);

private:
  int FFd;
  QByteArray FBuf;
};

} // namespace sanehost
