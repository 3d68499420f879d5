// The full-screen window's left-edge function bar, its quick-resize menu and its menu of
// external programs.

#include "FullScreenWindow.h"
#include "browser/FrameWidgets.h"
#include "app/AppServices.h"

#include <cmath>

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "app/SettingsWindow.h"
#include "settings/UserLists.h"
#include "browser/FileCommands.h"
#include "browser/FrameRooms.h"
#include "viewer/Viewer.h"
#include "editing/Editing.h"
#include "platform/Messager.h"
#include "platform/base/OstrelUtils.h"
#include "viewer/FullScreenRoom.h"
#include "browser/ToolLaunchers.h"
#include "viewer/InfoPanel.h"

namespace {

// Says what RunFunctionCommand does before a command runs. ckNone runs it at once and ckNoneSlide
// hides the bar first. The other three need an editable image: ckSlide hides the bar before
// testing, while ckStay and ckEditable leave it open.
enum TCheck { ckNone, ckNoneSlide, ckSlide, ckStay, ckEditable };

// One entry of the bar. Run is a plain function pointer, so the lambdas in the table can capture
// nothing and reach everything through the window and the rooms they are given.
struct TCommand {
  const char *Caption;
  const char *ShortCut; // the main menu's key, or nullptr
  int Icon;             // the frame's tool-bar icon strip cell, -1 for none
  TCheck Check;
  void (*Run)(TFullScreenWindow &W, TFrameRooms &F);
};

// One foldable section: Title becomes the header button, and each inner vector of Rows becomes one
// line of labels.
struct TGroup {
  const char *Title;
  int Height;
  std::vector<std::vector<TCommand>> Rows; // commands sharing a row
};

// The table is built on the first call and lives until the program ends, so the pointers
// FindCommand returns into it stay valid. A caption is both the label's text and the key the
// command is found by. In a shared row the first entry may carry the keys of its neighbours, as
// "H,V" does for both flips.
const std::vector<TGroup> &Groups() {
  static const std::vector<TGroup> G = {
      {"File & Slideshow",
       147,
       {{{"Open", "Ctrl+O", 1, ckNoneSlide, [](TFullScreenWindow &, TFrameRooms &F) { F.View().BntOpenClick(); }}},
        {{"Save As ...", "Ctrl+S", 2, ckSlide, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().BntSaveAsClick(); }}},
        {{"Copy Image", "Ctrl+C", -1, ckSlide, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().CopytoClip1Click(); }}},
        {{"Print", "Ctrl+P", 16, ckSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().BntImagePrintClick(); }}},
        {{"Slideshow", "S", 13, ckNoneSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Tools().StartSlideshow(); }}},
        {{"Edit with External Program", "E", 9, ckNone,
          [](TFullScreenWindow &W, TFrameRooms &) { W.Left_EditWithClick(); }}}}},
      {"Rotation, Resize & Text",
       174,
       {{{"Horizontal", "H,V", -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().FlipHorizontal1Click(); }},
         {"Vertical", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().FlipVertical1Click(); }}},
        {{"Left", "L,R", -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().RotateLeftandSave2Click(); }},
         {"Right", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().RotateRightandSave2Click(); }},
         {"Other", nullptr, -1, ckSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().ImageRotate1Click(); }}},
        {{"Resize / Resample", "Ctrl+R", 7, ckSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().ImageResize1Click(); }}},
        {{"Quick Resize / Resample", nullptr, -1, ckEditable,
          [](TFullScreenWindow &W, TFrameRooms &) { W.Left_FastResizeClick(); }}},
        {{"Canvas Size", "Ctrl+K", -1, ckSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().ImageCanvasSizeClick(); }}},
        {{"Crop Board", "X", 8, ckSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().CropSelecting2Click(); }}},
        {{"Draw Board", "D", 9, ckSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().OpenDrawBoard(); }}}}},
      {"Adjustments",
       132,
       {{{"Histogram", "Ctrl+H", -1, ckSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Info().Histogram1Click(); }}},
        {{"256", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().ReduceColors(256); }},
         {"128", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().ReduceColors(128); }},
         {"64", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().ReduceColors(64); }},
         {"32", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().ReduceColors(32); }},
         {"16", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().ReduceColors(16); }}},
        {{"G", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().GrayScale1Click(); }},
         {"Grayscale", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().GrayScale1Click(); }},
         {"Count", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().CountColors1Click(); }}},
        {{"Enhance Colors", "Ctrl+E", -1, ckStay,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().EnhanceColors1Click(); }}},
        {{"Negative", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().Nagetive1Click(); }},
         {"Sepia", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().Sepia1Click(); }}},
        {{"Sharpen / Blur", "Ctrl+L", -1, ckStay,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().SharpenBlur1Click(); }}}}},
      {"Effects",
       108,
       {{{"Frame Mask", nullptr, -1, ckSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().Frame1Click(); }},
         {"Drop Shadow", nullptr, -1, ckSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().SoftShadow1Click(); }}},
        {{"Red-Eye Removal", nullptr, -1, ckSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().RedEyeRemoval1Click(); }},
         {"Bump Map", nullptr, -1, ckSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().BumpMap2Click(); }}},
        {{"Border Effects", nullptr, -1, ckSlide,
          [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().BorderEffects1Click(); }},
         {"Obscure (Blur)", nullptr, -1, ckStay, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().ObscureBlur1Click(); }}},
        {{"Morph", nullptr, -1, ckSlide, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().Morph2Click(); }},
         {"Edge Detect", nullptr, -1, ckSlide, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().EdgeDetect1Click(); }}}}},
      {"Undo & Redo",
       67,
       {{{"Undo", "Ctrl+Z", -1, ckNone, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().ImageUndoClick(); }},
         {"Redo", "Ctrl+Y", -1, ckNone, [](TFullScreenWindow &, TFrameRooms &F) { F.Editing().ImageRedoClick(); }}}}},
  };
  return G;
}

