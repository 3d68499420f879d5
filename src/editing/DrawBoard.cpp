// The draw board's window: its controls and their layout, showing, closing and the caption.

#include "editing/DrawBoard.h"

#include <cmath>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/FormPlacement.h"
#include "app/MainWin.h"
#include "settings/StringCollection10.h"
#include "app/AppServices.h"
#include "viewer/ViewerDocument.h"
#include "controls/ImgMView.h"
#include "controls/ImgVect.h"
#include "editing/TextBoardSettings.h"
#include "editing/TextOptionsWin.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
#include "platform/ColorSelectPanel.h"
#include "platform/OpacitySlider.h"
#include "platform/WindowPlacement.h"
#include "platform/base/AnsiString.h"

namespace {

// Picks the glyph ToolIcon draws. The values go no further than the Tool calls in BuildControls,
// so their order is free, but a new value needs its own case in ToolIcon or its button stays
// blank.
enum TIcon {
  icSelect, icText, icCallout, icLine, icPencil, icRect1, icRect2, icEllipse1, icEllipse2, icLMarker, icMarker,
  icWatermark, icDelete, icActual, icFit
};

// The tool buttons' glyphs, drawn so that they follow no icon theme.
QIcon ToolIcon(int Kind) {
  // A 24 by 24 transparent canvas, the same size as the buttons' icon size, so the coordinates
  // below are plain pixels. The Ink pen set here is the starting pen; a case that wants another
  // colour or width sets its own.
  QPixmap P(24, 24);
  P.fill(Qt::transparent);
  QPainter G(&P);
  G.setRenderHint(QPainter::Antialiasing);
  const QColor Ink(40, 40, 40), Red(200, 30, 30), Yellow(250, 220, 40, 200);
  G.setPen(QPen(Ink, 1.6));
  switch (Kind) {
  case icSelect: {
    QPainterPath A;
    A.moveTo(7, 3);
    A.lineTo(7, 19);
    A.lineTo(11, 15);
    A.lineTo(14, 21);
    A.lineTo(16, 20);
    A.lineTo(13, 14);
    A.lineTo(18, 14);
    A.closeSubpath();
    G.setBrush(Qt::white);
    G.drawPath(A);
    break;
  }
  case icText: {
    QFont F(QStringLiteral("Serif"));
    F.setPixelSize(19);
    F.setBold(true);
    G.setFont(F);
    G.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("T"));
    break;
  }
  case icCallout: {
    G.setBrush(Qt::white);
    QPainterPath B;
    B.addRoundedRect(QRectF(2.5, 3.5, 19, 12), 4, 4);
    QPainterPath T;
    T.moveTo(6, 14);
    T.lineTo(5, 21);
    T.lineTo(11, 14);
    // The tail starts at y 14, inside the balloon, which reaches down to 15.5. Uniting the two
    // paths gives one outline around both; drawn apart, the balloon's lower edge would cut across
    // the tail.
    G.drawPath(B.united(T));
    break;
  }
  case icLine:
    G.setPen(QPen(Red, 2));
    // The shaft stops at (18, 6), inside the arrow head and short of its tip at (20, 4), so that
    // the 2 pixel pen does not blunt the point.
    G.drawLine(4, 20, 18, 6);
    G.setBrush(Red);
    G.drawPolygon(QPolygonF({QPointF(20, 4), QPointF(13, 7), QPointF(17, 11)}));
    break;
  case icPencil: {
    G.setPen(QPen(Red, 2));
    QPainterPath S;
    S.moveTo(3, 17);
    S.cubicTo(8, 4, 12, 22, 21, 7);
    G.drawPath(S);
    break;
  }
  case icRect1:
    G.setPen(QPen(Red, 2));
    G.drawRect(QRectF(4, 6, 16, 12));
    break;
  case icRect2:
    G.setBrush(Qt::white);
    G.setPen(QPen(Red, 2));
    G.drawRect(QRectF(4, 6, 16, 12));
    // The fill is inset to meet the border. The 2 pixel pen centred on x 4 covers 3 to 5, and the
    // fill runs from 5 to 19, where the right border begins; vertically it runs from 7 to 17 in
    // the same way.
    G.fillRect(QRectF(5, 7, 14, 10), QColor(250, 190, 190));
    break;
  case icEllipse1:
    G.setPen(QPen(Red, 2));
    G.drawEllipse(QRectF(3, 6, 18, 12));
    break;
  case icEllipse2:
    G.setPen(QPen(Red, 2));
    G.setBrush(QColor(250, 190, 190));
    G.drawEllipse(QRectF(3, 6, 18, 12));
    break;
  case icLMarker:
    G.setPen(QPen(Yellow, 6, Qt::SolidLine, Qt::RoundCap));
    G.drawLine(4, 15, 20, 9);
    break;
  case icMarker:
    // Yellow has an alpha of 200, so the bar stays slightly see-through; the dark line is drawn
    // after it and therefore lies on top.
    G.fillRect(QRectF(3, 7, 18, 10), Yellow);
    G.setPen(QPen(Ink, 1));
    G.drawLine(5, 12, 19, 12);
    break;
  case icWatermark:
    G.setPen(QPen(Ink, 1.2));
    G.setBrush(QColor(210, 230, 250));
    G.drawRect(QRectF(3.5, 5.5, 17, 13));
    G.setBrush(QColor(90, 150, 90));
    G.drawPolygon(QPolygonF({QPointF(5, 17), QPointF(10, 10), QPointF(14, 15), QPointF(16, 12), QPointF(19, 17)}));
    break;
  case icDelete:
    G.setPen(QPen(Red, 2.4, Qt::SolidLine, Qt::RoundCap));
    G.drawLine(6, 6, 18, 18);
    G.drawLine(18, 6, 6, 18);
    break;
  case icActual: {
    QFont F;
    F.setPixelSize(10);
    F.setBold(true);
    G.setFont(F);
    G.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("1:1"));
    break;
  }
  case icFit:
    G.drawRect(QRectF(3.5, 5.5, 17, 13));
    G.drawLine(7, 12, 17, 12);
    G.drawLine(7, 12, 9, 10);
    G.drawLine(7, 12, 9, 14);
    G.drawLine(17, 12, 15, 10);
    G.drawLine(17, 12, 15, 14);
    break;
  default: break;
  }
  return QIcon(P);
}

