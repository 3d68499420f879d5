#include "FolderListComboBox.h"

#include <QFile>
#include <QFileIconProvider>
#include <QRegularExpression>

TMyFolderListComboBox::TMyFolderListComboBox(QWidget *Parent) : QComboBox(Parent) {}

void TMyFolderListComboBox::LoadItemsFromFile(const QString &FileName) {
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly))
    return;
  const QStringList Lines = QString::fromUtf8(F.readAll())
                                .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
  const QIcon Folder = QFileIconProvider().icon(QFileIconProvider::Folder);
  clear();
  for (const QString &L : Lines)
    addItem(Folder, L);
}
