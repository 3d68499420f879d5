// The conventions of a Linux file browser, in one table, one row each, reached as a user reaches
// them: copy, cut and paste of files in the list, Shift+Delete for good, typed names selecting in
// every view and in the tree, "~" in the address box, Escape on every question, new and changed
// items placed by the current sort, the focused item selected after a delete, paste or move, and
// a failure that says its reason.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "BrowserSteps.h"
#include "Journey.h"
#include "TestUtils.h"
#include "Journey_p.h"
#include "ViewerSteps.h"
#include "WindowSteps.h"
#include "platform/ShellUtils.h"
#include "settings/ProgramSettings.h"

namespace journey {
namespace {

// Runs the rows of one group of the table in one program, as one user's errand.
class TConventionsJourney : public TJourney {
protected:
  // Makes the folders of every group first, then starts one program and runs the rows of the group
  // called Wanted in table order. Later rows lean on what earlier ones left behind, such as the
  // clipboard, the folder shown or an unfolded tree node, so rows cannot be reordered or run alone
  // without care.
  void RunGroup(const std::string &Wanted);
};

// These two keys stand at namespace scope, so lambdas handed to OnGui can use them without
// capturing them.
const QString List = QStringLiteral("ListView");
const QString Strip = QStringLiteral("ListViewStrip");

// One convention: what the user does, then what must hold (polled); After puts things back.
struct TConventionRow {
  // Goes into the trace and the failure message of the row, so a failure inside a shared helper
  // still tells which convention broke.
  const char *Name;
  // Runs once per row. An ASSERT inside it leaves just this function, not the test: Holds is still
  // polled afterwards and the following rows still run.
  std::function<void()> Act;
  // Called again and again until it is true or the time is up, so it must look at the state
  // without changing it.
  std::function<bool()> Holds;
  // Runs whether or not Holds came true. Left empty by rows with nothing to put back, hence the
  // check before the call.
  std::function<void()> After = {};
};

// A fast hand on a real keyboard: the chord is let go before the program reads the key.
Qt::KeyboardModifiers KeysAllUp() {
  // The delete rows install this before they press Shift+Delete and take it out with nullptr
  // afterwards, so a delete for good has to come from the Shift carried by the key press itself.
  return Qt::NoModifier;
}

// The list's captions in the order it shows them.
QStringList ItemsInOrder(TJourney &J, const QString &ListKey) {
  // The lambda fills this local by reference, so the result counts on OnGui coming back after the
  // lambda has run. With no such list the result is empty, which a polling caller takes as "not
  // yet".
  QStringList Items;
  J.OnGui([&Items, ListKey] {
    if (QAbstractItemView *V = detail::ListOf(ListKey))
      for (int Row = 0; Row < V->model()->rowCount(); ++Row)
        Items << detail::CaptionOf(V->model()->index(Row, 0));
  });
  // Unlike TConventions::Items, the captions are not sorted here: the rows on sorting compare
  // exactly this order.
  return Items;
}

// A pause long enough for the next typed letter to start a new name.
void PauseTyping(TJourney &J) {
  // The interval is asked from Qt, not assumed, since it decides when typed letters stop adding
  // up. With an interval of 400 ms the pause is 700 ms; the extra 300 leaves room for a slow
  // machine.
  int Interval = 0;
  J.OnGui([&Interval] { Interval = QApplication::keyboardInputInterval(); });
  TJourney::Pause(Interval + 300);
}

// The focused item is the only selected one.
bool FocusIsSelection(TJourney &J, const QString &ListKey, const QString &Caption) {
  // Comparing with a list of one caption rules out both a lost selection and a second item left
  // selected next to the focused one.
  return J.CurrentItem(ListKey) == Caption && J.SelectedItems(ListKey) == QStringList{Caption};
}

// Typed letters select by name in the list or tree shown as Key: two quick letters add up, a
// pause starts again, case does not matter. Names: garden, gull, umbra, Quay (plus extensions).
bool TypeAheadSelects(TJourney &J, const QString &Key, const QString &Ext, const std::function<QString()> &Selected) {
  // The names are picked so that each mistake shows. If "g" and "u" did not add up, the "u" would
  // count as a new name and select umbra; if just the "g" counted, garden could stay selected.
  // Only gull starts with "gu".
  J.TypeText(QStringLiteral("gu"));
  EXPECT_TRUE(J.Eventually([&] { return Selected() == QStringLiteral("gull") + Ext; }, 5000))
      << Key.toStdString() << ": \"gu\" selects " << Selected().toStdString();
  // Without this pause the next letter would make "guu", which none of the four names starts with,
  // and umbra would not be reached.
  PauseTyping(J);
  J.TypeText(QStringLiteral("u"));
  EXPECT_TRUE(J.Eventually([&] { return Selected() == QStringLiteral("umbra") + Ext; }, 5000))
      << Key.toStdString() << ": \"u\" after a pause selects " << Selected().toStdString();
  PauseTyping(J);
  // A small "q" has to find Quay with its capital, which is the check that case does not matter.
  J.TypeText(QStringLiteral("q"));
  const bool Last = J.Eventually([&] { return Selected() == QStringLiteral("Quay") + Ext; }, 5000);
  EXPECT_TRUE(Last) << Key.toStdString() << ": \"q\" selects " << Selected().toStdString();
  // Tells of the "q" step alone; the two steps before it report their own failures and do not stop
  // the run.
  return Last;
}

// The steps that the rows of the table share. It keeps no state of its own beyond the journey it
// acts on, so one object serves all rows.
class TConventions {
public:
  explicit TConventions(TJourney &Journey) : J(Journey) {}

  // Pictures of the given names in the folder Name, each of its own colour.
  QString MakeFolder(const QString &Name, const QStringList &Files, int FirstColor = 1) {
    // Path ends in a slash, so file names are appended to it directly, here and in the rows.
    // Colours count up from FirstColor: two files with FirstColor 4 get colours 4 and 5.
    const QString Path = J.Folder(Name);
    for (int I = 0; I < Files.size(); ++I)
      TJourney::MakeImage(Path + Files[I], TJourney::PhotoColor(FirstColor + I));
    return Path;
  }