// Page captions, in page order.
const char *const PageCaptions[] = {
    "Ready",
    "Text (Tip: Double click on a Text object to edit its content)",
    "Pencil (Tip: Hold Ctrl key down to draw horizontal line)",
    "Straight Line",
    "Rectangle (Border only)",
    "Rectangle",
    "Ellipse (Border only)",
    "Ellipse",
    "Rectangle Highlighter",
    "Watermark",
    "Line Highlighter (Tip: Hold Ctrl key down to draw horizontal line)",
    "Callout (Tip: Place the Callout and double click on it to bring the Text field in front for editing. This Text "
    "field can be moved freely)"};

// What each page holds, by the controls' names.
struct TPageDef {
  // A null name means that the page lacks that control, and BuildPages skips it. Trans, Shadow and
  // ShadowButton are used without such a test, so each page except pgReady must name them.
  const char *Pen, *PenLabel;
  const char *Brush, *BrushLabel;
  const char *Weight, *WeightLabel;
  // The range of the width box. Pages with a background colour start at 0, so their border can be
  // turned off; pages that draw with the pen alone start at 1. Pages without a width box hold 0,
  // 0, which is not read.
  int WeightMin, WeightMax;
  const char *Trans, *Shadow, *ShadowButton;
  const char *Option, *OptionText;
};
// Indexed by TPage, like PageCaptions, so the rows of both tables must follow the order of that
// enum. The names become the controls' object names.
const TPageDef PageDefs[] = {
    {},
    {"TextBorderColor", "Border Color", "TextBackgroundColor", "Background Color", "TextWeight", "Border:", 0, 60,
     "TextTrans", "TextShadow", "BntTextShadowSettings", "TextRoundCorner", "Round Corners"},
    {"FreeHandColor", "Color:", nullptr, nullptr, "FreeHandWeight", " Width:", 1, 60, "FreeHandTrans",
     "FreeHandShadow", "BntFreehandShadowSettings", nullptr, nullptr},
    {"SLineColor", "Color:", nullptr, nullptr, "SLineWeight", "Width:", 1, 60, "SLineTrans", "SLineShadow",
     "BntSLineShadowSettings", "SLineArrow", "Arrow"},
    {"RectColor", "Color:", nullptr, nullptr, "RectWeight", "Width:", 1, 60, "RectTrans", "RectShadow",
     "BntRectShadowSettings", "RectRoundCorner", "Round Corners"},
    {"Rect2FColor", "Border:", "Rect2BColor", "Background:", "Rect2Weight", "Width:", 0, 60, "Rect2Trans",
     "Rect2Shadow", "BntRect2ShadowSettings", "Rect2RoundCorner", "Round Corners"},
    {"EllipseColor", "Color:", nullptr, nullptr, "EllipseWeight", "Width:", 1, 60, "EllipseTrans", "EllipseShadow",
     "BntEllipseShadowSettings", nullptr, nullptr},
    {"Ellipse2FColor", "Border:", "Ellipse2BColor", "Background:", "Ellipse2Weight", "Width:", 0, 60,
     "Ellipse2Trans", "Ellipse2Shadow", "BntEllipse2ShadowSettings", nullptr, nullptr},
    {nullptr, nullptr, "MarkerColor", "Highlight Color", nullptr, nullptr, 0, 0, "MarkerTrans", "MarkerShadow",
     "BntMarkerShadowSettings", "MarkerBlur", "Blur"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, "WatermarkTrans", "WatermarkShadow",
     "BntWatermarkShadowSettings", "WatermarkBackground", "Background"},
    {"FreeHand2Color", "Color:", nullptr, nullptr, "FreeHand2Weight", "Width:", 1, 60, "FreeHand2Trans",
     "FreeHand2Shadow", "BntFreehand2ShadowSettings", "Freehand2Blur", "Blur"},
    {"CalloutFColor", "Border:", "CalloutBColor", "Background:", "CalloutWeight", "Border:", 0, 10, "CalloutTrans",
     "CalloutShadow", "BntCalloutShadowSettings", nullptr, nullptr},
};
// Stops the build when a page is added to TPage without a row here; PageCaptions needs its new
// entry in the same place.
static_assert(std::size(PageDefs) == TDrawBoard::pgCount);

