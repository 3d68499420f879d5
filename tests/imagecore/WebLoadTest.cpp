// TImgIO's loading from the web against a loopback server: what loads, every way a download
// fails (nothing changed, nothing written, the reason kept), the proxy, and the queued call.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "LoopbackHttpServer.h"
#include "PxTestUtils.h"
#include "TwbenchTestUtils.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "platform/HttpGet.h"
#include "platform/base/Stream.h"

using namespace twtest;

namespace {

// A 40 x 30 BMP made by our writer.
QByteArray TestBmp() {
  // Makes the image the server hands out. Its 40 x 30 size differs from the 3 x 2 image the
  // fixture starts with, so a width of 40 later proves that the download arrived.
  TImgIO IO;
  IO.WorkBitmap()->Allocate(40, 30, pxRGB24);
  FillPattern(*IO.WorkBitmap(), 5);
  TMemoryStream S;
  IO.SaveToStreamBMP(&S);
  // Copies the bytes, because the stream's memory goes when S does.
  return QByteArray(static_cast<const char *>(S.Memory()), static_cast<int>(S.Size()));
}

// Sets a TImgIO holding a small known image against a server on this machine, which picks its
// answer by the path asked for. Tests load an address and then look either for the downloaded
// image or, through ExpectUnchanged, for the state SetUp recorded. Tests with several cases call
// SetUp again before each one, so it has to reset all that a case may have changed.
class WebLoad : public ::testing::Test {
protected:
  void SetUp() override {
    Finished = 0;
    DownloadProgress.clear();
    Bmp = TestBmp();
    Server.Handler = [this](const THttpTestRequest &R) { return Reply(R.Target); };
    IO.WorkBitmap()->Allocate(3, 2, pxRGB24);
    FillPattern(*IO.WorkBitmap(), 9);
    // Taken after the fill: ExpectUnchanged compares the pixels with this copy.
    Before = Rows(*IO.WorkBitmap());
    IO.IOParams()->FILENAME = QStringLiteral("before.png");
    IO.IOParams()->FILETYPE = ioPNG;
    IO.OnFinishWork = [this](QObject *) { ++Finished; };
    // The width of 3 marks the starting image. Once the new one is in place, later progress calls
    // are not recorded.
    IO.OnProgress = [this](QObject *, int Percent) {
      // Download progress comes while the old image is still there.
      if (IO.WorkBitmap()->GetWidth() == 3)
        DownloadProgress.push_back(Percent);
    };
  }
  // The limits are set by a free function and not on IO, so they are put back to the defaults for
  // the tests that follow.
  void TearDown() override { SetHttpGetLimits(THttpGetLimits()); }

  THttpTestReply Reply(const QByteArray &Target) {
    if (Target == "/ok.bmp")
      return {HttpResponse("200 OK", Bmp)};
    // Sent in chunks of 500 bytes without a total length, so no percentage can be worked out for
    // it.
    if (Target == "/chunked.bmp")
      return {HttpChunked(Bmp, 500)};
    if (Target == "/redirect")
      return {HttpResponse("302 Found", "", "Location: /ok.bmp\r\n")};
    if (Target == "/loop")
      return {HttpResponse("302 Found", "", "Location: /loop\r\n")};
    // Announces 300 MiB but sends 100 bytes.
    if (Target == "/huge")
      return {HttpResponse("200 OK", Bmp.left(100), {}, qint64(300) << 20), true};
    if (Target == "/short")
      return {HttpResponse("200 OK", Bmp.left(100), {}, Bmp.size())};
    // Differs from /short only in the last value: /short ends as cut short, this one leaves the
    // client waiting until a limit runs out.
    if (Target == "/stall")
      return {HttpResponse("200 OK", Bmp.left(100), {}, Bmp.size()), true};
    if (Target == "/page.html")
      return {HttpResponse("200 OK", "<html><body>No image here</body></html>", "Content-Type: text/html\r\n")};
    return {HttpResponse("404 Not Found", "<html>missing</html>")};
  }

  // What must hold after a failed load: the abort flag is set, pixels, name and type are those
  // from SetUp, and the temporary folder is empty.
  void ExpectUnchanged() {
    EXPECT_TRUE(IO.AbortFlag());
    EXPECT_EQ(Rows(*IO.WorkBitmap()), Before);
    EXPECT_EQ(IO.IOParams()->FILENAME, QStringLiteral("before.png"));
    EXPECT_EQ(IO.IOParams()->FILETYPE, ioPNG);
    EXPECT_TRUE(Temp.Files().isEmpty());
  }

