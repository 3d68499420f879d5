// The format-options dialog's working copy: controls from and to it, the preview encode and
// decode, OK and Reset.

#include "fIOPreviews.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include "controls/ImgView.h"
#include "formats/exif/ImgData.h"
#include "imagecore/FormatDetect.h"
#include "imagecore/ImgIO.h"
#include "imagecore/ImgIODefs.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "platform/base/Stream.h"

using namespace iopreviews;

namespace {

// Runs the settings pages of an image format dialog on a working copy, FWork. GetParams fills the
// copy from Params, SetControls shows it on the active page, and the change handlers write edits
// back and ask ScheduleUpdate for a delayed UpdatePreview. The preview encodes Img1's picture into
// memory with those settings, measures it and decodes it into Img2. Params changes only when
// Button1Click calls StoreParams, so Reset can reload from it. Ready is the shared guard: while it
// is false the handlers return at once. This table is indexed by tab number, so its order must
// follow the ipt constants.
const int TabFileType[iptCount] = {ioJPEG, ioTIFF, ioGIF, ioBMP, ioPCX, ioPNG, ioTGA, ioJ2K};

// Keeps the change handlers quiet for one scope while code, not the user, sets controls. The
// destructor sets the flag to true rather than to its earlier value, so these scopes must not be
// nested: the inner one would switch the handlers back on too early.
struct TReadyOff {
  bool &Flag;
  explicit TReadyOff(bool &F) : Flag(F) { Flag = false; }
  ~TReadyOff() { Flag = true; }
};

// Pulls an out-of-range index to the nearest item, so with four items 9 selects 3 and -1 selects
// 0. The combo needs at least one item, because std::clamp requires its lower bound not to exceed
// the upper.
void SetIndex(QComboBox *C, int Index) {
  C->setCurrentIndex(std::clamp(Index, 0, C->count() - 1));
}

// Takes a TIFF compression code, not a combo index. For the other codes EnableRules greys out both
// the photometric and the colour combo.
bool TiffColorsEnabled(int Code) {
  return Code == 0 || Code == 5 || Code == 7 || Code == 8;
}

} // namespace

// With no Params the working copy keeps what it had.
void TfIOPreviews::GetParams() {
  if (Params)
    FWork->Assign(Params);
}

// Looks at the controls, not at FWork, and sets the JPEG, TIFF and PNG combos whichever page is
// active. It changes no value, so a disabled combo keeps its index and the handlers still store
// it.
void TfIOPreviews::EnableRules() {
  ComboBox1->setEnabled(ComboBox13->currentIndex() == 2);
  const bool Tiff = TiffColorsEnabled(IndexToTIFFCompression(ComboBox2->currentIndex(), IsLZWAvailable()));
  ComboBox3->setEnabled(Tiff);
  ComboBox4->setEnabled(Tiff);
  ComboBox11->setEnabled(ComboBox10->currentIndex() == 2);
}