QLabel *Label(QWidget *Parent, const QString &Name, const char *Text) {
  auto *L = new QLabel(QString::fromUtf8(Text), Parent);
  L->setObjectName(Name);
  return L;
}

// True for a monitor up to 800 pixels wide, counting the whole screen and not just the area free
// of panels. Without a known screen the answer is false and the wide layout is used.
bool SmallMonitorWidth() {
  QScreen *S = MainFormScreen();
  return S && S->geometry().width() <= 800;
}

// The same test for the height, with 600 as the limit; it only shortens the gap above the tool
// column from 40 to 10 pixels.
bool SmallMonitorHeight() {
  QScreen *S = MainFormScreen();
  return S && S->geometry().height() <= 600;
}

} // namespace

// The order matters: the controls are built first, then translated, then filled from the settings,
// and only then bound to their handlers. Filling the spin boxes and sliders after BindEvents would
// run the handlers as if the user had changed each value.
TDrawBoard::TDrawBoard(TAppServices *App, TMainWin *Owner) : QDialog(Owner), FApp(App), FOwner(Owner) {
  setObjectName(QStringLiteral("DrawBoard"));
  setWindowTitle(QStringLiteral("Draw Board"));
  MyStringCollection = new TMyStringCollection10(this);
  MyStringCollection->SetName(QStringLiteral("MyStringCollection"));
  MyStringCollection->setProperty("S01", QVariant::fromValue(AnsiString(QStringLiteral("Exit and discard the changes?"))));
  MyStringCollection->setProperty("S02", QVariant::fromValue(AnsiString(QStringLiteral("Merging image with objects ..."))));
  MyStringCollection->setProperty(
      "S03", QVariant::fromValue(AnsiString(QStringLiteral("The draw board settings could not be read; the defaults are used."))));
  BuildControls();
  if (FOwner)
    FOwner->ApplyLanguage(this);
  // Read after ApplyLanguage, so that a title set there is the one BuildCaption puts in front of
  // the file name.
  FBaseCaption = windowTitle();

  // Four fifths of the main window's monitor, centred; opened maximised.
  const bool FullScreen = FApp && FApp->Viewer().IsFullScreen();
  // Over full screen a dialog of that window, which the window manager keeps above it.
  Qt::WindowFlags Flags = (FullScreen ? Qt::Dialog : Qt::Window) | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint;
  // Over a full screen viewer the button is left out, though the board is still opened maximised
  // below.
  if (!FullScreen)
    Flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(Flags);
  if (QScreen *S = MainFormScreen()) {
    const QRect M = S->availableGeometry();
    // This is the size the window returns to when it is no longer maximised. With 1920 by 1040
    // pixels available it is 1536 by 832. Without a screen the placement is skipped.
    PlaceSharedForm(this, int(std::lround(M.width() * 0.8)), int(std::lround(M.height() * 0.8)));
  }
  setWindowState(windowState() | Qt::WindowMaximized);

  // The layer.
  ImgV->ObjAutoUndo = false;
  ImgV->Proc()->SetAutoUndo(false);
  ImgV->Proc()->SetUndoLimit(0);
  ImgV->MaxSelectionDistance = 10;
  ImgV->GripSize = 3;
  ImgV->EditNewText = true;
  ImgV->RangeSelection = false;
  // Matches BntSelect, which BuildControls leaves checked, so the button and the mouse mode agree
  // from the start.
  ImgV->SetObjectMouseMode(vmSelect);
  ImgV->SetCursorNumber(0);
  ImgV->SetBitmapResampleFilter(rfLinear);
  // Handle -1 is the template from which new objects take their settings, not an object in the
  // drawing. These shadow values are set before SettingsToControls runs.
  if (TPxVSoftShadow *S = ImgV->GetObjectSoftShadow(-1)) {
    S->OffsetX = S->OffsetY = 5;
    S->Radius = 4;
  }
  ImgV->SetAlphaRendering(true);

  TextOptions = new TTextOptionsWin(FOwner, this);
  TextOptions->View = ImgV;
  TextOptions->hide();
  SettingsToControls();
  // The newest branch of the Windows versions: always anti-aliased.
  ChkAntialias->setChecked(true);
  // Set by hand because setChecked does not emit clicked, the signal that ChkAntialiasClick is
  // bound to.
  ImgV->SetObjAntialias(true);

  ShowPage(pgReady);
  BindEvents();

  Timer1 = new QTimer(this);
  // The tool page is polled four times a second. The timer runs from construction until FormClose
  // stops it.
  Timer1->setInterval(250);
  connect(Timer1, &QTimer::timeout, this, [this] { UpdateToolPage(); });
  Timer1->start();
  LoadLastObjects = new QTimer(this);
  // Only prepared here; FormShow starts it, and only when a kept stream was handed over.
  LoadLastObjects->setSingleShot(true);
  connect(LoadLastObjects, &QTimer::timeout, this, [this] { LoadLastObjectsTimer(); });
}

