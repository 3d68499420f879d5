#include "platform/SaneScanner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <sane/sane.h>

namespace {

std::mutex GLock; // guards the start, the cache and restarts
bool GStarted = false;
bool GDevicesRead = false;
QList<TSaneDevice> GDevices;
QString GDevicesError;
std::function<bool(TSaneScanner &, int)> GRowHook; // guarded by GLock

void Start() {
  if (GStarted)
    return;
  SANE_Int Version = 0;
  sane_init(&Version, nullptr);
  GStarted = true;
  static bool ExitRegistered = false;
  if (!ExitRegistered) {
    ExitRegistered = true;
    std::atexit([] {
      std::lock_guard<std::mutex> G(GLock);
      if (GStarted)
        sane_exit();
      GStarted = false;
    });
  }
}

QString StatusText(SANE_Status S) { return QString::fromUtf8(sane_strstatus(S)); }

SANE_Handle H(void *P) { return static_cast<SANE_Handle>(P); }

} // namespace

TSaneScanner::~TSaneScanner() { Close(); }

QList<TSaneDevice> TSaneScanner::Devices(bool Refresh, QString *Error) {
  std::lock_guard<std::mutex> G(GLock);
  Start();
  if (Refresh || !GDevicesRead) {
    GDevices.clear();
    GDevicesError.clear();
    const SANE_Device **List = nullptr;
    const SANE_Status S = sane_get_devices(&List, SANE_TRUE);
    if (S != SANE_STATUS_GOOD) {
      GDevicesError = StatusText(S);
    } else {
      for (int I = 0; List && List[I]; ++I)
        GDevices.append({QString::fromUtf8(List[I]->name), QString::fromUtf8(List[I]->vendor),
                         QString::fromUtf8(List[I]->model), QString::fromUtf8(List[I]->type)});
      if (GDevices.isEmpty())
        GDevicesError = QStringLiteral("No scanner was found.");
    }
    GDevicesRead = true;
  }
  if (Error)
    *Error = GDevicesError;
  return GDevices;
}

void TSaneScanner::Restart() {
  std::lock_guard<std::mutex> G(GLock);
  if (GStarted)
    sane_exit();
  GStarted = false;
  GDevicesRead = false;
  GDevices.clear();
  Start();
}

void TSaneScanner::SetScanRowHook(std::function<bool(TSaneScanner &, int)> Hook) {
  std::lock_guard<std::mutex> G(GLock);
  GRowHook = std::move(Hook);
}

void TSaneScanner::SetFailAfterRows(int Rows) {
  SetScanRowHook(Rows < 0 ? nullptr : std::function<bool(TSaneScanner &, int)>([Rows](TSaneScanner &, int R) {
    return R < Rows;
  }));
}

bool TSaneScanner::Open(const QString &Device, QString &Error) {
  Close();
  {
    std::lock_guard<std::mutex> G(GLock);
    Start();
  }
  SANE_Handle Handle = nullptr;
  const SANE_Status S = sane_open(Device.toUtf8().constData(), &Handle);
  if (S != SANE_STATUS_GOOD) {
    Error = StatusText(S);
    return false;
  }
  FHandle = Handle;
  return true;
}

void TSaneScanner::Close() {
  if (FHandle)
    sane_close(H(FHandle));
  FHandle = nullptr;
}

int TSaneScanner::OptionIndex(const QString &Name) const {
  if (!FHandle)
    return -1;
  const QByteArray N = Name.toUtf8();
  for (int I = 1;; ++I) {
    const SANE_Option_Descriptor *D = sane_get_option_descriptor(H(FHandle), I);
    if (!D)
      return -1;
    if (D->name && N == D->name)
      return I;
  }
}

bool TSaneScanner::HasOption(const QString &Name) const {
  const int I = OptionIndex(Name);
  return I > 0 && SANE_OPTION_IS_ACTIVE(sane_get_option_descriptor(H(FHandle), I)->cap);
}

QStringList TSaneScanner::OptionChoices(const QString &Name) const {
  QStringList Out;
  const int I = OptionIndex(Name);
  if (I < 0)
    return Out;
  const SANE_Option_Descriptor *D = sane_get_option_descriptor(H(FHandle), I);
  if (D->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
    for (int K = 0; D->constraint.string_list[K]; ++K)
      Out << QString::fromUtf8(D->constraint.string_list[K]);
  } else if (D->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
    const SANE_Word *W = D->constraint.word_list;
    for (int K = 1; K <= W[0]; ++K)
      Out << (D->type == SANE_TYPE_FIXED ? QString::number(SANE_UNFIX(W[K])) : QString::number(W[K]));
  }
  return Out;
}

bool TSaneScanner::OptionRange(const QString &Name, double &Min, double &Max, double &Quant) const {
  const int I = OptionIndex(Name);
  if (I < 0)
    return false;
  const SANE_Option_Descriptor *D = sane_get_option_descriptor(H(FHandle), I);
  if (D->constraint_type != SANE_CONSTRAINT_RANGE)
    return false;
  const SANE_Range *R = D->constraint.range;
  const bool Fixed = D->type == SANE_TYPE_FIXED;
  Min = Fixed ? SANE_UNFIX(R->min) : R->min;
  Max = Fixed ? SANE_UNFIX(R->max) : R->max;
  Quant = Fixed ? SANE_UNFIX(R->quant) : R->quant;
  return true;
}