// Fills the active page only; the other pages keep their control values. Ready is off until the
// block ends, otherwise the first control set would make a handler copy the remaining, still
// outdated controls into FWork.
void TfIOPreviews::SetControls() {
  {
    const TReadyOff Off(Ready);
    TIOParamsVals &W = *FWork;
    switch (ActiveTab()) {
    case iptJPEG:
      TrackBar13->setValue(W.JPEG_QUALITY);
      Edit22->setText(W.JPEG_QUALITY > 0 ? QString::number(W.JPEG_QUALITY) : QString());
      SetIndex(ComboBox13, W.JPEG_COLORSPACE);
      SetIndex(ComboBox1, W.JPEG_CROMASUBSAMPLING);
      CheckBox2->setChecked(W.JPEG_OPTIMALHUFFMAN);
      CheckBox3->setChecked(W.JPEG_PROGRESSIVE);
      break;
    case iptTIFF: {
      int Photometric = W.TIFF_PHOTOMETINTEPRET;
      const int C = TiffColorsIndex(W.SAMPLESPERPIXEL, W.BITSPERSAMPLE, Photometric);
      // TiffColorsIndex may have replaced the photometric code, so the result goes back into the
      // working copy. The clamp keeps it within the codes 0 to 7 before it is narrowed to a byte.
      W.TIFF_PHOTOMETINTEPRET = uint8_t(std::clamp(Photometric, 0, 7));
      SetIndex(ComboBox2, TIFFCompressionToIndex(W.TIFF_COMPRESSION, IsLZWAvailable()));
      SetIndex(ComboBox3, W.TIFF_PHOTOMETINTEPRET);
      SetIndex(ComboBox4, C);
      break;
    }
    case iptGIF:
      // The items stand for 1 to 8 bits, so 4 bits selects index 3. A depth outside that range,
      // such as 24, selects the last item.
      SetIndex(ComboBox5, W.BITSPERSAMPLE >= 1 && W.BITSPERSAMPLE <= 8 ? W.BITSPERSAMPLE - 1 : 7);
      CheckBox5->setChecked(W.GIF_INTERLACED);
      break;
    case iptBMP:
      // Drops the fifth item, index 4, if the combo has it. BmpColorsIndex returns 3 at most, so
      // no stored setting selects that item. The count test makes repeated calls harmless.
      if (ComboBox7->count() > 4)
        ComboBox7->removeItem(4);
      SetIndex(ComboBox6, W.BMP_COMPRESSION ? 1 : 0);
      SetIndex(ComboBox7, BmpColorsIndex(W.SAMPLESPERPIXEL, W.BITSPERSAMPLE));
      break;
    case iptPCX:
      SetIndex(ComboBox8, W.PCX_COMPRESSION ? 1 : 0);
      // The current index goes in as the fallback, so a single-sample depth the PCX list lacks
      // leaves the selection alone.
      SetIndex(ComboBox9, PcxColorsIndex(W.SAMPLESPERPIXEL, W.BITSPERSAMPLE, ComboBox9->currentIndex()));
      break;
    case iptPNG:
      SetIndex(ComboBox10, PngTgaColorsIndex(W.SAMPLESPERPIXEL, W.BITSPERSAMPLE));
      CheckBox6->setChecked(W.PNG_INTERLACED);
      SetIndex(ComboBox11, W.PNG_FILTER);
      SetIndex(ComboBox12, W.PNG_COMPRESSION);
      break;
    case iptTGA:
      SetIndex(ComboBox14, PngTgaColorsIndex(W.SAMPLESPERPIXEL, W.BITSPERSAMPLE));
      CheckBox1->setChecked(W.TGA_COMPRESSED);
      break;
    case iptJ2000: {
      // The slider and the edit box work in thousandths: a rate of 0.075 shows as 75. Rounding
      // matters because the product can land just below the whole number, and plain truncation
      // would then lose one step.
      const int Rate = int(std::lround(W.J2000_RATE * 1000));
      TrackBar1->setValue(Rate);
      Edit15->setText(QString::number(Rate));
      SetIndex(ComboBox15, W.J2000_COLORSPACE);
      break;
    }
    default: break;
    }
    SizeBefore->setText(FormatSizeText(SourceSize));
    EnableRules();
  }
}

// Stops the timer first in either case, so a new change replaces a waiting preview and a burst of
// changes restarts the delay. With On false it only cancels. The delays are 1000 ms for slow and
// 50 ms otherwise.
void TfIOPreviews::ScheduleUpdate(bool On, bool Slow) {
  UpdateTimer->stop();
  if (On)
    UpdateTimer->start(Slow ? 1000 : 50);
}

// ---- Change handlers

void TfIOPreviews::Edit22Change() {
  if (!Ready)
    return;
  // Text that is no whole number, the empty string included, counts as 0. JpegChange then cancels
  // the waiting preview, as it does for each quality below 5.
  bool Ok = false;
  const int Q = Edit22->text().toInt(&Ok);
  {
    // The slider is moved with the handlers off, so the edit is handled once, by the call below,
    // with the edit box as sender.
    const TReadyOff Off(Ready);
    TrackBar13->setValue(Ok ? Q : 0);
  }
  JpegChange(Edit22);
}