// The body runs before the base class destroys the board's children, so the ImgV that TextOptions
// points to still exists while that window is hidden and deleted.
TDrawBoard::~TDrawBoard() {
  if (TextOptions) {
    TextOptions->hide();
    delete TextOptions;
  }
}

void TDrawBoard::BuildControls() {
  ImgV = new TImgVect(this);
  ImgV->setObjectName(QStringLiteral("ImgV"));
  ImgV->SetBackground(0xC0C0C0);
  ImgV->setMinimumSize(200, 150);

  FTools = new QButtonGroup(this);
  // Creates one button and stores it in the member passed by reference. With Group true it is
  // checkable and joins FTools, which is exclusive by default, so checking one tool releases the
  // previous one.
  const auto Tool = [this](QToolButton *&B, const char *Name, const char *Hint, int Icon, bool Group) {
    B = new QToolButton(this);
    B->setObjectName(QLatin1String(Name));
    B->setToolTip(QString::fromLatin1(Hint));
    B->setIcon(ToolIcon(Icon));
    B->setIconSize(QSize(24, 24));
    B->setFixedSize(32, 32);
    B->setAutoRaise(true);
    B->setCheckable(Group);
    if (Group)
      FTools->addButton(B);
  };
  Tool(BntSelect, "BntSelect", "Select Object", icSelect, true);
  Tool(BntText, "BntText", "Text", icText, true);
  Tool(BntCallout, "BntCallout", "Callout", icCallout, true);
  Tool(BntLine, "BntLine", "Straight Line", icLine, true);
  Tool(BntPolyline, "BntPolyline", "Pencil", icPencil, true);
  Tool(BntRectangle1, "BntRectangle1", "Rectangle (Border only)", icRect1, true);
  Tool(BntRectangle2, "BntRectangle2", "Rectangle", icRect2, true);
  Tool(BntEllipse1, "BntEllipse1", "Ellipse (Border only)", icEllipse1, true);
  Tool(BntEllipse2, "BntEllipse2", "Ellipse", icEllipse2, true);
  Tool(BntLMarker, "BntLMarker", "Line Highlighter", icLMarker, true);
  Tool(BntMarker, "BntMarker", "Rectangle Highlighter", icMarker, true);
  Tool(BntWatermark, "BntWatermark", "Watermark Image", icWatermark, true);
  BntSelect->setChecked(true);
  // Delete stays outside the tool group: pressing it is a single action and leaves the current
  // tool checked.
  Tool(BntDelete, "BntDelete", "Delete Object", icDelete, false);
  Tool(BntOriginalSize, "BntOriginalSize", "Actual Size", icActual, false);
  Tool(BntFit, "BntFit", "Fit", icFit, false);
  // The two zoom buttons get an exclusive group of their own, so that choosing a zoom does not
  // release the current tool.
  auto *Zoom = new QButtonGroup(this);
  for (QToolButton *B : {BntOriginalSize, BntFit}) {
    B->setCheckable(true);
    Zoom->addButton(B);
  }
  BntOriginalSize->setChecked(true);
  CreateOkCancelButtons(this, BntOK, BntCancel, 90);
  BntOK->setDefault(false);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
  // one of them. keyPressEvent drops Enter as well.
  BntOK->setAutoDefault(false);
  BntCancel->setAutoDefault(false);
  ChkAntialias = new QCheckBox(QStringLiteral("Anti-alias"), this);
  ChkAntialias->setObjectName(QStringLiteral("ChkAntialias"));
  ChkAntialias->hide();

  ObjectMenu = new QMenu(this);
  ObjectMenu->setObjectName(QStringLiteral("ObjectMenu"));
  const auto Item = [this](QAction *&A, const char *Name, const char *Text) {
    A = ObjectMenu->addAction(QString::fromLatin1(Text));
    A->setObjectName(QLatin1String(Name));
  };
  Item(EditText1, "EditText1", "Edit Text");
  ObjectMenu->addSeparator();
  Item(BringtoFront1, "BringtoFront1", "Bring to Front");
  Item(SendtoBack1, "SendtoBack1", "Send to Back");
  ObjectMenu->addSeparator();
  Item(Delete1, "Delete1", "Delete");
  Delete1->setShortcut(QKeySequence(Qt::Key_Delete));

  // Has to come before the layout below, which takes PageControl.
  BuildPages();

  // The tool column at the left; the view with the page panel under it; OK and Cancel at the
  // bottom right. A low monitor moves the column up.
  auto *Column = new QVBoxLayout;
  Column->setSpacing(1);
  Column->addSpacing(SmallMonitorHeight() ? 10 : 40);
  for (QToolButton *B : {BntSelect, BntText, BntCallout, BntLine, BntPolyline, BntRectangle1, BntRectangle2,
                         BntEllipse1, BntEllipse2, BntLMarker, BntMarker, BntWatermark})
    Column->addWidget(B);
  Column->addSpacing(10);
  Column->addWidget(BntDelete);
  Column->addSpacing(10);
  Column->addWidget(BntOriginalSize);
  Column->addWidget(BntFit);
  Column->addStretch(1);
  auto *Buttons = new QVBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(BntOK);
  Buttons->addWidget(BntCancel);
  auto *Bottom = new QHBoxLayout;
  Bottom->setSpacing(12);
  Bottom->addWidget(PageControl, 1);
  Bottom->addLayout(Buttons);
  auto *Right = new QVBoxLayout;
  Right->setSpacing(2);
  // The view has the only stretch in this column, so it takes all the height that the fixed page
  // panel and the buttons leave.
  Right->addWidget(ImgV, 1);
  Right->addLayout(Bottom);
  auto *Main = new QHBoxLayout(this);
  Main->setContentsMargins(4, 4, 8, 8);
  Main->setSpacing(4);
  Main->addLayout(Column);
  Main->addLayout(Right, 1);
}

