/*
 * Tests the desktop-entry text from two sides: the Exec line is run through a real shell and must
 * yield the program path and nothing else, and a whole entry is compared character by character.
 * Exec carries two layers of escaping, so Unescape takes off the string-value layer first and
 * /bin/sh then takes off the quoting. The writer must put the same text on disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "TestUtils.h"
#include "platform/DesktopEntry.h"

namespace {

// The string-value escapes undone, as a desktop-entry reader does.
QString Unescape(const QString &V) {
  QString R;
  for (qsizetype I = 0; I < V.size(); ++I) {
    if (V[I] != u'\\' || I + 1 == V.size()) {
      R += V[I];
      continue;
    }
    // Advancing past the escaped character keeps the second of two backslashes from starting a new
    // escape. A letter without a case here stands for itself, so a doubled backslash gives one.
    const QChar N = V[++I];
    R += N == u's' ? QChar(u' ') : N == u'n' ? QChar(u'\n') : N == u't' ? QChar(u'\t') : N == u'r' ? QChar(u'\r') : N;
  }
  return R;
}

} // namespace

TEST(DesktopEntry, ExecRunsExactlyTheProgramWhateverItsPath) {
  const char *const Paths[] = {"/usr/bin/tallowick", "/opt/tw-1.0/100%/tw", "/opt/tw/a=b,c", "/opt/My Apps/tallowick", "/tmp/a\"b/$HOME/`id`/x",
                               "/tmp/back\\slash/100%/tw", "/tmp/semi;colon&amp/'q'/tw", "/tmp/glob[1]*/{a,b}/tw", "/opt/Grafik/Bilder-Ä/tw"};
  for (const char *P : Paths) {
    TDesktopEntry E;
    E.Name = "Tallowick";
    E.Program = QString::fromUtf8(P);
    const QString Text = DesktopEntryText(E);
    QString Exec;
    for (const QString &L : Text.split(u'\n'))
      if (L.startsWith("Exec="))
        Exec = Unescape(L.mid(5));
    ASSERT_TRUE(Exec.endsWith(" %f")) << Exec.toStdString();
    // The Exec line's quoting rules are a subset of the shell's: the shell splits the
    // line into the same arguments. A file name takes the place of %f; %% is one percent sign.
    Exec.chop(3);
    Exec.replace("%%", "%");
    QProcess Sh;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("TW_EXEC", Exec);
    Sh.setProcessEnvironment(Env);
    // The line travels in the environment, so its quotes and dollars reach eval without clashing
    // with the quoting of the -c script. A path split at a space would print as two lines and fail
    // the comparison.
    Sh.start("/bin/sh", {"-c", "eval \"set -- $TW_EXEC\"; printf '%s\\n' \"$@\""});
    ASSERT_TRUE(Sh.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(Sh.readAllStandardOutput()), QString::fromUtf8(P) + "\n") << P;
  }
}

TEST(DesktopEntry, WritesTheKeysAndEscapesValues) {
  TDesktopEntry E;
  E.Name = " Browse\twith\nTallowick";
  E.Program = "/usr/bin/tallowick";
  E.MimeTypes = {"image/jpeg", "image/png"};
  E.NoDisplay = true;
  EXPECT_EQ(DesktopEntryText(E), "[Desktop Entry]\nType=Application\nName=\\sBrowse\\twith\\nTallowick\n"
                                 "Exec=/usr/bin/tallowick %f\nTryExec=/usr/bin/tallowick\nTerminal=false\n"
                                 "MimeType=image/jpeg;image/png;\nNoDisplay=true\n");
  twtest::TempDir D;
  ASSERT_TRUE(WriteDesktopEntry(D.file("apps/tw.desktop"), E));
  EXPECT_EQ(twtest::ReadFile(D.file("apps/tw.desktop")), DesktopEntryText(E).toUtf8());
  // A folder now holds the target name, so the write has to fail and say so.
  ASSERT_TRUE(QDir().mkpath(D.file("apps/dir.desktop")));
  EXPECT_FALSE(WriteDesktopEntry(D.file("apps/dir.desktop"), E));
}
