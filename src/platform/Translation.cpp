/*
 * Turns language file text into a list of entries and writes their texts into the live objects of
 * a window. LoadLanguageFile checks the file and hands its bytes to ParseLanguageText, which stops
 * at the first bad line and drops what it had collected. ApplyLanguageFile then indexes the
 * window's objects by name and passes each matching entry to SetProperty, which picks the setter
 * from the property name and the object's class. Apart from that path, a small translator renames
 * two modifier keys while it is installed.
 */
#include "Translation.h"

#include <memory>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTranslator>
#include <QWidget>

#include "platform/base/AnsiString.h"

namespace {

// Larger files are not language files.
constexpr qint64 MaxLanguageFileSize = 8 * 1024 * 1024;

// Accepts ASCII letters, digits and underscores with no digit in front; an empty part fails, so
// "Main..Caption" is a bad key.
bool IsIdentifier(const QString &S) {
  static const QRegularExpression Re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return Re.match(S).hasMatch();
}

// Works from left to right and takes an escape as a pair: C:\\new becomes C:\new, because the
// second backslash is used up before the n is looked at. Other pairs, and a single backslash at
// the very end, stay as written.
QString Unescape(const QString &S) {
  QString R;
  R.reserve(S.size());
  for (qsizetype I = 0; I < S.size(); ++I) {
    if (S[I] == u'\\' && I + 1 < S.size()) {
      if (S[I + 1] == u'n') {
        R += u'\n';
        ++I;
        continue;
      }
      if (S[I + 1] == u'\\') {
        R += u'\\';
        ++I;
        continue;
      }
    }
    R += S[I];
  }
  return R;
}

// A menu item keeps its short-cut column ("\tEsc") when the translation brings none.
QString WithTabPart(const QString &Old, const QString &New) {
  // With Old "Close<tab>Esc" and New "Beenden" the result is "Beenden<tab>Esc"; a New with its own
  // tab is taken as it is.
  const qsizetype Tab = Old.indexOf(u'\t');
  return Tab >= 0 && !New.contains(u'\t') ? New + Old.mid(Tab) : New;
}

// Renames existing items only and never changes their number, so indexes held elsewhere stay
// valid. Surplus lines are ignored, and items beyond the last line keep their text.
void SetItems(QObject *O, const QString &Text) {
  const QStringList Lines = Text.split(u'\n');
  if (auto *C = qobject_cast<QComboBox *>(O)) {
    for (int I = 0; I < C->count() && I < Lines.size(); ++I)
      C->setItemText(I, Lines[I]);
  } else if (auto *L = qobject_cast<QListWidget *>(O)) {
    for (int I = 0; I < L->count() && I < Lines.size(); ++I)
      L->item(I)->setText(Lines[I]);
  }
}

// The order of the casts matters: menus, labels, buttons and group boxes are widgets too, so the
// general QWidget case must come last. False means the object has no caption of these kinds, and
// SetProperty goes on to its other ways.
bool SetCaption(QObject *O, const QString &Text) {
  if (auto *A = qobject_cast<QAction *>(O)) {
    A->setText(WithTabPart(A->text(), Text));
  } else if (auto *M = qobject_cast<QMenu *>(O)) {
    M->setTitle(Text);
  } else if (auto *L = qobject_cast<QLabel *>(O)) {
    L->setText(Text);
  } else if (auto *B = qobject_cast<QAbstractButton *>(O)) {
    B->setText(Text);
  } else if (auto *G = qobject_cast<QGroupBox *>(O)) {
    G->setTitle(Text);
  } else if (auto *W = qobject_cast<QWidget *>(O)) {
    // A page of a tab control names its tab; a window its title bar.
    QWidget *Stack = W->parentWidget();
    // QTabWidget keeps its pages in an inner stacked widget, so the tab control is the page's
    // grandparent, not its parent.
    auto *Tabs = Stack ? qobject_cast<QTabWidget *>(Stack->parentWidget()) : nullptr;
    if (Tabs && Tabs->indexOf(W) >= 0)
      Tabs->setTabText(Tabs->indexOf(W), Text);
    else if (W->isWindow())
      W->setWindowTitle(Text);
    else
      return false;
  } else {
    return false;
  }
  return true;
}

// A published text property of that name (string collections' S01 ...).
bool SetTextProperty(QObject *O, const QString &Name, const QString &Text) {
  const QMetaObject *M = O->metaObject();
  const int I = M->indexOfProperty(Name.toLatin1().constData());
  if (I < 0)
    return false;
  const QMetaProperty P = M->property(I);
  if (!P.isWritable())
    return false;
  // The type must match exactly, and an AnsiString property gets a converted value. Any other type
  // is refused, so a language file cannot write into a number or a flag.
  if (P.metaType() == QMetaType::fromType<AnsiString>())
    return P.write(O, QVariant::fromValue(AnsiString(Text)));
  if (P.metaType() == QMetaType::fromType<QString>())
    return P.write(O, Text);
  return false;
}

// Tries the built-in meaning of the name first and a property of that very name last. A Caption on
// an object without one, or Items on something that is no list, can therefore still succeed
// through SetTextProperty.
bool SetProperty(QObject *O, const QString &Property, const QString &Text) {
  if (Property == u"Caption" && SetCaption(O, Text))
    return true;
  if (Property == u"Hint") {
    if (auto *A = qobject_cast<QAction *>(O)) {
      A->setToolTip(Text);
      return true;
    }
    if (auto *W = qobject_cast<QWidget *>(O)) {
      W->setToolTip(Text);
      return true;
    }
  }
  if (Property == u"Items" && (qobject_cast<QComboBox *>(O) || qobject_cast<QListWidget *>(O))) {
    SetItems(O, Text);
    return true;
  }
  // A line edit needs its own case, since SetCaption does not know it; for labels, buttons and the
  // like, Text means the same as Caption.
  if (Property == u"Text") {
    if (auto *E = qobject_cast<QLineEdit *>(O)) {
      E->setText(Text);
      return true;
    }
    if (SetCaption(O, Text))
      return true;
  }
  return SetTextProperty(O, Property, Text);
}

// Of several objects with one name, menu items first, then widgets.
int Rank(const QObject *O) {
  if (qobject_cast<const QAction *>(O))
    return 0;
  return O->isWidgetType() ? 1 : 2;
}

// Answers just two source texts of one context; the null string returned for the rest makes Qt go
// on to the next translator or the source text.
class TGermanShortCutTranslator : public QTranslator {
public:
  QString translate(const char *Context, const char *Source, const char *, int) const override {
    if (qstrcmp(Context, "QShortcut") != 0)
      return {};
    if (qstrcmp(Source, "Ctrl") == 0)
      return QStringLiteral("Strg");
    if (qstrcmp(Source, "Shift") == 0)
      return QStringLiteral("Umsch");
    return {};
  }
  // A QTranslator with no file loaded calls itself empty, and installTranslator returns false for
  // an empty one.
  bool isEmpty() const override { return false; }
};

// Owns the installed translator; a non-null pointer is the "on" state that both public short-cut
// functions read.
std::unique_ptr<TGermanShortCutTranslator> &GermanTranslator() {
  static std::unique_ptr<TGermanShortCutTranslator> T;
  return T;
}

} // namespace

