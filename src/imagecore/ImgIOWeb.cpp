// TImgIO's loading from the web: the download goes to memory, then the content is detected and
// loaded as a stream. A failure leaves WorkBitmap and IOParams as they were.

#include <cmath>
#include <exception>

#include "imagecore/FormatDetect.h"
#include "imagecore/FormatRegistry.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxMemStream.h"
#include "platform/HttpGet.h"

namespace {

QString NoImageReason() { return QStringLiteral("not an image"); }

} // namespace

QString TImgIO::LastWebError() const {
  std::lock_guard<std::mutex> G(FWebLock);
  return FLastWebError;
}

void TImgIO::LoadFromURL(const QString &URL) {
  // When queued, the lambda calls this method again on the I/O thread; there QueueCall returns
  // false and the body below runs. URL is captured by value because the caller's string may be
  // gone by then.
  if (QueueCall(ioshURL, [this, URL] { LoadFromURL(URL); }))
    return;
  // The lock pairs with LastWebError, which another thread may call while a queued download runs.
  auto SetWebError = [this](const QString &Reason) {
    std::lock_guard<std::mutex> G(FWebLock);
    FLastWebError = Reason;
  };
  SetWebError(QString());
  FAbortFlag = false;
  // For failures before LoadFromStream is reached: the reason is stored first, then the call is
  // finished here.
  auto FailEarly = [&](const QString &Reason) {
    SetWebError(Reason);
    FAbortFlag = true;
    DoFinishWork();
  };
  THttpAddress Address;
  switch (SplitHttpAddress(URL, Address)) {
  case THttpAddressKind::NotWeb: FailEarly(QStringLiteral("not a web address")); return;
  case THttpAddressKind::NoPath: FailEarly(QStringLiteral("no path in the address")); return;
  case THttpAddressKind::Ok: break;
  }
  THttpGetRequest Request;
  Request.Url = HttpAddressUrl(Address);
  Request.Proxy = HttpProxy;
  Request.ProxyUser = HttpUser;
  Request.ProxyPassword = HttpPassword;
  Request.Aborted = [this] { return FAbortFlag.load(); };
  Request.OnProgress = [this](int64_t Received, int64_t Total) {
    // Without a positive Total there is no percentage to give, and the division would be by zero.
    // 512 of 2048 bytes reports 25.
    if (Total > 0 && OnProgress)
      OnProgress(this, static_cast<int>(std::nearbyint(double(Received) * 100.0 / double(Total))));
  };
  const THttpGetResult Got = HttpGet(Request);
  if (!Got.Ok) {
    if (!Got.Responded) {
      FailEarly(Got.Reason);
    } else {
      SetWebError(Got.Reason);
      FAbortFlag = true;
    }
    return;
  }
  TPxMemStream S(Got.Body.constData(), Got.Body.size());
  try {
    const int Type = FindStreamFormat(&S);
    // A recognised type is not enough; it also needs an entry in the format registry.
    if (Type == ioUnknown || !FindFormatEntryByType(Type)) {
      SetWebError(NoImageReason());
      FAbortFlag = true;
      return;
    }
    // Detection has read from the stream, so loading must start again at the first byte.
    S.SetPosition(0);
    LoadFromStream(&S);
  } catch (const std::exception &) {
    FAbortFlag = true;
  }
  // Covers both a caught exception and a flag left set by LoadFromStream, so an abort during
  // decoding gets this reason too.
  if (FAbortFlag)
    SetWebError(QStringLiteral("cannot read the image"));
}
