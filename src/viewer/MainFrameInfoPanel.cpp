// The information panel: its controls, the file texts, the deferred refresh, sliding it in and
// out in full screen, toggling the floating properties window, the histogram page, the colour
// count and the shell Properties commands.

#include "browser/MainFrame.h"
#include "editing/Editing.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection99.h"
#include "controls/HistogramBox.h"
#include "formats/jpeg/JPGComment.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/IOParamsVals.h"
#include "platform/FileProperties.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/TextFormat.h"
#include "platform/base/Timer.h"
#include "controls/ExifTexts.h"
#include "viewer/FullScreenWindow.h"
#include "viewer/ImagePropertiesWindow.h"
#include "viewer/MainFrameViewer_p.h"

namespace {

// Builds the information panel once, fills it from the file currently in the view, and moves it
// between two homes: the full-screen image panel and a floating properties window. BuildInfoPanel
// must run before the other panel methods, as it creates the controls they write to. The refresh
// timer updates the labels, while the costlier EXIF grid may only be marked stale and filled when
// the panel is next shown. Properties1Click decides between opening, closing and switching page,
// and the panel's parent widget records where the panel currently lives.
constexpr int InfoPanelWidth = 320;
// Must match the order of the addTab calls in BuildInfoPanel: EXIF is 0, the histogram 1 and the
// comment 2. A page inserted ahead of the histogram needs a new value here.
constexpr int HistogramPageIndex = 1;

// A value label: selectable text, elided by the layout rather than widening the panel.
QLabel *ValueLabel(QWidget *Parent, const char *Name, QLabel *Existing = nullptr) {
  // With Existing given, Parent is not used; such a label is reparented only when the form layout
  // takes it in.
  QLabel *L = Existing ? Existing : new QLabel(Parent);
  L->setObjectName(QLatin1String(Name));
  L->setTextInteractionFlags(Qt::TextSelectableByMouse);
  L->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return L;
}

// A click on a panel's label; the file and folder labels also turn blue while the mouse is over
// them.
class TLabelClick : public QObject {
public:
  // The label is the QObject parent, so the filter is deleted along with it and callers need not
  // keep the pointer that new returns.
  TLabelClick(QWidget *Label, std::function<void()> OnClick, bool Hover)
      : QObject(Label), FLabel(Label), FOnClick(std::move(OnClick)), FHover(Hover) {
    Label->installEventFilter(this);
    if (Hover)
      Label->setCursor(Qt::PointingHandCursor);
  }

protected:
  bool eventFilter(QObject *, QEvent *E) override {
    if (FHover && (E->type() == QEvent::Enter || E->type() == QEvent::Leave))
      FLabel->setStyleSheet(E->type() == QEvent::Enter ? QStringLiteral("color: blue;") : QStringLiteral("color: black;"));
    else if (E->type() == QEvent::MouseButtonRelease && FLabel->isEnabled())
      FOnClick();
    // False passes the event on, so the labels that allow it can still select text with the mouse.
    return false;
  }

private:
  QWidget *FLabel;
  std::function<void()> FOnClick;
  bool FHover;
};

// The JPEG comment segment's text: UTF-8 when it is valid, else Latin-1.
QString CommentOf(const TIOParamsVals &P) {
  // 0xFE is the second byte of the JPEG comment marker. Without such a segment the index is
  // negative and the result is an empty string, so the data is never read at a bad index.
  const int I = P.JPEG_MARKERS.IndexOfType(0xFE);
  if (I < 0)
    return QString();
  // This constructor copies the given number of bytes, so the segment needs no terminating NUL and
  // Raw does not depend on the marker list afterwards.
  const QByteArray Raw(reinterpret_cast<const char *>(P.JPEG_MARKERS.GetMarkerData(I)),
                       P.JPEG_MARKERS.GetMarkerLength(I));
  return CleanNulChars(JpegCommentText(Raw)).trimmed();
}

} // namespace

