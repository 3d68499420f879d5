/*
 * Runs an editable combo whose items are a folder history and whose edit completes directory
 * paths. Return and Enter leave it as ReturnPressed, while a picked item goes through Select to
 * OnNavigateUrl. The history is loaded from and saved to a text file with one folder a line. New
 * folders enter at the top, so a save cut to a maximum count keeps the latest ones.
 */
#include "FolderListComboBox.h"

#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
constexpr qint64 MaxHistoryFileSize = 16 * 1024 * 1024;
}

QCompleter *CreateFolderCompleter(QObject *Owner) {
  auto *Completer = new QCompleter(Owner);
  // The model is a child of the completer, so deleting Owner frees both.
  auto *Model = new QFileSystemModel(Completer);
  Model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  Model->setRootPath(QString());
  Completer->setModel(Model);
  Completer->setCompletionMode(QCompleter::PopupCompletion);
  Completer->setCaseSensitivity(Qt::CaseSensitive);
  return Completer;
}

TMyFolderListComboBox::TMyFolderListComboBox(QWidget *Parent) : QComboBox(Parent) {
  // Has to come first: lineEdit() is null while the combo is not editable.
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // Folder completion in place of the items' own.
  lineEdit()->setCompleter(CreateFolderCompleter(this));
  lineEdit()->installEventFilter(this);
  // With the focus on the combo, its keys reach the edit directly, past the edit's filter.
  installEventFilter(this);
  // The completer's list hands its Return to the edit past the filter.
  connect(lineEdit(), &QLineEdit::returnPressed, this, &TMyFolderListComboBox::ReturnPressed);
  // activated is raised by the user's choice only, so setCurrentIndex from code does not navigate.
  connect(this, &QComboBox::activated, this, [this](int Index) { Select(Index); });
}

bool TMyFolderListComboBox::eventFilter(QObject *Watched, QEvent *Event) {
  const QEvent::Type T = Event->type();
  if ((Watched == lineEdit() || Watched == this) && (T == QEvent::ShortcutOverride || T == QEvent::KeyPress)) {
    const auto *K = static_cast<QKeyEvent *>(Event);
    const bool Enter = K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, which is masked out. With Ctrl, Shift or Alt
    // the key goes on to the combo.
    if (Enter && (K->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      if (T == QEvent::ShortcutOverride) {
        Event->accept(); // delivered as a key press to the edit, not to a short-cut
        return true;
      }
      // Taken here: the combo would also raise its item's activation for a matching text.
      emit ReturnPressed();
      // The edit never sees this key press, so its own returnPressed does not raise the signal a
      // second time.
      return true;
    }
  }
  return QComboBox::eventFilter(Watched, Event);
}

void TMyFolderListComboBox::Select(int) {
  // Exceptions stop here, because Qt does not support throwing out of a slot into its signal
  // delivery.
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
  // Setting an equal text would still move the cursor to the end and drop the selection.
  if (currentText() != Url)
    setEditText(Url);
}

QIcon TMyFolderListComboBox::GetFolderIcon() {
  // A flag rather than a test for a null icon, so a system that has none is asked only once.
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
    // CR LF needs no case of its own: "/a\r\n/b" gives "/a", an empty line and "/b", and the empty
    // one is dropped above.
    Start = End + 1;
  }
  return Lines;
}

void TMyFolderListComboBox::LoadItemsFromFile(const QString &FileName) {
  QFile F(FileName);
  // Returns before clear(), so the present items survive a file that cannot be used.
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
  // QSaveFile replaces the old file only in commit(), which a failed open or short write never
  // reaches.
  return F.open(QIODevice::WriteOnly) && F.write(Bytes) == Bytes.size() && F.commit();
}

void TMyFolderListComboBox::AddFolderAtTop(const QString &Folder) {
  // Keeps the removal, insertion and index change from reaching listeners as if the choice had
  // changed.
  const QSignalBlocker Block(this);
  const int Old = findText(Folder, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (Old >= 0)
    removeItem(Old);
  insertItem(0, GetFolderIcon(), Folder);
  setCurrentIndex(0);
  setEditText(Folder);
}
