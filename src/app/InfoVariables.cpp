/*
 * Offers the caption variables as a menu and reads the chosen variable back out of a menu caption.
 * Entries are known by number: the number selects the main frame's translated text, or the
 * built-in English one when there is none. The variable itself travels inside the caption, in its
 * last pair of brackets, so a translation has to keep that part for VariableOfCaption to find it.
 */
#include "InfoVariables.h"
#include "browser/FrameWidgets.h"

#include <QMenu>

#include "app/MainWin.h"
#include "settings/StringCollection99.h"
#include "browser/FrameRooms.h"
#include "browser/FrameShell.h"

QString InsertVariableBuiltinText(int N) {
  static const char *const Texts[] = {"Sequential Number ($SN)",
                                      "Image Width ($A)",
                                      "Image Height ($B)",
                                      "File Name ($Cx)",
                                      "With Extension ($C1)",
                                      "Without Extension ($C2)",
                                      "Path ($C3)",
                                      "File DateTime ($Dx)",
                                      "Date and Time ($D1)",
                                      "Year ($D2)",
                                      "Month ($D3)",
                                      "Day ($D4)",
                                      "Hour ($D5)",
                                      "Minute ($D6)",
                                      "Second ($D7)",
                                      "EXIF Make ($E)",
                                      "EXIF Model ($F)",
                                      "EXIF Software ($G)",
                                      "EXIF DateTime ($Hx)",
                                      "Date and Time ($H1)",
                                      "Year ($H2)",
                                      "Month ($H3)",
                                      "Day ($H4)",
                                      "Hour ($H5)",
                                      "Minute ($H6)",
                                      "Second ($H7)",
                                      "JPEG Comment ($I)",
                                      "EXIF Exposure Time ($J)",
                                      "EXIF Exposure Program ($K)",
                                      "EXIF Exposure Bias ($L)",
                                      "EXIF F Number ($M)",
                                      "EXIF Max Aperture ($N)",
                                      "EXIF ISO Speed Ratings ($O)",
                                      "EXIF Flash ($P)",
                                      "EXIF Focal Length ($Q)",
                                      "EXIF 35mm Equivalent ($R)",
                                      "EXIF Metering Mode ($S)"};
  // Numbers start at 1 and the array at 0: N = 2 reads Texts[1], "Image Width ($A)". The upper
  // limit must grow with the table.
  if (N >= 1 && N <= 37)
    return QString::fromLatin1(Texts[N - 1]);
  return N == 52 ? QStringLiteral("File Index/Total Files ($T)") : QString();
}

void BuildInsertVariableMenu(QMenu *Menu, bool WithSequenceNumber, bool WithFileIndex,
                             const std::function<void(QAction *)> &OnClick) {
  if (!Menu)
    return;
  // Without a main window or its frame the menu is still built, with the English captions.
  TFrameShell *Frame = MainWin ? MainWin->FrameShell() : nullptr;
  // The text is read as a property with a two-digit name: N = 4 asks for "S04", N = 52 for "S52".
  // An empty result falls back to the built-in text.
  const auto Caption = [Frame](int N) {
    QString T;
    if (Frame && Frame->W().MyStringCollection2)
      T = Frame->W().MyStringCollection2
              ->property(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1())
              .value<AnsiString>();
    return T.isEmpty() ? InsertVariableBuiltinText(N) : T;
  };
  // The action is also the connection's context, so the handler goes when the action is deleted.
  // OnClick is captured by value because the click comes long after this function has returned and
  // its reference parameter may be gone.
  const auto Item = [&](QMenu *Parent, int N) {
    QAction *A = Parent->addAction(Caption(N));
    if (OnClick)
      QObject::connect(A, &QAction::triggered, A, [A, OnClick] { OnClick(A); });
  };
  // The header's number supplies just the sub-menu's title; First to Last, both included, become
  // its items. Group(4, 5, 7) puts the three "($C1)" to "($C3)" entries under "File Name ($Cx)".
  const auto Group = [&](int Header, int First, int Last) {
    QMenu *Sub = Menu->addMenu(Caption(Header));
    for (int N = First; N <= Last; ++N)
      Item(Sub, N);
  };
  if (WithSequenceNumber) {
    Item(Menu, 1);
    Menu->addSeparator();
  }
  Item(Menu, 2);
  Item(Menu, 3);
  Group(4, 5, 7);
  Group(8, 9, 15);
  if (WithFileIndex)
    Item(Menu, 52);
  Menu->addSeparator();
  for (int N = 16; N <= 18; ++N)
    Item(Menu, N);
  Group(19, 20, 26);
  for (int N = 27; N <= 37; ++N)
    Item(Menu, N);
}

// Searching for the last "(" lets a caption have other brackets before the variable: "Year (long)
// ($D2)" gives "($D2)". A caption without a complete pair gives an empty string.
QString VariableOfCaption(const QString &Caption) {
  const qsizetype Open = Caption.lastIndexOf(u'(');
  const qsizetype Close = Caption.indexOf(u')', Open);
  return Open < 0 || Close < 0 ? QString() : Caption.mid(Open, Close - Open + 1);
}
