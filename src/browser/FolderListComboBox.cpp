#include "FolderListComboBox.h"

#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
constexpr qint64 MaxHistoryFileSize = 16 * 1024 * 1024;
}

QCompleter *CreateFolderCompleter(QObject *Owner) {
  auto *Completer = new QCompleter(Owner);
  auto *Model = new QFileSystemModel(Completer);
  Model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  Model->setRootPath(QString());
  Completer->setModel(Model);
  Completer->setCompletionMode(QCompleter::PopupCompletion);
  Completer->setCaseSensitivity(Qt::CaseSensitive);
  return Completer;
}

TMyFolderListComboBox::TMyFolderListComboBox(QWidget *Parent) : QComboBox(Parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // Folder completion in place of the items' own.
  lineEdit()->setCompleter(CreateFolderCompleter(this));
  connect(this, &QComboBox::activated, this, [this](int Index) { Select(Index); });
}

void TMyFolderListComboBox::Select(int) {
  try {
    if (OnNavigateUrl)
      OnNavigateUrl(this, currentText());
  } catch (...) {
  }
}

QString TMyFolderListComboBox::ReadUrl() const {
  return currentText();
}

void TMyFolderListComboBox::AssignUrl(const QString &Url) {
  if (currentText() != Url)
    setEditText(Url);
}

QIcon TMyFolderListComboBox::GetFolderIcon() {
  if (!FFolderIconAsked) {
    FFolderIconAsked = true;
    FFolderIcon = QFileIconProvider().icon(QFileIconProvider::Folder);
  }
  return FFolderIcon;
}

void TMyFolderListComboBox::updateImageIndex() {
  setCurrentIndex(count() > 0 ? 0 : -1);
}

QStringList TMyFolderListComboBox::ParseHistoryLines(const QByteArray &Bytes) {
  QStringList Lines;
  qsizetype Start = 0;
  while (Start < Bytes.size()) {
    qsizetype End = Start;
    while (End < Bytes.size() && Bytes[End] != '\r' && Bytes[End] != '\n')
      ++End;
    const QByteArrayView Line(Bytes.constData() + Start, End - Start);
    // A line that is not UTF-8 or holds a NUL names no folder.
    QStringDecoder Decoder(QStringDecoder::Utf8);
    const QString Text = Decoder(Line);
    if (!Text.isEmpty() && !Decoder.hasError() && !Text.contains(QChar(0)))
      Lines << Text;
    Start = End + 1;
  }
  return Lines;
}

void TMyFolderListComboBox::LoadItemsFromFile(const QString &FileName) {
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly) || F.size() > MaxHistoryFileSize)
    return;
  const QStringList Lines = ParseHistoryLines(F.readAll());
  const QIcon Folder = GetFolderIcon();
  clear();
  for (const QString &L : Lines)
    addItem(Folder, L);
}

bool TMyFolderListComboBox::SaveItemsToFile(const QString &FileName, int MaxCount) const {
  QByteArray Bytes;
  for (int I = 0; I < count() && I < MaxCount; ++I)
    Bytes += itemText(I).toUtf8() + "\r\n";
  QSaveFile F(FileName);
  return F.open(QIODevice::WriteOnly) && F.write(Bytes) == Bytes.size() && F.commit();
}

void TMyFolderListComboBox::AddFolderAtTop(const QString &Folder) {
  const QSignalBlocker Block(this);
  const int Old = findText(Folder, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (Old >= 0)
    removeItem(Old);
  insertItem(0, GetFolderIcon(), Folder);
  setCurrentIndex(0);
  setEditText(Folder);
}
