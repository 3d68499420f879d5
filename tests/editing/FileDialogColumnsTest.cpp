// The image file dialog's detail list shows its size, type and date columns whole when the
// dialog has room for them.

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "ModalScript.h"
#include "controls/ImgDialogs.h"

TEST(FileDialogColumns, SizeTypeAndDateShowWhole) {
  QTemporaryDir Dir;
  for (const char *Name : {"photo1.jpg", "photo2.jpg", "a picture with a longer name.png"}) {
    QFile F(Dir.filePath(QLatin1String(Name)));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(QByteArray(65000, 'x'));
  }
  bool Checked = false;
  TImgFileDialog::SetTestHook([&](TImgFileDialog &D) {
    // As the dialog runs: its folder, then its loop.
    D.setDirectory(D.InitialDir);
    editingtest::WhenModalLoopRuns(&D, [&] {
      QAbstractItemView *View = D.findChild<QTreeView *>();
      ASSERT_NE(View, nullptr);
      ASSERT_TRUE(QTest::qWaitFor([&] { return View->model()->rowCount(View->rootIndex()) == 3; }));
      QHeaderView *H = static_cast<QTreeView *>(View)->header();
      // The columns take their widths once the listing is shown.
      (void)QTest::qWaitFor([&] {
        for (int C = 1; C < H->count(); ++C)
          if (H->sectionSize(C) < View->sizeHintForColumn(C))
            return false;
        return true;
      }, 30000);
      const int Room = View->viewport()->width();
      int Needed = 0;
      for (int C = 0; C < H->count(); ++C)
        Needed += View->sizeHintForColumn(C);
      ASSERT_LT(Needed, Room) << "the dialog has no room to spare";
      for (int C = 1; C < H->count(); ++C)
        EXPECT_GE(H->sectionSize(C), View->sizeHintForColumn(C)) << "column " << C;
      Checked = true;
      D.reject();
    });
    D.exec();
    return false;
  });
  TOpenImgDialog D(nullptr);
  D.InitialDir = Dir.path();
  D.Execute();
  TImgFileDialog::SetTestHook(nullptr);
  EXPECT_TRUE(Checked);
}