bool ParseLanguageText(const QByteArray &Data, TLanguageFile &File, int &ErrorLine, QString &Reason) {
  File.Entries.clear();
  ErrorLine = 0;
  // A damaged text is refused whole.
  const auto Fail = [&](int Index, const QString &Why) {
    File.Entries.clear();
    ErrorLine = Index + 1;
    Reason = Why;
    return false;
  };
  // "\n" never occurs inside a UTF-8 sequence, so lines can be decoded one by one.
  const QList<QByteArray> Lines = Data.split('\n');
  for (int N = 0; N < Lines.size(); ++N) {
    // Stateless, so a sequence cut off at the end of a line counts as an error instead of waiting
    // for more bytes.
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString Line = Decoder.decode(Lines[N]);
    if (Decoder.hasError()) {
      return Fail(N, QStringLiteral("the text is not UTF-8"));
    }
    // A byte order mark left on the first line would spoil its key or hide its "#".
    if (N == 0 && Line.startsWith(QChar(0xFEFF)))
      Line.remove(0, 1);
    if (Line.endsWith(u'\r'))
      Line.chop(1);
    const QString Trimmed = Line.trimmed();
    if (Trimmed.isEmpty() || Trimmed.startsWith(u'#'))
      continue;
    // Only the first "=" divides, so the text may hold more of them: "Main.Info.Caption = a=b"
    // gives the text "a=b".
    const qsizetype Eq = Line.indexOf(u'=');
    if (Eq < 0) {
      return Fail(N, QStringLiteral("the line has no \"=\""));
    }
    const QString KeyText = Line.left(Eq).trimmed();
    const QStringList Key = KeyText.split(u'.');
    bool KeyOk = Key.size() == 2 || Key.size() == 3;
    for (const QString &Part : Key)
      KeyOk = KeyOk && IsIdentifier(Part);
    if (!KeyOk) {
      return Fail(N, QStringLiteral("\"%1\" is not a key of the form Form.Component.Property").arg(KeyText));
    }
    TLanguageEntry E;
    E.Form = Key[0];
    // "Main.Ok.Hint" gives Component "Ok"; "Main.Caption" has two parts and leaves it empty, which
    // ApplyLanguageFile takes as the form itself.
    E.Component = Key.size() == 3 ? Key[1] : QString();
    E.Property = Key.last();
    // Trimmed before unescaping, so a line break written as an escape at either end of the text
    // survives.
    E.Text = Unescape(Line.mid(Eq + 1).trimmed());
    File.Entries.push_back(std::move(E));
  }
  return true;
}

