#pragma once
// Hands a message to the desktop's mail program through xdg-email (found on PATH), run with an
// argument list, never a shell. GUI thread.

#include <QStringList>

struct TMailMessage {
  QString Subject, Body;
  QStringList To, Cc, Bcc, Attachments;
};

enum class TMailResult {
  Sent,          // xdg-email exited with 0
  HandedOver,    // still running after the wait (it may wait on the mail program): counts as sent
  NoMailProgram, // no xdg-email, or it found no mail program (exit code 3)
  Failed         // any other exit code, or it could not start
};

struct TMailOutcome {
  TMailResult Result = TMailResult::Failed;
  int ExitCode = -1;
};

// "--utf8", "--cc"/"--bcc" with each copy address, "--subject"/"--body" when not empty, one
// "--attach" per file, and the main recipients as one "mailto:" URI whose addresses are
// percent-encoded (so no recipient passes as an option).
QStringList MailComposerArguments(const TMailMessage &Message);

// Runs xdg-email and waits up to WaitMs for its exit code. A process still running then is
// handed to an owner that reaps it when it ends.
TMailOutcome ComposeMail(const TMailMessage &Message, int WaitMs = 15000);