// Shared handler of the JPEG controls. It reads the whole page, whichever control changed, and
// takes the quality from the slider, so Edit22Change has to move the slider before calling it.
void TfIOPreviews::JpegChange(QObject *Sender) {
  if (!Ready)
    return;
  // Moves the focus from the combo to the preview image once a choice is made.
  if (qobject_cast<QComboBox *>(Sender))
    Img2->setFocus();
  EnableRules();
  TIOParamsVals &W = *FWork;
  const int Q = TrackBar13->value();
  // The edit box is not rewritten while it is the sender, since that would disturb the user's
  // typing. For other senders Ready is off, so setting the text does not come back through
  // Edit22Change.
  if (Sender != Edit22) {
    const TReadyOff Off(Ready);
    Edit22->setText(Q > 0 ? QString::number(Q) : QString());
  }
  const bool Changed = W.JPEG_QUALITY != Q || W.JPEG_COLORSPACE != ComboBox13->currentIndex() ||
                       W.JPEG_CROMASUBSAMPLING != ComboBox1->currentIndex() ||
                       W.JPEG_OPTIMALHUFFMAN != CheckBox2->isChecked() || W.JPEG_PROGRESSIVE != CheckBox3->isChecked();
  if (Changed) {
    W.JPEG_QUALITY = Q;
    W.JPEG_COLORSPACE = uint8_t(ComboBox13->currentIndex());
    W.JPEG_CROMASUBSAMPLING = uint8_t(ComboBox1->currentIndex());
    W.JPEG_OPTIMALHUFFMAN = CheckBox2->isChecked();
    W.JPEG_PROGRESSIVE = CheckBox3->isChecked();
  }
  // A quality under 5 is stored but not previewed, and a waiting preview is dropped. Typing 75
  // thus goes from 7, which schedules a preview, to 75, which restarts the delay. A sender whose
  // Tag property is 1 gets the long delay; without that property toInt gives 0 and the short one
  // applies.
  if (Q < 5)
    ScheduleUpdate(false, false);
  else if (Changed)
    ScheduleUpdate(true, Sender && Sender->property("Tag").toInt() == 1);
}

void TfIOPreviews::Edit15Change() {
  if (!Ready)
    return;
  bool Ok = false;
  const int Rate = Edit15->text().toInt(&Ok);
  // The mark tells J2000Change not to rewrite the edit box if the slider's move reaches it during
  // setValue. Ready stays on here, unlike in Edit22Change. The direct call afterwards covers text
  // that leaves the slider where it was.
  FRateMarked = true;
  TrackBar1->setValue(Ok ? Rate : 0);
  FRateMarked = false;
  J2000Change(Edit15);
}

// Takes the rate from the slider, never from the text, so both routes store the same thousandths.
// A slider value of 12 becomes 0.012.
void TfIOPreviews::J2000Change(QObject *Sender) {
  if (!Ready)
    return;
  TIOParamsVals &W = *FWork;
  if (!FRateMarked && Sender != Edit15) {
    const TReadyOff Off(Ready);
    Edit15->setText(QString::number(TrackBar1->value()));
  }
  const double Rate = TrackBar1->value() / 1000.0;
  // The comparison is exact. A stored rate of 0.0333 shows as 33, so the first change on this page
  // turns it into 0.033 and counts as a change.
  const bool Changed = W.J2000_RATE != Rate || W.J2000_COLORSPACE != ComboBox15->currentIndex();
  W.J2000_RATE = Rate;
  W.J2000_COLORSPACE = uint8_t(ComboBox15->currentIndex());
  // With a zero rate or an empty box the values are stored, but a waiting preview is cancelled.
  if (Rate == 0 || Edit15->text().isEmpty())
    ScheduleUpdate(false, false);
  else if (Changed)
    ScheduleUpdate(true, Sender && Sender->property("Tag").toInt() == 1);
}

