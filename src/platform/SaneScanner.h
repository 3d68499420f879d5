#pragma once
// Scanners through SANE. SANE runs in a child process, the scanner host twsane beside the
// executable (helpers/sanehost): a backend that hangs or leaves a lock held stalls only that
// process, which is killed when it stops answering or ignores a cancel. The device list is slow
// (backends probe buses): ask for it off the GUI thread, it is cached. A TSaneScanner is one open
// device with its own host: its options by name, and Scan, which blocks until the image is read
// (run it on a worker thread). Cancel may be called from any thread while Scan runs. After its
// host was killed, the next call starts a new one and opens the device again with the options
// set so far.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TSaneDevice {
  QString Name, Vendor, Model, Type;
};

// The scanned image: rows of BytesPerLine bytes, top first. Channels 1 (grey; at Depth 1 the bits
// are packed most significant first, 1 black) or 3 (red, green, blue interleaved, also after a
// three-pass scan). Depth 16 samples are in the machine's byte order.
struct TSaneImage {
  int Width = 0, Height = 0;
  int Channels = 1;
  int Depth = 8;
  int BytesPerLine = 0;
  QByteArray Data;
};

class TSaneScanner {
public:
  TSaneScanner();
  ~TSaneScanner();
  TSaneScanner(const TSaneScanner &) = delete;
  TSaneScanner &operator=(const TSaneScanner &) = delete;

  // The local devices (cached unless Refresh); empty with Error set when SANE has none or fails.
  static QList<TSaneDevice> Devices(bool Refresh, QString *Error = nullptr);
  // Test hook: the device cache dropped; hosts started from now on read SANE_CONFIG_DIR anew.
  static void Restart();
  // Test hook, called on the scanning thread after each piece of data with the rows so far;
  // false fails the scan with an I/O error. Empty: none.
  static void SetScanRowHook(std::function<bool(TSaneScanner &Scanner, int Rows)> Hook);
  // The hook failing the scan once this many rows are read.
  static void SetFailAfterRows(int Rows);
  // Test hooks: the host program (empty: twsane beside the executable) and how long a host may
  // take to answer a request, to send the next rows of a scan and to stop after a cancel (ms;
  // 0 keeps a value).
  static void SetHostProgram(const QString &Program);
  static void SetHostTimeouts(int ReplyMs, int ScanStallMs, int CancelGraceMs);

  bool Open(const QString &Device, QString &Error);
  void Close();
  bool IsOpen() const { return !FDevice.isEmpty(); }

  bool HasOption(const QString &Name) const;
  // The option's choices: a string list, or a word list of numbers as texts.
  QStringList OptionChoices(const QString &Name) const;
  // A range option's limits (false for other constraints).
  bool OptionRange(const QString &Name, double &Min, double &Max, double &Quant) const;
  // Sets an option from a text: "yes"/"no" for booleans, numbers for integers and fixed values.
  bool SetOption(const QString &Name, const QString &Value, QString &Error);
  QString OptionValue(const QString &Name) const;

  // Reads one image (every frame of a three-pass scan). An unknown line count reads to the end
  // while Width x lines stays within MaxPixels. OnRows gets rows read and rows expected (-1
  // unknown). False with Error on failure or after Cancel ("Operation was canceled").
  bool Scan(TSaneImage &Out, QString &Error, int64_t MaxPixels,
            const std::function<void(int Rows, int Expected)> &OnRows = {});
  void Cancel();
  bool Cancelled() const { return FCancelled; }

private:
  class THost;

  template <typename T> T Ask(quint8 Code, const QString &Name, T Default) const;
  // Sends Request and waits for the reply (false: the host is gone or was killed).
  bool Call(const QByteArray &Request, QByteArray &Reply) const;
  // A host with the device open (started again after a kill).
  bool EnsureHost(QString &Error) const;
  void DropHost(bool Kill) const;
  void SendCancel(char Kind);

  mutable std::mutex FLock; // one request at a time
  mutable std::unique_ptr<THost> FHost;
  mutable std::mutex FCancelLock; // the cancel socket against the host's end
  QString FDevice;
  QList<std::pair<QString, QString>> FOptions; // set so far, for a new host
  std::atomic<bool> FCancelled{false};
  std::atomic<bool> FScanning{false};
  mutable std::atomic<int> FCancelFd{-1};
  std::atomic<int> FScanNumber{0};
};