  // Types the folder into the address box and waits until the list shows its files.
  void Open(const QString &Folder) {
    // The names expected are read from the disk at this moment, so the call also works after
    // earlier rows have added, renamed or deleted files. Both sides are in plain name order with
    // capitals first, such as Quay.png before garden.png, so the sort chosen in the view plays no
    // part.
    TypeIntoAddressBox(J, Folder);
    const QStringList Files = QDir(Folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_TRUE(J.Eventually([&] { return Items() == Files; }))
        << Folder.toStdString() << " is not shown: " << Items().join(u',').toStdString();
  }

  // Counts the rows below the view's root index and sorts the captions, which makes the result fit
  // for comparing what is listed, not where it stands. Empty while there is no list or no model
  // yet.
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

  // Adds one item to the selection made by an earlier ClickItem. The item's point is looked up and
  // clicked within one OnGui call, so the list is not scrolled or sorted anew by a later step in
  // between.
  void CtrlClick(const QString &Caption) {
    bool Found = false;
    J.OnGui([&] {
      QAbstractItemView *V = detail::ListOf(List);
      QPoint At;
      Found = V && detail::ItemPoint(V, Caption, At);
      if (Found)
        detail::MouseClick(V->viewport(), Qt::LeftButton, Qt::ControlModifier, At);
    });
    // The failure is reported here, outside the lambda, after the click has had its pause.
    detail::ClickPause();
    EXPECT_TRUE(Found) << Caption.toStdString() << " is not shown";
  }

  // The files the clipboard holds as text/uri-list, sorted.
  QStringList ClipboardFiles() {
    // Stays empty when the clipboard holds no file list, for example just a picture.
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
    // A wait of 0 asks about the present moment. Any modal window counts, also the dialog that
    // asks for a folder name, not just message boxes.
    return J.WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 0);
  }

  // Waits for a question whose text holds Words.
  bool Asked(const QString &Words) {
    // Leaves the question open: the caller has to answer it with a key or a click. Words is
    // captured by value so that the condition holds its own copy while it is polled.
    return J.WaitUntil([Words] {
      const QWidget *M = QApplication::activeModalWidget();
      if (!M)
        return false;
      // Searches the visible widgets inside the window, whatever their kind, so the wording is
      // found in a label as well as on a button. Hidden ones are passed over, as the user cannot
      // read them.
      for (const QObject *C : M->findChildren<QObject *>())
        if (const auto *W = qobject_cast<const QWidget *>(C); W && W->isVisible() &&
                                                            detail::TextOf(W).contains(Words, Qt::CaseInsensitive))
          return true;
      return false;
    }, 20000);
  }

  // The "Copying..." window is up.
  bool CopyingShown() {
    // Goes through the top-level windows by title, because the active modal widget is the replace
    // question that stands in front of this window.
    return J.WaitUntil([] {
      for (const QWidget *W : QApplication::topLevelWidgets())
        if (W->isVisible() && W->windowTitle() == u"Copying...")
          return true;
      return false;
    }, 20000);
  }

  // Closes what a failed row left open, as a user would: Cancel, No or OK.
  void CloseQuestions() {
    // One question may be followed by another, so it looks again after each click. Six rounds are
    // the limit, so that a question that keeps coming back, or has none of the three buttons,
    // cannot hold up the run for good.
    for (int Round = 0; Round < 6 && QuestionOpen(); ++Round) {
      J.OnGui([] {
        QWidget *M = QApplication::activeModalWidget();
        if (!M)
          return;
        // The order picks the answer that changes least: Cancel where there is one, No for a
        // Yes/No question, and OK for a plain message.
        for (const char *Caption : {"Cancel", "No", "OK"})
          for (QAbstractButton *B : M->findChildren<QAbstractButton *>())
            if (B->isVisible() && detail::Plain(B->text()) == QLatin1String(Caption)) {
              detail::MouseClick(B, Qt::LeftButton, Qt::NoModifier, B->rect().center());
              // One click per round: the window may be gone after it, so the other buttons must
              // not be touched.
              return;
            }
      });
      detail::ClickPause();
    }
  }

  // Tells a delete for good from a move to the trash: the item must be missing from its place and
  // from the trash folder under the journey's home. File must not end in a slash, since fileName()
  // would then be empty and the test would look at the trash folder itself.
  bool Gone(const QString &File) {
    const QString Trash = J.Home + QStringLiteral("/.local/share/Trash/files/");
    return !QFile::exists(File) && !QFile::exists(Trash + QFileInfo(File).fileName());
  }