TLanguageLoad LoadLanguageFile(const QString &FileName, TLanguageFile &File, QString &Error) {
  File = TLanguageFile();
  File.FileName = FileName;
  const QFileInfo Info(FileName);
  // Missing leaves Error untouched; only Damaged comes with a message.
  if (!Info.isFile())
    return TLanguageLoad::Missing;
  QFile F(FileName);
  if (Info.size() > MaxLanguageFileSize) {
    Error = QStringLiteral("The language file \"%1\" is too large.").arg(FileName);
    return TLanguageLoad::Damaged;
  }
  if (!F.open(QIODevice::ReadOnly)) {
    Error = QStringLiteral("The language file \"%1\" cannot be read: %2").arg(FileName, F.errorString());
    return TLanguageLoad::Damaged;
  }
  int Line = 0;
  QString Reason;
  if (!ParseLanguageText(F.read(MaxLanguageFileSize + 1), File, Line, Reason)) {
    File.Entries.clear();
    Error = QStringLiteral("The language file \"%1\" is damaged at line %2: %3.").arg(FileName).arg(Line).arg(Reason);
    return TLanguageLoad::Damaged;
  }
  return TLanguageLoad::Ok;
}

int ApplyLanguageFile(const TLanguageFile &File, QObject *Form) {
  if (!Form)
    return 0;
  const QString FormName = Form->objectName();
  QHash<QString, QObject *> ByName;
  for (QObject *O : Form->findChildren<QObject *>()) {
    const QString Name = O->objectName();
    if (Name.isEmpty())
      continue;
    QObject *&Slot = ByName[Name];
    // Replaces only on a strictly lower rank, so of two objects of equal rank the first one found
    // stays.
    if (!Slot || Rank(O) < Rank(Slot))
      Slot = O;
  }
  int Count = 0;
  for (const TLanguageEntry &E : File.Entries) {
    if (E.Form != FormName)
      continue;
    // The form is not among its own children, hence the separate case. An unknown name gives a
    // null pointer, and the entry is skipped without being counted.
    QObject *Target = E.Component.isEmpty() ? Form : ByName.value(E.Component);
    if (Target && SetProperty(Target, E.Property, E.Text))
      ++Count;
  }
  return Count;
}

void SetGermanShortCutNames(bool On) {
  std::unique_ptr<TGermanShortCutTranslator> &T = GermanTranslator();
  // Already in the wanted state; going on would replace a translator still installed, or remove
  // one that does not exist.
  if (On == (T != nullptr))
    return;
  if (On) {
    T = std::make_unique<TGermanShortCutTranslator>();
    QCoreApplication::installTranslator(T.get());
  } else {
    // Taken out of the application before it is freed, since Qt keeps a bare pointer to it and
    // does not own it.
    QCoreApplication::removeTranslator(T.get());
    T.reset();
  }
}

bool UseGermanShortCutNames() {
  return GermanTranslator() != nullptr;
}