void TDrawBoard::BuildPages() {
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("Pages"));
  PageControl->setDocumentMode(true);
  // Read once while building; the arrangement does not follow a later move to another monitor.
  const bool SecondRow = SmallMonitorWidth();
  for (int I = 0; I < pgCount; ++I) {
    TPageControls &C = Pages[size_t(I)];
    C.Page = new QWidget(PageControl);
    C.Page->setObjectName(QStringLiteral("Page%1").arg(I));
    C.Grid = new QGridLayout(C.Page);
    C.Grid->setContentsMargins(10, 8, 10, 8);
    C.Grid->setHorizontalSpacing(8);
    C.Grid->setVerticalSpacing(6);
    PageControl->addTab(C.Page, QString::fromUtf8(PageCaptions[I]));
    if (I == pgReady) {
      auto *Tip = Label(C.Page, QStringLiteral("TipLabel"),
                        "This tool allows you to add Text, Lines, Rectangles, Ellipses, Highlighted areas and "
                        "Watermark(s) to the image");
      Tip->setWordWrap(true);
      C.Grid->addWidget(Tip, 0, 0);
      // The Ready page holds only the tip. Its other pointers in Pages stay null, which is why
      // BindEvents starts at pgText.
      continue;
    }
    const TPageDef &D = PageDefs[I];
    int Col = 0;
    // Puts a control into the next free column of the top row, so the order of the calls below is
    // the order from left to right.
    const auto Add = [&](QWidget *W, int Row = 0) {
      C.Grid->addWidget(W, Row, Row == 0 ? Col++ : C.Grid->columnCount());
    };
    if (I == pgCallout) {
      CalloutList = new TImgMView(C.Page);
      CalloutList->setObjectName(QStringLiteral("CalloutList"));
      CalloutList->SetGridWidth(0);
      CalloutList->ThumbWidth = 56;
      CalloutList->ThumbHeight = 42;
      CalloutList->UpperGap = 2;
      CalloutList->BottomGap = 2;
      CalloutList->HorizBorder = 4;
      CalloutList->VertBorder = 2;
      CalloutList->ShowFileNames = false;
      CalloutList->SelectionColor = Qt::red;
      CalloutList->SelectionWidth = 2;
      CalloutList->Background = Qt::white;
      CalloutList->ThumbnailsBackground = Qt::white;
      CalloutList->LayoutChanged();
      // The height is 56 pixels for one row of thumbnails with its margins, plus the scroll bar.
      // The 42 repeats ThumbHeight, so the two have to be changed together.
      CalloutList->setFixedHeight(42 + 2 * 2 + 4 + 4 + 2 + CalloutList->horizontalScrollBar()->sizeHint().height());
      // Lets eventFilter give the strip the focus on hover and turn the wheel into sideways
      // scrolling.
      CalloutList->installEventFilter(this);
      C.Grid->addWidget(CalloutList, 0, Col++, 2, 1);
      C.Grid->setColumnStretch(0, 1);
    }
    if (I == pgText) {
      ChkTextBackground = new QCheckBox(QStringLiteral("Background"), C.Page);
      ChkTextBackground->setObjectName(QStringLiteral("ChkTextBackground"));
      Add(ChkTextBackground);
    }
    // Adds a label and a colour panel side by side and returns the panel for Pages. The label's
    // object name is the panel's name with "Label" appended.
    const auto Panel = [&](const char *Name, const char *Text) {
      Add(Label(C.Page, QLatin1String(Name) + QStringLiteral("Label"), Text));
      auto *P = new TColorSelectPanel(C.Page);
      P->setObjectName(QLatin1String(Name));
      P->setToolTip(QString::fromUtf8(Text));
      Add(P);
      return P;
    };
    if (D.Pen)
      C.PenColor = Panel(D.Pen, D.PenLabel);
    if (D.Brush)
      C.BrushColor = Panel(D.Brush, D.BrushLabel);
    if (D.Weight) {
      Add(Label(C.Page, QLatin1String(D.Weight) + QStringLiteral("Label"), D.WeightLabel));
      C.Weight = new QSpinBox(C.Page);
      C.Weight->setObjectName(QLatin1String(D.Weight));
      C.Weight->setRange(D.WeightMin, D.WeightMax);
      Add(C.Weight);
    }
    if (D.Option) {
      C.Option = new QCheckBox(QString::fromLatin1(D.OptionText), C.Page);
      C.Option->setObjectName(QLatin1String(D.Option));
      Add(C.Option);
    }
    if (I == pgText) {
      TextSpaceLabel = Label(C.Page, QStringLiteral("TextSpaceLabel"), "Line Space:");
      TextSpace = new QSpinBox(C.Page);
      TextSpace->setObjectName(QStringLiteral("TextSpace"));
      TextSpace->setRange(0, 60);
      Add(TextSpaceLabel);
      Add(TextSpace);
      // On a narrow monitor the line space controls are created but hidden, so code that uses
      // TextSpace still finds it.
      if (SecondRow) {
        TextSpaceLabel->hide();
        TextSpace->hide();
      }
    }
    // Opacity and shadow: a second row on a narrow monitor for the pages that are full.
    const bool Below = SecondRow && (I == pgText || I == pgLine || I == pgRect || I == pgRect2 || I == pgLMarker);
    // Row and first column of the opacity and shadow controls. The line page has filled columns 0
    // to 4 by now, so on a wide monitor they go on in row 0 at columns 5 to 8; on a narrow one
    // they take row 1, columns 0 to 3.
    int Row = Below ? 1 : 0, RowCol = Below ? 0 : Col;
    const auto Put = [&](QWidget *W) { C.Grid->addWidget(W, Row, RowCol++); };
    Put(Label(C.Page, QLatin1String(D.Trans) + QStringLiteral("Label"), "Opacity:"));
    C.Trans = new TOpacitySlider(C.Page);
    C.Trans->setObjectName(QLatin1String(D.Trans));
    C.Trans->setMinimumWidth(100);
    Put(C.Trans);
    C.Shadow = new QCheckBox(QStringLiteral("Drop Shadow"), C.Page);
    C.Shadow->setObjectName(QLatin1String(D.Shadow));
    Put(C.Shadow);
    C.ShadowSettings = new QToolButton(C.Page);
    C.ShadowSettings->setObjectName(QLatin1String(D.ShadowButton));
    C.ShadowSettings->setText(QStringLiteral("..."));
    C.ShadowSettings->setToolTip(QStringLiteral("Drop Shadow"));
    Put(C.ShadowSettings);
    if (!Below)
      Col = RowCol;
    if (I != pgCallout)
      C.Grid->setColumnStretch(std::max(Col, RowCol), 1);
  }
  // One height for all pages, so the view above does not change size when the page changes.
  PageControl->setFixedHeight(PageControl->tabBar()->sizeHint().height() + 78);
}