// Expects ImageInfoPanel, Info_FileName, Info_PrintSize, HistogramPage, HistChannel and
// LBL_OldColors to exist already; they are only laid out here. Calling it a second time would
// create a second set of controls and connections.
void TMainFrame::BuildInfoPanel() {
  const std::pair<int, const char *> Texts[] = {
      {22, "Failed to save the description/comment, the file may be read-only or used by another program.\r\n"
           "*** The new description/comment has been sent to the Clipboard ***"},
      {81, "Page: %1% of %2%"},
      {82, "Double Click to Play Video"},
      {91, "Calculating..."},
      {92, "%1% colors"}};
  // The number becomes a property name padded to two digits, so 22 is stored as S22. The temporary
  // byte array behind constData lives until the end of the whole statement, which is long enough
  // for setProperty.
  for (const auto &[N, Text] : Texts)
    MyStringCollection->setProperty(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(Text)));

  ImageInfoPanel->setFixedWidth(InfoPanelWidth);
  ImageInfoPanel->setAutoFillBackground(true);
  auto *PanelLayout = new QVBoxLayout(ImageInfoPanel);
  PanelLayout->setContentsMargins(4, 4, 4, 4);
  PanelLayout->setSpacing(6);

  // File and attributes.
  auto *Files = new QGroupBox(QStringLiteral("File and Attributes"), ImageInfoPanel);
  FileAndAttributesPanel = Files;
  Files->setObjectName(QStringLiteral("FileAndAttributesPanel"));
  auto *Form = new QFormLayout(Files);
  Form->setContentsMargins(8, 6, 8, 6);
  Form->setHorizontalSpacing(8);
  Form->setVerticalSpacing(3);
  Form->setLabelAlignment(Qt::AlignRight);
  ValueLabel(Files, "Info_FileName", Info_FileName);
  Info_FolderName = ValueLabel(Files, "Info_FolderName");
  Info_Type = ValueLabel(Files, "Info_Type");
  Info_Size = ValueLabel(Files, "Info_Size");
  Info_DateTime = ValueLabel(Files, "Info_DateTime");
  Info_Attributes = ValueLabel(Files, "Info_Attributes");
  ValueLabel(Files, "Info_PrintSize", Info_PrintSize);
  // The print size wraps instead of being cut off, so it trades the ignored width set by
  // ValueLabel for a preferred one. The minimum width of 1 still lets the row squeeze it beside
  // the button.
  Info_PrintSize->setWordWrap(true);
  Info_PrintSize->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  Info_PrintSize->setMinimumWidth(1);
  // These two labels act as links, so selecting text by mouse, which ValueLabel turned on, is
  // switched off again.
  Info_FileName->setTextInteractionFlags(Qt::NoTextInteraction);
  Info_FolderName->setTextInteractionFlags(Qt::NoTextInteraction);
  new TLabelClick(Info_FileName, [this] { Info_FileNameClick(); }, true);
  new TLabelClick(Info_FolderName, [this] { Info_FolderNameClick(); }, true);
  // In full screen a click on the panel gives the keys back to the view.
  for (QWidget *W : {static_cast<QWidget *>(Info_Type), static_cast<QWidget *>(Info_Size),
                     static_cast<QWidget *>(Info_DateTime), static_cast<QWidget *>(Info_Attributes),
                     static_cast<QWidget *>(Files)})
    new TLabelClick(W, [this] { GridClick(); }, false);
  BntSetDPI = new QPushButton(QStringLiteral("DPI..."), Files);
  BntSetDPI->setObjectName(QStringLiteral("BntSetDPI"));
  connect(BntSetDPI, &QPushButton::clicked, this, [this] { FRooms.Editing().SetDPI1Click(); });
  auto *PrintRow = new QHBoxLayout;
  PrintRow->addWidget(Info_PrintSize, 1);
  PrintRow->addWidget(BntSetDPI, 0, Qt::AlignTop);
  Form->addRow(QStringLiteral("File Name:"), Info_FileName);
  Form->addRow(QStringLiteral("Location:"), Info_FolderName);
  Form->addRow(QStringLiteral("Type:"), Info_Type);
  Form->addRow(QStringLiteral("Size:"), Info_Size);
  Form->addRow(QStringLiteral("Date Time:"), Info_DateTime);
  Form->addRow(QStringLiteral("Attributes:"), Info_Attributes);
  Form->addRow(QStringLiteral("Print Size:"), PrintRow);
  PanelLayout->addWidget(Files);

  // The pages: EXIF, histogram (index 1) and the JPEG comment.
  EXIF_IPTC_Page = new QTabWidget(ImageInfoPanel);
  EXIF_IPTC_Page->setObjectName(QStringLiteral("EXIF_IPTC_Page"));
  EXIF_IPTC_Page->setDocumentMode(false);
  PanelLayout->addWidget(EXIF_IPTC_Page, 1);

  // Created without a parent because addTab hands the page to the tab widget, which then owns it.
  auto *ExifPage = new QWidget;
  ExifPage->setObjectName(QStringLiteral("EXIF"));
  auto *ExifLayout = new QVBoxLayout(ExifPage);
  ExifLayout->setContentsMargins(0, 4, 0, 0);
  auto *ExifBox = new QGroupBox(QStringLiteral("EXIF Metadata"), ExifPage);
  EXIFExPanel = ExifBox;
  ExifBox->setObjectName(QStringLiteral("EXIFExPanel"));
  auto *ExifBoxLayout = new QVBoxLayout(ExifBox);
  ExifBoxLayout->setContentsMargins(0, 2, 0, 0);
  Grid = new QTableWidget(exiftexts::RowCount, 2, ExifBox);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  // The row height of 18 appears again in the fixed height of the grid below; change both
  // together.
  Grid->verticalHeader()->setDefaultSectionSize(18);
  Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  QFont GridFont = Grid->font();
  GridFont.setPointSizeF(GridFont.pointSizeF() * 0.9);
  Grid->setFont(GridFont);
  Grid->setColumnWidth(0, 104);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionMode(QAbstractItemView::NoSelection);
  Grid->setFocusPolicy(Qt::NoFocus);
  Grid->setWordWrap(false);
  Grid->setAlternatingRowColors(true);
  // Makes room for all rows at once: if RowCount were 20 and the frame 1 pixel wide, the height
  // would be 20 * 18 + 2 = 362.
  Grid->setFixedHeight(exiftexts::RowCount * 18 + 2 * Grid->frameWidth());
  const QStringList Labels = ExifLabels();
  QFont LabelFont = GridFont;
  // Scales the already reduced grid font, so a 10 point default gives 9 point values and 8.28
  // point labels.
  LabelFont.setPointSizeF(GridFont.pointSizeF() * 0.92);
  // ExifLabels must supply at least RowCount entries, since each row indexes the list directly.
  for (int Row = 0; Row < exiftexts::RowCount; ++Row) {
    auto *Item = new QTableWidgetItem(Labels[Row]);
    Item->setFont(LabelFont);
    // The label column is fixed at 104 pixels and does not wrap, so the tool tip gives the full
    // text of a label that is cut off.
    Item->setToolTip(Labels[Row]);
    Item->setForeground(QColor(90, 90, 90));
    Grid->setItem(Row, 0, Item);
    Grid->setItem(Row, 1, new QTableWidgetItem);
  }
  connect(Grid, &QTableWidget::cellClicked, this, [this] { GridClick(); });
  ExifBoxLayout->addWidget(Grid);
  ExifLayout->addWidget(ExifBox);
  GEPanel = new QWidget(ExifPage);
  GEPanel->setObjectName(QStringLiteral("GEPanel"));
  auto *GELayout = new QHBoxLayout(GEPanel);
  GELayout->setContentsMargins(0, 0, 0, 0);
  BntGE = new QPushButton(QIcon::fromTheme(QStringLiteral("applications-internet")), QStringLiteral("Map"), GEPanel);
  BntGE->setObjectName(QStringLiteral("BntGE"));
  BntGE->setToolTip(QStringLiteral("Show in Google Earth"));
  connect(BntGE, &QPushButton::clicked, this, [this] { BntGEClick(); });
  GELayout->addStretch(1);
  GELayout->addWidget(BntGE);
  GEPanel->hide();
  ExifLayout->addWidget(GEPanel);
  ExifLayout->addStretch(1);
  EXIF_IPTC_Page->addTab(ExifPage, QStringLiteral("EXIF"));

  // The histogram page keeps the controls the viewer made; the box joins when first drawn.
  auto *HistLayout = new QVBoxLayout(HistogramPage);
  HistLayout->setContentsMargins(4, 4, 4, 4);
  auto *HistRow = new QHBoxLayout;
  HistRow->addWidget(HistChannel);
  BntNumOfColors = new QPushButton(QStringLiteral("# of colors"), HistogramPage);
  BntNumOfColors->setObjectName(QStringLiteral("BntNumOfColors"));
  connect(BntNumOfColors, &QPushButton::clicked, this, [this] { BntNumOfColorsClick(); });
  HistRow->addWidget(BntNumOfColors);
  HistRow->addStretch(1);
  HistLayout->addLayout(HistRow);
  HistLayout->addWidget(LBL_OldColors);
  HistLayout->addStretch(1);
  // Passing the combo as a non-null sender makes the handler return the focus to the view in full
  // screen after drawing.
  connect(HistChannel, &QComboBox::currentIndexChanged, this, [this] { EXIF_IPTC_PageChange(HistChannel); });
  EXIF_IPTC_Page->addTab(HistogramPage, QStringLiteral("Histogram"));

  auto *CommentPage = new QWidget;
  CommentPage->setObjectName(QStringLiteral("JPEGComment"));
  auto *CommentLayout = new QVBoxLayout(CommentPage);
  CommentLayout->setContentsMargins(4, 4, 4, 4);
  auto *CommentBox = new QGroupBox(QStringLiteral("JPEG Comment (Press T or Double Click to edit)"), CommentPage);
  auto *CommentBoxLayout = new QVBoxLayout(CommentBox);
  Info_Description = new QPlainTextEdit(CommentBox);
  Info_Description->setObjectName(QStringLiteral("Info_Description"));
  Info_Description->setReadOnly(true);
  Info_Description->setToolTip(QStringLiteral("Double Click to edit"));
  CommentBoxLayout->addWidget(Info_Description);
  CommentLayout->addWidget(CommentBox);
  EXIF_IPTC_Page->addTab(CommentPage, QStringLiteral("JPEG Comment"));
  // Connected only after the tabs are in place, since adding the first tab already emits
  // currentChanged.
  connect(EXIF_IPTC_Page, &QTabWidget::currentChanged, this, [this] { EXIF_IPTC_PageChange(EXIF_IPTC_Page); });
  BindCommentEditing();

  // The scroll-bar item of the viewer's menus, unless a menu made it already.
  ScrollBarinFullScreenMenu = FOwner->findChild<QAction *>(QStringLiteral("ScrollBarinFullScreenMenu"));
  if (!ScrollBarinFullScreenMenu) {
    ScrollBarinFullScreenMenu = new QAction(QStringLiteral("Show Scroll Bars in Full Screen"), this);
    ScrollBarinFullScreenMenu->setObjectName(QStringLiteral("ScrollBarinFullScreenMenu"));
    ScrollBarinFullScreenMenu->setCheckable(true);
  }
  connect(ScrollBarinFullScreenMenu, &QAction::triggered, this, [this] { ScrollBarinFullScreenMenuClick(); });

  Img.OnDrawBackBuffer = [this](QObject *Sender) { ImgDrawBackBuffer(Sender); };
}

