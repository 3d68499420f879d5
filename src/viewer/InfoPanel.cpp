// The information panel: its controls, the file texts, the deferred refresh, sliding it in and
// out in full screen, toggling the floating properties window, the histogram page, the colour
// count, the shell Properties commands and the texts other windows read off the panel.

#include "viewer/InfoPanel.h"
#include "browser/FrameRooms.h"
#include "browser/FolderNav.h"
#include "browser/PreviewSwitch.h"
#include "viewer/FullScreenRoom.h"

#include <cmath>

#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"
#include "viewer/Viewer.h"
#include "controls/GifPicture.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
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
#include "editing/Editing.h"
#include "formats/jpeg/JPGComment.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgProc.h"
#include "imagecore/PxBitmap.h"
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

// Equals the client width of TImagePropertiesWindow, so the panel fills that window from side to
// side.
constexpr int InfoPanelWidth = 320;
// Follows from the order of the addTab calls in BuildInfoPanel (EXIF 0, histogram 1, comment 2).
// TImagePropertiesWindow::showEvent tests for the same 1, so a new order must be changed in both
// places.
constexpr int HistogramPageIndex = 1;

// A value label: selectable text, elided by the layout rather than widening the panel.
QLabel *ValueLabel(QWidget *Parent, const char *Name, QLabel *Existing = nullptr) {
  // An existing label is only restyled and Parent is then not used; the file name and print size
  // labels are made earlier and come in this way.
  QLabel *L = Existing ? Existing : new QLabel(Parent);
  L->setObjectName(QLatin1String(Name));
  L->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // With an Ignored width the layout takes no account of the text's length, so a long path cannot
  // push the fixed-width panel's contents apart.
  L->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return L;
}

// A click on a panel's label; the file and folder labels also turn blue while the mouse is over
// them.
class TLabelClick : public QObject {
public:
  // The label is the parent and deletes this object, so callers need not keep the pointer, and
  // FLabel stays valid for the object's life.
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
    // Never swallows the event: the label still gets it, for instance to select text. Since a
    // filter sees a click before a disabled label would drop it, the enabled state is tested
    // above.
    return false;
  }

private:
  QWidget *FLabel;
  std::function<void()> FOnClick;
  bool FHover;
};

// The JPEG comment segment's text: UTF-8 when it is valid, else Latin-1.
QString CommentOf(const TIOParamsVals &P) {
  // 0xFE is the JPEG comment marker (COM). A file without one gives an empty string.
  const int I = P.JPEG_MARKERS.IndexOfType(0xFE);
  if (I < 0)
    return QString();
  // Copied by length, because a segment's data need not end in a zero byte.
  const QByteArray Raw(reinterpret_cast<const char *>(P.JPEG_MARKERS.GetMarkerData(I)),
                       P.JPEG_MARKERS.GetMarkerLength(I));
  return CleanNulChars(JpegCommentText(Raw)).trimmed();
}

} // namespace

// Stores the reference only. The controls come with BuildInfoPanel, which has to run before the
// methods that write to or read from them.
TInfoPanel::TInfoPanel(TFrameRooms &Rooms) : R(Rooms) {}

TInfoPanel::~TInfoPanel() = default;