void TfIOPreviews::TiffChange(QObject *Sender) {
  if (!Ready)
    return;
  EnableRules();
  {
    // Photometric and colour combo are adjusted to each other here. Ready is off so that the
    // adjustment does not enter this handler again and push back the combo the user has just set.
    const TReadyOff Off(Ready);
    const int Ph = ComboBox3->currentIndex(), C = ComboBox4->currentIndex();
    // The photometric choice wins and the colours follow: 0 and 1 keep B/W or take 256, 2 and 5 to
    // 7 take 24-bit, 3 takes 256, and 4 leaves the colours alone.
    if (Sender == ComboBox3) {
      if (Ph <= 1)
        ComboBox4->setCurrentIndex(C == 0 ? 0 : 2);
      else if (Ph == 2 || Ph >= 5)
        ComboBox4->setCurrentIndex(3);
      else if (Ph == 3)
        ComboBox4->setCurrentIndex(2);
    } else if (Sender == ComboBox4) {
      // Here the colours win. Picking 16 colours selects photometric 3; picking B/W while
      // photometric is 2 or more selects 1. Combinations not listed leave the photometric combo as
      // it is.
      if (C == 0 && Ph > 1)
        ComboBox3->setCurrentIndex(1);
      else if (C == 1)
        ComboBox3->setCurrentIndex(3);
      else if (C == 2 && (Ph == 2 || Ph > 3))
        ComboBox3->setCurrentIndex(3);
      else if (C == 3 && Ph == 3)
        ComboBox3->setCurrentIndex(2);
    }
  }
  TIOParamsVals &W = *FWork;
  int S = 0, B = 0;
  // Has to read the combos after the adjustment above. Photometric 5, for example, has moved the
  // colours to index 3 and yields 4 samples of 8 bits.
  ColorsToSamplesBits(iptTIFF, ComboBox4->currentIndex(), ComboBox3->currentIndex(), S, B);
  const int Code = IndexToTIFFCompression(ComboBox2->currentIndex(), IsLZWAvailable());
  const bool Changed = W.TIFF_COMPRESSION != Code || W.TIFF_PHOTOMETINTEPRET != ComboBox3->currentIndex() ||
                       W.SAMPLESPERPIXEL != S || W.BITSPERSAMPLE != B;
  W.TIFF_COMPRESSION = uint8_t(Code);
  W.TIFF_PHOTOMETINTEPRET = uint8_t(ComboBox3->currentIndex());
  W.SAMPLESPERPIXEL = S;
  W.BITSPERSAMPLE = B;
  if (Changed)
    ScheduleUpdate(true, false);
}

// Common handler for GIF, BMP, PCX, PNG and TGA; another tab number returns without storing
// anything.
void TfIOPreviews::SimpleTabChange(int Tab) {
  if (!Ready)
    return;
  EnableRules();
  TIOParamsVals &W = *FWork;
  // Copies into a tuple each field this method can write, so one comparison detects a change on
  // these pages. A field added to the switch must be added here too, or changing it alone will not
  // refresh the preview.
  auto Snapshot = [&W] {
    return std::tuple(W.SAMPLESPERPIXEL, W.BITSPERSAMPLE, W.GIF_INTERLACED, W.BMP_COMPRESSION, W.PCX_COMPRESSION,
                      W.PNG_INTERLACED, W.PNG_FILTER, W.PNG_COMPRESSION, W.TGA_COMPRESSED);
  };
  const auto Before = Snapshot();
  // Starts from the stored values because the GIF case sets only the bits and must leave the
  // samples as they are.
  int S = W.SAMPLESPERPIXEL, B = W.BITSPERSAMPLE;
  switch (Tab) {
  case iptGIF:
    B = ComboBox5->currentIndex() + 1;
    W.GIF_INTERLACED = CheckBox5->isChecked();
    break;
  case iptBMP:
    W.BMP_COMPRESSION = uint8_t(ComboBox6->currentIndex() != 0);
    ColorsToSamplesBits(Tab, ComboBox7->currentIndex(), 0, S, B);
    break;
  case iptPCX:
    W.PCX_COMPRESSION = uint8_t(ComboBox8->currentIndex() != 0);
    ColorsToSamplesBits(Tab, ComboBox9->currentIndex(), 0, S, B);
    break;
  case iptPNG:
    ColorsToSamplesBits(Tab, ComboBox10->currentIndex(), 0, S, B);
    W.PNG_INTERLACED = CheckBox6->isChecked();
    W.PNG_FILTER = uint8_t(ComboBox11->currentIndex());
    W.PNG_COMPRESSION = ComboBox12->currentIndex();
    break;
  case iptTGA:
    ColorsToSamplesBits(Tab, ComboBox14->currentIndex(), 0, S, B);
    W.TGA_COMPRESSED = CheckBox1->isChecked();
    break;
  default: return;
  }
  W.SAMPLESPERPIXEL = S;
  W.BITSPERSAMPLE = B;
  const bool Changed = Before != Snapshot();
  if (Changed)
    ScheduleUpdate(true, false);
}

// ---- Preview