bool TSaneScanner::SetOption(const QString &Name, const QString &Value, QString &Error) {
  const int I = OptionIndex(Name);
  if (I < 0) {
    Error = QStringLiteral("The scanner has no option \"%1\".").arg(Name);
    return false;
  }
  const SANE_Option_Descriptor *D = sane_get_option_descriptor(H(FHandle), I);
  SANE_Status S = SANE_STATUS_INVAL;
  SANE_Int Info = 0;
  bool Ok = true;
  switch (D->type) {
  case SANE_TYPE_BOOL: {
    SANE_Word W = Value == QLatin1String("yes") || Value == QLatin1String("1") ? SANE_TRUE : SANE_FALSE;
    S = sane_control_option(H(FHandle), I, SANE_ACTION_SET_VALUE, &W, &Info);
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
    S = sane_control_option(H(FHandle), I, SANE_ACTION_SET_VALUE, W.data(), &Info);
    break;
  }
  case SANE_TYPE_STRING: {
    const QByteArray V = Value.toUtf8();
    if (V.size() >= D->size) {
      Ok = false;
      break;
    }
    std::vector<char> Buf(size_t(D->size), 0);
    std::memcpy(Buf.data(), V.constData(), size_t(V.size()));
    S = sane_control_option(H(FHandle), I, SANE_ACTION_SET_VALUE, Buf.data(), &Info);
    break;
  }
  default: break;
  }
  if (S != SANE_STATUS_GOOD) {
    Error = QStringLiteral("%1 = %2: %3").arg(Name, Value, Ok ? StatusText(S) : QStringLiteral("not a valid value"));
    return false;
  }
  return true;
}

QString TSaneScanner::OptionValue(const QString &Name) const {
  const int I = OptionIndex(Name);
  if (I < 0)
    return QString();
  const SANE_Option_Descriptor *D = sane_get_option_descriptor(H(FHandle), I);
  if (!SANE_OPTION_IS_ACTIVE(D->cap) || D->size <= 0)
    return QString();
  std::vector<char> Buf(size_t(D->size) + 1, 0);
  if (sane_control_option(H(FHandle), I, SANE_ACTION_GET_VALUE, Buf.data(), nullptr) != SANE_STATUS_GOOD)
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

bool TSaneScanner::Scan(TSaneImage &Out, QString &Error, int64_t MaxPixels,
                        const std::function<void(int, int)> &OnRows) {
  Out = TSaneImage();
  if (!FHandle) {
    Error = QStringLiteral("No scanner is open.");
    return false;
  }
  FCancelled = false;
  std::function<bool(TSaneScanner &, int)> Hook;
  {
    std::lock_guard<std::mutex> G(GLock);
    Hook = GRowHook;
  }
  // The frames of one image: one GRAY or RGB frame, or RED, GREEN and BLUE in any order.
  QByteArray Planes[3];
  bool ThreePass = false;
  SANE_Parameters P{};
  auto Fail = [&](const QString &Why) {
    sane_cancel(H(FHandle));
    Error = FCancelled ? StatusText(SANE_STATUS_CANCELLED) : Why;
    Out = TSaneImage();
    return false;
  };
  for (;;) {
    SANE_Status S = sane_start(H(FHandle));
    if (S != SANE_STATUS_GOOD)
      return Fail(StatusText(S));
    S = sane_get_parameters(H(FHandle), &P);
    if (S != SANE_STATUS_GOOD)
      return Fail(StatusText(S));
    if (P.depth != 1 && P.depth != 8 && P.depth != 16)
      return Fail(QStringLiteral("Unsupported sample depth %1.").arg(P.depth));
    if (P.pixels_per_line <= 0 || P.bytes_per_line <= 0 ||
        int64_t(P.bytes_per_line) * 8 < int64_t(P.pixels_per_line) * P.depth *
                                             (P.format == SANE_FRAME_RGB ? 3 : 1) ||
        (P.format == SANE_FRAME_RGB && P.depth == 1) || P.format > SANE_FRAME_BLUE)
      return Fail(QStringLiteral("The scanner sent an image this program cannot read."));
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
    const int64_t MaxBytes = MaxPixels / std::max(P.pixels_per_line, 1) * P.bytes_per_line;
    std::vector<SANE_Byte> Buf(64 * 1024);
    for (;;) {
      SANE_Int Len = 0;
      S = sane_read(H(FHandle), Buf.data(), SANE_Int(Buf.size()), &Len);
      if (S == SANE_STATUS_EOF)
        break;
      if (S != SANE_STATUS_GOOD)
        return Fail(StatusText(S));
      if (Target->size() + int64_t(Len) > MaxBytes)
        return Fail(QStringLiteral("The image is too large."));
      Target->append(reinterpret_cast<const char *>(Buf.data()), Len);
      const int Rows = int(Target->size() / P.bytes_per_line);
      if (OnRows)
        OnRows(Rows, P.lines);
      if (Hook && !Hook(*this, Rows))
        return Fail(StatusText(SANE_STATUS_IO_ERROR));
      // Also for a backend that goes on reading after sane_cancel.
      if (FCancelled)
        return Fail(QString());
    }
    if (P.last_frame)
      break;
  }
  sane_cancel(H(FHandle));
  const int Rows = int(Planes[0].size() / Out.BytesPerLine);
  if (ThreePass) {
    for (const QByteArray &Plane : Planes)
      if (Plane.size() != Planes[0].size())
        return Fail(QStringLiteral("The frames of the image differ in size."));
    const int Bytes = Out.Depth / 8;
    Out.Channels = 3;
    const int Line = Out.Width * 3 * Bytes;
    Out.Data.resize(int64_t(Line) * Rows);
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

void TSaneScanner::Cancel() {
  FCancelled = true;
  if (FHandle)
    sane_cancel(H(FHandle));
}
