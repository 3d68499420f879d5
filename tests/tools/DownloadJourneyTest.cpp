// The download as a user runs it: the window's Download button, the modal progress dialog and
// its questions answered by clicking, for a folder and for a camera (libgphoto2's directory
// driver over a temporary tree). What each row and the summary say, what the window shows, and
// what Delete Original Files offers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "TestUtils.h"
#include "platform/CameraSource.h"
#include "platform/FileDialogs.h"
#include "platform/FileOpFaults.h"
#include "platform/Messager.h"
#include "platform/RemovableVolumes.h"
#include "settings/ProgramSettings.h"
#include "tools/download/DownloadDialog.h"
#include "tools/download/DownloadMemoryCard.h"
#include "tools/download/DuplicateNameWin.h"

using twtest::ReadFile;
using twtest::TempDir;
using twtest::WriteFile;

namespace downloadjourney {

constexpr int Slow = 60000;

struct TBox {
  QString Text;
  TMsgDlgButtons Buttons;
};

// Message boxes answered by Answer (given the box), each one kept.
struct TBoxes {
  QList<TBox> Shown;
  std::function<int(const TBox &)> Answer = [](const TBox &) { return int(mrOk); };
  TBoxes() {
    TMessager::SetAnswerHook([this](const QString &M, TMsgDlgType, TMsgDlgButtons B) {
      Shown << TBox{M, B};
      return Answer(Shown.last());
    });
  }
  ~TBoxes() { TMessager::SetAnswerHook(nullptr); }
};

// Runs Steps once a modal window of type T is up (the caller then opens it and waits); the
// returned timer keeps watching until it goes.
template <class T> std::unique_ptr<QTimer> WhenUp(std::function<void(T &)> Steps) {
  auto Poll = std::make_unique<QTimer>();
  Poll->setInterval(5);
  QTimer *P = Poll.get();
  QObject::connect(P, &QTimer::timeout, [P, Steps] {
    auto *W = qobject_cast<T *>(QApplication::activeModalWidget());
    if (!W || !W->isVisible())
      return;
    P->stop();
    Steps(*W);
  });
  Poll->start();
  return Poll;
}

// While alive, answers every duplicate question with one of its choices and OK.
class TDuplicateAnswers {
public:
  explicit TDuplicateAnswers(QRadioButton *TDuplicateNameWin::*Choice) {
    FPoll.setInterval(5);
    QObject::connect(&FPoll, &QTimer::timeout, [this, Choice] {
      auto *Q = qobject_cast<TDuplicateNameWin *>(QApplication::activeModalWidget());
      if (!Q || !Q->isVisible() || Q == FLast)
        return;
      FLast = Q;
      ++Asked;
      QTest::mouseClick(Q->*Choice, Qt::LeftButton);
      QTest::mouseClick(Q->BntOK, Qt::LeftButton);
    });
    FPoll.start();
  }
  int Asked = 0;

private:
  QTimer FPoll;
  QPointer<TDuplicateNameWin> FLast;
};

// The download window with the settings S, no removable volume and Camera, shown as File >
// Download Photos shows it (that menu path is driven in the tool-window journey); built here to
// hand it the test's settings, volumes and camera.
std::unique_ptr<TDownloadMemoryCard> ShownWindow(TProgramSettings &S, std::unique_ptr<TCameraSource> Camera = {}) {
  auto W = std::make_unique<TDownloadMemoryCard>(nullptr, &S, QString());
  W->Volumes =
      std::make_unique<TRemovableVolumes>([] { return QList<TMountedVolume>(); }, QStringLiteral("/x"));
  W->Camera = std::move(Camera);
  W->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(W.get()));
  return W;
}

// The download window over Source (a folder) or Camera, keeping names, no sub-folders.
std::unique_ptr<TDownloadMemoryCard> OpenWindow(TProgramSettings &S, const QString &Dest,
                                                std::unique_ptr<TCameraSource> Camera = {}) {
  S.MCSubFolder = 7;
  S.MCLoation = Dest;
  S.MCShowNewFiles = false;
  return ShownWindow(S, std::move(Camera));
}

// Picks Folder as the source as "..." does.
void ChooseFolder(TDownloadMemoryCard &W, const QString &Folder) {
  SetFolderDialogHook([Folder](const TFolderDialogRequest &) { return Folder; });
  QTest::mouseClick(W.BntSelect, Qt::LeftButton);
  SetFolderDialogHook(nullptr);
}