// Run once, at start-up. It registers the message texts, builds the panel hidden under the frame's
// form, then hooks into the drawing of the image and the GIF. Signals of the channel box and the
// pages are connected after these are filled, so building draws no histogram.
void TInfoPanel::BuildInfoPanel() {
  const std::pair<int, const char *> Texts[] = {
      {22, "Failed to save the description/comment, the file may be read-only or used by another program.\r\n"
           "*** The new description/comment has been sent to the Clipboard ***"},
      {81, "Page: %1% of %2%"},
      {82, "Double Click to Play Video"},
      {91, "Calculating..."},
      {92, "%1% colors"}};
  // Each text becomes a property named S and its two-digit number, such as S91. The %1% marks are
  // replaced by hand, as BntNumOfColorsClick does, and not by QString::arg.
  for (const auto &[N, Text] : Texts)
    R.W().MyStringCollection->setProperty(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                                    QVariant::fromValue(AnsiString(Text)));

  // The panel, its file-name and print-size labels and the histogram page.
  FImageInfoPanel = new QWidget(&R.Form().FormWidget());
  FImageInfoPanel->setObjectName(QStringLiteral("ImageInfoPanel"));
  // Stays hidden until Properties1Click or ShowInfoPanelInFullScreen brings it out.
  FImageInfoPanel->hide();
  FInfo_FileName = new QLabel(FImageInfoPanel);
  FInfo_FileName->setObjectName(QStringLiteral("Info_FileName"));
  FInfo_PrintSize = new QLabel(FImageInfoPanel);
  FInfo_PrintSize->setObjectName(QStringLiteral("Info_PrintSize"));
  FHistogramPage = new QWidget(FImageInfoPanel);
  FHistogramPage->setObjectName(QStringLiteral("Histogram"));
  FHistogramPage->resize(260, 200);
  FHistChannel = new QComboBox(FHistogramPage);
  FHistChannel->setObjectName(QStringLiteral("HistChannel"));
  FHistChannel->addItems({QStringLiteral("Gray"), QStringLiteral("Red"), QStringLiteral("Green"),
                          QStringLiteral("Blue")});
  FHistChannel->setCurrentIndex(0);
  FLBL_OldColors = new QLabel(FHistogramPage);
  FLBL_OldColors->setObjectName(QStringLiteral("LBL_OldColors"));

  FImageInfoPanel->setFixedWidth(InfoPanelWidth);
  FImageInfoPanel->setAutoFillBackground(true);
  auto *PanelLayout = new QVBoxLayout(FImageInfoPanel);
  PanelLayout->setContentsMargins(4, 4, 4, 4);
  PanelLayout->setSpacing(6);

  // File and attributes.
  auto *Files = new QGroupBox(QStringLiteral("File and Attributes"), FImageInfoPanel);
  FFileAndAttributesPanel = Files;
  Files->setObjectName(QStringLiteral("FileAndAttributesPanel"));
  auto *Form = new QFormLayout(Files);
  Form->setContentsMargins(8, 6, 8, 6);
  Form->setHorizontalSpacing(8);
  Form->setVerticalSpacing(3);
  Form->setLabelAlignment(Qt::AlignRight);
  ValueLabel(Files, "Info_FileName", FInfo_FileName);
  FInfo_FolderName = ValueLabel(Files, "Info_FolderName");
  FInfo_Type = ValueLabel(Files, "Info_Type");
  FInfo_Size = ValueLabel(Files, "Info_Size");
  FInfo_DateTime = ValueLabel(Files, "Info_DateTime");
  FInfo_Attributes = ValueLabel(Files, "Info_Attributes");
  ValueLabel(Files, "Info_PrintSize", FInfo_PrintSize);
  FInfo_PrintSize->setWordWrap(true);
  // The print size wraps, so it takes back the preferred width that ValueLabel had turned off. The
  // minimum of 1 lets the layout squeeze it beside the DPI button.
  FInfo_PrintSize->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  FInfo_PrintSize->setMinimumWidth(1);
  // These two labels act as links, so the text selection given by ValueLabel is taken away again.
  FInfo_FileName->setTextInteractionFlags(Qt::NoTextInteraction);
  FInfo_FolderName->setTextInteractionFlags(Qt::NoTextInteraction);
  new TLabelClick(FInfo_FileName, [this] { Info_FileNameClick(); }, true);
  new TLabelClick(FInfo_FolderName, [this] { Info_FolderNameClick(); }, true);
  // In full screen a click on the panel gives the keys back to the view.
  for (QWidget *W : {static_cast<QWidget *>(FInfo_Type), static_cast<QWidget *>(FInfo_Size),
                     static_cast<QWidget *>(FInfo_DateTime), static_cast<QWidget *>(FInfo_Attributes),
                     static_cast<QWidget *>(Files)})
    new TLabelClick(W, [this] { GridClick(); }, false);
  FBntSetDPI = new QPushButton(QStringLiteral("DPI..."), Files);
  FBntSetDPI->setObjectName(QStringLiteral("BntSetDPI"));
  connect(FBntSetDPI, &QPushButton::clicked, this, [this] { R.Editing().SetDPI1Click(); });
  auto *PrintRow = new QHBoxLayout;
  // A nested layout of a form takes no spacing of its own: the text would touch the button.
  PrintRow->setSpacing(8);
  PrintRow->addWidget(FInfo_PrintSize, 1);
  PrintRow->addWidget(FBntSetDPI, 0, Qt::AlignTop);
  Form->addRow(QStringLiteral("File Name:"), FInfo_FileName);
  Form->addRow(QStringLiteral("Location:"), FInfo_FolderName);
  Form->addRow(QStringLiteral("Type:"), FInfo_Type);
  Form->addRow(QStringLiteral("Size:"), FInfo_Size);
  Form->addRow(QStringLiteral("Date Time:"), FInfo_DateTime);
  Form->addRow(QStringLiteral("Attributes:"), FInfo_Attributes);
  Form->addRow(QStringLiteral("Print Size:"), PrintRow);
  PanelLayout->addWidget(Files);

  // The pages: EXIF, histogram (index 1) and the JPEG comment.
  FEXIF_IPTC_Page = new QTabWidget(FImageInfoPanel);
  FEXIF_IPTC_Page->setObjectName(QStringLiteral("EXIF_IPTC_Page"));
  FEXIF_IPTC_Page->setDocumentMode(false);
  PanelLayout->addWidget(FEXIF_IPTC_Page, 1);

  auto *ExifPage = new QWidget;
  ExifPage->setObjectName(QStringLiteral("EXIF"));
  auto *ExifLayout = new QVBoxLayout(ExifPage);
  ExifLayout->setContentsMargins(0, 4, 0, 0);
  auto *ExifBox = new QGroupBox(QStringLiteral("EXIF Metadata"), ExifPage);
  FEXIFExPanel = ExifBox;
  ExifBox->setObjectName(QStringLiteral("EXIFExPanel"));
  auto *ExifBoxLayout = new QVBoxLayout(ExifBox);
  ExifBoxLayout->setContentsMargins(0, 2, 0, 0);
  FGrid = new QTableWidget(exiftexts::RowCount, 2, ExifBox);
  FGrid->setObjectName(QStringLiteral("Grid"));
  FGrid->horizontalHeader()->hide();
  FGrid->verticalHeader()->hide();
  FGrid->verticalHeader()->setDefaultSectionSize(18);
  FGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  FGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  QFont GridFont = FGrid->font();
  GridFont.setPointSizeF(GridFont.pointSizeF() * 0.9);
  FGrid->setFont(GridFont);
  FGrid->setColumnWidth(0, 104);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setSelectionMode(QAbstractItemView::NoSelection);
  FGrid->setFocusPolicy(Qt::NoFocus);
  FGrid->setWordWrap(false);
  FGrid->setAlternatingRowColors(true);
  // Just high enough for all rows without scrolling: 20 rows and a frame of 1 would give 20 * 18 +
  // 2 = 362. The 18 must match the default section size set above.
  FGrid->setFixedHeight(exiftexts::RowCount * 18 + 2 * FGrid->frameWidth());
  const QStringList Labels = ExifLabels();
  QFont LabelFont = GridFont;
  // Taken from the grid's already reduced font: 10 points become 9 for the values and 8.28 for the
  // labels.
  LabelFont.setPointSizeF(GridFont.pointSizeF() * 0.92);
  for (int Row = 0; Row < exiftexts::RowCount; ++Row) {
    auto *Item = new QTableWidgetItem(Labels[Row]);
    Item->setFont(LabelFont);
    Item->setToolTip(Labels[Row]);
    Item->setForeground(QColor(90, 90, 90));
    FGrid->setItem(Row, 0, Item);
    // The value cells are made empty here, so that each row has an item from the start.
    FGrid->setItem(Row, 1, new QTableWidgetItem);
  }
  connect(FGrid, &QTableWidget::cellClicked, this, [this] { GridClick(); });
  ExifBoxLayout->addWidget(FGrid);
  ExifLayout->addWidget(ExifBox);
  FGEPanel = new QWidget(ExifPage);
  FGEPanel->setObjectName(QStringLiteral("GEPanel"));
  auto *GELayout = new QHBoxLayout(FGEPanel);
  GELayout->setContentsMargins(0, 0, 0, 0);
  FBntGE = new QPushButton(QIcon::fromTheme(QStringLiteral("applications-internet")), QStringLiteral("Map"), FGEPanel);
  FBntGE->setObjectName(QStringLiteral("BntGE"));
  FBntGE->setToolTip(QStringLiteral("Show in Google Earth"));
  connect(FBntGE, &QPushButton::clicked, this, [this] { BntGEClick(); });
  GELayout->addStretch(1);
  GELayout->addWidget(FBntGE);
  FGEPanel->hide();
  ExifLayout->addWidget(FGEPanel);
  ExifLayout->addStretch(1);
  FEXIF_IPTC_Page->addTab(ExifPage, QStringLiteral("EXIF"));

  // The histogram page keeps the controls the viewer made; the box joins when first drawn.
  auto *HistLayout = new QVBoxLayout(FHistogramPage);
  HistLayout->setContentsMargins(4, 4, 4, 4);
  auto *HistRow = new QHBoxLayout;
  HistRow->addWidget(FHistChannel);
  FBntNumOfColors = new QPushButton(QStringLiteral("# of colors"), FHistogramPage);
  FBntNumOfColors->setObjectName(QStringLiteral("BntNumOfColors"));
  connect(FBntNumOfColors, &QPushButton::clicked, this, [this] { BntNumOfColorsClick(); });
  HistRow->addWidget(FBntNumOfColors);
  HistRow->addStretch(1);
  HistLayout->addLayout(HistRow);
  HistLayout->addWidget(FLBL_OldColors);
  HistLayout->addStretch(1);
  // The box itself is the sender, so after a change of channel the focus goes back to the image in
  // full screen.
  connect(FHistChannel, &QComboBox::currentIndexChanged, this, [this] { EXIF_IPTC_PageChange(FHistChannel); });
  FEXIF_IPTC_Page->addTab(FHistogramPage, QStringLiteral("Histogram"));

  auto *CommentPage = new QWidget;
  CommentPage->setObjectName(QStringLiteral("JPEGComment"));
  auto *CommentLayout = new QVBoxLayout(CommentPage);
  CommentLayout->setContentsMargins(4, 4, 4, 4);
  auto *CommentBox = new QGroupBox(QStringLiteral("JPEG Comment (Press T or Double Click to edit)"), CommentPage);
  auto *CommentBoxLayout = new QVBoxLayout(CommentBox);
  FInfo_Description = new QPlainTextEdit(CommentBox);
  FInfo_Description->setObjectName(QStringLiteral("Info_Description"));
  FInfo_Description->setReadOnly(true);
  FInfo_Description->setToolTip(QStringLiteral("Double Click to edit"));
  CommentBoxLayout->addWidget(FInfo_Description);
  CommentLayout->addWidget(CommentBox);
  FEXIF_IPTC_Page->addTab(CommentPage, QStringLiteral("JPEG Comment"));
  // Connected after the last addTab, because adding the first tab already emits currentChanged.
  connect(FEXIF_IPTC_Page, &QTabWidget::currentChanged, this, [this] { EXIF_IPTC_PageChange(FEXIF_IPTC_Page); });
  BindCommentEditing();

  // The scroll-bar item of the viewer's menus, unless a menu made it already.
  FScrollBarinFullScreenMenu = R.App().OwnerWindow()->findChild<QAction *>(QStringLiteral("ScrollBarinFullScreenMenu"));
  if (!FScrollBarinFullScreenMenu) {
    FScrollBarinFullScreenMenu = new QAction(QStringLiteral("Show Scroll Bars in Full Screen"), this);
    FScrollBarinFullScreenMenu->setObjectName(QStringLiteral("ScrollBarinFullScreenMenu"));
    FScrollBarinFullScreenMenu->setCheckable(true);
  }
  // triggered is emitted for a user's choice but not for setChecked, so code may set the check
  // without running the handler.
  connect(FScrollBarinFullScreenMenu, &QAction::triggered, this, [this] { ScrollBarinFullScreenMenuClick(); });

  R.W().Img.OnDrawBackBuffer = [this](QObject *Sender) { ImgDrawBackBuffer(Sender); };
  // An animated GIF shows the caption line in Img's place.
  R.View().GetGifPic()->OnDrawOverlay = [this](QPainter &P) {
    int Y = 0;
    // A GIF may be painted before the main window is ready; no caption is drawn then, nor while
    // the quick-launch form exists.
    if (!R.Form().MainWinReady() || R.App().OwnerWindow()->FQuickLaunchForm)
      return;
    if (QWidget *Gif = R.View().GetGifPic())
      DrawFullScreenCaption(P, Gif->width(), Gif->height(), Y);
  };
}

