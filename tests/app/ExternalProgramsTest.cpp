// The arguments an external program gets from its parameter template, and finding it.
#include <gtest/gtest.h>

#include <QFile>

#include "TestUtils.h"
#include "app/ExternalPrograms.h"

TEST(ExternalPrograms, PlaceholderTable) {
  const QString F = "/tmp/my \"best\" it's/photo.2.jpg"; // blanks and quotes stay in one argument
  const QString Odd = "/p/(filepath).jpg";
  struct TCase {
    QString Template, File;
    QStringList Args;
  } Cases[] = {
      {"", F, {F}},
      {"(filename)", F, {F}},
      {"(filename) /switch", F, {F, "/switch"}},
      {"(filepath)(filebodyWithExt)", F, {"/tmp/my \"best\" it's/photo.2.jpg"}},
      {"-o \"(FilePath)(filebodywithoutext).png\" --", F, {"-o", "/tmp/my \"best\" it's/photo.2.png", "--"}},
      // Capital letters do not count as holding the file name: it stays as written.
      {"(FILENAME) (filebodyWithExt)", F, {"(FILENAME)", "photo.2.jpg"}},
      // Once it is held in small letters, every spelling is replaced.
      {"(filename) (FILENAME)", F, {F, F}},
      // A name holding a placeholder is not expanded again.
      {"(filename) (filebodyWithoutExt)", Odd, {Odd, "(filepath)"}},
      {"--view", F, {"--view"}},
  };
  for (const TCase &C : Cases)
    EXPECT_EQ(ExternalProgramArguments(C.Template, C.File), C.Args) << C.Template.toStdString();
}

TEST(ExternalPrograms, FindsExecutableFilesAndNamesOnPath) {
  twtest::TempDir D;
  const QString Exe = D.file("editor"), Plain = D.file("notes.txt");
  ASSERT_TRUE(twtest::WriteFile(Exe, "#!/bin/sh\n"));
  ASSERT_TRUE(QFile::setPermissions(Exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  ASSERT_TRUE(twtest::WriteFile(Plain, "x"));
  EXPECT_EQ(FindExternalProgram(Exe), Exe);
  EXPECT_EQ(FindExternalProgram(Plain), "");
  EXPECT_EQ(FindExternalProgram(D.path()), "");
  EXPECT_EQ(FindExternalProgram(D.file("missing")), "");
  EXPECT_EQ(FindExternalProgram("C:\\Program Files\\Editor\\editor.exe"), "");
  EXPECT_FALSE(FindExternalProgram("sh").isEmpty());
  EXPECT_EQ(FindExternalProgram("tw-no-such-program"), "");
  EXPECT_EQ(FindExternalProgram(""), "");
}
