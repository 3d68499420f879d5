/*
 * Acts on controls row by row with mouse and keys, and judges a row by comparing a snapshot taken
 * before the act with later ones. Run drives it: it takes a Look, calls the row's Act, which can
 * come back through Menu, Popup, Key or Button, polls Changed until the effect shows or time runs
 * out, and has CloseOpened clear up for the next row. Menu and Popup meet in WalkMenu, which also
 * holds an item's greyed state against the command rules. FCheckedPath tells Look whose check mark
 * to read, and FLastChecked keeps the mark from before the click.
 */
#include "ControlTable.h"

#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSet>
#include <QStorageInfo>
#include <QTreeWidget>
#include <QTest>
#include <QToolButton>

#include "DesktopRecorder.h"
#include "Journey_p.h"
#include "app/CommandRules.h"
#include "app/MainWin.h"
#include "browser/MainFrame.h"
#include "browser/FolderNav.h"
#include "controls/FileListView.h"
#include "controls/ShellFolderTree.h"

namespace journey {

using namespace detail;

// One snapshot of what a row may change. A field that was not sampled keeps its default, so it
// compares equal between two looks taken the same way. The window pointers serve for comparison
// only, as a window may be gone by the next look.
struct TControlTable::TLook {
  QSet<QWidget *> Windows;
  QWidget *Modal = nullptr;
  size_t Pixels = 0;
  QString Disk, Clip;
  int Desk = 0;
  bool Checked = false;
};

namespace {

// The windows a user sees: top-level windows, not menus or tips.
QSet<QWidget *> ShownWindows() {
  QSet<QWidget *> S;
  for (QWidget *W : QApplication::topLevelWidgets())
    if (W->isVisible() && W->isWindow() && !qobject_cast<QMenu *>(W) && W->windowType() != Qt::ToolTip &&
        W->windowType() != Qt::Popup)
      S.insert(W);
  return S;
}

// Finds the full-screen window by its object name; null while it is hidden or not yet made, and
// callers then fall back to the main window.
QWidget *FullScreenShown() {
  for (QWidget *W : QApplication::topLevelWidgets())
    if (W->isVisible() && W->objectName() == u"FullScreenWindow")
      return W;
  return nullptr;
}

// The item of a menu a name means: the action's own name, or its sub-menu's.
QAction *NamedIn(const QMenu *M, const QString &Name) {
  // Searches this one menu level and does not descend, so a sub-menu has to be opened before its
  // items can be found. Hidden items count as missing.
  for (QAction *A : M->actions())
    if (A->isVisible() && !A->isSeparator() &&
        (A->objectName() == Name || (A->menu() && A->menu()->objectName() == Name)))
      return A;
  return nullptr;
}

// Looks the name up anywhere under the main window, without opening a menu. Plain actions come
// first; a name that belongs to a sub-menu yields the action that opens it.
QAction *MainAction(const QString &Name) {
  for (QAction *A : MainWin->findChildren<QAction *>(Name))
    return A;
  for (QMenu *M : MainWin->findChildren<QMenu *>(Name))
    return M->menuAction();
  return nullptr;
}

// With nested menus this is the innermost open one, which is why a walk can ask for it again after
// each click. Null when no pop-up is up or the pop-up is not a QMenu.
QMenu *OpenMenu() {
  return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

} // namespace

TControlTable::TControlTable(TJourney &Journey, const QString &Folder, twtest::TDesktopRecorder *Desk)
    : J(Journey), FFolder(Folder), FDesk(Desk) {}

// Widgets, clipboard and recorder are read inside OnGui, while the folder is walked after it.
// WithPixels is a choice because rendering and hashing a whole window is costly and few effects
// compare it.
TControlTable::TLook TControlTable::Look(bool WithPixels) {
  TLook L;
  J.OnGui([&] {
    L.Windows = ShownWindows();
    L.Modal = QApplication::activeModalWidget();
    if (WithPixels) {
      // Full screen covers the main window, so it is the one grabbed while it is shown.
      QWidget *Shown = FullScreenShown() ? FullScreenShown() : MainWin;
      const QImage I = Shown->grab().toImage();
      L.Pixels = qHashBits(I.constBits(), size_t(I.sizeInBytes()));
    }
    // The recorder's lists are summed into one number: a request of any of the four kinds raises
    // it, for example from 2 opened and 1 started (3) to 4.
    if (FDesk)
      L.Desk = int(FDesk->Opened.size() + FDesk->Started.size() + FDesk->Methods.size() + FDesk->Wallpapers.size());
    // Formats, text and an image hash together: two pictures copied in turn can offer the same
    // formats and no text, and then only the hash tells them apart.
    if (const QMimeData *M = QGuiApplication::clipboard()->mimeData()) {
      const QImage Image = qvariant_cast<QImage>(M->imageData());
      L.Clip = M->formats().join(u',') + M->text() +
               QString::number(Image.isNull() ? 0 : qHashBits(Image.constBits(), size_t(Image.sizeInBytes())));
    }
    // Set by Run for Checked rows only; for others the mark stays false in both looks.
    if (!FCheckedPath.isEmpty())
      if (QAction *A = MainAction(FCheckedPath.last()))
        L.Checked = A->isChecked();
  });
  QDirIterator It(FFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    It.next();
    // Path, size and modification time, so making, deleting, renaming, resizing or rewriting a
    // file in the tree alters the text even when the number of files stays the same.
    L.Disk += It.filePath() + u' ' + QString::number(It.fileInfo().size()) + u' ' +
              QString::number(It.fileInfo().lastModified().toMSecsSinceEpoch()) + u'\n';
  }
  return L;
}

bool TControlTable::Changed(const TLook &Before, const TLook &Now, const TControlRow &Row) {
  switch (Row.Effect) {
  case TEffect::Window:
    // Something must have opened: going from {main} to {main, dialog} counts, while a window that
    // closes leaves the difference empty and does not.
    return (Now.Modal && Now.Modal != Before.Modal) || !(Now.Windows - Before.Windows).isEmpty();
  // Unlike the Window effect, a window that closes counts here too.
  case TEffect::Screen: return Now.Pixels != Before.Pixels || Now.Windows != Before.Windows;
  case TEffect::Disk: return Now.Disk != Before.Disk;
  case TEffect::Desktop: return Now.Desk != Before.Desk;
  case TEffect::Clipboard: return Now.Clip != Before.Clip;
  case TEffect::Checked: return Now.Checked != Before.Checked;
  // A Seen row without a Check can't succeed.
  case TEffect::Seen: return Row.Check && Row.Check();
  case TEffect::Any:
    return (Now.Modal && Now.Modal != Before.Modal) || Now.Windows != Before.Windows ||
           Now.Pixels != Before.Pixels || Now.Disk != Before.Disk || Now.Desk != Before.Desk ||
           Now.Clip != Before.Clip;
  }
  return false;
}

// Returns whether the item shows enabled in the open menu; a missing item reads as greyed. Known
// tells whether the rules cover the name, and Expected is written only when they do, so the caller
// has to set it beforehand.
bool TControlTable::MenuItemShownEnabled(const QString &Name, bool &Known, bool &Expected) {
  bool Enabled = false;
  J.OnGui([&] {
    QMenu *M = OpenMenu();
    QAction *A = M ? NamedIn(M, Name) : nullptr;
    Enabled = A && A->isEnabled();
    TMainFrame *F = MainWin->MainFrame();
    TCommandState State = CommandStateOf(F->Rooms());
    const QString Menu = M ? M->objectName() : QString();
    // The tree's pop-up acts on the node it was opened on, which need not be the selected one, so
    // the tree part of the state is replaced from that node.
    if (Menu == u"TreePopupMenu") {
      // The folder the tree's pop-up opened on.
      const QString Folder = F->Rooms().Nav().TreeContextFolder();
      // Drops the trailing slash so the path can equal a storage root: "/mnt/a/" becomes "/mnt/a",
      // while "/" is kept by the size test.
      const QString Path = Folder.size() > 1 && Folder.endsWith(u'/') ? Folder.chopped(1) : Folder;
      State.TreeAtDesktop = F->DirTree->IsRootedAtDesktop();
      State.TreeNode = !Folder.isEmpty();
      // The null test matters: in an empty tree both sides would be null and compare equal.
      State.TreeFirstNode = F->Rooms().Nav().TreeContextNode() && F->Rooms().Nav().TreeContextNode() == F->DirTree->topLevelItem(0);
      State.TreeFolder = QFileInfo(Folder).isDir();
      State.TreeDriveRoot = F->Rooms().Nav().TreeContextTop() || Path == u"/" || QStorageInfo(Path).rootPath() == Path;
    }
    // A pop-up's own rule, else the main menu's for the items it shares.
    Known = false;
    QList<TCommandPlace> Places;
    if (Menu == u"FileContextMenu")
      Places << TCommandPlace::FilePopup;
    else if (Menu == u"Folder_Menu")
      Places << TCommandPlace::FolderPopup;
    else if (Menu == u"TreePopupMenu")
      Places << TCommandPlace::TreePopup;
    Places << TCommandPlace::MainMenu;
    // The first place with a rule for the name decides, so the main menu, added last, can't
    // override a pop-up's own rule.
    for (TCommandPlace P : Places) {
      bool K = false;
      const bool E = CommandEnabled(P, Name, State, &K);
      if (K) {
        Known = true;
        Expected = E;
        break;
      }
    }
  });
  return Enabled;
}

// Names[0] is the top menu and must exist. The first two tries wait up to 15 seconds per item and
// may start over when the menu is lost; the third waits up to 60 seconds and records a failure. A
// greyed item ends the tries at once, as Lost stays false.
bool TControlTable::Menu(const QStringList &Names) {
  // A menu that a window coming back (the end of a capture) closed under the pointer is opened
  // again, as a user would; the last try reports what is missing.
  for (int Try = 0;; ++Try) {
    bool Found = false;
    J.OnGui([&] {
      auto *Bar = MainWin->findChild<QMenuBar *>();
      for (QAction *A : Bar->actions())
        if (A->menu() && A->menu()->objectName() == Names[0]) {
          Found = true;
          const QPoint At = Bar->actionGeometry(A).center();
          MouseMove(Bar, At);
          MouseClick(Bar, Qt::LeftButton, Qt::NoModifier, At);
        }
    });
    ClickPause();
    EXPECT_TRUE(Found) << "no menu " << Names[0].toStdString();
    if (!Found)
      return false;
    if (Try == 2)
      return WalkMenu(Names.mid(1), nullptr, 60000);
    bool Lost = false;
    const bool Done = WalkMenu(Names.mid(1), &Lost, 15000);
    if (!Lost)
      return Done;
    CloseOpened();
  }
}

bool TControlTable::Popup(const std::function<void()> &Open, const QStringList &Names) {
  // A window going away (the last row's) can take a pop-up down with it before its sub-menu
  // opens; the user opens it again. The last try reports what is missing.
  for (int Try = 0;; ++Try) {
    if (Open)
      Open();
    // Without Open there is no way to bring the pop-up back, so the one already showing gets a
    // single, full-length walk.
    if (Try == 2 || !Open)
      return WalkMenu(Names, nullptr, 60000);
    bool Lost = false;
    const bool Done = WalkMenu(Names, &Lost, 15000);
    if (!Lost)
      return Done;
    CloseOpened();
  }
}

// Clicks one name per level: for {A, B} it clicks A, waits until the menu then open holds B, and
// clicks B. False means greyed or not found; in both cases what was open has been closed.
bool TControlTable::WalkMenu(const QStringList &Names, bool *Lost, int Ms) {
  for (qsizetype I = 0; I < Names.size(); ++I) {
    const QString Name = Names[I];
    if (!J.WaitUntil([Name] { return OpenMenu() && NamedIn(OpenMenu(), Name); }, Ms)) {
      if (Lost)
        *Lost = true;
      else
        ADD_FAILURE() << "no menu item " << Names.join(u'/').toStdString();
      CloseOpened();
      return false;
    }
    if (I == Names.size() - 1) {
      bool Known = false, Expected = true;
      const bool Enabled = MenuItemShownEnabled(Name, Known, Expected);
      // An item the rules do not know is expected to be enabled, so a greyed item without a rule
      // fails the test.
      EXPECT_EQ(Enabled, !Known || Expected) << Names.join(u'/').toStdString() << ": the state table says "
                                             << (!Known ? "nothing" : Expected ? "enabled" : "greyed");
      if (!Enabled) {
        CloseOpened();
        return false;
      }
      // Read before the click, because the click itself flips the mark. Run compares this value
      // with the mark shown afterwards.
      J.OnGui([this, Name] {
        QAction *A = OpenMenu() ? NamedIn(OpenMenu(), Name) : nullptr;
        FLastChecked = A && A->isChecked();
      });
    }
    if (I < Names.size() - 1) {
      // A sub-menu on the way that shows greyed: the state table's word for what is in it.
      bool Known = false, Expected = true;
      const bool Enabled = MenuItemShownEnabled(Name, Known, Expected);
      if (!Enabled) {
        EXPECT_TRUE(Known && !Expected) << Names.join(u'/').toStdString() << ": greyed outside the state table";
        CloseOpened();
        return false;
      }
    }
    // The item is looked up afresh, since the menu may have closed or moved on after the wait; the
    // click is then left out.
    J.OnGui([Name] {
      QMenu *M = OpenMenu();
      QAction *A = M ? NamedIn(M, Name) : nullptr;
      if (!A)
        return;
      const QPoint At = M->actionGeometry(A).center();
      MouseMove(M, At);
      MouseClick(M, Qt::LeftButton, Qt::NoModifier, At);
    });
    ClickPause();
  }
  return true;
}

// Goes to whatever has the focus, so a row sets the focus in Prepare. A key has no greyed look,
// hence the fixed result.
bool TControlTable::Key(int K, Qt::KeyboardModifiers Mods) {
  J.PressKey(K, Mods);
  return true;
}

// A button that is not on screen is a test failure, whereas a greyed one just returns false
// without a click.
bool TControlTable::Button(const QString &Name) {
  bool Enabled = false, Found = false;
  J.OnGui([&] {
    auto *B = MainWin->findChild<QAbstractButton *>(Name);
    Found = B && OnScreen(B);
    Enabled = Found && B->isEnabled();
    if (Enabled)
      MouseClick(B, Qt::LeftButton, Qt::NoModifier, B->rect().center());
  });
  ClickPause();
  EXPECT_TRUE(Found) << "no button " << Name.toStdString() << " on screen";
  return Enabled;
}

void TControlTable::RightClickList(QPoint Point) {
  J.OnGui([Point] {
    auto *F = MainWin->MainFrame();
    QWidget *V = F->ListView->ActiveView()->viewport();
    // A negative coordinate counts back from the far edge: in a viewport 800 wide, x = -10 gives
    // 790.
    const QPoint At(Point.x() < 0 ? V->width() + Point.x() : Point.x(),
                    Point.y() < 0 ? V->height() + Point.y() : Point.y());
    MouseClick(V, Qt::RightButton, Qt::NoModifier, At);
  });
  ClickPause();
}

bool TControlTable::ReadChecked(const QStringList &Names) {
  // The menus down to the item opened by clicks, the item read, the menus closed.
  J.OnGui([&] {
    auto *Bar = MainWin->findChild<QMenuBar *>();
    for (QAction *A : Bar->actions())
      if (A->menu() && A->menu()->objectName() == Names[0]) {
        const QPoint At = Bar->actionGeometry(A).center();
        MouseMove(Bar, At);
        MouseClick(Bar, Qt::LeftButton, Qt::NoModifier, At);
      }
  });
  ClickPause();
  // Clicks the levels between the top menu and the item. For {A, B, C} only B is clicked here; C
  // is read and not clicked, since that would change its mark.
  for (qsizetype I = 1; I + 1 < Names.size(); ++I) {
    const QString Name = Names[I];
    J.WaitUntil([Name] { return OpenMenu() && NamedIn(OpenMenu(), Name); });
    J.OnGui([Name] {
      QMenu *M = OpenMenu();
      QAction *A = M ? NamedIn(M, Name) : nullptr;
      if (A) {
        const QPoint At = M->actionGeometry(A).center();
        MouseMove(M, At);
        MouseClick(M, Qt::LeftButton, Qt::NoModifier, At);
      }
    });
    ClickPause();
  }
  const QString Last = Names.last();
  bool Checked = false;
  if (J.WaitUntil([Last] { return OpenMenu() && NamedIn(OpenMenu(), Last); }))
    J.OnGui([&Checked, Last] { Checked = NamedIn(OpenMenu(), Last)->isChecked(); });
  CloseOpened();
  return Checked;
}

// Reads the action directly and opens no menu, unlike ReadChecked. An unknown name gives false.
bool TControlTable::MenuChecked(const QStringList &Names) {
  bool Checked = false;
  J.OnGui([&] {
    if (QAction *A = MainAction(Names.last()))
      Checked = A->isChecked();
  });
  return Checked;
}

// Closes one thing per round, as closing one may uncover another. The main window is spared, and
// the first round that finds nothing ends the work.
void TControlTable::CloseOpened() {
  static const char *const Buttons[] = {"Cancel", "Close", "No", "OK", "Exit"};
  for (int Round = 0; Round < 12; ++Round) {
    enum { None, Menu, Modal, Window } What = None;
    QWidget *Target = nullptr;
    J.OnGui([&] {
      // Pop-ups go first, then the modal window, then other windows: a pop-up grabs the input, and
      // a modal window blocks the windows behind it.
      if (QWidget *P = QApplication::activePopupWidget()) {
        What = Menu;
        Target = P;
      } else if (QWidget *M = QApplication::activeModalWidget()) {
        What = Modal;
        Target = M;
      } else {
        for (QWidget *W : ShownWindows())
          if (W != MainWin) {
            What = Window;
            Target = W;
          }
      }
      if (Target)
        QTest::keyClick(Target, Qt::Key_Escape);
    });
    if (What == None)
      return;
    // Compares the pointer without following it, because a window may be deleted as it closes.
    const auto Gone = [Target] { return !ShownWindows().contains(Target) && QApplication::activePopupWidget() != Target &&
                                        QApplication::activeModalWidget() != Target; };
    if (J.WaitUntil(Gone, 4000))
      continue;
    // Escape did not close it (a loaded machine may take seconds): a button that leaves, else the
    // window's close button.
    J.OnGui([&] {
      // Asked again right before Target is used, as the window may have gone since the wait ended.
      if (!Gone()) {
        // The caption order counts: a dialog with both Cancel and OK is left by Cancel, so its
        // action isn't carried out.
        for (const char *Caption : Buttons)
          for (QAbstractButton *B : Target->findChildren<QAbstractButton *>())
            if (B->isVisible() && B->isEnabled() && Plain(B->text()) == QLatin1String(Caption)) {
              MouseClick(B, Qt::LeftButton, Qt::NoModifier, B->rect().center());
              return;
            }
        Target->close();
      }
    });
    J.WaitUntil(Gone, 60000);
  }
  // A window left open would take the next row's key or hide its effect.
  bool Open = false;
  // Reached only when all twelve rounds found something to close.
  J.OnGui([&] {
    Open = QApplication::activePopupWidget() || QApplication::activeModalWidget();
    for (QWidget *W : ShownWindows())
      Open = Open || W != MainWin;
  });
  EXPECT_FALSE(Open) << "a window stays open after the row";
}

TTableCount TControlTable::Run(const std::vector<TControlRow> &Rows) {
  TTableCount Count;
  for (const TControlRow &Row : Rows) {
    ++Count.Rows;
    SCOPED_TRACE(Row.Name.toStdString());
    FCheckedPath.clear();
    // The last part of the row's name is the item: "A/B/C" gives "C". Checked rows therefore have
    // to be named by their menu path in object names.
    if (Row.Effect == TEffect::Checked)
      FCheckedPath = {Row.Name.section(u'/', -1)};
    if (Row.Prepare)
      Row.Prepare();
    const bool Pixels = Row.Effect == TEffect::Screen || Row.Effect == TEffect::Any;
    // A still screen first, so that what changes is the row's doing.
    TLook Before = Look(Pixels);
    // Waits for two equal grabs in a row, at most 20 times with 150 ms between them. A screen that
    // keeps moving is accepted as it is, with the latest look as the base.
    if (Pixels)
      for (int I = 0; I < 20; ++I) {
        TJourney::Pause(150);
        TLook Again = Look(true);
        const bool Still = Again.Pixels == Before.Pixels;
        Before = Again;
        if (Still)
          break;
      }
    // False means nothing was acted on, so there is no effect to wait for and After is skipped.
    if (!Row.Act()) {
      ++Count.Greyed;
      std::printf("[ row ] %s: greyed\n", qPrintable(Row.Name));
      CloseOpened();
      continue;
    }
    ++Count.Acted;
    bool Seen = false;
    // FLastChecked is set by WalkMenu, so a Checked row has to act through a menu. The menus are
    // closed first because ReadChecked starts again from the menu bar.
    if (Row.Effect == TEffect::Checked) {
      // The check mark as the menu shows it when it opens again.
      const bool Was = FLastChecked;
      CloseOpened();
      Seen = ReadChecked(Row.Name.split(u'/')) != Was;
    } else {
      // A row with an open fault gets 2 seconds instead of 60, since its effect may well not come
      // and its absence is not a failure.
      Seen = J.Eventually([&] { return Changed(Before, Look(Pixels), Row); }, Row.OpenFault.isEmpty() ? 60000 : 2000);
    }
    std::printf("[ row ] %s: %s%s\n", qPrintable(Row.Name), Seen ? "seen" : "NOTHING TO SEE",
                Row.OpenFault.isEmpty() ? "" : qPrintable(QStringLiteral(" (open fault: %1)").arg(Row.OpenFault)));
    std::fflush(stdout);
    // An open fault is counted whether or not its effect was seen.
    if (Row.OpenFault.isEmpty())
      EXPECT_TRUE(Seen) << Row.Name.toStdString() << ": nothing to see";
    else
      ++Count.Open;
    CloseOpened();
    // After may open menus or windows itself, hence the second closing.
    if (Row.After) {
      Row.After();
      CloseOpened();
    }
  }
  // What a row started late (a capture's question) is closed too.
  for (int I = 0; I < 3; ++I) {
    // The pause gives late windows time to appear; CloseOpened returns at once when there is
    // nothing to close yet.
    TJourney::Pause(500);
    CloseOpened();
  }
  // Rows equals Acted plus Greyed; Open is a part of Acted.
  return Count;
}

} // namespace journey