void TDrawBoard::BindEvents() {
  // Pairs each button with its handler. The loop below binds them through a lambda that drops the
  // checked flag of the clicked signal.
  const std::pair<QToolButton *, void (TDrawBoard::*)()> Tools[] = {
      {BntSelect, &TDrawBoard::BntSelectClick},         {BntText, &TDrawBoard::BntTextClick},
      {BntCallout, &TDrawBoard::BntCalloutClick},       {BntLine, &TDrawBoard::BntLineClick},
      {BntPolyline, &TDrawBoard::BntPolylineClick},     {BntRectangle1, &TDrawBoard::BntRectangle1Click},
      {BntRectangle2, &TDrawBoard::BntRectangle2Click}, {BntEllipse1, &TDrawBoard::BntEllipse1Click},
      {BntEllipse2, &TDrawBoard::BntEllipse2Click},     {BntLMarker, &TDrawBoard::BntLMarkerClick},
      {BntMarker, &TDrawBoard::BntMarkerClick},         {BntWatermark, &TDrawBoard::BntWatermarkClick},
      {BntDelete, &TDrawBoard::BntDeleteClick},         {BntOriginalSize, &TDrawBoard::ZoomToActualSize},
      {BntFit, &TDrawBoard::ZoomToFit}};
  for (const auto &[B, Handler] : Tools)
    connect(B, &QToolButton::clicked, this, [this, H = Handler] { (this->*H)(); });
  connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
  connect(BntCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(ChkAntialias, &QCheckBox::clicked, this, [this] { ChkAntialiasClick(); });
  connect(EditText1, &QAction::triggered, this, [this] { EditText1Click(); });
  connect(BringtoFront1, &QAction::triggered, this, [this] { BringtoFront1Click(); });
  connect(SendtoBack1, &QAction::triggered, this, [this] { SendtoBack1Click(); });
  connect(Delete1, &QAction::triggered, this, [this] { BntDeleteClick(); });

  // The lambdas copy the control pointers and the page number, not the reference C, which ends
  // with each pass of the loop.
  for (int I = pgText; I < pgCount; ++I) {
    TPageControls &C = Pages[size_t(I)];
    if (C.PenColor)
      C.PenColor->OnClick = [this, P = C.PenColor] { PenColorClick(P); };
    if (C.BrushColor)
      C.BrushColor->OnClick = [this, P = C.BrushColor] { BrushColorClick(P); };
    // valueChanged, here and on the opacity slider, also fires when code sets a new value, unlike
    // the clicked signal of the check boxes. Whatever fills these controls from now on reaches the
    // handlers.
    if (C.Weight)
      connect(C.Weight, &QSpinBox::valueChanged, this, [this, W = C.Weight] { PenWidthChange(W); });
    connect(C.Trans, &QSlider::valueChanged, this, [this, S = C.Trans] { TransparencySliderChange(S); });
    connect(C.Shadow, &QCheckBox::clicked, this, [this, B = C.Shadow] { ShadowBoxClick(B); });
    connect(C.ShadowSettings, &QToolButton::clicked, this, [this, I] { BntShadowSettingsClick(I); });
    // The same slot means something different from page to page. The last branch serves the text
    // page and the two rectangle pages, whose option is round corners; a new page with another
    // option needs its own branch.
    if (C.Option) {
      QCheckBox *B = C.Option;
      if (I == pgLine)
        connect(B, &QCheckBox::clicked, this, [this] { SLineArrowClick(); });
      else if (I == pgMarker || I == pgLMarker)
        connect(B, &QCheckBox::clicked, this, [this, B] { MarkerBlurClick(B); });
      else if (I == pgWatermark)
        connect(B, &QCheckBox::clicked, this, [this] { WatermarkBackgroundClick(); });
      else
        connect(B, &QCheckBox::clicked, this, [this, B] { RectRoundCornerClick(B); });
    }
  }
  connect(ChkTextBackground, &QCheckBox::clicked, this, [this] { ChkTextBackgroundClick(); });
  connect(TextSpace, &QSpinBox::valueChanged, this, [this] { TextSpaceChange(); });
  CalloutList->OnImageSelect = [this](TImgMView *, int Index) { CalloutListImageSelect(Index); };

  ImgV->installEventFilter(this);
  ImgV->OnNewObject = [this](QObject *, int H) { ImgVNewObject(H); };
  ImgV->OnSelectObject = [this](QObject *) { ImgVSelectObject(); };
  ImgV->OnObjectDblClick = [this](QObject *, int H) { ImgVObjectDblClick(H); };
  // The view passes the offsets by reference, but the handler takes copies, so it can react to a
  // move or resize without altering it.
  ImgV->OnObjectMoveResize = [this](QObject *, int H, int Grip, int &DX, int &DY) {
    ImgVObjectMoveResize(H, Grip, DX, DY);
  };
  // Each change the view reports marks the drawing as modified; FormShow clears the mark for a
  // fresh showing.
  ImgV->OnVectorialChanged = [this](QObject *) { FModified = true; };
  ImgV->OnKeyDown = [this](QObject *, int &Key, TShiftState Shift) { ImgVKeyDown(Key, Shift); };
  ImgV->OnMouseDown = [this](QObject *, TMouseButton B, TShiftState, int X, int Y) { ImgVMouseDown(B, X, Y); };
  ImgV->OnMouseMove = [this](QObject *, TShiftState S, int X, int Y) { ImgVMouseMove(S, X, Y); };
  ImgV->OnMouseUp = [this](QObject *, TMouseButton B, TShiftState, int X, int Y) { ImgVMouseUp(B, X, Y); };
  // Wheel down moves the view 100 further down and wheel up 100 back; both report the wheel as
  // handled.
  ImgV->OnMouseWheelDown = [this](QObject *, TShiftState, TPoint, bool &Handled) {
    ImgV->SetViewY(ImgV->ViewY() + 100);
    Handled = true;
  };
  ImgV->OnMouseWheelUp = [this](QObject *, TShiftState, TPoint, bool &Handled) {
    ImgV->SetViewY(ImgV->ViewY() - 100);
    Handled = true;
  };
  ImgV->OnActivateTextEdit = [this](QObject *) { ImgVActivateTextEdit(); };
  ImgV->OnDeactivateTextEdit = [this](QObject *) { ImgVDeactivateTextEdit(); };
  ImgV->SetOnTextEditCursorMoved([this](QObject *) { TextOptions->ShowCharInfo(); });
  ImgV->OnTextKeyDown = [this](QObject *, int &, TShiftState) {
    // Waits until the event loop runs again, because the key has not yet acted on the text when
    // this event arrives. With the board as context, the call is dropped if the board is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { TextOptions->ShowCharInfo(); });
  };
}

// Builds the fixed part of the title, for example "Draw Board  -  a.jpg  (4000 x 3000 = 12.00MP)".
// A missing or empty bitmap gives 0 x 0. The product is taken as double because 50000 x 50000
// would not fit an int, and the English locale keeps the decimal point in any language.
void TDrawBoard::BuildCaption() {
  TPxBitmap *B = ImgV->PxBitmap();
  const int W = B && !B->IsEmpty() ? B->GetWidth() : 0, H = B && !B->IsEmpty() ? B->GetHeight() : 0;
  QString Name;
  if (FApp && !FApp->Viewer().GetCurrentFile().isEmpty())
    Name = QFileInfo(FApp->Viewer().GetCurrentFile()).fileName();
  FCaptionText = FBaseCaption + QStringLiteral("  -  ") + Name + QStringLiteral("  (") + QString::number(W) +
                 QStringLiteral(" x ") + QString::number(H) + QStringLiteral(" = ") +
                 QLocale(QLocale::English).toString(double(W) * H / 1000000.0, 'f', 2) + QStringLiteral("MP)  ");
}

void TDrawBoard::UpdateCaption() {
  // Starts from the stored text each time and not from the current title, so the percentages do
  // not pile up. BuildCaption must have run before.
  setWindowTitle(FCaptionText + QStringLiteral("  ") + QString::number(std::lround(ImgV->Zoom())) +
                 QStringLiteral("%"));
}

void TDrawBoard::FormShow() {
  if (FApp)
    FApp->Viewer().ShowProcessingPanel(false);
  BuildCaption();
  UpdateCaption();
  // Centres the view first; the viewer's own position replaces this below when the viewer is full
  // screen or windowed.
  ImgV->SetViewXY((ImgV->ZoomedWidth() - ImgV->ClientWidth()) / 2, (ImgV->ZoomedHeight() - ImgV->ClientHeight()) / 2);
  if (FKeptStream)
    LoadLastObjects->start(50);
  FModified = false;
  // Takes over the place the viewer was showing, converted from its zoom to 100%: a ViewX of 600
  // at 200% becomes 300. The zoom is tested because it is the divisor.
  if (FApp && (FApp->Viewer().IsFullScreen() || FApp->Viewer().IsWindowedViewer()) &&
      FApp->Viewer().GetImg().Zoom() > 0)
    ImgV->SetViewXY(
        int(std::lround(FApp->Viewer().GetImg().ViewX() * 100.0 / FApp->Viewer().GetImg().Zoom())),
        int(std::lround(FApp->Viewer().GetImg().ViewY() * 100.0 / FApp->Viewer().GetImg().Zoom())));
}

void TDrawBoard::showEvent(QShowEvent *Event) {
  QDialog::showEvent(Event);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. Running FormShow for them would clear FModified and move the view while the user is
  // working.
  if (!Event->spontaneous())
    FormShow();
}

// The order matters: the text edit is ended first, the timers are stopped before the view is
// emptied so that neither can run on it afterwards, and the controls are saved before the objects
// go.
void TDrawBoard::FormClose() {
  // A failure while ending the text edit is dropped, so that the rest of the closing, saving the
  // settings included, still takes place.
  try {
    ImgV->EndTextEdit();
  } catch (...) {
  }
  Timer1->stop();
  LoadLastObjects->stop();
  ControlsToSettings();
  TextOptions->hide();
  ImgV->Clear();
}

void TDrawBoard::done(int Result) {
  // OK, Cancel and the window's close button can all lead here. The flag lets FormClose run once,
  // and it runs before the base call hides the dialog and ends its modal loop.
  if (!FClosing) {
    FClosing = true;
    FormClose();
  }
  QDialog::done(Result);
}

void TDrawBoard::closeEvent(QCloseEvent *Event) {
  QDialog::closeEvent(Event);
  // The base handler rejects a visible dialog, which goes through done and sets FClosing, so
  // nothing is left to do here. A close accepted without that path gets its clean-up from this
  // branch.
  if (Event->isAccepted() && !FClosing) {
    FClosing = true;
    FormClose();
  }
}

void TDrawBoard::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape) {
    // Passed to FormKeyDown and not to QDialog, which would reject the dialog at once on Escape.
    FormKeyDown(Qt::Key_Escape);
    return;
  }
  // Enter does not press OK.
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
    return;
  QDialog::keyPressEvent(Event);
}

