// The editable template boxes of the tool windows keep what the user types: nothing of their
// lists is completed into the text, and the lists still drop down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QCompleter>

#include "TestUtils.h"
#include "platform/CameraSource.h"
#include "platform/RemovableVolumes.h"
#include "settings/ProgramSettings.h"
#include "tools/contactsheet/ContactSheet.h"
#include "tools/download/DownloadMemoryCard.h"

using twtest::TempDir;

TEST(TemplateBoxes, KeepWhatWasTyped) {
  TempDir Dir;
  TProgramSettings S;
  TContactSheet Sheet(nullptr, nullptr, Dir.path());
  TDownloadMemoryCard Card(nullptr, &S, QString());
  Card.Volumes = std::make_unique<TRemovableVolumes>([] { return QList<TMountedVolume>(); },
                                                     QStringLiteral("/nonexistent"));
  Card.Camera.reset();
  Card.FormShow();
  const struct {
    const char *Box;
    QComboBox *Combo;
    const char *Typed; // a beginning of one of the list's entries
  } Cases[] = {{"contact sheet file name", Sheet.FilenameList, "ContactSheet_#"},
               {"contact sheet quality", Sheet.JpegQuality, "9"},
               {"download template", Card.FilenameTemplate, "IMG_##"}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Box);
    C.Combo->window()->show();
    QApplication::setActiveWindow(C.Combo->window());
    C.Combo->setFocus();
    C.Combo->lineEdit()->clear();
    QTest::keyClicks(C.Combo->lineEdit(), QString::fromLatin1(C.Typed));
    QTest::keyClick(C.Combo->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(C.Combo->currentText(), QString::fromLatin1(C.Typed));
    // The offscreen platform gives no window the focus that Qt's inline completion waits for:
    // no box may have the completer that completes into the text.
    EXPECT_FALSE(C.Combo->completer() && C.Combo->completer()->completionMode() == QCompleter::InlineCompletion);
    EXPECT_GT(C.Combo->count(), 1);
    C.Combo->window()->hide();
  }
}