bool TMainFrame::FullScreenThumbsShown() const {
  return FFullScreenWindow && FFullScreenWindow->isVisible() && FFullScreenWindow->ThumbnailPanelShown();
}

// Copies the Info fields and the view's I/O parameters into the labels and the status text. An
// exception ends the refresh quietly, leaving the labels already written and the older text in the
// rest.
void TMainFrame::UpdateFileInfoPanel() {
  if (Loading || !FInitialized)
    return;
  try {
    TIOParamsVals *P = Img.IO()->IOParams();
    Info_FolderName->setText(InfoFolder);
    const bool HasFile = !InfoFile.isEmpty();
    // With no file the titles are emptied once; the main window's start-up text stays until a file
    // was shown.
    if (!HasFile && (!OverlayCaption.isEmpty() || !Info_FileName->text().isEmpty())) {
      UpdateImageCaption();
      Info_FileName->clear();
      // InfoFile is empty in this branch, so this clears the text.
      if (FOwner->FileplayingText)
        FOwner->FileplayingText->setText(QFileInfo(InfoFile).fileName());
      // With the caption and the file name label both empty, the test above fails on the next
      // refresh, which is what limits this block to one run.
      OverlayCaption.clear();
    }
    // TLabelClick runs its action only on an enabled label, so disabling these also stops clicks
    // from asking for the properties of no file.
    Info_FileName->setEnabled(HasFile);
    Info_FolderName->setEnabled(HasFile);
    Info_Type->setText(InfoTypeText.isEmpty() ? QStringLiteral("<N/A>") : InfoTypeText);

    // Width is converted to double before multiplying, so a large image cannot overflow int. 4000
    // x 3000 gives 12 megapixels.
    QString Attributes = QStringLiteral("%1 x %2 (%3 MP)")
                             .arg(InfoWidth)
                             .arg(InfoHeight)
                             .arg(FormatThousands2(double(InfoWidth) * InfoHeight / 1000000));
    // The bit depth comes from the file's parameters, so it is shown only while there are no undo
    // steps.
    if (Img.Proc()->UndoCount() == 0) {
      // Samples are capped at three, which leaves out an alpha channel: 4 samples of 8 bits show
      // as 24bit. Three samples of 5 bits make 15, which is shown as 16bit.
      int Depth = std::min(P->SAMPLESPERPIXEL, 3) * P->BITSPERSAMPLE;
      if (Depth == 15)
        Depth = 16;
      Attributes += QStringLiteral("   %1bit").arg(Depth);
    }
    Info_Attributes->setText(P->FILETYPE != 0 ? Attributes : QStringLiteral("N/A"));

    InfoComment = CommentOf(*P);
    Info_Description->setPlainText(InfoComment);
    Info_Description->setEnabled(InfoFileType == 3);

    QString Status;
    // Both bounds are checked before indexing. A type past the end of the names but below 50 adds
    // no type text at all.
    if (InfoFileType >= 0 && InfoFileType < FileTypeNames.size())
      Status += u' ' + FileTypeNames[InfoFileType];
    else if (InfoFileType >= 50)
      Status += QStringLiteral(" VIDEO");
    // A size of zero or less counts as unknown, and then both size and date read N/A.
    if (InfoFileSize > 0) {
      Info_Size->setText(FormatFileSize(InfoFileSize, QStringLiteral(" ")));
      Info_DateTime->setText(InfoDateText);
      // Reads back the size label, so the label has to be set first.
      Status += QStringLiteral("   ") + Info_Size->text() + QStringLiteral("   ") + InfoDateText;
    } else {
      Info_Size->setText(QStringLiteral("N/A"));
      Info_DateTime->setText(QStringLiteral("N/A"));
      Status += QStringLiteral("   ");
    }
    // A note on an image not shown whole stays beside the file's data.
    if (!OversizeNote.isEmpty())
      Status += QStringLiteral("   ") + OversizeNote;
    ImageStatusText->setText(Status);
  } catch (...) {
  }
}

