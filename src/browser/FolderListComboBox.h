#pragma once
// TMyFolderListComboBox: the folder history combo, most recently opened folder first. Its
// items carry the folder icon; its edit completes folder paths. GUI thread.

#include <functional>

#include <QComboBox>
#include <QIcon>
#include <QStringList>

class QCompleter;

// A completer of folder paths (directories only) for Edit's text; owned by Owner.
QCompleter *CreateFolderCompleter(QObject *Owner);

class TMyFolderListComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(QString Url READ ReadUrl WRITE AssignUrl)
  Q_PROPERTY(bool SaveUrl MEMBER SaveUrl)
  Q_PROPERTY(bool AutoOleDrop MEMBER AutoOleDrop)

public:
  explicit TMyFolderListComboBox(QWidget *Parent = nullptr);

  // Stored with the form; they change no behaviour.
  bool SaveUrl = true;
  bool AutoOleDrop = true;

  // Raised with the edit text when the user picks an item from the drop-down.
  std::function<void(QObject *Sender, const QString &Url)> OnNavigateUrl;

  // The edit text; assigning changes it only when it differs (exact comparison).
  QString ReadUrl() const;
  void AssignUrl(const QString &Url);
  // The generic folder icon, asked once and cached.
  QIcon GetFolderIcon();
  // Selects item 0.
  void updateImageIndex();

  // The folder lines of a history file's bytes: UTF-8, CR LF or LF; empty lines, lines that
  // are not UTF-8 and lines holding a NUL are left out.
  static QStringList ParseHistoryLines(const QByteArray &Bytes);
  // When the file exists, its lines replace the items; every item gets the folder icon. A file
  // over 16 MiB is taken as damaged and read as absent.
  void LoadItemsFromFile(const QString &FileName);
  // The first MaxCount item texts, one a line ended by CR LF, written whole; false on failure
  // (the old file then stays).
  bool SaveItemsToFile(const QString &FileName, int MaxCount) const;
  // Puts Folder at the top: an item of the same text (exact comparison) is moved there,
  // otherwise one is inserted; it is then selected.
  void AddFolderAtTop(const QString &Folder);

signals:
  // Return or Enter in the edit; the key is the box's while it has the focus, whatever
  // short-cut the window gives those keys.
  void ReturnPressed();

protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
  void Select(int Index);
  QIcon FFolderIcon;
  bool FFolderIconAsked = false;
};