  // Declared first, so it is in place before IO is built and goes only after IO is destroyed.
  TempFolderScope Temp;
  TLoopbackHttpServer Server;
  QByteArray Bmp;
  TImgIO IO;
  std::vector<QByteArray> Before;
  int Finished = 0;
  std::vector<int> DownloadProgress;
};

TEST_F(WebLoad, LoadsWhatArrivesWhole) {
  struct Case {
    const char *Path;
    // Whether download progress is expected, which depends on the reply announcing its length.
    bool Progress;
  } Cases[] = {{"/ok.bmp", true}, {"/chunked.bmp", false}, {"/redirect", true}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Path);
    SetUp();
    IO.LoadFromFile(Server.Url(QString::fromUtf8(C.Path)));
    ASSERT_FALSE(IO.AbortFlag()) << IO.LastWebError().toStdString();
    EXPECT_EQ(IO.LastWebError(), QString());
    EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 40);
    EXPECT_EQ(IO.WorkBitmap()->GetHeight(), 30);
    EXPECT_EQ(IO.IOParams()->FILETYPE, ioBMP);
    // The old name is cleared and not replaced by the address.
    EXPECT_EQ(IO.IOParams()->FILENAME, QString());
    EXPECT_EQ(Finished, 1);
    if (C.Progress) {
      ASSERT_FALSE(DownloadProgress.empty());
      EXPECT_EQ(DownloadProgress.back(), 100);
    } else {
      EXPECT_TRUE(DownloadProgress.empty());
    }
  }
  // Any case of the scheme.
  SetUp();
  IO.LoadFromFile(Server.Url("/ok.bmp", "HTTP"));
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 40);
}

TEST_F(WebLoad, FailuresChangeNothing) {
  struct Case {
    const char *Path;
    const char *Reason;
    // The size limit in bytes, then two time limits. The two /stall cases shorten one time limit
    // each, to show that either alone ends the wait.
    THttpGetLimits Limits;
  } Cases[] = {
      {"/missing.bmp", "HTTP 404", {}},
      {"/loop", "too many redirects", {}},
      // Refused on its announced length, not after waiting for the body.
      {"/huge", "too large", {int64_t(256) << 20, 60000, 60000}},
      {"/ok.bmp", "too large", {1000, 30000, 60000}},
      {"/chunked.bmp", "too large", {1000, 30000, 60000}},
      {"/short", "cut short", {}},
      {"/stall", "timed out", {int64_t(256) << 20, 300, 60000}},
      {"/stall", "timed out", {int64_t(256) << 20, 60000, 300}},
      {"/page.html", "not an image", {}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Path);
    SCOPED_TRACE(C.Reason);
    SetUp();
    // Set for every case, as SetUp leaves the limits alone. An empty entry brings back the
    // defaults after a case that lowered them.
    SetHttpGetLimits(C.Limits);
    IO.LoadFromURL(Server.Url(QString::fromUtf8(C.Path)));
    EXPECT_EQ(IO.LastWebError(), QString::fromUtf8(C.Reason));
    ExpectUnchanged();
    // Only failures before any response finish the call.
    EXPECT_EQ(Finished, 0);
  }
}

TEST_F(WebLoad, FailuresBeforeAResponseFinishTheCall) {
  quint16 ClosedPort = 0;
  {
    // Takes a free port and gives it up at the end of the block, so that nothing listens there
    // when the address is tried.
    TLoopbackHttpServer Gone;
    ClosedPort = Gone.Port();
  }
  const int Requests = static_cast<int>(Server.Requests.size());
  struct Case {
    QString Address;
    const char *Reason;
  } Cases[] = {
      {QStringLiteral("http://127.0.0.1:%1/ok.bmp").arg(ClosedPort), "connection refused"},
      {Server.Url(QString()), "no path in the address"},
      {QStringLiteral("ftp://127.0.0.1/ok.bmp"), "not a web address"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Reason);
    SetUp();
    IO.LoadFromURL(C.Address);
    EXPECT_EQ(IO.LastWebError(), QString::fromUtf8(C.Reason));
    ExpectUnchanged();
    EXPECT_EQ(Finished, 1);
  }
  // None of the three addresses may have led to a request at the server.
  EXPECT_EQ(Server.Requests.size(), Requests);
  // A new call forgets the last reason.
  SetUp();
  IO.LoadFromURL(Server.Url("/ok.bmp"));
  EXPECT_EQ(IO.LastWebError(), QString());
}