// Runs one deferred refresh. Until the main window is ready it returns with the timer still
// enabled, so the request is not lost; after that it switches the timer off before doing the work.
void TMainFrame::UpdateEXIFTableTimerTimer(QObject *) {
  if (!MainWinReady())
    return;
  UpdateEXIFTableTimer->SetEnabled(false);
  try {
    ApplySmoothZoomFilter();
    UpdateZoomText();
    UpdateFileInfoPanel();
    // Fills the grid now only for a slid-in panel or an open comment editor. Otherwise the flag
    // makes ShowInfoPanelInFullScreen or Properties1Click fill it before showing the panel.
    if ((IsFullScreen() && InfoPanelSlidIn()) || CommentEditorOpen)
      FillExifGrid();
    else
      ExifGridStale = true;
    const TColor Back = IsFullScreen() ? Settings().FullBKColor : Settings().NormalBKColor;
    if (Img.Background() != Back)
      Img.SetBackground(Back);
  } catch (...) {
  }
}

// True only if the panel sits in ImagePanel, is not hidden there and its right edge meets the edge
// of ImagePanel: 320 wide in 1920 means x is 1600. After ImagePanel changes width, the test fails
// until the panel is moved again.
bool TMainFrame::InfoPanelSlidIn() const {
  return ImageInfoPanel->parentWidget() == ImagePanel && ImageInfoPanel->isVisibleTo(ImagePanel) &&
         ImageInfoPanel->x() + ImageInfoPanel->width() == ImagePanel->width();
}