// Compares the whole caption with case and returns the first match, so a second command with the
// same caption could not be reached.
const TCommand *FindCommand(const QString &Caption) {
  for (const TGroup &G : Groups())
    for (const auto &Row : G.Rows)
      for (const TCommand &C : Row)
        if (Caption == QLatin1String(C.Caption))
          return &C;
  return nullptr;
}

constexpr int ShortCutTag = 18298;
// Written in landscape; FastResizeMenuPopup swaps the numbers of the menu items for a portrait
// image. The numbers are read from these texts, so a new entry needs the same "W x H" form.
const char *const FastResizeSizes[] = {"120 x 90",   "160 x 120",  "200 x 150",   "320 x 240",   "400 x 300",
                                       "640 x 480",  "800 x 600",  "1024 x 600",  "1024 x 768",  "1200 x 900",
                                       "1280 x 800", "1280 x 1024", "1600 x 1200", "1920 x 1080", "2048 x 1536"};

} // namespace

// Turns the table into widgets, one header and one body per group. The labels are collected in
// FunctionLabels and ShortCutLabels, which FunctionLabel searches and SetFunctionLabelColors
// paints.
void TFullScreenWindow::BuildFunctionBar() {
  FunctionBar = new QFrame(this);
  FunctionBar->setObjectName(QStringLiteral("FunctionBar"));
  FunctionBar->setFrameShape(QFrame::StyledPanel);
  FunctionBar->setAutoFillBackground(true);
  // Starts outside the window: with x at -300 and a width of 260, its right edge is at -40.
  FunctionBar->setGeometry(-300, 0, 260, 630);
  auto *Column = new QVBoxLayout(FunctionBar);
  Column->setContentsMargins(6, 6, 6, 6);
  Column->setSpacing(4);
  for (const TGroup &G : Groups()) {
    auto *Title = new QToolButton(FunctionBar);
    // "&" is part of the caption, not a mnemonic mark.
    Title->setText(QString::fromLatin1(G.Title).replace(u'&', QLatin1String("&&")));
    Title->setCheckable(true);
    // Sections start open. The toggled handler is connected further down, so this call does not
    // reach it and the arrow is set by hand.
    Title->setChecked(true);
    Title->setArrowType(Qt::DownArrow);
    Title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Title->setAutoRaise(true);
    Title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont TitleFont = Title->font();
    TitleFont.setBold(true);
    Title->setFont(TitleFont);
    Column->addWidget(Title);
    auto *Body = new QWidget(FunctionBar);
    auto *Grid = new QGridLayout(Body);
    Grid->setContentsMargins(8, 0, 4, 4);
    Grid->setHorizontalSpacing(6);
    Grid->setVerticalSpacing(3);
    int RowNo = 0;
    for (const auto &Row : G.Rows) {
      auto *Line = new QHBoxLayout;
      Line->setSpacing(8);
      QStringList ShortCuts; // of the row's commands, in their order
      for (const TCommand &C : Row) {
        // A row has a single icon cell in column 0, so only a command that has the row to itself
        // gets an icon.
        if (C.Icon >= 0 && Row.size() == 1) {
          auto *Icon = new QToolButton(Body);
          Icon->setObjectName(QStringLiteral("Icon_") + QLatin1String(C.Caption));
          Icon->setAutoRaise(true);
          Icon->setFixedSize(22, 22);
          Icon->setToolTip(QLatin1String(C.Caption));
          Icon->setProperty("Caption", QLatin1String(C.Caption));
          // Cells follow each other every 21 pixels, starting at 6, and a 20 x 20 piece is cut
          // from each: icon 7 starts at 21 * 7 + 6 = 153. Without rooms or a strip the button
          // stays without a picture but still works.
          if (FRooms && !FRooms->W().FIconStrip.isNull())
            Icon->setIcon(QIcon(QPixmap::fromImage(FRooms->W().FIconStrip.copy(21 * C.Icon + 6, 9, 20, 20))));
          // The lambda holds its own copy of the caption and looks the command up again on each
          // click, so the icon gets the same checks as any other caller of RunFunctionCommand.
          connect(Icon, &QToolButton::clicked, this, [this, Caption = QString::fromLatin1(C.Caption)] {
            RunFunctionCommand(Caption);
          });
          Grid->addWidget(Icon, RowNo, 0);
        }
        auto *L = new QLabel(QLatin1String(C.Caption), Body);
        L->setObjectName(QStringLiteral("Left_") + QLatin1String(C.Caption));
        L->setCursor(Qt::PointingHandCursor);
        QFont F = L->font();
        F.setUnderline(true);
        // The string_view makes this compare characters; two plain char pointers would compare
        // addresses.
        if (G.Title == std::string_view("Undo & Redo"))
          F.setBold(true);
        L->setFont(F);
        // A QLabel has no clicked signal, so the window watches the label's events instead.
        L->installEventFilter(this);
        FunctionLabels << L;
        Line->addWidget(L);
        if (C.ShortCut)
          ShortCuts << QLatin1String(C.ShortCut);
      }
      Line->addStretch(1);
      Grid->addLayout(Line, RowNo, 1);
      // One label at the end of the row shows the keys of all its commands, so the last group's
      // row reads "Ctrl+Z, Ctrl+Y". A row without keys gets none.
      if (!ShortCuts.isEmpty()) {
        auto *S = new QLabel(ShortCuts.join(QStringLiteral(", ")), Body);
        S->setProperty("Tag", ShortCutTag);
        S->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ShortCutLabels << S;
        Grid->addWidget(S, RowNo, 2);
      }
      ++RowNo;
    }
    // Holds the icon column at 22 pixels in sections without icons too, so the captions line up
    // from section to section.
    Grid->setColumnMinimumWidth(0, 22);
    Grid->setColumnStretch(1, 1);
    Column->addWidget(Body);
    // Folding hides just the body, and the header stays to open it again. Body is the context
    // object, so the connection ends when it is destroyed.
    connect(Title, &QToolButton::toggled, Body, [Title, Body](bool Open) {
      Body->setVisible(Open);
      Title->setArrowType(Open ? Qt::DownArrow : Qt::RightArrow);
    });
  }
  // Takes up the free height, so the sections stay at the top when some are folded.
  Column->addStretch(1);
}