QStringList Column(const QTableWidget *L, int C) {
  QStringList R;
  for (int I = 0; I < L->rowCount(); ++I)
    R << L->item(I, C)->text();
  return R;
}

// Clicks Download; on the dialog clicks Start, then runs Check on the finished dialog and closes
// it. False when no dialog came up.
bool Download(TDownloadMemoryCard &W, const std::function<void(TDownloadDialog &)> &Check) {
  bool Up = false;
  const auto Watch = WhenUp<TDownloadDialog>([&](TDownloadDialog &D) {
    Up = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return D.BntDownload->isEnabled(); }, Slow));
    QTest::mouseClick(D.BntDownload, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return D.BntCancel->text() == u"Close"; }, Slow));
    Check(D);
    QTest::mouseClick(D.BntCancel, Qt::LeftButton);
  });
  QTest::mouseClick(W.BntStart, Qt::LeftButton);
  return Up;
}

} // namespace downloadjourney

using namespace downloadjourney;

TEST(DownloadJourney, CreatingTheDestinationIsAskedFirst) {
  TProgramSettings S;
  TempDir Src, Dst;
  WriteFile(Src.file(QStringLiteral("DCIM/a.jpg")), "one");
  const QString Missing = Dst.file(QStringLiteral("new/deeper"));
  auto W = OpenWindow(S, Missing);
  ChooseFolder(*W, Src.file(QStringLiteral("DCIM")));
  TBoxes Boxes;
  Boxes.Answer = [](const TBox &) { return int(mrCancel); };
  QTest::mouseClick(W->BntStart, Qt::LeftButton);
  ASSERT_EQ(Boxes.Shown.size(), 1);
  EXPECT_TRUE(Boxes.Shown[0].Text.contains(Missing + u'/')) << Boxes.Shown[0].Text.toStdString();
  EXPECT_EQ(Boxes.Shown[0].Buttons, mbOKCancel);
  EXPECT_FALSE(QFileInfo::exists(Missing));
  EXPECT_TRUE(W->isVisible());

  Boxes.Answer = [](const TBox &B) { return B.Buttons == mbOKCancel ? int(mrOk) : int(mrCancel); };
  EXPECT_TRUE(
      Download(*W, [](TDownloadDialog &D) { EXPECT_EQ(Column(D.ListView, 4), QStringList{"downloaded"}); }));
  EXPECT_EQ(ReadFile(Missing + QStringLiteral("/a.jpg")), "one");
}

// A location typed with ~ is under the home folder, as everywhere else a folder is typed.
TEST(DownloadJourney, ALocationTypedWithTildeIsUnderHome) {
  TProgramSettings S;
  TempDir Src;
  WriteFile(Src.file(QStringLiteral("DCIM/a.jpg")), "one");
  auto W = OpenWindow(S, QStringLiteral("~/tilde-pics"));
  ChooseFolder(*W, Src.file(QStringLiteral("DCIM")));
  TBoxes Boxes;
  Boxes.Answer = [](const TBox &B) { return B.Buttons == mbOKCancel ? int(mrOk) : int(mrCancel); };
  EXPECT_TRUE(
      Download(*W, [](TDownloadDialog &D) { EXPECT_EQ(Column(D.ListView, 4), QStringList{"downloaded"}); }));
  EXPECT_EQ(ReadFile(QDir::homePath() + QStringLiteral("/tilde-pics/a.jpg")), "one");
}

// Every column the dialog shows at its usual width has its title in view: text pixels in the
// part of its header that shows.
TEST(DownloadJourney, EveryColumnInViewShowsItsTitle) {
  TProgramSettings S;
  TempDir Src, Dst;
  WriteFile(Src.file(QStringLiteral("DCIM/a.jpg")), "one");
  auto W = OpenWindow(S, Dst.path());
  ChooseFolder(*W, Src.file(QStringLiteral("DCIM")));
  QStringList Untitled;
  EXPECT_TRUE(Download(*W, [&](TDownloadDialog &D) {
    D.resize(900, 528);
    QHeaderView *H = D.ListView->horizontalHeader();
    EXPECT_TRUE(QTest::qWaitFor([&] { return H->width() > 800; }, Slow));
    const QImage Shot = H->grab().toImage();
    for (int C = 0; C < H->count(); ++C) {
      const int Start = H->sectionViewportPosition(C), End = Start + H->sectionSize(C);
      const int Left = std::max(Start, 0), Right = std::min(End, H->viewport()->width());
      if (Right - Left < 100 && Right - Left < End - Start)
        continue; // only a sliver of it in view
      bool Text = false;
      for (int Y = 2; Y < Shot.height() - 2 && !Text; ++Y)
        for (int X = Left + 3; X < Right - 3 && !Text; ++X)
          Text = qGray(Shot.pixel(X, Y)) < 110;
      if (!Text)
        Untitled << D.ListView->horizontalHeaderItem(C)->text();
    }
  }));
  EXPECT_EQ(Untitled, QStringList());
}