void TMainFrame::ShowInfoPanelInFullScreen(bool Show) {
  try {
    // Coming from the floating window, the panel is parked out of sight first: at x -350 and 320
    // wide, it ends 30 pixels left of the edge. Qt also hides a widget when its parent changes,
    // hence the explicit show further down.
    if (ImageInfoPanel->parentWidget() != ImagePanel) {
      ImageInfoPanel->setParent(ImagePanel);
      ImageInfoPanel->move(-350, 0);
    }
    // The height must be settled before Top is worked out from it. A hint of 900 in a panel 1080
    // high gives a Top of 90; a hint of 1300 is cut to 1080 and gives 0.
    ImageInfoPanel->resize(InfoPanelWidth, std::min(ImageInfoPanel->sizeHint().height(), ImagePanel->height()));
    const int Top = FullScreenThumbsShown() ? 0 : (ImagePanel->height() - ImageInfoPanel->height()) / 2;
    if (!Show) {
      ImageInfoPanel->move(-350, Top);
      ImageInfoPanel->hide();
      return;
    }
    ImageInfoPanel->move(ImagePanel->width() - ImageInfoPanel->width(), Top);
    // Filled before show so that the previous file's values do not appear.
    if (ExifGridStale)
      FillExifGrid();
    ImageInfoPanel->show();
    ImageInfoPanel->raise();
    // The null sender draws the histogram without moving the focus to the view.
    if (EXIF_IPTC_Page->currentIndex() == HistogramPageIndex)
      EXIF_IPTC_PageChange(nullptr);
  } catch (...) {
  }
}