// Builds both menus once. Their changing parts, such as the last used size, the size on screen and
// the program list, are filled in by the aboutToShow handlers each time a menu opens.
void TFullScreenWindow::BuildMenus() {
  FastResizeMenu = new QMenu(this);
  FastResizeMenu->setObjectName(QStringLiteral("FastResizeMenu"));
  // Created without text; FastResizeMenuPopup fills in the last used caption.
  LastFastResizeItem = FastResizeMenu->addAction(QString());
  LastFastResizeItem->setObjectName(QStringLiteral("LastFastResizeItem"));
  LastFastResizeItem->setToolTip(QStringLiteral("Last Used"));
  LastFastResizeItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  FastResizeMenu->addSeparator();
  ScreenSize1 = FastResizeMenu->addAction(QStringLiteral("Screen Size"));
  ScreenSize1->setObjectName(QStringLiteral("ScreenSize1"));
  AsseenonScreen1 = FastResizeMenu->addAction(QStringLiteral("As Seen on Screen"));
  AsseenonScreen1->setObjectName(QStringLiteral("AsseenonScreen1"));
  // The tool tip keeps the plain words. FastResizeMenuPopup builds the item's text from it, so the
  // size in brackets is replaced at each opening and not added again.
  AsseenonScreen1->setToolTip(QStringLiteral("As Seen on Screen"));
  AsseenonScreen1->setShortcut(QKeySequence(QStringLiteral("Alt+Q")));
  FastResizeMenu->addSeparator();
  for (const char *Size : FastResizeSizes)
    FastResizeMenu->addAction(QLatin1String(Size));
  FastResizeMenu->addSeparator();
  for (const char *Percent : {"50%", "200%", "300%"})
    FastResizeMenu->addAction(QLatin1String(Percent));
  // Shown short-cuts belong to the strip's and the viewer's keys, not to the closed menu.
  for (QAction *A : FastResizeMenu->actions())
    A->setShortcutContext(Qt::WidgetShortcut);
  connect(FastResizeMenu, &QMenu::aboutToShow, this, [this] { FastResizeMenuPopup(); });
  // One handler serves the whole menu. Apart from the as-seen item, an entry is carried out by its
  // text alone, so sizes, percentages and the last used item need no code of their own.
  connect(FastResizeMenu, &QMenu::triggered, this, [this](QAction *A) {
    if (A == AsseenonScreen1)
      AsseenonScreen1Click();
    else
      ScreenSize1Click(A);
  });

  EditWithMenu = new QMenu(this);
  EditWithMenu->setObjectName(QStringLiteral("EditWithMenu"));
  // This separator and the item below it are the menu's fixed last two entries. EditWithMenuPopup
  // counts on exactly two when it compares and clears the program items.
  EditWithMenu->addSeparator();
  AddRemovePrograms1 = EditWithMenu->addAction(QStringLiteral("Add/Remove Programs"));
  AddRemovePrograms1->setObjectName(QStringLiteral("AddRemovePrograms1"));
  connect(AddRemovePrograms1, &QAction::triggered, this, [this] { AddRemovePrograms1Click(); });
  connect(EditWithMenu, &QMenu::aboutToShow, this, [this] { EditWithMenuPopup(); });
}

