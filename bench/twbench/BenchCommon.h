#pragma once
// What twbench's two programs share: output lines, failures, the usage text, timings.

#include <functional>

#include <QElapsedTimer>
#include <QString>

namespace twb {

void Out(const QString &Line);
void Err(const QString &Line);
// "twbench: REASON" on stderr; returns 1.
int Fail(const QString &Reason);
// The usage text on stderr; returns 2.
int Usage();
void Timing(const char *What, const QElapsedTimer &T);
bool ParseInt(const QString &Text, int &Value);
// Verb between the image core's start and end; an exception it lets out fails with its message.
int RunInImageCore(const std::function<int()> &Verb);

} // namespace twb