void TfIOPreviews::SetEngineParams(TIOParamsVals &E, int Tab) const {
  // Copies the settings of one page and leaves the engine's other parameters alone. UpdatePreview
  // puts the engine's own values back after encoding.
  const TIOParamsVals &W = *FWork;
  switch (Tab) {
  case iptJPEG:
    E.JPEG_QUALITY = W.JPEG_QUALITY;
    E.JPEG_COLORSPACE = W.JPEG_COLORSPACE;
    E.JPEG_DCTMETHOD = W.JPEG_DCTMETHOD;
    E.JPEG_CROMASUBSAMPLING = W.JPEG_CROMASUBSAMPLING;
    E.JPEG_OPTIMALHUFFMAN = W.JPEG_OPTIMALHUFFMAN;
    E.JPEG_PROGRESSIVE = W.JPEG_PROGRESSIVE;
    break;
  case iptJ2000:
    E.J2000_RATE = W.J2000_RATE;
    E.J2000_COLORSPACE = W.J2000_COLORSPACE;
    // The JPEG 2000 preview is encoded with three 8-bit samples whatever the colour space.
    E.BITSPERSAMPLE = 8;
    E.SAMPLESPERPIXEL = 3;
    break;
  case iptTIFF:
    E.TIFF_LZWENCODER = TIFFLZWCompressor;
    E.TIFF_COMPRESSION = W.TIFF_COMPRESSION;
    E.TIFF_PHOTOMETINTEPRET = W.TIFF_PHOTOMETINTEPRET;
    E.SAMPLESPERPIXEL = W.SAMPLESPERPIXEL;
    E.BITSPERSAMPLE = W.BITSPERSAMPLE;
    break;
  case iptGIF:
    E.BITSPERSAMPLE = W.BITSPERSAMPLE;
    E.SAMPLESPERPIXEL = 1;
    E.GIF_IMAGEINDEX = W.GIF_IMAGEINDEX;
    E.GIF_XPOS = W.GIF_XPOS;
    E.GIF_YPOS = W.GIF_YPOS;
    E.GIF_DELAYTIME = W.GIF_DELAYTIME;
    E.GIF_TRANSPARENT = W.GIF_TRANSPARENT;
    E.GIF_TRANSPCOLOR = W.GIF_TRANSPCOLOR;
    E.GIF_INTERLACED = W.GIF_INTERLACED;
    E.GIF_BACKGROUND = W.GIF_BACKGROUND;
    break;
  case iptBMP:
    E.BMP_COMPRESSION = W.BMP_COMPRESSION;
    E.SAMPLESPERPIXEL = W.SAMPLESPERPIXEL;
    E.BITSPERSAMPLE = W.BITSPERSAMPLE;
    break;
  case iptPCX:
    E.PCX_COMPRESSION = W.PCX_COMPRESSION;
    E.SAMPLESPERPIXEL = W.SAMPLESPERPIXEL;
    E.BITSPERSAMPLE = W.BITSPERSAMPLE;
    break;
  case iptPNG:
    E.SAMPLESPERPIXEL = W.SAMPLESPERPIXEL;
    E.BITSPERSAMPLE = W.BITSPERSAMPLE;
    E.PNG_BACKGROUND = W.PNG_BACKGROUND;
    E.PNG_INTERLACED = W.PNG_INTERLACED;
    E.PNG_FILTER = W.PNG_FILTER;
    E.PNG_COMPRESSION = W.PNG_COMPRESSION;
    break;
  case iptTGA:
    E.TGA_COMPRESSED = W.TGA_COMPRESSED;
    E.TGA_IMAGENAME = W.TGA_IMAGENAME;
    E.TGA_DESCRIPTOR = W.TGA_DESCRIPTOR;
    E.FILETYPE = ioTGA;
    E.SAMPLESPERPIXEL = W.SAMPLESPERPIXEL;
    E.BITSPERSAMPLE = W.BITSPERSAMPLE;
    break;
  default: break;
  }
}