// Toggles the panel, in full screen or on a second monitor by sliding, otherwise as a floating
// window. A sender whose object name starts with Histogram also selects that page; if this changes
// the page of a panel already on show, the panel stays open instead of closing.
void TMainFrame::Properties1Click(QObject *Sender) {
  const bool HistogramItem = Sender && Sender->objectName().startsWith(QLatin1String("Histogram"));
  EnsurePreviewShown(false);
  const int OldPage = EXIF_IPTC_Page->currentIndex();
  if (HistogramItem) {
    // Blocking the signal keeps the page handler from drawing at this point. The branches for a
    // panel already on show call the handler themselves, and ShowInfoPanelInFullScreen draws after
    // showing.
    const QSignalBlocker Block(EXIF_IPTC_Page);
    EXIF_IPTC_Page->setCurrentIndex(HistogramPageIndex);
  }
  const bool PageChanged = EXIF_IPTC_Page->currentIndex() != OldPage;

  if (IsFullScreen() || PreviewOnSecondMonitor) {
    if (!InfoPanelSlidIn()) {
      ShowInfoPanelInFullScreen(true);
      // The cursor rests on the panel so that it does not slide out at once.
      if (IsFullScreen() && !FullScreenThumbsShown())
        QCursor::setPos(EXIFExPanel->mapToGlobal(QPoint(50, 8)));
    } else if (!PageChanged) {
      ShowInfoPanelInFullScreen(false);
    } else {
      EXIF_IPTC_PageChange(nullptr);
    }
    return;
  }

  auto *Window = qobject_cast<TImagePropertiesWindow *>(FPropertiesWindow.data());
  if (Window && Window->isVisible()) {
    if (PageChanged)
      EXIF_IPTC_PageChange(nullptr);
    else
      Window->close();
    return;
  }
  // The panel must leave the old window before that window is deleted, because Qt deletes children
  // with their parent and every control on the panel would go too.
  ImageInfoPanel->setParent(this);
  if (Window) {
    Settings().ProWX = Window->x();
    Settings().ProWY = Window->y();
    delete Window;
  }
  Window = new TImagePropertiesWindow(FOwner, this);
  FPropertiesWindow = Window;
  Window->SetPanel(ImageInfoPanel);
  if (ExifGridStale)
    FillExifGrid();
  Window->show();
  // Hands activation back to the main window, so that the newly shown window does not keep the
  // keyboard.
  FOwner->activateWindow();
}

