/*
 * Builds the dialog shown before a slideshow and passes the user's choice on through the dialog
 * result and FStartIndex. Play and Browse both set the index first and then accept, so the caller
 * can read StartIndex() after an accepted exec(). Export works while the dialog stays open and
 * changes neither. Cover and thumbnails go through DecodeSlide, the same decoder the show uses.
 */
#include "StartupPage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "PlayerShow.h"
#include "controls/SSExeReader.h"
#include "controls/SSExeSettings.h"
#include "platform/Messager.h"

TStartupPage::TStartupPage(TSSExeReader &Reader, QWidget *Parent) : QDialog(Parent), FReader(Reader) {
  const TSSExeSettings &S = Reader.Settings();
  const QString Title = S.SS_Caption.isEmpty() ? QStringLiteral("Slide Show") : S.SS_Caption.str();
  setWindowTitle(Title);
  auto *Root = new QVBoxLayout(this);
  Root->setContentsMargins(18, 18, 18, 18);
  Root->setSpacing(12);
  auto *Heading = new QLabel(Title, this);
  QFont F = Heading->font();
  F.setPointSizeF(F.pointSizeF() * 1.6);
  F.setBold(true);
  Heading->setFont(F);
  Heading->setWordWrap(true);
  Root->addWidget(Heading);

  auto *Middle = new QHBoxLayout;
  Middle->setSpacing(16);
  auto *Cover = new QLabel(this);
  Cover->setFixedSize(244, 184);
  Cover->setAlignment(Qt::AlignCenter);
  Cover->setFrameShape(QFrame::StyledPanel);
  QImage CoverImage;
  // A stored cover is shown at its own size. Failing that, the first image is scaled to fit 240 x
  // 180, so 1920 x 1080 becomes 240 x 135, which leaves a small margin in the 244 x 184 label. If
  // neither decodes, the label stays empty.
  if (DecodeSlide(Reader.Cover(), CoverImage))
    Cover->setPixmap(QPixmap::fromImage(CoverImage));
  else if (!Reader.Images().empty()) {
    QImage First;
    if (DecodeSlide(Reader.ImageData(0), First))
      Cover->setPixmap(QPixmap::fromImage(First.scaled(240, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
  Middle->addWidget(Cover, 0, Qt::AlignTop);
  auto *Text = new QVBoxLayout;
  auto *Description = new QTextBrowser(this);
  Description->setPlainText(S.SS_Description.str());
  Description->setMinimumWidth(280);
  Text->addWidget(Description, 1);
  auto *Count = new QLabel(QStringLiteral("%1 image(s)").arg(Reader.Images().size()), this);
  // Disabled only to have the style draw the count in its subdued colour.
  Count->setEnabled(false);
  Text->addWidget(Count);
  Middle->addLayout(Text, 1);
  Root->addLayout(Middle, 1);

  auto *Buttons = new QHBoxLayout;
  BntPlay = new QPushButton(QStringLiteral("Play"), this);
  BntBrowse = new QPushButton(QStringLiteral("Browse"), this);
  BntExport = new QPushButton(QStringLiteral("Export"), this);
  BntClose = new QPushButton(QStringLiteral("Close"), this);
  BntPlay->setObjectName(QStringLiteral("BntPlay"));
  BntBrowse->setObjectName(QStringLiteral("BntBrowse"));
  BntExport->setObjectName(QStringLiteral("BntExport"));
  BntClose->setObjectName(QStringLiteral("BntClose"));
  BntPlay->setDefault(true);
  // The slideshow's settings decide which of these two are offered; a hidden button takes no room
  // in the layout.
  BntBrowse->setVisible(S.SS_ViewButton);
  BntExport->setVisible(S.SS_ExportButton);
  Buttons->addWidget(BntPlay);
  Buttons->addWidget(BntBrowse);
  Buttons->addWidget(BntExport);
  Buttons->addStretch(1);
  Buttons->addWidget(BntClose);
  Root->addLayout(Buttons);
  connect(BntPlay, &QPushButton::clicked, this, [this] {
    // Set again here, because an earlier Browse on the same page may have left another index.
    FStartIndex = 0;
    accept();
  });
  connect(BntBrowse, &QPushButton::clicked, this, [this] { BrowseClick(); });
  connect(BntExport, &QPushButton::clicked, this, [this] { ExportClick(); });
  connect(BntClose, &QPushButton::clicked, this, &QDialog::reject);
  resize(640, 360);
}

// Runs a second modal dialog on top of this one. Closing it without a double click returns to the
// page with FStartIndex unchanged.
void TStartupPage::BrowseClick() {
  QDialog D(this);
  D.setWindowTitle(windowTitle());
  auto *L = new QVBoxLayout(&D);
  auto *List = new QListWidget(&D);
  List->setViewMode(QListView::IconMode);
  List->setIconSize(QSize(120, 90));
  List->setGridSize(QSize(140, 124));
  List->setResizeMode(QListView::Adjust);
  List->setMovement(QListView::Static);
  List->setUniformItemSizes(true);
  L->addWidget(List);
  const auto &Thumbs = FReader.Thumbs();
  for (int I = 0; I < int(FReader.Images().size()); ++I) {
    QImage Thumb;
    // There may be fewer thumbnails than images. An image without a thumbnail, or with one that
    // fails to decode, is still listed by name with an empty icon.
    if (I < int(Thumbs.size())) {
      try {
        DecodeSlide(FReader.ThumbData(I), Thumb);
      } catch (...) {
      }
    }
    auto *Item = new QListWidgetItem(QIcon(QPixmap::fromImage(Thumb)), FReader.Images()[size_t(I)].FileName, List);
    // The item carries its stored index, since names may repeat and cannot identify an image.
    Item->setData(Qt::UserRole, I);
    Item->setToolTip(Item->text());
  }
  // The lambda refers to locals of this method; that holds because D is its context and the list
  // only lives while D does.
  connect(List, &QListWidget::itemDoubleClicked, &D, [&](QListWidgetItem *Item) {
    FStartIndex = Item->data(Qt::UserRole).toInt();
    D.accept();
  });
  D.resize(760, 520);
  // The page itself is accepted only after the inner dialog has finished its own loop.
  if (D.exec() == QDialog::Accepted)
    accept();
}

void TStartupPage::ExportClick() {
  const QString Folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Export images to"));
  // The folder dialog returns an empty string when cancelled.
  if (Folder.isEmpty())
    return;
  const int N = ExportTo(Folder);
  TMessager().MessageDlg(QStringLiteral("%1 image(s) exported.").arg(N), mtInformation, mbOKOnly);
}

// Images that cannot be read or written are passed over and missing from the count, so the result
// can be lower than the number of images without any message from here.
int TStartupPage::ExportTo(const QString &Folder) {
  int Written = 0;
  bool ReplaceAll = false;
  for (int I = 0; I < int(FReader.Images().size()); ++I) {
    // Only the stored name, never a path of its own.
    const QString Name = QFileInfo(FReader.Images()[size_t(I)].FileName).fileName();
    if (Name.isEmpty() || Name == QLatin1String("..") || Name == QLatin1String("."))
      continue;
    const QString Target = QDir(Folder).filePath(Name);
    // This also catches two stored images of the same name: the second finds the file just written
    // by the first and asks. After "Yes to all" it replaces it silently, and both are counted.
    if (QFileInfo::exists(Target) && !ReplaceAll) {
      const int A = TMessager().MessageDlg(QStringLiteral("\"%1\" already exists. Replace it?").arg(Name), mtConfirmation,
                                           MsgButtons({mbYes, mbYesToAll, mbNo, mbCancel}));
      // Cancel ends the whole export, but files already written stay and are counted. No skips
      // just this image.
      if (A == mrCancel)
        break;
      if (A != mrYes && A != mrYesToAll)
        continue;
      ReplaceAll = A == mrYesToAll;
    }
    try {
      const QByteArray Data = FReader.ImageData(I);
      // QSaveFile writes to a temporary file and puts it in place on commit, so an existing target
      // keeps its content if writing fails. The size comparison catches a short write before that.
      QSaveFile F(Target);
      if (F.open(QIODevice::WriteOnly) && F.write(Data) == Data.size() && F.commit())
        ++Written;
    } catch (...) {
    }
  }
  return Written;
}