// True only with an existing window, so ShowInfoPanelInFullScreen may use the window pointer after
// it without a check of its own.
bool TInfoPanel::FullScreenThumbsShown() const {
  const TFullScreenWindow *Window = R.Full().FullScreenWindow();
  return Window && Window->isVisible() && Window->ThumbnailPanelShown();
}

// Writes the file's data to the labels and, from the same texts, the status line. Nothing changes
// while a file is loading or before the frame is initialized. An exception ends the update
// quietly, and labels set before it keep their new texts.
void TInfoPanel::UpdateFileInfoPanel() {
  if (R.View().IsLoading() || !R.Form().Initialized())
    return;
  try {
    TImgView &Img = R.W().Img;
    TMainWin *Owner = R.App().OwnerWindow();
    const int InfoFileType = R.App().Viewer().GetInfoFileType();
    TIOParamsVals *P = Img.IO()->IOParams();
    FInfo_FolderName->setText(R.View().GetInfoFolder());
    const bool HasFile = !R.View().GetInfoFile().isEmpty();
    // With no file the titles are emptied once; the main window's start-up text stays until a file
    // was shown.
    if (!HasFile && (!FOverlayCaption.isEmpty() || !FInfo_FileName->text().isEmpty())) {
      R.App().Viewer().UpdateImageCaption();
      FInfo_FileName->clear();
      if (Owner->FileplayingText)
        Owner->FileplayingText->setText(QFileInfo(R.View().GetInfoFile()).fileName());
      FOverlayCaption.clear();
    }
    FInfo_FileName->setEnabled(HasFile);
    FInfo_FolderName->setEnabled(HasFile);
    FInfo_Type->setText(R.View().GetInfoTypeText().isEmpty() ? QStringLiteral("<N/A>") : R.View().GetInfoTypeText());

    // The product is taken as double because a very large image would overflow an int. 4000 x 3000
    // comes to 12 megapixels.
    QString Attributes = QStringLiteral("%1 x %2 (%3 MP)")
                             .arg(R.View().GetInfoWidth())
                             .arg(R.View().GetInfoHeight())
                             .arg(FormatThousands2(double(R.View().GetInfoWidth()) * R.View().GetInfoHeight() / 1000000));
    // The depth describes the file as read, so it is shown only while the image has no undo steps.
    if (Img.Proc()->UndoCount() == 0) {
      // At most three samples count, which leaves an alpha channel out: 4 samples of 8 bits show
      // as 24bit. 3 samples of 5 bits make 15 and are shown as 16.
      int Depth = std::min(P->SAMPLESPERPIXEL, 3) * P->BITSPERSAMPLE;
      if (Depth == 15)
        Depth = 16;
      Attributes += QStringLiteral("   %1bit").arg(Depth);
    }
    // File type 0 stands for no known file here, and the text built above is dropped.
    FInfo_Attributes->setText(P->FILETYPE != 0 ? Attributes : QStringLiteral("N/A"));

    // Stored in the view first and shown from there, so both hold the same comment.
    R.View().SetInfoComment(CommentOf(*P));
    FInfo_Description->setPlainText(R.View().GetInfoComment());
    FInfo_Description->setEnabled(InfoFileType == 3);

    // The range is tested before the name list is indexed. Types from 50 up that have no name are
    // called VIDEO; other types without a name add nothing.
    QString Status;
    if (InfoFileType >= 0 && InfoFileType < R.View().GetFileTypeNames().size())
      Status += u' ' + R.View().GetFileTypeNames()[InfoFileType];
    else if (InfoFileType >= 50)
      Status += QStringLiteral(" VIDEO");
    // Without a size the date is left out too, and the status line gets only its spacing.
    if (R.View().GetInfoFileSize() > 0) {
      FInfo_Size->setText(FormatFileSize(R.View().GetInfoFileSize(), QStringLiteral(" ")));
      FInfo_DateTime->setText(R.View().GetInfoDateText());
      Status += QStringLiteral("   ") + FInfo_Size->text() + QStringLiteral("   ") + R.View().GetInfoDateText();
    } else {
      FInfo_Size->setText(QStringLiteral("N/A"));
      FInfo_DateTime->setText(QStringLiteral("N/A"));
      Status += QStringLiteral("   ");
    }
    // A note on an image not shown whole stays beside the file's data.
    if (!R.View().GetOversizeNote().isEmpty())
      Status += QStringLiteral("   ") + R.View().GetOversizeNote();
    R.View().GetImageStatusText()->setText(Status);
  } catch (...) {
  }
}

