/*
 * Exercises an in-memory editor for a mimeapps.list file: lookups by section and key, edits that
 * must leave the other lines exactly as they were, and loading and saving. Edits change only the
 * object; Text gives the resulting bytes and Save puts them on disk. The first two tests parse the
 * shared Sample text, while the last starts from an empty object.
 */
#include <functional>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestUtils.h"
#include "platform/MimeApps.h"

namespace {

// The comment, the blank line and the spaces around the second equals sign matter: the edit cases
// expect them back byte for byte.
const char Sample[] = "# user defaults\n"
                      "[Default Applications]\n"
                      "image/png=viewer.desktop;\n"
                      "image/jpeg = other.desktop;more.desktop;\n"
                      "\n"
                      "[Added Associations]\n"
                      "text/plain=edit.desktop;\n";

} // namespace

TEST(MimeAppsFile, ReadsValuesListsAndTheUnnamedSection) {
  // The added line stands before the first header, so its key is found under the empty section
  // name. Its CRLF ending must not leak into the value, which has to be exactly 1.
  const TMimeAppsFile F(QByteArray("top=1\r\n") + Sample);
  EXPECT_EQ(F.Value("", "top"), "1");
  EXPECT_EQ(F.Value("Default Applications", "image/jpeg"), "other.desktop;more.desktop;");
  // The closing semicolon ends the last entry and does not start an empty one: two names, not
  // three.
  EXPECT_EQ(F.List("Default Applications", "image/jpeg"), (QStringList{"other.desktop", "more.desktop"}));
  // The key does exist under Default Applications, so this and the next check show that a lookup
  // stays within the section it names.
  EXPECT_FALSE(F.HasKey("Added Associations", "image/png"));
  EXPECT_FALSE(F.HasKey("", "image/png"));
  EXPECT_TRUE(F.List("Nowhere", "x").isEmpty());
}

TEST(MimeAppsFile, EditsKeepEveryOtherLine) {
  // clang-format off
  const struct {
    const char *What;
    std::function<void(TMimeAppsFile &)> Edit;
    // The whole text is compared, which also fixes where new lines go: a key after the last one of
    // its section and before the blank line, a new section at the end behind a blank line, an
    // unnamed key before the first header.
    const char *Expected;
  } Cases[] = {
      {"change", [](TMimeAppsFile &F) { F.SetValue("Default Applications", "image/png", "tw.desktop;"); },
       "# user defaults\n[Default Applications]\nimage/png=tw.desktop;\nimage/jpeg = other.desktop;more.desktop;\n\n"
       "[Added Associations]\ntext/plain=edit.desktop;\n"},
      {"add to section", [](TMimeAppsFile &F) { F.SetValue("Default Applications", "image/gif", "tw.desktop;"); },
       "# user defaults\n[Default Applications]\nimage/png=viewer.desktop;\nimage/jpeg = other.desktop;more.desktop;\n"
       "image/gif=tw.desktop;\n\n[Added Associations]\ntext/plain=edit.desktop;\n"},
      {"new section", [](TMimeAppsFile &F) { F.SetValue("Removed Associations", "a/b", "x;"); },
       "# user defaults\n[Default Applications]\nimage/png=viewer.desktop;\nimage/jpeg = other.desktop;more.desktop;\n\n"
       "[Added Associations]\ntext/plain=edit.desktop;\n\n[Removed Associations]\na/b=x;\n"},
      {"remove", [](TMimeAppsFile &F) { F.RemoveKey("Default Applications", "image/jpeg"); },
       "# user defaults\n[Default Applications]\nimage/png=viewer.desktop;\n\n"
       "[Added Associations]\ntext/plain=edit.desktop;\n"},
      {"list add and remove", [](TMimeAppsFile &F) {
         F.AddToList("Added Associations", "text/plain", "tw.desktop");
         // Adding a name already in the list must not repeat it; after edit.desktop is removed
         // below, a single tw.desktop; is left.
         F.AddToList("Added Associations", "text/plain", "tw.desktop");
         F.RemoveFromList("Added Associations", "text/plain", "edit.desktop");
         F.AddToList("Added Associations", "inode/directory", "f.desktop");
         // Removing the only entry drops the key as well: the expected text has no inode/directory
         // line, not even one with an empty value.
         F.RemoveFromList("Added Associations", "inode/directory", "f.desktop"); },
       "# user defaults\n[Default Applications]\nimage/png=viewer.desktop;\nimage/jpeg = other.desktop;more.desktop;\n\n"
       "[Added Associations]\ntext/plain=tw.desktop;\n"},
      {"unnamed section", [](TMimeAppsFile &F) { F.SetValue("", "image/bmp", ""); },
       "# user defaults\nimage/bmp=\n[Default Applications]\nimage/png=viewer.desktop;\nimage/jpeg = other.desktop;more.desktop;\n\n"
       "[Added Associations]\ntext/plain=edit.desktop;\n"},
  };
  // clang-format on
  for (const auto &C : Cases) {
    // Each case parses Sample afresh, so no edit builds on the one before.
    TMimeAppsFile F{QByteArray(Sample)};
    C.Edit(F);
    EXPECT_EQ(F.Text(), QByteArray(C.Expected)) << C.What;
  }
}

TEST(MimeAppsFile, SaveReplacesWholeAndLoadTellsMissingFromUnreadable) {
  twtest::TempDir D;
  TMimeAppsFile F;
  // A missing file counts as a successful load of empty content, so a first save can start from
  // it.
  EXPECT_TRUE(F.Load(D.file("none.list")));
  EXPECT_TRUE(F.Text().isEmpty());
  F.SetValue("Default Applications", "image/png", "a.desktop;");
  // The folder sub does not exist yet, so Save has to create it.
  ASSERT_TRUE(F.Save(D.file("sub/mimeapps.list")));
  EXPECT_EQ(twtest::ReadFile(D.file("sub/mimeapps.list")), "[Default Applications]\nimage/png=a.desktop;\n");
  // A folder in the way: nothing written, the old content stays readable elsewhere.
  ASSERT_TRUE(QDir().mkpath(D.file("blocked.list")));
  EXPECT_FALSE(F.Save(D.file("blocked.list")));
  ASSERT_TRUE(twtest::WriteFile(D.file("secret.list"), "x=1\n"));
  // The file now exists but cannot be read. Load must report that as failure, unlike the missing
  // file above, since a caller taking it for empty could save over entries it never saw.
  QFile::setPermissions(D.file("secret.list"), QFileDevice::WriteOwner);
  if (!QFile(D.file("secret.list")).open(QIODevice::ReadOnly)) { // root reads anyway
    EXPECT_FALSE(F.Load(D.file("secret.list")));
  }
}