// Finds a label by its exact text and returns null when there is none, which callers have to test
// for.
QLabel *TFullScreenWindow::FunctionLabel(const QString &Caption) const {
  for (QLabel *L : FunctionLabels)
    if (L->text() == Caption)
      return L;
  return nullptr;
}

void TFullScreenWindow::SetFunctionLabelColors() {
  const bool Black = FRooms && FRooms->App().Settings().SkinNo == 10;
  auto Paint = [](QLabel *L, const QColor &C) {
    QPalette P = L->palette();
    // Without a colour group this sets the colour for all groups, the disabled one included, so
    // the grey for disabled labels has to be set after it.
    P.setColor(QPalette::WindowText, C);
    // A command that cannot run now (Undo with nothing to undo) shows greyed.
    P.setColor(QPalette::Disabled, QPalette::WindowText, QColor(160, 160, 160));
    L->setPalette(P);
  };
  for (QLabel *L : FunctionLabels)
    Paint(L, Black ? QColor(Qt::black) : QColor(55, 55, 55));
  for (QLabel *L : ShortCutLabels)
    Paint(L, Black ? QColor(Qt::black) : QColor(110, 110, 110));
}

// With Slide the bar is hidden before the test, so it goes away even when the answer is no and the
// message appears.
bool TFullScreenWindow::ImageIsEditable(bool Slide) {
  if (Slide)
    HideFunctionBar();
  if (FRooms && FRooms->View().IsEditableImageShown())
    return true;
  ShowCannotProcessMessage();
  return false;
}