// Does the slower work after a file change in one go. While the main window is not ready it
// returns with the timer still on, so the next tick tries again.
void TInfoPanel::UpdateEXIFTableTimerTimer(QObject *) {
  if (!R.Form().MainWinReady())
    return;
  // Stopped before the work starts, so each start of the timer gives one refresh.
  R.Form().ExifTableTimer()->SetEnabled(false);
  try {
    R.View().ApplySmoothZoomFilter();
    R.View().UpdateZoomText();
    UpdateFileInfoPanel();
    const bool IsFullScreen = R.App().Viewer().IsFullScreen();
    // Filling the grid may be put off: the stale flag then makes ShowInfoPanelInFullScreen or
    // Properties1Click fill it when the panel is next brought out.
    if ((IsFullScreen && InfoPanelSlidIn()) || FCommentEditorOpen)
      FillExifGrid();
    else
      FExifGridStale = true;
    const TColor Back = IsFullScreen ? R.App().Settings().FullBKColor : R.App().Settings().NormalBKColor;
    if (R.W().Img.Background() != Back)
      R.W().Img.SetBackground(Back);
  } catch (...) {
  }
}

// Read from the panel's place instead of a flag: it must be a child of ImagePanel, not hidden, and
// touch the right edge. With an image panel 1920 wide and the info panel 320 wide, x has to be
// 1600. Code that moves or resizes either one therefore changes the answer.
bool TInfoPanel::InfoPanelSlidIn() const {
  QWidget *ImagePanel = R.W().ImagePanel;
  return FImageInfoPanel->parentWidget() == ImagePanel && FImageInfoPanel->isVisibleTo(ImagePanel) &&
         FImageInfoPanel->x() + FImageInfoPanel->width() == ImagePanel->width();
}