void TfIOPreviews::UpdatePreview() {
  if (!FPreviewsAllowed)
    return;
  // A direct call, as from Reset, also replaces a preview that is still waiting. The early returns
  // come before the override cursor is set, because each setOverrideCursor needs its matching
  // restore.
  UpdateTimer->stop();
  const int Tab = ActiveTab();
  if (Tab < 0 || !Params)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QElapsedTimer Clock;
  Clock.start();
  TImgIO *Engine = Img1->IO();
  // The stream grows as the writer fills it: sizing it to the raw image first would clear and
  // touch tens of megabytes for an encode that is a fraction of that.
  TMemoryStream Stream;
  Engine->SetBWConversionMode(uint8_t(BWConversionMode));
  const int Type = TabFileType[Tab];
  // Metadata is carried over only from JPEG to JPEG: Params must report EXIF, and its file must
  // exist and be detected as JPEG.
  const bool KeepExif = Tab == iptJPEG && Params->EXIF_HASEXIF && QFileInfo(Params->FILENAME).isFile() &&
                        FindFileFormat(Params->FILENAME, false) == ioJPEG;
  {
    // The engine's parameters come back on every path, also after a writer error.
    TIOParamsVals Original;
    Original.Assign(Engine->IOParams());
    // Declared after Original so that it is destroyed first, while the saved parameters still
    // exist.
    struct TRestore {
      TImgIO *Engine;
      const TIOParamsVals &Original;
      ~TRestore() { Engine->AssignParams(&Original); }
    } Restore{Engine, Original};
    TIOParamsVals *E = Engine->IOParams();
    // The encode itself runs without the metadata; the merge further down takes it from the source
    // file.
    if (KeepExif) {
      E->ResetInfo();
      E->EXIF_HASEXIF = false;
    }
    SetEngineParams(*E, Tab);
    try {
      Engine->SaveToStreamFormat(&Stream, Type);
    } catch (...) {
    }
    // Cuts the stream where the writer left its position, so nothing beyond it counts in NewSize.
    // If the writer fails before writing anything the size is 0, which shows as N/A.
    Stream.SetSize(Stream.Position());
  }
  NewSize = Stream.Size();
  // Milliseconds for the encode alone: 2,500,000 ns gives 2.5. UpdateMs, taken from the same
  // clock, also includes the merge and the decode.
  EncodeMs = Clock.nsecsElapsed() / 1e6;
  TMemoryStream Merged;
  bool UseMerged = false;
  if (KeepExif) {
    try {
      TimgData Data(255);
      // Writing left the position at the end, so the merge needs it moved back to the start. The
      // merged stream is used only if both calls succeed; after a failure or an exception the
      // plain one stays in use.
      Stream.Seek(0, soFromBeginning);
      if (Data.ReadFromFile(Params->FILENAME) && Data.MergeExifIntoJpegStream(&Stream, &Merged)) {
        NewSize = Merged.Size();
        UseMerged = true;
      }
    } catch (...) {
    }
  }
  // For a source with several TIFF images no size is shown, though NewSize still holds the
  // preview's own.
  SizeAfter->setText(Tab == iptTIFF && Params->TIFF_IMAGECOUNT > 1 ? QStringLiteral("N/A") : FormatSizeText(NewSize));
  TMemoryStream *Shown = UseMerged ? &Merged : &Stream;
  try {
    Shown->Seek(0, soFromBeginning);
    Img2->IO()->LoadFromStreamFormat(Shown, Type);
  } catch (...) {
    // If the merged stream cannot be decoded, the plain encode gets a second try. The size shown
    // remains that of the merged stream.
    if (UseMerged) {
      try {
        Stream.Seek(0, soFromBeginning);
        Img2->IO()->LoadFromStreamFormat(&Stream, Type);
      } catch (...) {
      }
    }
  }
  Img2->Update();
  UpdateMs = Clock.nsecsElapsed() / 1e6;
  ProgressBar1->setValue(0);
  QApplication::restoreOverrideCursor();
}

// ---- OK and Reset