void TFullScreenWindow::ShowCannotProcessMessage() {
  if (FRooms)
    FRooms->W().Messager->MessageDlg(Msg(2), mtInformation, mbOKOnly);
}

// Returns false for an unknown caption, without rooms, or when the image fails the check. Once the
// command has been started the result is true, even if it threw, because exceptions are swallowed
// here.
bool TFullScreenWindow::RunFunctionCommand(const QString &Caption) {
  const TCommand *C = FindCommand(Caption);
  if (!C || !FRooms)
    return false;
  try {
    switch (C->Check) {
    case ckNone:
      break;
    case ckNoneSlide:
      HideFunctionBar();
      break;
    case ckSlide:
    case ckStay:
      if (!ImageIsEditable(C->Check == ckSlide))
        return false;
      break;
    case ckEditable:
      if (!FRooms->View().IsEditableImageShown()) {
        ShowCannotProcessMessage();
        return false;
      }
      break;
    }
    // Gets here only after the checks have passed; FRooms was tested above, so it can be passed as
    // a reference.
    C->Run(*this, *FRooms);
  } catch (...) {
  }
  return true;
}

// ---- Quick resize

void TFullScreenWindow::Left_FastResizeClick() {
  if (QLabel *L = FunctionLabel(QStringLiteral("Quick Resize / Resample"))) {
    QPalette P = L->palette();
    P.setColor(QPalette::WindowText, QColor(55, 55, 55));
    L->setPalette(P);
  }
  const QPoint At = QCursor::pos();
  // When PopupMenuRunner is set it receives the menu and the position in place of QMenu::popup.
  if (PopupMenuRunner)
    PopupMenuRunner(FastResizeMenu, At);
  else
    FastResizeMenu->popup(At);
}

// Reads "W x H": the number before the first "x" and up to ten characters after it; -1 when
// a part is no number.
static void ReadSizeCaption(const QString &Caption, int &W, int &H) {
  const int X = Caption.indexOf(u'x');
  bool Ok = false;
  W = Caption.left(X).trimmed().toInt(&Ok);
  if (!Ok)
    W = -1;
  H = Caption.mid(X + 1, 10).trimmed().toInt(&Ok);
  if (!Ok)
    H = -1;
}

// Refreshes the menu before it appears: the last used caption, the size seen on screen, and the
// sizes turned to the image's orientation.
void TFullScreenWindow::FastResizeMenuPopup() {
  if (!FRooms)
    return;
  TFrameRooms &F = *FRooms;
  // Filled in before the loop below, so a last used size is turned along with the fixed ones.
  LastFastResizeItem->setText(F.App().Settings().LastUsedFastResizeCaption.str());
  // The full size is preferred; each side falls back to the info size when its full value is not
  // above zero.
  const int IW = F.View().GetFullWidth() > 0 ? F.View().GetFullWidth() : F.View().GetInfoWidth(), IH = F.View().GetFullHeight() > 0 ? F.View().GetFullHeight() : F.View().GetInfoHeight();
  const QSize Seen = F.Full().SizeOnScreen();
  AsseenonScreen1->setText(
      QStringLiteral("%1 (%2 x %3)").arg(AsseenonScreen1->toolTip()).arg(Seen.width()).arg(Seen.height()));
  if (IW <= 0 || IH <= 0)
    return; // nothing shown: nothing is turned
  for (QAction *A : FastResizeMenu->actions()) {
    // Percentages have no "x" and are skipped. The as-seen item is left out because its size
    // already comes from the image.
    if (A == AsseenonScreen1 || A->isSeparator() || !A->text().contains(u'x'))
      continue;
    int W = 0, H = 0;
    ReadSizeCaption(A->text(), W, H);
    if (W <= 0 || H <= 0)
      continue;
    // For a 600 x 800 image "800 x 600" becomes "600 x 800". The rewritten text is read again at
    // the next opening, so a landscape image turns it back. A square image counts as landscape.
    if ((IW >= IH && W < H) || (IW < IH && W >= H))
      A->setText(QStringLiteral("%1 x %2").arg(H).arg(W));
  }
}

