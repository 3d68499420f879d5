#pragma once
// Scanners through SANE (the only includer of <sane/sane.h>). sane_init runs once per process;
// the device list is slow (backends probe buses): ask for it off the GUI thread, it is cached.
// A TSaneScanner is one open device: its options by name, and Scan, which blocks until the image
// is read (run it on a worker thread). Cancel may be called from any thread while Scan runs.

#include <atomic>
#include <cstdint>
#include <functional>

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
  TSaneScanner() = default;
  ~TSaneScanner();
  TSaneScanner(const TSaneScanner &) = delete;
  TSaneScanner &operator=(const TSaneScanner &) = delete;

  // The local devices (cached unless Refresh); empty with Error set when SANE has none or fails.
  static QList<TSaneDevice> Devices(bool Refresh, QString *Error = nullptr);
  // Test hook: sane_exit and sane_init again (SANE_CONFIG_DIR read anew), the cache dropped.
  // No scanner may be open.
  static void Restart();
  // Test hook, called on the scanning thread after each piece of data with the rows so far;
  // false fails the scan with an I/O error. Empty: none.
  static void SetScanRowHook(std::function<bool(TSaneScanner &Scanner, int Rows)> Hook);
  // The hook failing the scan once this many rows are read.
  static void SetFailAfterRows(int Rows);

  bool Open(const QString &Device, QString &Error);
  void Close();
  bool IsOpen() const { return FHandle != nullptr; }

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
  int OptionIndex(const QString &Name) const;

  std::atomic<void *> FHandle{nullptr};
  std::atomic<bool> FCancelled{false};
};