// Each case is one download of a card into a destination; every row that did not arrive says
// why, and the window gives way to the dialog's summary.
TEST(DownloadJourney, EveryFailedOrSkippedRowSaysWhy) {
  struct TCase {
    const char *Name;
    std::function<void(TempDir &Src, TempDir &Dst, TFileOpFaults &Faults)> Setup;
    QStringList Rows; // "source folder/name: status", sorted
    QString Summary;
  };
  const TCase Cases[] = {
      {"existing target",
       [](TempDir &Src, TempDir &Dst, TFileOpFaults &) {
         WriteFile(Src.file(QStringLiteral("DCIM/100/a.jpg")), "new a");
         WriteFile(Src.file(QStringLiteral("DCIM/100/b.jpg")), "new b");
         WriteFile(Dst.file(QStringLiteral("b.jpg")), "older b file");
       },
       {"100/a.jpg: downloaded", "100/b.jpg: skipped: a file of that name is already in the destination"},
       "1 of 2 file(s) successfully transferred.     1 file(s) SKIPPED."},
      {"two inputs with one output name",
       [](TempDir &Src, TempDir &, TFileOpFaults &) {
         WriteFile(Src.file(QStringLiteral("DCIM/100/c.jpg")), "c one");
         WriteFile(Src.file(QStringLiteral("DCIM/101/c.jpg")), "c two");
       },
       {"100/c.jpg: downloaded", "101/c.jpg: skipped: another file of this download has the same new name"},
       "1 of 2 file(s) successfully transferred.     1 file(s) SKIPPED."},
      {"empty file", // copied like any other: nothing to refuse
       [](TempDir &Src, TempDir &, TFileOpFaults &) {
         WriteFile(Src.file(QStringLiteral("DCIM/100/e.jpg")), "");
       },
       {"100/e.jpg: downloaded"},
       "1 of 1 file(s) successfully transferred."},
      {"read-only target",
       [](TempDir &Src, TempDir &Dst, TFileOpFaults &Faults) {
         WriteFile(Src.file(QStringLiteral("DCIM/100/r.jpg")), "r");
         QFile::setPermissions(Dst.path(),
                               QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
         if (::geteuid() == 0) // the permissions bind everyone but root
           Faults.Fail(TFileOpFaults::Create, 1, EACCES);
       },
       {"100/r.jpg: failed: the destination folder is read-only"},
       "1 file(s) FAILED to be transferred.     0 of 1 file(s) successfully transferred."},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TProgramSettings S;
    TempDir Src, Dst;
    TFileOpFaults Faults;
    C.Setup(Src, Dst, Faults);
    auto W = OpenWindow(S, Dst.path());
    ChooseFolder(*W, Src.file(QStringLiteral("DCIM")));
    TDuplicateAnswers Skip(&TDuplicateNameWin::RD3);
    TBoxes Boxes;
    SetFileOpFaults(&Faults);
    QStringList Rows;
    bool WindowShown = true, Red = false;
    QString Summary;
    EXPECT_TRUE(Download(*W, [&](TDownloadDialog &D) {
      for (int R = 0; R < D.ListView->rowCount(); ++R) {
        const QString Status = D.ListView->item(R, 4)->text();
        Rows << QDir(D.ListView->item(R, 6)->text()).dirName() + u'/' + D.ListView->item(R, 0)->text() +
                    QStringLiteral(": ") + Status;
        EXPECT_GE(D.ListView->columnWidth(4), D.ListView->fontMetrics().horizontalAdvance(Status))
            << "cut: " << Status.toStdString();
      }
      Summary = D.FilenameCopying->text();
      Red = D.FilenameCopying->styleSheet().contains(u"red");
      WindowShown = W->isVisible();
      EXPECT_TRUE(D.isVisible());
    }));
    SetFileOpFaults(nullptr);
    QFile::setPermissions(Dst.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Rows.sort();
    EXPECT_EQ(Rows, C.Rows);
    EXPECT_EQ(Summary, C.Summary);
    EXPECT_EQ(Red, C.Summary.contains(u"FAILED"));
    EXPECT_FALSE(WindowShown) << "the window stayed up behind the summary";
    EXPECT_TRUE(Boxes.Shown.isEmpty()) << Boxes.Shown.value(0).Text.toStdString();
    EXPECT_LE(Skip.Asked, 1); // once a run
  }
}

namespace downloadjourney {

QByteArray CameraBytes(int Size, char Seed) {
  QByteArray B(Size, '\0');
  for (int I = 0; I < Size; ++I)
    B[I] = char(Seed + I * 7);
  return B;
}

void SetTime(const QString &File, const QDateTime &T) {
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::ReadWrite));
  ASSERT_TRUE(F.setFileTime(T, QFileDevice::FileModificationTime));
}

std::unique_ptr<TCameraSource> DirectoryCamera(const TempDir &Tree) {
  return MakeGPhotoCameraSource(QStringLiteral("Directory Browse"), QStringLiteral("disk:") + Tree.path());
}

} // namespace downloadjourney