void TMainFrame::Histogram1Click() {
  Properties1Click(FOwner->Histogram1);
}

void TMainFrame::Histogram3Click() {
  Properties1Click(FOwner->Histogram1);
}

// Draws only while the histogram page is current. Sender matters only as null or not: non-null
// stands for a user's action and passes the focus on through GridClick.
void TMainFrame::EXIF_IPTC_PageChange(QObject *Sender) {
  if (EXIF_IPTC_Page->currentIndex() != HistogramPageIndex)
    return;
  DrawHistogram();
  if (Sender)
    GridClick();
}

// Does nothing outside full screen. If the view is hidden it cannot take the focus, so the window
// gets it instead.
void TMainFrame::GridClick() {
  if (!IsFullScreen())
    return;
  if (Img.isVisible())
    Img.setFocus();
  else if (QWidget *W = window())
    W->setFocus();
}

void TMainFrame::BntNumOfColorsClick() {
  BntNumOfColors->setEnabled(false);
  LBL_OldColors->setText(Msg(91));
  LBL_OldColors->repaint();
  // Lets the label and the disabled button repaint before the long count. User input is held back,
  // so no key or click can change the image between here and the count.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  int Count = 0;
  {
    // The inner block ends the life of Busy before the button is enabled again.
    TViewerBusyCursor Busy;
    try {
      // An empty image gives 0, and so does a count that throws, since Count keeps its starting
      // value.
      Count = Img.IsEmpty() ? 0 : Img.Proc()->CountColors();
    } catch (...) {
    }
  }
  BntNumOfColors->setEnabled(true);
  QString Text = Msg(92);
  // The pattern includes both percent signs, so a count of 256 turns "%1% colors" into "256
  // colors".
  LBL_OldColors->setText(Text.replace(QStringLiteral("%1%"), FormatThousands(Count)));
  GridClick();
}

void TMainFrame::Info_FileNameClick() {
  ShowFileProperties(InfoFile);
}

void TMainFrame::Info_FolderNameClick() {
  // The label can serve as the path because UpdateFileInfoPanel writes InfoFolder into it
  // unchanged.
  ShowFileProperties(Info_FolderName->text());
}

void TMainFrame::FileProperties1Click() {
  // Works on CurrentFile rather than on the panel's InfoFile, and does nothing if that is missing
  // or a folder.
  if (FileExistsNotDir(CurrentFile))
    ShowFileProperties(CurrentFile);
}

// The item toggles its own check when triggered; the view follows it.
void TMainFrame::ScrollBarinFullScreenMenuClick() {
  // The conditional applies to the whole && expression, so outside full screen the result is
  // ivsbNone even when the item is checked.
  Img.SetScrollBars(IsFullScreen() && ScrollBarinFullScreenMenu->isChecked() ? ivsbBoth : ivsbNone);
}