  // A reference: the journey must outlive this object, as it does in RunGroup, where the object is
  // a local.
  TJourney &J;
};

void TConventionsJourney::RunGroup(const std::string &Wanted) {
  TConventions C(*this);
  // The folders of all groups are made each time, before the program starts, because the table
  // below refers to all of them. The z.jpg in the target folders gives the paste rows a file to
  // click before they press Ctrl+V.
  const QString CopyFrom = C.MakeFolder(QStringLiteral("copyfrom"), {"c-one.jpg", "c-two.png", "c-three.jpg"});
  const QString CopyTo = C.MakeFolder(QStringLiteral("copyto"), {"z.jpg"}, 6);
  const QString CutFrom = C.MakeFolder(QStringLiteral("cutfrom"), {"m-one.jpg", "m-two.jpg"});
  const QString CutTo = C.MakeFolder(QStringLiteral("cutto"), {"z.jpg"}, 6);
  const QString Paste = C.MakeFolder(QStringLiteral("paste"), {"p-one.jpg", "p-two.png"});
  const QString Del = C.MakeFolder(QStringLiteral("del"), {"d-one.jpg", "d-two.png", "d-three.jpg"});
  const QString DelKeys = C.MakeFolder(QStringLiteral("delkeys"), {"k-1.jpg", "k-2.jpg", "k-3.jpg"});
  const QString Esc = C.MakeFolder(QStringLiteral("esc"), {"e-one.jpg", "e-two.png"});
  // The same two names in both folders but with other colours, 1 and 2 here against 4 and 5 there,
  // so a comparison of bytes tells whether a file was replaced.
  const QString RepFrom = C.MakeFolder(QStringLiteral("repfrom"), {"r-one.jpg", "r-two.png"}, 1);
  const QString RepTo = C.MakeFolder(QStringLiteral("repto"), {"r-one.jpg", "r-two.png", "z.jpg"}, 4);
  const QString Save = C.MakeFolder(QStringLiteral("save"), {"s-one.jpg", "s-two.png"});
  const QString Ren = C.MakeFolder(QStringLiteral("ren"), {"n-one.jpg", "n-two.jpg"});
  // Two folders next to the files: the last row of the folders group tries to rename the first to
  // the name of the second.
  QDir(Ren).mkdir(QStringLiteral("first"));
  QDir(Ren).mkdir(QStringLiteral("second"));
  // Read before the program starts, so the rows can prove later that a cancelled or refused action
  // left the file as it was, byte for byte.
  const QByteArray RepToOne = twtest::ReadFile(RepTo + QStringLiteral("r-one.jpg"));
  const QByteArray PasteOne = twtest::ReadFile(Paste + QStringLiteral("p-one.jpg"));
  const QByteArray SaveOne = twtest::ReadFile(Save + QStringLiteral("s-one.jpg"));
  // Type-ahead: the same four names as files and as folders of the tree.
  const QStringList Stems{QStringLiteral("garden"), QStringLiteral("gull"), QStringLiteral("umbra"),
                          QStringLiteral("Quay")};
  const QString Names = Folder(QStringLiteral("names"));
  for (int I = 0; I < Stems.size(); ++I)
    MakeImage(Names + Stems[I] + QStringLiteral(".png"), PhotoColor(I + 1));
  const QString TreeNames = Folder(QStringLiteral("tree"));
  // An ASSERT at this level leaves RunGroup before any program is started, unlike one inside a
  // row.
  for (const QString &Stem : Stems)
    ASSERT_TRUE(QDir().mkpath(TreeNames + Stem));
  const QString Photos = MakePhotos(QStringLiteral("photos"), 2);
  // Sort order: b1 b3 b5 b7 here, b2 and b6 in the other folder.
  const QString Order = Folder(QStringLiteral("order"));
  for (const char *Name : {"b1.jpg", "b3.jpg", "b5.jpg", "b7.jpg"})
    MakeImage(Order + QLatin1String(Name), PhotoColor(1));
  const QString Other = C.MakeFolder(QStringLiteral("other"), {"b2.jpg", "b6.jpg"}, 2);
  const QString TreeSort = Folder(QStringLiteral("treesort"));
  // The row renames fjord to alder, which takes it from the last place to the first, so a tree
  // that does not sort anew is noticed.
  for (const char *Name : {"bay", "dune", "fjord"})
    ASSERT_TRUE(QDir().mkpath(TreeSort + QLatin1String(Name)));
  const QString Custom = MakePhotos(QStringLiteral("custom"), 3);
  const QString Outside = C.MakeFolder(QStringLiteral("outside"), {"o1.jpg", "o2.jpg", "o3.jpg"});
  const QString Taken = C.MakeFolder(QStringLiteral("taken"), {"x.jpg"});
  const QString TreeDel = Folder(QStringLiteral("treedel"));
  for (const char *Name : {"forgood", "keep", "totrash"})
    ASSERT_TRUE(QDir().mkpath(TreeDel + QLatin1String(Name)));
  // Focus after a delete, paste and move.
  const QString Focus = MakePhotos(QStringLiteral("focus"), 6);
  const QString Away = Folder(QStringLiteral("away"));
  const QString CutSource = C.MakeFolder(QStringLiteral("cutsource"), {"c1.jpg"}, 7);
  // Set before Run, since the rows count on the program starting with these values.
  PresetSettings([](TProgramSettings &S) {
    S.FirstTimeInFullScreen = true;
    S.LeftPanelW = 150; // the tool row has room for the sort box
  });
  // The words of the last question answered: Act stores them and Holds checks them. It lives
  // outside the rows because their lambdas share it by reference.
  QString Said;

  // Joined into one string so that a row can compare the whole list at once. A name with a blank,
  // such as "m folder", simply runs on in that string.
  const auto InOrder = [&] { return ItemsInOrder(*this, List).join(u' '); };
  // Copies Name of the other folder through the pop-up menu and pastes it into the order folder.
  const auto CopyOver = [&](const QString &Name) {
    // Works through the menu where the clipboard group uses keys. A failed ASSERT ends just this
    // helper; the row then fails in Holds, because the file never reaches its place.
    TypeIntoAddressBox(*this, Other);
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Other; }));
    ASSERT_TRUE(Eventually([&] { return ItemsInOrder(*this, List).contains(Name); }));
    ClickItem(List, Name, Qt::RightButton);
    PopupCommand({QStringLiteral("Copy")});
    TypeIntoAddressBox(*this, Order);
    ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == Order; }));
    // b1.jpg exists in the order folder and not in the other one, so seeing it proves that the
    // list has changed folder. The address alone may be ahead of the list.
    ASSERT_TRUE(Eventually([&] { return ItemsInOrder(*this, List).contains(QStringLiteral("b1.jpg")); }));
    ClickItem(List, QStringLiteral("b1.jpg"), Qt::RightButton);
    PopupCommand({QStringLiteral("Paste")});
    ASSERT_TRUE(Eventually([&] { return QFile::exists(Order + Name); }));
  };
  // Several selected items come back joined, such as "gull.png|umbra.png". That equals no single
  // name, so the comparison fails and the message shows what was selected.
  const auto ListSelection = [&] {
    const QStringList S = SelectedItems(List);
    return S.size() == 1 && CurrentItem(List) == S[0] ? S[0] : S.join(u'|');
  };
  // Typed names select in the view the button shows.
  const auto TypeAheadIn = [&](const char *View, const char *Button) {
    // View and Button are captured by value, because the row outlives this call and references to
    // the parameters would dangle. The other captures refer to locals of RunGroup, which live
    // until the table is done.
    return TConventionRow{
        View,
        [&, View, Button] {
          // Opened once: opening it again selects its first item, and a later click on that
          // selected item would start a rename.
          if (Text(QStringLiteral("HistroyList")) != Names)
            C.Open(Names);
          Click(QString::fromLatin1(Button));
          // Starts each view from the same item, so that reaching gull.png is a real change and
          // not left over from the view before.
          ClickItem(List, QStringLiteral("garden.png"));
          ASSERT_TRUE(Eventually([&] { return ListSelection() == u"garden.png"; }));
          TypeAheadSelects(*this, QString::fromLatin1(View), QStringLiteral(".png"), ListSelection);
        },
        [&] { return ListSelection() == u"Quay.png"; },
        [&] {
          // Lets the typed "q" run out, so it cannot join the first letters of the next row, and
          // then goes back to the thumbnails, the view the other rows start from.
          PauseTyping(*this);
          Click(QStringLiteral("TumbnailsButton"));
        }};
  };
  // A folder that did not open says why.
  const auto NoFolderSaid = [&] {
    // Run as the After of the rows that open a folder. It turns an open question into a failure
    // that quotes its words; CloseQuestions, which comes next, would click it away without a
    // trace.
    if (C.QuestionOpen())
      ADD_FAILURE() << AnswerQuestion(QStringLiteral("OK")).toStdString();
  };
  const auto SelectedCount = [&](const QString &Count) {
    // Compares the whole text, so "1" matches "1 Selected" but not "11 Selected".
    return Text(QStringLiteral("SelectedNumberPanel")) == Count + QStringLiteral(" Selected");
  };
  const auto Focused = [&](const QString &ListKey) {
    QString F;
    // The wait is for its effect on F: it gives the focus and the selection time to settle. Should
    // they not, F holds what was last seen, possibly nothing, and the caller's check reports it.
    Eventually([&] { return !(F = CurrentItem(ListKey)).isEmpty() && !SelectedItems(ListKey).isEmpty(); }, 5000);
    return F;
  };
  const auto FocusIsTheSelection = [&] {
    // Which item gets the focus is left open here; the rule checked is that this item is the whole
    // selection.
    const QString Now = Focused(List);
    EXPECT_TRUE(FocusIsSelection(*this, List, Now))
        << Now.toStdString() << " / " << SelectedItems(List).join(u'|').toStdString();
  };

  const auto NoQuestion = [&] { return !C.QuestionOpen(); };
  // Building the table runs none of the rows. A group's name is the key that the tests at the end
  // pass to RunGroup.
  const std::vector<std::pair<std::string, std::vector<TConventionRow>>> Groups = {
    {"clipboard", {
      {"Ctrl+C on thumbnails picked with the mouse puts the files on the clipboard",
       [&] {
         C.Open(CopyFrom);
         ClickItem(List, QStringLiteral("c-one.jpg"));
         // The plain click selects the first file alone and this one adds the second. c-three.jpg
         // stays unpicked, so copying the whole folder would fail the row.
         C.CtrlClick(QStringLiteral("c-two.png"));
         PressKey(Qt::Key_C, Qt::ControlModifier);
       },
       [&] {
         return C.ClipboardFiles() ==
                QStringList{CopyFrom + QStringLiteral("c-one.jpg"), CopyFrom + QStringLiteral("c-two.png")};
       }},
      {"Ctrl+V in another folder copies both files there",
       [&] {
         // Pastes what the row before put on the clipboard.
         C.Open(CopyTo);
         ClickItem(List, QStringLiteral("z.jpg"));
         PressKey(Qt::Key_V, Qt::ControlModifier);
       },
       [&] {
         // Whole contents are compared, so a copy still being written does not pass and is polled
         // again. The source must still exist, which tells a copy from a move.
         return twtest::ReadFile(CopyTo + QStringLiteral("c-one.jpg")) == twtest::ReadFile(CopyFrom + QStringLiteral("c-one.jpg")) &&
                twtest::ReadFile(CopyTo + QStringLiteral("c-two.png")) == twtest::ReadFile(CopyFrom + QStringLiteral("c-two.png")) &&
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
         CopyPictureElsewhere(*this);
         C.Open(Paste);
         ClickItem(List, QStringLiteral("p-one.jpg"));
         // Waits until the preview shows the first picture, so that Ctrl+V arrives while there is
         // a picture it could wrongly change.
         EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)); }));
         PressKey(Qt::Key_V, Qt::ControlModifier);
         // Going to the next file brings up the save question when the picture shown has been
         // changed. No question here therefore means that the paste left the picture alone, and
         // the bytes on disk are compared as well.
         ClickItem(List, QStringLiteral("p-two.png"));
       },
       [&] {
         return ViewShows(PhotoColor(2)) && NoQuestion() && twtest::ReadFile(Paste + QStringLiteral("p-one.jpg")) == PasteOne;
       }},
    }},
    {"delete", {
      {"Shift+Delete on thumbnails picked with the mouse deletes them for good",
       [&] {
         C.Open(Del);
         ClickItem(List, QStringLiteral("d-one.jpg"));
         C.CtrlClick(QStringLiteral("d-two.png"));
         // Must be in place before the key press and stay until the question has been answered.
         OnGui([] { SetKeyboardStateSource(&KeysAllUp); });
         PressKey(Qt::Key_Delete, Qt::ShiftModifier);
         Said = AnswerQuestion(QStringLiteral("Yes"));
         OnGui([] { SetKeyboardStateSource(nullptr); });
       },
       [&] {
         // The word "permanently" tells this question from the one that offers the trash, and
         // d-three.jpg, which was not picked, has to survive.
         return Said.contains(QStringLiteral("permanently")) && C.Gone(Del + QStringLiteral("d-one.jpg")) &&
                C.Gone(Del + QStringLiteral("d-two.png")) && QFile::exists(Del + QStringLiteral("d-three.jpg"));
       },
       [&] { OnGui([] { SetKeyboardStateSource(nullptr); }); }},
      {"Shift+Delete on thumbnails picked with Shift+Right, Return, deletes them for good",
       [&] {
         C.Open(DelKeys);
         ClickItem(List, QStringLiteral("k-1.jpg"));
         // Extends the selection from k-1.jpg to k-2.jpg by keyboard; the "2 items" in the
         // question confirms that it took hold.
         PressKey(Qt::Key_Right, Qt::ShiftModifier);
         OnGui([] { SetKeyboardStateSource(&KeysAllUp); });
         PressKey(Qt::Key_Delete, Qt::ShiftModifier);
         EXPECT_TRUE(C.Asked(QStringLiteral("permanently delete these 2 items")));
         // Return is pressed instead of clicking Yes, so the row also proves that the question's
         // default answer deletes.
         PressKey(Qt::Key_Return);
         OnGui([] { SetKeyboardStateSource(nullptr); });
       },
       [&] {
         return C.Gone(DelKeys + QStringLiteral("k-1.jpg")) && C.Gone(DelKeys + QStringLiteral("k-2.jpg")) &&
                QFile::exists(DelKeys + QStringLiteral("k-3.jpg"));
       },
       [&] { OnGui([] { SetKeyboardStateSource(nullptr); }); }},
    }},
    {"typeahead", {
      TypeAheadIn("type-ahead in the thumbnails", "TumbnailsButton"),
      TypeAheadIn("type-ahead in the small icons", "IconListButton"),
      TypeAheadIn("type-ahead in the details", "DetailsButton"),
      {"type-ahead in the folder tree",
       [&] {
         C.Open(TreeNames);
         ASSERT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("tree")); }));
         // The click gives the tree the keyboard; the node is then opened so that the four folders
         // inside it can be seen and clicked.
         ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("tree")));
         OpenTreeNode(*this, QStringLiteral("tree"));
         ASSERT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("garden")); }));
         ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("garden")));
         // No extension here, since tree nodes carry plain folder names.
         TypeAheadSelects(*this, QStringLiteral("tree"), QString(), [&] { return TreeSelection(*this); });
       },
       [&] { return TreeSelection(*this) == u"Quay"; },
       [&] { PauseTyping(*this); }},
    }},
    {"address", {
      {"~ in the address box opens the home folder",
       [&] { TypeIntoAddressBox(*this, QStringLiteral("~")); },
       [&] { return Text(QStringLiteral("HistroyList")) == Home + u'/'; },
       NoFolderSaid},
      {"~/photos in the address box opens photos in the home folder",
       [&] { TypeIntoAddressBox(*this, QStringLiteral("~/photos")); },
       [&] {
         // Typed without a slash at the end, the address comes back written out and with one. The
         // file count shows that the folder was really listed and that it is not just the text
         // that changed.
         return Text(QStringLiteral("HistroyList")) == Photos &&
                Text(QStringLiteral("FileNumberPanel")).startsWith(QStringLiteral("2 Files"));
       },
       NoFolderSaid},
      {"a missing folder under ~ is named as typed",
       [&] {
         // The message is compared as a whole: it must keep the "~" as typed and not show the home
         // folder's full path.
         TypeIntoAddressBox(*this, QStringLiteral("~/not here"));
         Said = AnswerQuestion(QStringLiteral("OK"));
       },
       [&] { return Said == u"Folder \"~/not here\" does not exist."; }},
      {"a file typed in the address box is named a file",
       [&] {
         TypeIntoAddressBox(*this, QStringLiteral("~/photos/") + PhotoName(1));
         Said = AnswerQuestion(QStringLiteral("OK"));
       },
       [&] { return Said == QStringLiteral("\"~/photos/%1\" is a file, not a folder.").arg(PhotoName(1)); }},
    }},
    {"escape", {
      {"Escape cancels the move-to-trash question of one file",
       [&] {
         C.Open(Esc);
         ClickItem(List, QStringLiteral("e-one.jpg"));
         PressKey(Qt::Key_Delete);
         // The question must be up before Escape is pressed. Without one, Escape in the browser
         // asks whether to leave the program, and the row would test something else.
         EXPECT_TRUE(C.Asked(QStringLiteral("to the trash")));
         PressKey(Qt::Key_Escape);
       },
       [&] { return NoQuestion() && QFile::exists(Esc + QStringLiteral("e-one.jpg")); }},
      {"Escape cancels the move-to-trash question of two files",
       [&] {
         // Opens no folder: it relies on the row before having left this one shown with its file
         // in place.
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
         // The paste stops at the first name that exists in both folders. Escape must leave
         // r-one.jpg with the bytes read at the start.
         EXPECT_TRUE(C.Asked(QStringLiteral("Do you want to replace it?")));
         PressKey(Qt::Key_Escape);
       },
       [&] { return NoQuestion() && twtest::ReadFile(RepTo + QStringLiteral("r-one.jpg")) == RepToOne; }},
      {"The replace question stands over the Copying window and takes a click",
       [&] {
         // The clipboard still holds the two files copied by the row before, so the same paste
         // raises the question again.
         ClickItem(List, QStringLiteral("z.jpg"));
         PressKey(Qt::Key_V, Qt::ControlModifier);
         EXPECT_TRUE(C.Asked(QStringLiteral("Do you want to replace it?")));
         EXPECT_TRUE(C.CopyingShown());
         // One click has to settle both names. A second question for r-two.png would leave a
         // window open and fail NoQuestion.
         AnswerQuestion(QStringLiteral("Yes to All"));
       },
       [&] {
         return NoQuestion() &&
                twtest::ReadFile(RepTo + QStringLiteral("r-one.jpg")) == twtest::ReadFile(RepFrom + QStringLiteral("r-one.jpg")) &&
                twtest::ReadFile(RepTo + QStringLiteral("r-two.png")) == twtest::ReadFile(RepFrom + QStringLiteral("r-two.png"));
       }},
      {"Escape cancels the save-changes question",
       [&] {
         C.Open(Save);
         ClickItem(List, QStringLiteral("s-one.jpg"));
         EXPECT_TRUE(Eventually([&] { return ShownWide(PhotoColor(1)); }));
         PressKey(Qt::Key_R); // rotate: the picture is changed
         // The colour alone would not show a rotation, as it stays the same. Wide before and no
         // longer wide after is the proof that the picture has been changed and that leaving it
         // must raise the question.
         EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(1)) && !ShownWide(PhotoColor(1)); }));
         ClickItem(List, QStringLiteral("s-two.png"));
         EXPECT_TRUE(C.Asked(QStringLiteral("save the changes")));
         PressKey(Qt::Key_Escape);
       },
       [&] { return NoQuestion() && twtest::ReadFile(Save + QStringLiteral("s-one.jpg")) == SaveOne; },
       [&] {
         // Escape saved nothing, so the change may still be pending. Going to the other file again
         // brings the question back if so, and No drops the change without writing the file.
         C.CloseQuestions();
         ClickItem(List, QStringLiteral("s-two.png"));
         if (C.Asked(QStringLiteral("save the changes")))
           AnswerQuestion(QStringLiteral("No"));
       }},
    }},
    {"order", {
      {"a new folder takes its place before the files",
       [&] {
         TypeIntoAddressBox(*this, Order);
         ASSERT_TRUE(Eventually([&] { return InOrder() == u"b1.jpg b3.jpg b5.jpg b7.jpg"; })) << InOrder().toStdString();
         Click(QStringLiteral("NewFolderButton"));
         // Letters typed before the dialog is up would go to the list and select by name there.
         ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
         // By name alone "m folder" would come after b7.jpg, so its first place proves that
         // folders go before files.
         TypeText(QStringLiteral("m folder"));
         AnswerQuestion(QStringLiteral("OK"));
       },
       [&] { return InOrder() == u"m folder b1.jpg b3.jpg b5.jpg b7.jpg"; }},
      {"a pasted file takes its place by name",
       [&] { CopyOver(QStringLiteral("b2.jpg")); },
       [&] { return InOrder() == u"m folder b1.jpg b2.jpg b3.jpg b5.jpg b7.jpg"; }},
      {"a picture saved from the preview takes its place by name",
       [&] {
         ClickItem(List, QStringLiteral("b3.jpg"));
         PressKey(Qt::Key_S, Qt::ControlModifier);
         SaveAsTyped(*this, QStringLiteral("b4.jpg"));
       },
       [&] { return InOrder() == u"m folder b1.jpg b2.jpg b3.jpg b4.jpg b5.jpg b7.jpg"; }},
      {"a renamed file takes its place by name and stays focused and selected",
       [&] {
         ClickItem(List, QStringLiteral("b7.jpg"));
         PressKey(Qt::Key_F2);
         ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("newNameEdit")); })) << "no rename dialog";
         // Typed without an extension: the file has to end up as b0.jpg, which moves it from the
         // last place among the files to the first.
         TypeText(QStringLiteral("b0"));
         PressKey(Qt::Key_Return);
       },
       [&] {
         return InOrder() == u"m folder b0.jpg b1.jpg b2.jpg b3.jpg b4.jpg b5.jpg" &&
                FocusIsSelection(*this, List, QStringLiteral("b0.jpg"));
       }},
      {"a folder renamed in the tree takes its place by name",
       [&] {
         C.Open(TreeSort);
         OpenTreeNode(*this, QStringLiteral("treesort"));
         ASSERT_TRUE(Eventually([&] {
           return TreeChildren(*this, QStringLiteral("treesort")) == QStringList{"bay", "dune", "fjord"};
         }));
         ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("fjord")));
         // A click on a node also opens its folder. F2 waits for that, so the rename does not
         // start while the list is still changing.
         ASSERT_TRUE(Eventually([&] { return Text(QStringLiteral("HistroyList")) == TreeSort + QStringLiteral("fjord/"); }));
         PressKey(Qt::Key_F2);
         // The focus leaving the tree is the sign that the editor is open. Otherwise Ctrl+A and
         // the letters would reach the tree, where typing selects nodes.
         ASSERT_TRUE(Eventually([&] { return FocusName() != QStringLiteral("DirTree"); })) << "no editor in the tree";
         PressKey(Qt::Key_A, Qt::ControlModifier);
         TypeText(QStringLiteral("alder"));
         PressKey(Qt::Key_Return);
       },
       [&] {
         // Four things must agree after the rename: the folder on disk, the selected node, the
         // order of the nodes and the address, which has to follow the new name.
         return QDir(TreeSort + QStringLiteral("alder")).exists() && TreeSelection(*this) == u"alder" &&
                TreeChildren(*this, QStringLiteral("treesort")) == QStringList{"alder", "bay", "dune"} &&
                Text(QStringLiteral("HistroyList")) == TreeSort + QStringLiteral("alder/");
       }},
      {"a sort chosen after a custom order holds when a folder is made, and the custom order stays",
       [&] {
         C.Open(Custom);
         ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(3); }));
         ClickItem(List, PhotoName(3));
         // Dragging the third photo onto the first gives a3, a1, a2, an order that no sort by name
         // yields, so the two sorts can be told apart below.
         ASSERT_TRUE(DragItemOntoItem(*this, List, PhotoName(3), PhotoName(1), true));
         MoveMouse(QStringLiteral("ListViewIcons"), QPoint(12, 12));
         ASSERT_TRUE(Eventually([&] {
           return InOrder() == u"a3.jpg a1.jpg a2.png" && Text(QStringLiteral("SortByList")) == u"Custom Sort";
         })) << InOrder().toStdString();
         ChooseInCombo(QStringLiteral("SortByList"), QStringLiteral("Filename"));
         ASSERT_TRUE(Eventually([&] { return InOrder() == u"a1.jpg a2.png a3.jpg"; })) << InOrder().toStdString();
         Click(QStringLiteral("NewFolderButton"));
         ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
         TypeText(QStringLiteral("made"));
         AnswerQuestion(QStringLiteral("OK"));
         ASSERT_TRUE(Eventually([&] { return InOrder() == u"made a1.jpg a2.png a3.jpg"; })) << InOrder().toStdString();
         // Making a folder must not switch the box back to Custom Sort behind the user's back.
         EXPECT_TRUE(Eventually([&] { return Text(QStringLiteral("SortByList")) == u"Filename"; }, 3000))
             << Text(QStringLiteral("SortByList")).toStdString();
         // Brings back the order made by dragging; the folder made in the meantime comes first and
         // the photos keep their places.
         ChooseInCombo(QStringLiteral("SortByList"), QStringLiteral("Custom Sort"));
       },
       [&] { return InOrder() == u"made a3.jpg a1.jpg a2.png"; }},
      {"a file renamed from outside stays focused, selected and shown",
       [&] {
         C.Open(Outside);
         ClickItem(List, QStringLiteral("o2.jpg"));
         // Picture and selection must have settled before the rename, or the row could not tell a
         // lost selection from one that was not there yet.
         ASSERT_TRUE(Eventually([&] { return ViewShows(PhotoColor(2)) && SelectedCount(QStringLiteral("1")); }));
         // Another program renames it.
         ASSERT_TRUE(QFile::rename(Outside + QStringLiteral("o2.jpg"), Outside + QStringLiteral("o9.jpg")));
       },
       [&] {
         return ItemsInOrder(*this, List).contains(QStringLiteral("o9.jpg")) &&
                FocusIsSelection(*this, List, QStringLiteral("o9.jpg")) && SelectedCount(QStringLiteral("1")) &&
                Caption().startsWith(QStringLiteral("o9.jpg"));
       }},
    }},
    {"folders", {
      {"Delete on a folder in the tree moves it to the trash after the question",
       [&] {
         C.Open(TreeDel);
         OpenTreeNode(*this, QStringLiteral("treedel"));
         ASSERT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("totrash")); }));
         ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("totrash")));
         ASSERT_TRUE(Eventually([&] { return TreeSelection(*this) == u"totrash"; }));
         PressKey(Qt::Key_Delete);
         Said = AnswerQuestion(QStringLiteral("Yes"));
       },
       [&] {
         // Gone from its place and found as a folder in the trash, the opposite of what
         // TConventions::Gone asks.
         return Said.contains(QStringLiteral("trash")) && !QFile::exists(TreeDel + QStringLiteral("totrash")) &&
                QFileInfo(Home + QStringLiteral("/.local/share/Trash/files/totrash")).isDir();
       }},
      {"Shift+Delete on a folder in the tree deletes it for good",
       [&] {
         // Uses the node that the row before unfolded in the tree.
         ASSERT_TRUE(Eventually([&] { return TreeShows(*this, QStringLiteral("forgood")); }));
         ASSERT_TRUE(ClickTreeNode(*this, QStringLiteral("forgood")));
         ASSERT_TRUE(Eventually([&] { return TreeSelection(*this) == u"forgood"; }));
         PressKey(Qt::Key_Delete, Qt::ShiftModifier);
         Said = AnswerQuestion(QStringLiteral("Yes"));
       },
       [&] {
         return Said.contains(QStringLiteral("permanently")) && C.Gone(TreeDel + QStringLiteral("forgood")) &&
                QDir(TreeDel + QStringLiteral("keep")).exists();
       }},
      {"A new folder whose name a file holds says the name is taken",
       [&] {
         C.Open(Taken);
         Click(QStringLiteral("NewFolderButton"));
         ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
         TypeText(QStringLiteral("x.jpg"));
         // Two windows in turn: the first OK confirms the typed name, the second closes the
         // message that refuses it, and it is that message's text which is kept.
         AnswerQuestion(QStringLiteral("OK"));
         Said = AnswerQuestion(QStringLiteral("OK"));
       },
       [&] {
         return Said.contains(QStringLiteral("name is taken")) && Said.contains(QStringLiteral("x.jpg")) &&
                QFileInfo(Taken + QStringLiteral("x.jpg")).isFile();
       }},
      {"Renaming a file to a taken name says the name is taken",
       [&] {
         C.Open(Ren);
         ClickItem(List, QStringLiteral("n-one.jpg"));
         PressKey(Qt::Key_F2);
         EXPECT_TRUE(Eventually([] { return TJourney::Find(QStringLiteral("newNameEdit")) != nullptr; }));
         PressKey(Qt::Key_A, Qt::ControlModifier);
         // The extension is left out, yet the message must name n-two.jpg, the full name that is
         // taken.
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
         // The folder was opened by the row before, which is why its node can be expected in the
         // tree.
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
    }},
    {"focus", {
      {"after a delete in the browser the focused item is the selected one",
       [&] {
         TypeIntoAddressBox(*this, Focus);
         ASSERT_TRUE(Eventually([&] { return ThumbnailsDrawn(6); }));
         ClickItem(List, PhotoName(2));
         PressKey(Qt::Key_Delete);
         AnswerQuestion(QStringLiteral("Yes"));
         // The file must be gone from the disk before the focus is looked at; earlier, the old
         // item could still be focused and selected and the check would pass too soon.
         ASSERT_TRUE(Eventually([&] { return !QFile::exists(Focus + PhotoName(2)); }));
         FocusIsTheSelection();
       },
       [&] { return SelectedCount(QStringLiteral("1")); }},
      {"after a delete in full screen the focused item is the selected one",
       [&] {
         ClickItem(List, PhotoName(3));
         MenuCommand({QStringLiteral("View"), QStringLiteral("Full Screen")});
         ASSERT_TRUE(Eventually([&] { return Shown(QStringLiteral("FullScreenWindow")) && ViewShows(PhotoColor(3)); }));
         PressKey(Qt::Key_Delete);
         AnswerQuestion(QStringLiteral("Yes"));
         ASSERT_TRUE(Eventually([&] { return !QFile::exists(Focus + PhotoName(3)); }));
         // Photo 2 went in the row before and 3 just now, so the next one to be shown is 4.
         EXPECT_TRUE(Eventually([&] { return ViewShows(PhotoColor(4)); }));
         // The strip of thumbnails comes up when the pointer is at the top edge. Its focus and
         // selection are checked there, and again in the browser's list after Escape.
         PointAtEdge(*this, Qt::TopEdge);
         ASSERT_TRUE(Eventually([&] { return Shown(Strip); })) << "no strip";
         EXPECT_TRUE(Eventually([&] { return FocusIsSelection(*this, Strip, PhotoName(4)); }, 5000))
             << CurrentItem(Strip).toStdString() << " / " << SelectedItems(Strip).join(u'|').toStdString();
         EXPECT_TRUE(Eventually([&] { return SelectedCount(QStringLiteral("1")); }, 5000))
             << Text(QStringLiteral("SelectedNumberPanel")).toStdString();
         PressKey(Qt::Key_Escape);
         ASSERT_TRUE(Eventually([&] { return !Shown(QStringLiteral("FullScreenWindow")) && Shown(List); }));
       },
       [&] { return FocusIsSelection(*this, List, PhotoName(4)); }},
      {"after a paste the focused item is the selected one",
       [&] {
         TypeIntoAddressBox(*this, CutSource);
         ASSERT_TRUE(Eventually([&] { return ItemsInOrder(*this, List) == QStringList{QStringLiteral("c1.jpg")}; }));
         ClickItem(List, QStringLiteral("c1.jpg"), Qt::RightButton);
         PopupCommand({QStringLiteral("Cut")});
         TypeIntoAddressBox(*this, Focus);
         // Photo 6 is in no other folder used by this row, so seeing it means the list has changed
         // over.
         ASSERT_TRUE(Eventually([&] { return ItemsInOrder(*this, List).contains(PhotoName(6)); }));
         ClickItem(List, PhotoName(5), Qt::RightButton);
         PopupCommand({QStringLiteral("Paste")});
         ASSERT_TRUE(Eventually([&] { return QFile::exists(Focus + QStringLiteral("c1.jpg")); }));
         // The file reaches the disk before the list takes it in, so both are waited for before
         // the focus is judged.
         ASSERT_TRUE(Eventually([&] { return ItemsInOrder(*this, List).contains(QStringLiteral("c1.jpg")); }));
         FocusIsTheSelection();
       },
       [&] { return SelectedCount(QString::number(SelectedItems(List).size())); }},
      {"after a move the focused item is the selected one",
       [&] {
         ClickItem(List, PhotoName(5));
         PressKey(Qt::Key_M);
         ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
         TypeText(Away);
         PressKey(Qt::Key_Return);
         ASSERT_TRUE(Eventually([&] { return QFile::exists(Away + PhotoName(5)); }));
         // The focus can pass to another item only once the moved one has left the list.
         ASSERT_TRUE(Eventually([&] { return !ItemsInOrder(*this, List).contains(PhotoName(5)); }));
         FocusIsTheSelection();
       },
       [&] { return SelectedCount(QStringLiteral("1")); }},
    }},
  };

  for (const auto &[Name, Rows] : Groups) {
    if (Name != Wanted)
      continue;
    // Every group starts on the same folder, whatever its rows open later. One program serves the
    // whole group, so state carries over from row to row.
    Run({CopyFrom}, [&] {
      ASSERT_TRUE(Eventually([&] { return !C.Items().isEmpty(); }));
      for (const TConventionRow &Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // Cleared so that a row cannot pass on the words of a question answered in an earlier one.
        Said.clear();
        Row.Act();
        // An EXPECT, so that one broken convention does not hide the state of the rows after it.
        EXPECT_TRUE(Eventually(Row.Holds, 20000)) << "row failed: " << Row.Name;
        if (Row.After)
          Row.After();
        // A question left open by a failed row would swallow the keys and clicks of the next one.
        C.CloseQuestions();
      }
    });
    return;
  }
  // Reached when no group has the name asked for. Without it, a misspelled name would pass after
  // running nothing.
  ADD_FAILURE() << "no group " << Wanted;
}