// Takes the panel over from the form or the properties window if needed, fits its size, then
// places it at the right edge or parks it out of sight.
void TInfoPanel::ShowInfoPanelInFullScreen(bool Show) {
  try {
    QWidget *ImagePanel = R.W().ImagePanel;
    if (FImageInfoPanel->parentWidget() != ImagePanel) {
      FImageInfoPanel->setParent(ImagePanel);
      // The panel is 320 wide, so at -350 it lies wholly beyond the left edge.
      FImageInfoPanel->move(-350, 0);
    }
    // A panel taller than the image panel is cut to its height, which also keeps the centred top
    // from going negative.
    FImageInfoPanel->resize(InfoPanelWidth, std::min(FImageInfoPanel->sizeHint().height(), ImagePanel->height()));
    // Below the thumbnail panel while that is out, else centred.
    const TFullScreenWindow *Window = R.Full().FullScreenWindow();
    // Centred, a panel 700 high in an image panel of 1080 starts at 190.
    const int Top = FullScreenThumbsShown() ? Window->ShellPanel->height()
                                            : (ImagePanel->height() - FImageInfoPanel->height()) / 2;
    if (!Show) {
      FImageInfoPanel->move(-350, Top);
      FImageInfoPanel->hide();
      return;
    }
    // The strip's "Image Properties" toggle shows that the panel is in.
    if (R.App().Viewer().IsFullScreen() && FullScreenThumbsShown())
      SetProWinToggle(true);
    // Exactly the place that InfoPanelSlidIn tests for.
    FImageInfoPanel->move(ImagePanel->width() - FImageInfoPanel->width(), Top);
    // Filled before the panel is shown, so that the values of an earlier file do not flash up.
    if (FExifGridStale)
      FillExifGrid();
    FImageInfoPanel->show();
    FImageInfoPanel->raise();
    // The null sender redraws the histogram without moving the focus.
    if (FEXIF_IPTC_Page->currentIndex() == HistogramPageIndex)
      EXIF_IPTC_PageChange(nullptr);
  } catch (...) {
  }
}

