/*
 * Out alone writes to stdout; failures, usage and timings go to stderr, so piped results stay
 * clean. Fail and Usage return 1 and 2, which a verb can hand back as its exit status.
 */
#include "BenchCommon.h"

#include <cstdio>
#include <exception>

#include "UsageText.h"
#include "formats/ImageCoreInit.h"
#include "platform/base/Exceptions.h"

namespace twb {

void Out(const QString &Line) {
  std::fputs(Line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout); // long runs show their lines as they come
}

void Err(const QString &Line) {
  std::fputs(Line.toUtf8().constData(), stderr);
  std::fputc('\n', stderr);
}

int Fail(const QString &Reason) {
  Err(QStringLiteral("twbench: ") + Reason);
  return 1;
}

int Usage() {
  std::fputs(TwbenchUsage, stderr);
  return 2;
}

void Timing(const char *What, const QElapsedTimer &T) {
  // Nanoseconds over 1e6 keep the fraction: 1234567 ns prints as 1.235 ms.
  Err(QStringLiteral("%1: %2 ms").arg(QLatin1String(What), QString::number(T.nsecsElapsed() / 1e6, 'f', 3)));
}
bool ParseInt(const QString &Text, int &Value) {
  bool Ok = false;
  // Text that is no number sets Value to 0, so a caller's default is lost.
  Value = Text.toInt(&Ok);
  return Ok;
}

int RunInImageCore(const std::function<int()> &Verb) {
  InitImageCore();
  int Result = 1;
  try {
    Result = Verb();
  } catch (const Exception &E) {
    Result = Fail(E.Message());
  } catch (const std::exception &E) {
    Result = Fail(QString::fromUtf8(E.what()));
  }
  // The handlers above only set Result, so the core is also closed after a caught exception, once
  // Verb's locals are gone.
  FinalizeImageCore();
  return Result;
}

} // namespace twb