// Sees events for ImgV and CalloutList before they do; returning true keeps the event from the
// control.
bool TDrawBoard::eventFilter(QObject *Watched, QEvent *Event) {
  // Escape reaches the window before the view, and not while a text is edited.
  if (Watched == ImgV && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape && !ImgV->IsTextEditing()) {
    FormKeyDown(Qt::Key_Escape);
    return true;
  }
  if (Watched == CalloutList) {
    // Hovering gives the strip the keyboard focus, except during a text edit, where it would take
    // the typing away from the text.
    if (Event->type() == QEvent::Enter && !ImgV->IsTextEditing())
      CalloutList->setFocus(Qt::MouseFocusReason);
    if (Event->type() == QEvent::Wheel) {
      // Two thumbnails a step, never below 0.
      const auto *W = static_cast<QWheelEvent *>(Event);
      // With the values set in BuildPages this is 2 * (56 + 2 * 4) = 128 pixels.
      const int Step = 2 * (CalloutList->ThumbWidth + 2 * CalloutList->HorizBorder);
      QScrollBar *Bar = CalloutList->horizontalScrollBar();
      // Rolling down from 300 goes to 428. Rolling back from 100 would give -28 and is held at 0;
      // the scroll bar itself limits the upper end.
      Bar->setValue(std::max(0, Bar->value() + (W->angleDelta().y() < 0 ? Step : -Step)));
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}