TEST_F(WebLoad, GoesThroughTheProxyWithItsCredentials) {
  // Asks for credentials until a request carries them, then sends the image whatever the target
  // is.
  Server.Handler = [this](const THttpTestRequest &R) {
    if (R.Header("proxy-authorization").isEmpty())
      return THttpTestReply{HttpResponse("407 Proxy Authentication Required", "",
                                         "Proxy-Authenticate: Basic realm=\"loopback\"\r\n")};
    return Reply("/ok.bmp");
  };
  IO.HttpProxy = QStringLiteral("127.0.0.1:%1").arg(Server.Port());
  IO.HttpUser = QStringLiteral("user");
  IO.HttpPassword = QStringLiteral("secret");
  // Names under .invalid never resolve, so the load can only succeed by way of the proxy.
  IO.LoadFromURL(QStringLiteral("http://images.example.invalid/photo.bmp"));
  ASSERT_FALSE(IO.AbortFlag()) << IO.LastWebError().toStdString();
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 40);
  ASSERT_FALSE(Server.Requests.isEmpty());
  const THttpTestRequest &Last = Server.Requests.last();
  // A proxy is sent the whole address in the request line, where a server would get just the path.
  EXPECT_EQ(Last.Target, QByteArray("http://images.example.invalid/photo.bmp"));
  EXPECT_EQ(Last.Header("proxy-authorization"), "Basic " + QByteArray("user:secret").toBase64());
}

TEST_F(WebLoad, QueuedOnAnIOThread) {
  TPxBitmap Borrowed;
  IO.SetAttachedPxBitmap(&Borrowed);
  IO.SetAsynchronous(true);
  IO.LoadFromURL(Server.Url("/ok.bmp"));
  // The server answers on this thread: serve it until the I/O thread is done.
  while (IO.ThreadsCount() > 0)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  IO.WaitThreads(false);
  EXPECT_FALSE(IO.AbortFlag()) << IO.LastWebError().toStdString();
  EXPECT_EQ(Borrowed.GetWidth(), 40);
  EXPECT_EQ(Finished, 1);
  // Aborting a queued download stops it.
  const auto Seen = Server.Requests.size();
  IO.LoadFromURL(Server.Url("/stall"));
  // Waits until the request has reached the server, so that the abort meets a download under way
  // and not one still in the queue.
  while (Server.Requests.size() == Seen)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  IO.WaitThreads(true);
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(IO.LastWebError(), QStringLiteral("aborted"));
  // Still the image from the first download.
  EXPECT_EQ(Borrowed.GetWidth(), 40);
}

// twbench on an address: the server answers on this thread while twbench runs.
TEST_F(WebLoad, TwbenchTakesAddresses) {
  TempDir Dir;
  QByteArray Out;
  // Like RunTwbench, but waits in slices of 20 ms and handles events in between. A single blocking
  // wait would keep the server on this thread from answering, and twbench would wait in vain.
  auto Run = [&Out](const QStringList &Args, QByteArray &Err) {
    QProcess P;
    P.start(Twbench(), Args);
    while (P.state() != QProcess::NotRunning && !P.waitForFinished(20))
      QCoreApplication::processEvents();
    Err = P.readAllStandardError();
    Out = P.readAllStandardOutput();
    return P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
  };
  QByteArray Err;
  ASSERT_EQ(Run({"decode", Server.Url("/ok.bmp"), Dir.file("ok.pam")}, Err), 0) << Err.constData();
  EXPECT_TRUE(ReadFile(Dir.file("ok.pam")).startsWith("P7\nWIDTH 40\nHEIGHT 30\n"));
  EXPECT_EQ(Run({"convert", Server.Url("/missing.bmp"), Dir.file("missing.png")}, Err), 1);
  EXPECT_TRUE(Err.contains("cannot load " + Server.Url("/missing.bmp").toUtf8() + ": HTTP 404")) << Err.constData();
  EXPECT_FALSE(QFile::exists(Dir.file("missing.png")));
  ASSERT_EQ(Run({"info", Server.Url("/redirect")}, Err), 0) << Err.constData();
  EXPECT_TRUE(Out.contains("DETECTED=" + QByteArray::number(ioBMP))) << Out.constData();
  EXPECT_TRUE(Out.contains("\nWIDTH=40\n")) << Out.constData();
}

} // namespace