void TfIOPreviews::StoreParams(int Tab) {
  // Writes only the given page's settings and its file type, so edits made on other pages do not
  // reach Params. The caller must have checked that Params is not null.
  TIOParamsVals &P = *Params;
  const TIOParamsVals &W = *FWork;
  switch (Tab) {
  case iptJPEG:
    P.FILETYPE = ioJPEG;
    P.JPEG_QUALITY = W.JPEG_QUALITY;
    P.JPEG_COLORSPACE = W.JPEG_COLORSPACE;
    P.JPEG_DCTMETHOD = W.JPEG_DCTMETHOD;
    P.JPEG_CROMASUBSAMPLING = W.JPEG_CROMASUBSAMPLING;
    P.JPEG_OPTIMALHUFFMAN = W.JPEG_OPTIMALHUFFMAN;
    P.JPEG_PROGRESSIVE = W.JPEG_PROGRESSIVE;
    break;
  case iptTIFF:
    P.FILETYPE = ioTIFF;
    P.TIFF_COMPRESSION = W.TIFF_COMPRESSION;
    P.TIFF_IMAGEINDEX = W.TIFF_IMAGEINDEX;
    P.TIFF_PHOTOMETINTEPRET = W.TIFF_PHOTOMETINTEPRET;
    P.TIFF_XPOS = W.TIFF_XPOS;
    P.TIFF_YPOS = W.TIFF_YPOS;
    P.TIFF_DOCUMENTNAME = W.TIFF_DOCUMENTNAME;
    P.TIFF_IMAGEDESCRIPTION = W.TIFF_IMAGEDESCRIPTION;
    P.TIFF_PAGENAME = W.TIFF_PAGENAME;
    P.TIFF_PAGENUMBER = W.TIFF_PAGENUMBER;
    P.TIFF_PAGECOUNT = W.TIFF_PAGECOUNT;
    P.SAMPLESPERPIXEL = W.SAMPLESPERPIXEL;
    P.BITSPERSAMPLE = W.BITSPERSAMPLE;
    break;
  case iptGIF:
    P.FILETYPE = ioGIF;
    P.GIF_IMAGEINDEX = W.GIF_IMAGEINDEX;
    P.GIF_XPOS = W.GIF_XPOS;
    P.GIF_YPOS = W.GIF_YPOS;
    P.GIF_DELAYTIME = W.GIF_DELAYTIME;
    P.GIF_TRANSPARENT = W.GIF_TRANSPARENT;
    P.GIF_TRANSPCOLOR = W.GIF_TRANSPCOLOR;
    P.GIF_INTERLACED = W.GIF_INTERLACED;
    P.GIF_BACKGROUND = W.GIF_BACKGROUND;
    P.BITSPERSAMPLE = W.BITSPERSAMPLE;
    break;
  case iptBMP:
  case iptPCX:
    P.FILETYPE = Tab == iptBMP ? ioBMP : ioPCX;
    if (Tab == iptBMP)
      P.BMP_COMPRESSION = W.BMP_COMPRESSION;
    else
      P.PCX_COMPRESSION = W.PCX_COMPRESSION;
    P.SAMPLESPERPIXEL = W.SAMPLESPERPIXEL;
    P.BITSPERSAMPLE = W.BITSPERSAMPLE;
    break;
  case iptPNG:
    P.FILETYPE = ioPNG;
    P.SAMPLESPERPIXEL = W.SAMPLESPERPIXEL;
    P.BITSPERSAMPLE = W.BITSPERSAMPLE;
    P.PNG_BACKGROUND = W.PNG_BACKGROUND;
    P.PNG_INTERLACED = W.PNG_INTERLACED;
    P.PNG_FILTER = W.PNG_FILTER;
    P.PNG_COMPRESSION = W.PNG_COMPRESSION;
    break;
  case iptTGA:
    P.FILETYPE = ioTGA;
    P.SAMPLESPERPIXEL = W.SAMPLESPERPIXEL;
    P.BITSPERSAMPLE = W.BITSPERSAMPLE;
    P.TGA_BACKGROUND = W.TGA_BACKGROUND;
    P.TGA_COMPRESSED = W.TGA_COMPRESSED;
    P.TGA_IMAGENAME = W.TGA_IMAGENAME;
    P.TGA_DESCRIPTOR = W.TGA_DESCRIPTOR;
    break;
  case iptJ2000:
    P.FILETYPE = ioJ2K;
    // Colour space 0 is stored as one sample, any other as three, always with 8 bits.
    P.SAMPLESPERPIXEL = W.J2000_COLORSPACE == 0 ? 1 : 3;
    P.BITSPERSAMPLE = 8;
    P.J2000_COLORSPACE = W.J2000_COLORSPACE;
    P.J2000_RATE = W.J2000_RATE;
    break;
  default: break;
  }
}

// Stores before accept, so the results are in Params when the dialog reports success. Without
// Params or an active tab it still closes as accepted.
void TfIOPreviews::Button1Click() {
  if (Params && ActiveTab() >= 0)
    StoreParams(ActiveTab());
  accept();
}

// The order matters: reload the copy, show it, then encode from it. SetControls keeps the handlers
// off and so schedules nothing, which is why the preview is called directly.
void TfIOPreviews::BntResetClick() {
  if (ActiveTab() < 0)
    return;
  GetParams();
  SetControls();
  UpdatePreview();
}