void TInfoPanel::SetProWinToggle(bool On) {
  TFullScreenWindow *Window = R.Full().FullScreenWindow();
  // Nothing to do without a full-screen window or when the toggle already shows the wanted state.
  if (!Window || Window->ChkProWin->Rolled() == On)
    return;
  // Tag 1: the toggle's own handler does not slide the panel again.
  Window->ChkProWin->Tag = 1;
  Window->ChkProWin->SetRolled(On);
  // Put back at once, so that the user's next click on the toggle is handled again.
  Window->ChkProWin->Tag = 0;
  Window->ChkProWin->repaint();
}

// Toggles the panel, sliding it in full screen or on the second monitor and using the floating
// window otherwise. A sender whose object name starts with "Histogram" also asks for that page. If
// the panel is already out on another page, the page is switched and the panel stays; a second
// call for the same page puts it away.
void TInfoPanel::Properties1Click(QObject *Sender) {
  const bool HistogramItem = Sender && Sender->objectName().startsWith(QLatin1String("Histogram"));
  TMainWin *Owner = R.App().OwnerWindow();
  R.Form().EnsurePreviewShown(false);
  const int OldPage = FEXIF_IPTC_Page->currentIndex();
  if (HistogramItem) {
    // Blocks currentChanged, whose handler would draw the histogram and move the focus. The paths
    // below draw it themselves once the panel is out.
    const QSignalBlocker Block(FEXIF_IPTC_Page);
    FEXIF_IPTC_Page->setCurrentIndex(HistogramPageIndex);
  }
  const bool PageChanged = FEXIF_IPTC_Page->currentIndex() != OldPage;

  const bool IsFullScreen = R.App().Viewer().IsFullScreen();
  if (IsFullScreen || R.Full().PreviewOnSecondMonitor()) {
    // Three cases: a panel that is away slides in, one showing the wanted page slides out, and one
    // whose page has just changed is only redrawn.
    if (!InfoPanelSlidIn()) {
      ShowInfoPanelInFullScreen(true);
      // The cursor rests on the panel so that it does not slide out at once.
      if (IsFullScreen && !FullScreenThumbsShown())
        QCursor::setPos(FEXIFExPanel->mapToGlobal(QPoint(50, 8)));
    } else if (!PageChanged) {
      ShowInfoPanelInFullScreen(false);
      if (IsFullScreen && FullScreenThumbsShown())
        SetProWinToggle(false);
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
  // Taken out of the old window first, since a window deletes its children with itself.
  FImageInfoPanel->setParent(&R.Form().FormWidget());
  if (Window) {
    // The closed window still knows its position. It must be stored before the new window is made,
    // because that one reads ProWX and ProWY while it is constructed.
    R.App().Settings().ProWX = Window->x();
    R.App().Settings().ProWY = Window->y();
    delete Window;
  }
  Window = new TImagePropertiesWindow(Owner, R);
  FPropertiesWindow = Window;
  // The panel has to be in place before show, whose event handler redraws the histogram page.
  Window->SetPanel(FImageInfoPanel);
  if (FExifGridStale)
    FillExifGrid();
  Window->show();
  // Keeps the keyboard with the main window after the new window appears.
  Owner->activateWindow();
}

// The menu item is passed for its object name, by which Properties1Click knows that the histogram
// is wanted.
void TInfoPanel::Histogram1Click() {
  Properties1Click(R.App().OwnerWindow()->Histogram1);
}

void TInfoPanel::Histogram3Click() {
  Properties1Click(R.App().OwnerWindow()->Histogram1);
}

// Draws only while the histogram page is in front. A sender means that the user changed the page
// or channel, so the focus is handed back; calls from code pass null to leave it where it is.
void TInfoPanel::EXIF_IPTC_PageChange(QObject *Sender) {
  if (FEXIF_IPTC_Page->currentIndex() != HistogramPageIndex)
    return;
  DrawHistogram();
  if (Sender)
    GridClick();
}

// Attaches a reduced copy of the image to the histogram box, which is created at the first draw.
// The copy and its processor are members because the box goes on using them after this method
// returns.
void TInfoPanel::DrawHistogram() {
  // Nothing before the first folder was opened (the frame's full-screen window comes with it).
  if (R.Nav().OpenedSerial() < 0 && !R.Full().FullScreenWindow())
    return;
  try {
    TImgView &Img = R.W().Img;
    // The colour count belongs to the image it was taken from, so it goes with each new draw.
    FLBL_OldColors->clear();
    if (!FHistogramBox) {
      FHistogramBox = new THistogramBox(FHistogramPage);
      FHistogramBox->setObjectName(QStringLiteral("HistogramBox"));
      // This geometry counts only if the page has no box layout; otherwise the layout places the
      // box, at the top and 150 high.
      FHistogramBox->setGeometry(1, 1, std::max(FHistogramPage->width() - 1, 10), 150);
      if (auto *Layout = qobject_cast<QBoxLayout *>(FHistogramPage->layout())) {
        FHistogramBox->setFixedHeight(150);
        Layout->insertWidget(0, FHistogramBox);
      }
      FHistogramBox->Labels = hlHorizontal;
      FHistogramBox->ComponentBar = false;
      if (R.App().OwnerWindow()->ProgramSettings() && R.App().Settings().SkinNo == 10) {
        FHistogramBox->Background = RGB(219, 219, 219);
        FHistogramBox->FontColor = clBlack;
      } else {
        FHistogramBox->Background = clWhite;
        FHistogramBox->FontColor = RGB(100, 100, 100);
      }
    }
    // The order matters: the box points to the processor and the processor to the copy, so the box
    // is detached first and the copy freed last.
    FHistogramBox->SetAttachedImageProc(nullptr);
    FHistogramProc.reset();
    FHistogramCopy.reset();
    if (Img.IsEmpty()) {
      FHistogramBox->Update();
      return;
    }
    static const THistogramChannel Channels[] = {hcGray, hcRed, hcGreen, hcBlue};
    // The channel list follows the order of the combo box entries. The clamp turns an index of -1,
    // no choice, into gray.
    FHistogramBox->SetChannels(Channels[std::clamp(FHistChannel->currentIndex(), 0, 3)]);
    // A working copy of at most 800 x 600, resampled without filter.
    TPxBitmap *B = Img.PxBitmap();
    const int W = B->GetWidth(), H = B->GetHeight();
    FHistogramCopy = std::make_unique<TPxBitmap>();
    // Making the copy is no edit and should leave no undo step; UpdateFileInfoPanel shows the bit
    // depth only while there are none.
    Img.Proc()->SetAutoUndo(false);
    try {
      // Smaller images are copied as they are. For others the cross product compares the shape
      // with 4:3 in 64 bits, without rounding or overflow. For 4000 x 2000, 1600000 is below
      // 2400000, so the copy is 800 x 400; 3000 x 4000 goes to the last branch and becomes 450 x
      // 600.
      if (W < 800 && H < 600) {
        FHistogramCopy->Assign(B);
      } else if (int64_t(H) * 800 < int64_t(W) * 600) {
        // Very flat images would round down to nothing: 10000 x 3 gives a height of 0.24, which is
        // raised to 1.
        Img.Proc()->ResampleTo(FHistogramCopy.get(), 800, std::max(int(std::lround(double(H) * 800 / W)), 1), rfNone);
      } else {
        Img.Proc()->ResampleTo(FHistogramCopy.get(), std::max(int(std::lround(double(W) * 600 / H)), 1), 600, rfNone);
      }
    } catch (...) {
    }
    // Reached after a failed copy too, since the inner catch ends the exception, so undo is not
    // left switched off.
    Img.Proc()->SetAutoUndo(true);
    // The box keeps its working copy until the next draw, so the page shows it.
    FHistogramProc = std::make_unique<TImgProc>();
    FHistogramProc->SetAttachedBitmap(FHistogramCopy.get());
    FHistogramBox->SetAttachedImageProc(FHistogramProc.get());
    FHistogramBox->Update();
    FHistogramBox->repaint();
  } catch (...) {
  }
}

// Hands the keys back after a click on the panel, in full screen only. While Img is hidden the
// top-level window takes the focus instead, so that the keys still have a receiver.
void TInfoPanel::GridClick() {
  if (!R.App().Viewer().IsFullScreen())
    return;
  TImgView &Img = R.W().Img;
  if (Img.isVisible())
    Img.setFocus();
  else if (QWidget *W = R.Form().FormWidget().window())
    W->setFocus();
}

// Counts in the GUI thread, so the button is disabled and the "Calculating..." text painted before
// the count blocks the window.
void TInfoPanel::BntNumOfColorsClick() {
  FBntNumOfColors->setEnabled(false);
  FLBL_OldColors->setText(R.App().Msg(91));
  FLBL_OldColors->repaint();
  // Lets paints through but holds back mouse and keys, so no command can change the image before
  // the count.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  int Count = 0;
  {
    // The enclosing block ends the life of Busy before the button is enabled again. An empty image
    // or a failed count is reported as 0.
    TViewerBusyCursor Busy;
    try {
      Count = R.W().Img.IsEmpty() ? 0 : R.W().Img.Proc()->CountColors();
    } catch (...) {
    }
  }
  FBntNumOfColors->setEnabled(true);
  // replace works in place, so the message is held in a variable of its own.
  QString Text = R.App().Msg(92);
  FLBL_OldColors->setText(Text.replace(QStringLiteral("%1%"), FormatThousands(Count)));
  GridClick();
}

// Needs no test for a file: UpdateFileInfoPanel disables the label when there is none, and
// TLabelClick ignores a disabled label.
void TInfoPanel::Info_FileNameClick() {
  ShowFileProperties(R.View().GetInfoFile());
}

void TInfoPanel::Info_FolderNameClick() {
  // The label's text serves as the path, so it has to hold the full folder name and not a
  // shortened one.
  ShowFileProperties(FInfo_FolderName->text());
}

void TInfoPanel::FileProperties1Click() {
  const QString CurrentFile = R.App().Viewer().GetCurrentFile();
  // The current file may have been deleted or moved meanwhile, so it is looked up on disk first.
  if (FileExistsNotDir(CurrentFile))
    ShowFileProperties(CurrentFile);
}

// The item toggles its own check when triggered; the view follows it.
void TInfoPanel::ScrollBarinFullScreenMenuClick() {
  // Bars appear only in full screen with the item checked; in the window they are turned off
  // whatever the check says.
  R.W().Img.SetScrollBars(R.App().Viewer().IsFullScreen() && FScrollBarinFullScreenMenu->isChecked() ? ivsbBoth
                                                                                                     : ivsbNone);
}

// Returns what the panel shows at present, so the texts are those of the last UpdateFileInfoPanel.
// A value outside the listed ones gives an empty string.
QString TInfoPanel::InfoPanelText(TViewerDocument::TInfoText Which) const {
  using TInfoText = TViewerDocument::TInfoText;
  switch (Which) {
  case TInfoText::Attributes: return FInfo_Attributes->text();
  case TInfoText::Size: return FInfo_Size->text();
  case TInfoText::DateTime: return FInfo_DateTime->text();
  case TInfoText::Comment: return FInfo_Description->toPlainText();
  }
  return {};
}

// Empty when the grid is not built yet or the row is past its end. It reads what the grid holds,
// so while FExifGridStale is set the value dates from the last filling.
QString TInfoPanel::ExifGridValue(int Row) const {
  const QTableWidgetItem *Item = FGrid && Row < FGrid->rowCount() ? FGrid->item(Row, 1) : nullptr;
  return Item ? Item->text() : QString();
}