// One suite each, so that the groups run side by side.
using ConventionsClipboard = TConventionsJourney;
using ConventionsDelete = TConventionsJourney;
using ConventionsTypeAhead = TConventionsJourney;
using ConventionsAddressBox = TConventionsJourney;
using ConventionsQuestions = TConventionsJourney;
using ConventionsSortPlace = TConventionsJourney;
using ConventionsFolders = TConventionsJourney;
using ConventionsFocus = TConventionsJourney;

// The string has to match a key in the table exactly; the suite's name plays no part in choosing
// the rows.
TEST_F(ConventionsClipboard, CopyCutAndPasteActOnFiles) { RunGroup("clipboard"); }
TEST_F(ConventionsDelete, ShiftDeleteDeletesForGood) { RunGroup("delete"); }
TEST_F(ConventionsTypeAhead, TypingSelectsByNameInEveryView) { RunGroup("typeahead"); }
TEST_F(ConventionsAddressBox, TildeIsHome) { RunGroup("address"); }
TEST_F(ConventionsQuestions, EscapeCancelsEveryQuestion) { RunGroup("escape"); }
TEST_F(ConventionsSortPlace, NewAndChangedItemsTakeTheirPlace) { RunGroup("order"); }
TEST_F(ConventionsFolders, FoldersInTheTreeAndTakenNames) { RunGroup("folders"); }
TEST_F(ConventionsFocus, TheFocusedItemIsTheSelectedOne) { RunGroup("focus"); }

} // namespace
} // namespace journey