TEST(DownloadJourney, CameraPhotosDownloadedBeforeAreOfferedForDeletion) {
  TProgramSettings S;
  TempDir Tree, Dst;
  const QDateTime Taken(QDate(2009, 5, 3), QTime(14, 25, 30));
  // IMG_0001 is at the destination with its bytes; IMG_0002's namesake has its size only.
  WriteFile(Tree.file(QStringLiteral("DCIM/100TEST/IMG_0001.JPG")), CameraBytes(5000, 'a'));
  WriteFile(Tree.file(QStringLiteral("DCIM/100TEST/IMG_0002.JPG")), CameraBytes(6000, 'b'));
  WriteFile(Dst.file(QStringLiteral("IMG_0001.JPG")), CameraBytes(5000, 'a'));
  WriteFile(Dst.file(QStringLiteral("IMG_0002.JPG")), CameraBytes(6000, 'z'));
  for (const QString &F :
       {Tree.file(QStringLiteral("DCIM/100TEST/IMG_0001.JPG")),
        Tree.file(QStringLiteral("DCIM/100TEST/IMG_0002.JPG")), Dst.file(QStringLiteral("IMG_0001.JPG")),
        Dst.file(QStringLiteral("IMG_0002.JPG"))})
    SetTime(F, Taken);
  auto W = OpenWindow(S, Dst.path(), DirectoryCamera(Tree));
  ASSERT_EQ(W->DriveList->currentText(), u"Directory Browse");
  TBoxes Boxes;
  bool Up = false;
  const auto Watch = WhenUp<TDownloadDialog>([&](TDownloadDialog &D) {
    Up = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return D.BntDownload->isEnabled(); }, Slow));
    EXPECT_EQ(Column(D.ListView, 4), (QStringList{"downloaded", "downloaded"}));
    EXPECT_TRUE(D.BntDel->isEnabled());
    QTest::mouseClick(D.BntDel, Qt::LeftButton);
    QTest::mouseClick(D.BntCancel, Qt::LeftButton);
  });
  QTest::mouseClick(W->BntStart, Qt::LeftButton);
  EXPECT_TRUE(Up);
  ASSERT_EQ(Boxes.Shown.size(), 2);
  EXPECT_TRUE(Boxes.Shown[0].Text.startsWith(u"2 of 2 original files")) << Boxes.Shown[0].Text.toStdString();
  // Only the photo whose bytes are at the destination goes from the camera.
  EXPECT_EQ(Boxes.Shown[1].Text, u"1 original files in the source folder have been deleted!");
  EXPECT_FALSE(QFileInfo::exists(Tree.file(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"))));
  EXPECT_TRUE(QFileInfo::exists(Tree.file(QStringLiteral("DCIM/100TEST/IMG_0002.JPG"))));
  EXPECT_EQ(ReadFile(Dst.file(QStringLiteral("IMG_0001.JPG"))), CameraBytes(5000, 'a'));
}

TEST(DownloadJourney, ACameraGoneMidRunFailsTheRestWithTheUsualSummary) {
  TProgramSettings S;
  TempDir Tree, Dst;
  for (int I = 1; I <= 3; ++I)
    WriteFile(Tree.file(QStringLiteral("DCIM/100TEST/IMG_000%1.JPG").arg(I)), CameraBytes(4000 + I, char(I)));
  auto W = OpenWindow(S, Dst.path(), DirectoryCamera(Tree));
  ASSERT_EQ(W->DriveList->currentText(), u"Directory Browse");
  // The camera goes as soon as the first photo has arrived.
  QTimer Pull;
  Pull.setInterval(0);
  QObject::connect(&Pull, &QTimer::timeout, [&] {
    auto *D = qobject_cast<TDownloadDialog *>(QApplication::activeModalWidget());
    if (D && D->ListView->rowCount() > 0 && D->ListView->item(0, 4)->text() == u"downloaded") {
      QDir(Tree.path()).removeRecursively();
      Pull.stop();
    }
  });
  Pull.start();
  TBoxes Boxes;
  QStringList Rows;
  QString Summary;
  EXPECT_TRUE(Download(*W, [&](TDownloadDialog &D) {
    Rows = Column(D.ListView, 4);
    Summary = D.FilenameCopying->text();
  }));
  ASSERT_EQ(Rows.size(), 3);
  EXPECT_EQ(Rows[0], u"downloaded");
  EXPECT_EQ(Rows[2], u"failed: the card or camera is gone");
  const int Arrived = int(Rows.count(QStringLiteral("downloaded")));
  EXPECT_EQ(Rows.count(QStringLiteral("failed: the card or camera is gone")), 3 - Arrived);
  EXPECT_EQ(Summary, QStringLiteral(
                         "%1 file(s) FAILED to be transferred.     %2 of 3 file(s) successfully transferred.")
                         .arg(3 - Arrived)
                         .arg(Arrived));
  EXPECT_TRUE(Boxes.Shown.isEmpty());
  EXPECT_EQ(QDir(Dst.path()).entryList(QDir::Files | QDir::Hidden).size(), Arrived);
}

TEST(DownloadJourney, WithTheDefaultsAndTheDestinationPickedTheOriginalsCanBeDeleted) {
  // Date sub-folders and "show new files" as a first start has them; both folders picked with "...".
  TProgramSettings S;
  TempDir Card, Dst;
  WriteFile(Card.file(QStringLiteral("DCIM/100TEST/IMG_0001.jpg")), CameraBytes(5000, 'a'));
  WriteFile(Card.file(QStringLiteral("DCIM/100TEST/IMG_0002.jpg")), CameraBytes(6000, 'b'));
  auto W = ShownWindow(S);
  ChooseFolder(*W, Card.path());
  SetFolderDialogHook([&](const TFolderDialogRequest &) { return Dst.path(); });
  QTest::mouseClick(W->BntBrowser, Qt::LeftButton);
  SetFolderDialogHook(nullptr);
  TBoxes Boxes;
  bool Offered = false;
  EXPECT_TRUE(Download(*W, [&](TDownloadDialog &D) {
    EXPECT_EQ(Column(D.ListView, 4), (QStringList{"downloaded", "downloaded"}));
    Offered = D.BntDel->isEnabled();
    // Drawn as it is: what the window shows of the button is the button as enabled.
    const auto Drawn = [&] {
      const QImage Screen = D.screen()->grabWindow(D.winId()).toImage();
      const QRect At(D.BntDel->mapTo(&D, QPoint(0, 0)), D.BntDel->size());
      return Screen.copy(At).convertToFormat(QImage::Format_RGB32) ==
             D.BntDel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_TRUE(QTest::qWaitFor(Drawn, 3000)) << "the button is drawn as it was";
    if (Offered)
      QTest::mouseClick(D.BntDel, Qt::LeftButton);
  }));
  EXPECT_TRUE(Offered) << "Delete Original Files stays disabled";
  EXPECT_FALSE(QFileInfo::exists(Card.file(QStringLiteral("DCIM/100TEST/IMG_0001.jpg"))));
  EXPECT_FALSE(QFileInfo::exists(Card.file(QStringLiteral("DCIM/100TEST/IMG_0002.jpg"))));
}
