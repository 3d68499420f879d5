// The conventions of a desktop file browser, one row each, reached as a user reaches them: copy,
// cut and paste of files in the list, Shift+Delete for good, Escape on every question, and a
// failure that says its reason.

#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "BrowserSteps.h"
#include "Journey.h"
#include "Journey_p.h"
#include "platform/ShellUtils.h"

namespace journey {
namespace {

using FileBrowserConventions = TJourney;

const QString List = QStringLiteral("ListView");

// One convention: what the user does, then what must hold (polled); After puts things back.
struct TConventionRow {
  const char *Name;
  std::function<void()> Act;
  std::function<bool()> Holds;
  std::function<void()> After = {};
};

// A fast hand on a real keyboard: the chord is let go before the program reads the key.
Qt::KeyboardModifiers KeysAllUp() {
  return Qt::NoModifier;
}

QByteArray Bytes(const QString &File) {
  QFile F(File);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

class TConventions {
public:
  explicit TConventions(TJourney &Journey) : J(Journey) {}

  // Pictures of the given names in the folder Name, each of its own colour.
  QString MakeFolder(const QString &Name, const QStringList &Files, int FirstColor = 1) {
    const QString Path = J.Folder(Name);
    for (int I = 0; I < Files.size(); ++I)
      TJourney::MakeImage(Path + Files[I], TJourney::PhotoColor(FirstColor + I));
    return Path;
  }

  // Types the folder into the address box and waits until the list shows its files.
  void Open(const QString &Folder) {
    TypeIntoAddressBox(J, Folder);
    const QStringList Files = QDir(Folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_TRUE(J.Eventually([&] { return Items() == Files; }))
        << Folder.toStdString() << " is not shown: " << Items().join(u',').toStdString();
  }

  QStringList Items() {
    QStringList Captions;
    J.OnGui([&Captions] {
      QAbstractItemView *V = detail::ListOf(List);
      if (!V || !V->model())
        return;
      for (int Row = 0; Row < V->model()->rowCount(V->rootIndex()); ++Row)
        Captions << detail::CaptionOf(V->model()->index(Row, 0, V->rootIndex()));
    });
    Captions.sort();
    return Captions;
  }

  void CtrlClick(const QString &Caption) {
    bool Found = false;
    J.OnGui([&] {
      QAbstractItemView *V = detail::ListOf(List);
      QPoint At;
      Found = V && detail::ItemPoint(V, Caption, At);
      if (Found)
        detail::MouseClick(V->viewport(), Qt::LeftButton, Qt::ControlModifier, At);
    });
    detail::ClickPause();
    EXPECT_TRUE(Found) << Caption.toStdString() << " is not shown";
  }

  // The files the clipboard holds as text/uri-list, sorted.
  QStringList ClipboardFiles() {
    QStringList Files;
    J.OnGui([&Files] {
      const QMimeData *M = QGuiApplication::clipboard()->mimeData();
      if (!M || !M->hasFormat(QStringLiteral("text/uri-list")))
        return;
      for (const QByteArray &Line : M->data(QStringLiteral("text/uri-list")).split('\n'))
        if (!Line.trimmed().isEmpty() && !Line.startsWith('#'))
          Files << QUrl::fromEncoded(Line.trimmed()).toLocalFile();
    });
    Files.sort();
    return Files;
  }

  bool QuestionOpen() {
    return J.WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 0);
  }

  // Waits for a question whose text holds Words.
  bool Asked(const QString &Words) {
    return J.WaitUntil([Words] {
      const QWidget *M = QApplication::activeModalWidget();
      if (!M)
        return false;
      for (const QObject *C : M->findChildren<QObject *>())
        if (const auto *W = qobject_cast<const QWidget *>(C); W && W->isVisible() &&
                                                            detail::TextOf(W).contains(Words, Qt::CaseInsensitive))
          return true;
      return false;
    }, 20000);
  }

  // The "Copying..." window is up.
  bool CopyingShown() {
    return J.WaitUntil([] {
      for (const QWidget *W : QApplication::topLevelWidgets())
        if (W->isVisible() && W->windowTitle() == u"Copying...")
          return true;
      return false;
    }, 20000);
  }

  // Closes what a failed row left open, as a user would: Cancel, No or OK.
  void CloseQuestions() {
    for (int Round = 0; Round < 6 && QuestionOpen(); ++Round) {
      J.OnGui([] {
        QWidget *M = QApplication::activeModalWidget();
        if (!M)
          return;
        for (const char *Caption : {"Cancel", "No", "OK"})
          for (QAbstractButton *B : M->findChildren<QAbstractButton *>())
            if (B->isVisible() && detail::Plain(B->text()) == QLatin1String(Caption)) {
              detail::MouseClick(B, Qt::LeftButton, Qt::NoModifier, B->rect().center());
              return;
            }
      });
      detail::ClickPause();
    }
  }

  bool Gone(const QString &File) {
    const QString Trash = J.Home + QStringLiteral("/.local/share/Trash/files/");
    return !QFile::exists(File) && !QFile::exists(Trash + QFileInfo(File).fileName());
  }

  TJourney &J;
};

TEST_F(FileBrowserConventions, KeysQuestionsAndFailuresOfTheFileList) {
  TConventions C(*this);
  const QString CopyFrom = C.MakeFolder(QStringLiteral("copyfrom"), {"c-one.jpg", "c-two.png", "c-three.jpg"});
  const QString CopyTo = C.MakeFolder(QStringLiteral("copyto"), {"z.jpg"}, 6);
  const QString CutFrom = C.MakeFolder(QStringLiteral("cutfrom"), {"m-one.jpg", "m-two.jpg"});
  const QString CutTo = C.MakeFolder(QStringLiteral("cutto"), {"z.jpg"}, 6);
  const QString Paste = C.MakeFolder(QStringLiteral("paste"), {"p-one.jpg", "p-two.png"});
  const QString Del = C.MakeFolder(QStringLiteral("del"), {"d-one.jpg", "d-two.png", "d-three.jpg"});
  const QString DelKeys = C.MakeFolder(QStringLiteral("delkeys"), {"k-1.jpg", "k-2.jpg", "k-3.jpg"});
  const QString Esc = C.MakeFolder(QStringLiteral("esc"), {"e-one.jpg", "e-two.png"});
  const QString RepFrom = C.MakeFolder(QStringLiteral("repfrom"), {"r-one.jpg", "r-two.png"}, 1);
  const QString RepTo = C.MakeFolder(QStringLiteral("repto"), {"r-one.jpg", "r-two.png", "z.jpg"}, 4);
  const QString Save = C.MakeFolder(QStringLiteral("save"), {"s-one.jpg", "s-two.png"});
  const QString Ren = C.MakeFolder(QStringLiteral("ren"), {"n-one.jpg", "n-two.jpg"});
  QDir(Ren).mkdir(QStringLiteral("first"));
  QDir(Ren).mkdir(QStringLiteral("second"));
  const QByteArray RepToOne = Bytes(RepTo + QStringLiteral("r-one.jpg"));
  const QByteArray PasteOne = Bytes(Paste + QStringLiteral("p-one.jpg"));
  const QByteArray SaveOne = Bytes(Save + QStringLiteral("s-one.jpg"));
  QString Said;

  const auto NoQuestion = [&] { return !C.QuestionOpen(); };
  const std::vector<TConventionRow> Rows = {
      {"Ctrl+C on thumbnails picked with the mouse puts the files on the clipboard",
       [&] {
         C.Open(CopyFrom);
         ClickItem(List, QStringLiteral("c-one.jpg"));
         C.CtrlClick(QStringLiteral("c-two.png"));
         PressKey(Qt::Key_C, Qt::ControlModifier);
       },
       [&] {
         return C.ClipboardFiles() ==
                QStringList{CopyFrom + QStringLiteral("c-one.jpg"), CopyFrom + QStringLiteral("c-two.png")};
       }},
      {"Ctrl+V in another folder copies both files there",
       [&] {
         C.Open(CopyTo);
         ClickItem(List, QStringLiteral("z.jpg"));
         PressKey(Qt::Key_V, Qt::ControlModifier);
       },
       [&] {
         return Bytes(CopyTo + QStringLiteral("c-one.jpg")) == Bytes(CopyFrom + QStringLiteral("c-one.jpg")) &&
                Bytes(CopyTo + QStringLiteral("c-two.png")) == Bytes(CopyFrom + QStringLiteral("c-two.png")) &&
                QFile::exists(CopyFrom + QStringLiteral("c-one.jpg")) && NoQuestion();
       }},
      {"Ctrl+X then Ctrl+V in another folder moves the file",
       [&] {
         C.Open(CutFrom);
         ClickItem(List, QStringLiteral("m-one.jpg"));
         PressKey(Qt::Key_X, Qt::ControlModifier);
         C.Open(CutTo);
         ClickItem(List, QStringLiteral("z.jpg"));
         PressKey(Qt::Key_V, Qt::ControlModifier);
       },
       [&] {
         return QFile::exists(CutTo + QStringLiteral("m-one.jpg")) &&
                !QFile::exists(CutFrom + QStringLiteral("m-one.jpg"));
       }},
      {"Ctrl+V with a picture on the clipboard changes no file's picture",
       [&] {
         // Another program copied a picture.
         OnGui([] {
           QImage Red(40, 30, QImage::Format_RGB32);
           Red.fill(Qt::red);
           QGuiApplication::clipboard()->setImage(Red);
         });
         C.Open(Paste);
         ClickItem(List, QStringLiteral("p-one.jpg"));
         EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); }));
         PressKey(Qt::Key_V, Qt::ControlModifier);
         ClickItem(List, QStringLiteral("p-two.png"));
       },
       [&] {
         return ViewShows(PhotoColor(2)) && NoQuestion() && Bytes(Paste + QStringLiteral("p-one.jpg")) == PasteOne;
       }},
      {"Shift+Delete on thumbnails picked with the mouse deletes them for good",
       [&] {
         C.Open(Del);
         ClickItem(List, QStringLiteral("d-one.jpg"));
         C.CtrlClick(QStringLiteral("d-two.png"));
         OnGui([] { SetKeyboardStateSource(&KeysAllUp); });
         PressKey(Qt::Key_Delete, Qt::ShiftModifier);
         Said = AnswerQuestion(QStringLiteral("Yes"));
         OnGui([] { SetKeyboardStateSource(nullptr); });
       },
       [&] {
         return Said.contains(QStringLiteral("permanently")) && C.Gone(Del + QStringLiteral("d-one.jpg")) &&
                C.Gone(Del + QStringLiteral("d-two.png")) && QFile::exists(Del + QStringLiteral("d-three.jpg"));
       },
       [&] { OnGui([] { SetKeyboardStateSource(nullptr); }); }},
      {"Shift+Delete on thumbnails picked with Shift+Right, Return, deletes them for good",
       [&] {
         C.Open(DelKeys);
         ClickItem(List, QStringLiteral("k-1.jpg"));
         PressKey(Qt::Key_Right, Qt::ShiftModifier);
         OnGui([] { SetKeyboardStateSource(&KeysAllUp); });
         PressKey(Qt::Key_Delete, Qt::ShiftModifier);
         EXPECT_TRUE(C.Asked(QStringLiteral("permanently delete these 2 items")));
         PressKey(Qt::Key_Return);
         OnGui([] { SetKeyboardStateSource(nullptr); });
       },
       [&] {
         return C.Gone(DelKeys + QStringLiteral("k-1.jpg")) && C.Gone(DelKeys + QStringLiteral("k-2.jpg")) &&
                QFile::exists(DelKeys + QStringLiteral("k-3.jpg"));
       },
       [&] { OnGui([] { SetKeyboardStateSource(nullptr); }); }},
      {"Escape cancels the move-to-trash question of one file",
       [&] {
         C.Open(Esc);
         ClickItem(List, QStringLiteral("e-one.jpg"));
         PressKey(Qt::Key_Delete);
         EXPECT_TRUE(C.Asked(QStringLiteral("to the trash")));
         PressKey(Qt::Key_Escape);
       },
       [&] { return NoQuestion() && QFile::exists(Esc + QStringLiteral("e-one.jpg")); }},
      {"Escape cancels the move-to-trash question of two files",
       [&] {
         ClickItem(List, QStringLiteral("e-one.jpg"));
         C.CtrlClick(QStringLiteral("e-two.png"));
         PressKey(Qt::Key_Delete);
         EXPECT_TRUE(C.Asked(QStringLiteral("these 2 items to the trash")));
         PressKey(Qt::Key_Escape);
       },
       [&] {
         return NoQuestion() && QFile::exists(Esc + QStringLiteral("e-one.jpg")) &&
                QFile::exists(Esc + QStringLiteral("e-two.png"));
       }},
      {"Escape cancels the delete-for-good question",
       [&] {
         ClickItem(List, QStringLiteral("e-one.jpg"));
         PressKey(Qt::Key_Delete, Qt::ShiftModifier);
         EXPECT_TRUE(C.Asked(QStringLiteral("permanently delete")));
         PressKey(Qt::Key_Escape);
       },
       [&] { return NoQuestion() && QFile::exists(Esc + QStringLiteral("e-one.jpg")); }},
      {"Escape cancels the replace question of a paste",
       [&] {
         C.Open(RepFrom);
         ClickItem(List, QStringLiteral("r-one.jpg"));
         C.CtrlClick(QStringLiteral("r-two.png"));
         PressKey(Qt::Key_C, Qt::ControlModifier);
         C.Open(RepTo);
         ClickItem(List, QStringLiteral("z.jpg"));
         PressKey(Qt::Key_V, Qt::ControlModifier);
         EXPECT_TRUE(C.Asked(QStringLiteral("Do you want to replace it?")));
         PressKey(Qt::Key_Escape);
       },
       [&] { return NoQuestion() && Bytes(RepTo + QStringLiteral("r-one.jpg")) == RepToOne; }},
      {"The replace question stands over the Copying window and takes a click",
       [&] {
         ClickItem(List, QStringLiteral("z.jpg"));
         PressKey(Qt::Key_V, Qt::ControlModifier);
         EXPECT_TRUE(C.Asked(QStringLiteral("Do you want to replace it?")));
         EXPECT_TRUE(C.CopyingShown());
         AnswerQuestion(QStringLiteral("Yes to All"));
       },
       [&] {
         return NoQuestion() &&
                Bytes(RepTo + QStringLiteral("r-one.jpg")) == Bytes(RepFrom + QStringLiteral("r-one.jpg")) &&
                Bytes(RepTo + QStringLiteral("r-two.png")) == Bytes(RepFrom + QStringLiteral("r-two.png"));
       }},
      {"Escape cancels the save-changes question",
       [&] {
         C.Open(Save);
         ClickItem(List, QStringLiteral("s-one.jpg"));
         EXPECT_TRUE(Eventually([&] { return ShownWide(PhotoColor(1)); }));
         PressKey(Qt::Key_R); // rotate: the picture is changed
         EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)) && !ShownWide(PhotoColor(1)); }));
         ClickItem(List, QStringLiteral("s-two.png"));
         EXPECT_TRUE(C.Asked(QStringLiteral("save the changes")));
         PressKey(Qt::Key_Escape);
       },
       [&] { return NoQuestion() && Bytes(Save + QStringLiteral("s-one.jpg")) == SaveOne; },
       [&] {
         C.CloseQuestions();
         ClickItem(List, QStringLiteral("s-two.png"));
         if (C.Asked(QStringLiteral("save the changes")))
           AnswerQuestion(QStringLiteral("No"));
       }},
      {"Renaming a file to a taken name says the name is taken",
       [&] {
         C.Open(Ren);
         ClickItem(List, QStringLiteral("n-one.jpg"));
         PressKey(Qt::Key_F2);
         EXPECT_TRUE(Eventually([] { return TJourney::Find(QStringLiteral("newNameEdit")) != nullptr; }));
         PressKey(Qt::Key_A, Qt::ControlModifier);
         TypeText(QStringLiteral("n-two"));
         PressKey(Qt::Key_Return);
         Said = AnswerQuestion(QStringLiteral("OK"));
       },
       [&] {
         return Said.contains(QStringLiteral("name is taken")) && Said.contains(QStringLiteral("n-two.jpg")) &&
                QFile::exists(Ren + QStringLiteral("n-one.jpg"));
       }},
      {"Renaming a folder in the tree to a taken name says the name is taken",
       [&] {
         OpenTreeNode(*this, QStringLiteral("ren"));
         EXPECT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("first")); }));
         EXPECT_TRUE(ClickTreeNode(*this, QStringLiteral("first")));
         EXPECT_TRUE(Eventually([&] { return TreeSelection(*this) == u"first"; }));
         PressKey(Qt::Key_F2);
         PressKey(Qt::Key_A, Qt::ControlModifier);
         TypeText(QStringLiteral("second"));
         PressKey(Qt::Key_Return);
         Said = AnswerQuestion(QStringLiteral("OK"));
       },
       [&] { return Said.contains(QStringLiteral("name is taken")) && QDir(Ren + QStringLiteral("first")).exists(); }},
  };

  Run({CopyFrom}, [&] {
    ASSERT_TRUE(Eventually([&] { return C.Items().size() == 3; }));
    for (const TConventionRow &Row : Rows) {
      SCOPED_TRACE(Row.Name);
      Said.clear();
      Row.Act();
      EXPECT_TRUE(Eventually(Row.Holds, 20000)) << "row failed: " << Row.Name;
      if (Row.After)
        Row.After();
      C.CloseQuestions();
    }
  });
}

} // namespace
} // namespace journey
