// The main window's string collections. Other windows take their translated texts from them.

#include "MainWin.h"

#include "settings/StringCollection10.h"
#include "settings/StringCollection30.h"

namespace {

// Serves both collection classes, which only need a constructor taking the owner and a SetName
// method.
template <class T> T *NewCollection(QObject *Owner, const char *Name) {
  auto *C = new T(Owner);
  C->SetName(QString::fromLatin1(Name));
  return C;
}

// Sets S01, S02 ... from the texts in order; nullptr leaves a text empty.
template <class T> void SetTexts(T *C, std::initializer_list<const char *> Texts) {
  int N = 1;
  for (const char *Text : Texts) {
    // The property name has two digits: the 4th text goes to S04, the 12th to S12. The name is
    // only resolved at run time, so the compiler does not notice a list longer than its class has
    // properties.
    if (Text)
      C->setProperty(QStringLiteral("S%1").arg(N, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                     QVariant::fromValue(AnsiString(Text)));
    // Entries with nullptr are counted too. In MyStringCollection the fourth text therefore lands
    // in S04, although S02 and S03 are skipped.
    ++N;
  }
}

} // namespace

// The position of a text is its number, and readers ask by number. The folder picker, for one,
// takes OK and Cancel from S11 and S12 of ImgMsgs. Add new texts at the end, since one put in the
// middle shifts all that follow.
void TMainWin::BuildStringCollections() {
  MyStringCollection = NewCollection<TMyStringCollection10>(this, "MyStringCollection");
  SetTexts(MyStringCollection,
           {"Failed to save the file, it may be read-only or used by another program.", nullptr, nullptr,
            "Do you want to save the changes you have made to this image ?", "Add Folder to Favorites",
            "Display Name:", "Insert a Variable", "Browse with Tallowick",
            "Restart the application to use the selected language."});

  ImgMsgs = NewCollection<TMyStringCollection30>(this, "ImgMsgs");
  // The two adjacent literals of the "Overlay" text join into one entry, S22. A comma between them
  // would move "Tips:" from S23 to S24.
  SetTexts(ImgMsgs, {"File Format Options",
                     "Options...",
                     "Quality = %1%",
                     "%1% Colors",
                     "Preview",
                     "Play",
                     "Loading . . .",
                     "Before Saving",
                     "After Saving",
                     "Reset",
                     "OK",
                     "Cancel",
                     "Full Screen",
                     "Original file size:",
                     "New file size:",
                     "Advanced",
                     "Actual Size",
                     "Fit to Window",
                     "Zoom In",
                     "Zoom Out",
                     "Close",
                     "Overlay (Right on Left)\r\rThis helps to indentify the difference\r"
                     "between \"Before Saving\" and \"After Saving\".",
                     "Tips:\r\r1) Scroll mouse wheel to zoom.\r\r2) Press 1 for 100%, 2 for 200% ...",
                     "Click for File Format Options"});

  ImgOptions = NewCollection<TMyStringCollection30>(this, "ImgOptions");
  // Labels and the words for their values share one numbering: the subsampling label is S21, its
  // three choices are S22 to S24.
  SetTexts(ImgOptions, {"Quality:",
                        "Original quality:",
                        "DCT method:",
                        "Smoothing factor:",
                        "Photometric:",
                        "Optimize Huffman:",
                        "Progressive:",
                        "Colors:",
                        "Compression:",
                        "Interlaced:",
                        "Lossless Compression",
                        "Filter:",
                        "Compression Level:",
                        "Rate:",
                        "UNCOMPRESSED",
                        "B/W",
                        "24-bit",
                        "GrayScale",
                        "None",
                        "Max",
                        "Color Subsampling:",
                        "Disabled (Better Quality)",
                        "Medium",
                        "High (Smaller File Size)"});

  StandardMsgs = NewCollection<TMyStringCollection10>(this, "StandardMsgs");
  // The "&" marks the shortcut letter. The four answers use Y, N, A and O, so they do not clash
  // when shown together.
  SetTexts(StandardMsgs, {"OK", "Cancel", "&Yes", "&No", "Yes to &All", "N&o to All"});
}