void TFullScreenWindow::ScreenSize1Click(QAction *Item) {
  if (!FRooms || !Item)
    return;
  // Stored before the resize because FastResize may replace it with the size it worked out: "50%"
  // of an 800 x 600 image ends up as a 400 x 300 caption. Storing it afterwards would bring the
  // percentage back.
  FRooms->App().Settings().LastUsedFastResizeCaption = AnsiString(Item->text());
  FRooms->Full().FastResize(Item->text());
}

void TFullScreenWindow::AsseenonScreen1Click() {
  if (FRooms)
    FRooms->Full().ResizeToView();
}

// ---- External programs

void TFullScreenWindow::Left_EditWithClick() {
  if (QLabel *L = FunctionLabel(QStringLiteral("Edit with External Program"))) {
    QPalette P = L->palette();
    P.setColor(QPalette::WindowText, QColor(55, 55, 55));
    L->setPalette(P);
  }
  const QPoint At = QCursor::pos();
  if (PopupMenuRunner)
    PopupMenuRunner(EditWithMenu, At);
  else
    EditWithMenu->popup(At);
}

// Brings the program items up to date, and skips the rebuild when the number of items fits and
// each program has an image index above 0.
void TFullScreenWindow::EditWithMenuPopup() {
  if (!FRooms || !FRooms->Form().OwnerWindow())
    return;
  // A reference to the main window's own list, so an ImageIndex found below is kept for later
  // openings.
  std::vector<TExProgram> &Programs = FRooms->Form().OwnerWindow()->ExPrograms();
  const int Count = static_cast<int>(Programs.size());
  const bool NoIcon = std::any_of(Programs.begin(), Programs.end(), [](const TExProgram &P) { return P.ImageIndex <= 0; });
  // The 2 stands for the separator and Add/Remove Programs: three programs make five actions.
  if (EditWithMenu->actions().size() == Count + 2 && !NoIcon)
    return;
  // actions() returns a list of its own, so deleting an action, which also takes it out of the
  // menu, does not disturb the loop. The last two entries are kept.
  const QList<QAction *> Items = EditWithMenu->actions();
  for (int I = 0; I < Items.size() - 2; ++I)
    delete Items[I];
  // Goes backwards because each item is inserted ahead of the current first one: inserting 2, 1, 0
  // gives the order 0, 1, 2 above the separator.
  for (int I = Count - 1; I >= 0; --I) {
    TExProgram &P = Programs[I];
    QAction *First = EditWithMenu->actions().value(0);
    auto *A = new QAction(P.DisplayName, EditWithMenu);
    // The item carries its place in the program list, and the triggered handler passes the whole
    // action on.
    A->setData(I);
    // The first program shows E, the next eight show Alt+2 to Alt+9, and later ones show no key.
    if (I == 0)
      A->setShortcut(QKeySequence(QStringLiteral("E")));
    else if (I <= 8)
      A->setShortcut(QKeySequence(QStringLiteral("Alt+%1").arg(I + 1)));
    A->setShortcutContext(Qt::WidgetShortcut);
    // An icon is looked up only while the index is negative. The drive test comes first, so the
    // file check is not made for paths that fail it.
    if (P.ImageIndex < 0 && IsLocalDrivePath(P.Location) && QFileInfo::exists(P.Location)) {
      FRooms->W().MenuImageList << TSettingsWindow::FileIcon(P.Location);
      // The icon was just appended, so its index is the new size less one. Storing it in the
      // program saves a second lookup at the next rebuild.
      P.ImageIndex = FRooms->W().MenuImageList.size() - 1;
    }
    // The upper bound covers an index the icon list does not reach; the item then simply has no
    // icon.
    if (P.ImageIndex >= 0 && P.ImageIndex < FRooms->W().MenuImageList.size())
      A->setIcon(FRooms->W().MenuImageList.at(P.ImageIndex));
    connect(A, &QAction::triggered, this, [this, A] { FRooms->Files().EXProgramMenuClick2(A); });
    EditWithMenu->insertAction(First, A);
  }
}

void TFullScreenWindow::AddRemovePrograms1Click() {
  if (FRooms)
    FRooms->Form().Context_AddRemoveProgramsClick();
}
