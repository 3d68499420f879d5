/*
 * Keeps the values in plain public fields, which the properties read and write directly, so an
 * assignment is neither checked nor announced. Field initializers run first; the constructor body
 * then fills the four values that depend on the machine: Maximized, SkinNo, SkinNewNo and
 * SmoothView2. Range rules live in the two free correction functions, and a value changed after
 * they ran stays as it is until one of them runs again. The functions overlap only in
 * BestFitWhenOpen, so running one does not replace the other.
 */
#pragma once
// TProgramSettings: every user setting of the program, one published property each, stored as a
// component stream in the settings file. Property names are part of that file's format and are
// spelled as stored (misspellings included). The constructor sets every default; values are
// checked after loading (CorrectLoadedSettings) and by the settings dialog
// (CorrectSettingsForDialog). User-interface thread only.

#include <QLocale>
#include <QString>

#include "platform/base/AnsiString.h"
#include "platform/base/Colors.h"
#include "platform/base/Component.h"
#include "platform/base/FontStyles.h"

// A new setting needs a Q_PROPERTY line and a field of the same type; without the property line
// Qt's meta-object does not know the field. MEMBER makes Qt access the field itself, and as no
// NOTIFY signal is declared, code that depends on a setting has to read it again after a change.
// The property name and the name after MEMBER are separate, so a field can be renamed while the
// stored name stays.
class TProgramSettings : public TComponent {
  Q_OBJECT
  Q_PROPERTY(qint32 LanguageNo MEMBER LanguageNo)
  Q_PROPERTY(qint32 ThumbnailSize MEMBER ThumbnailSize)
  Q_PROPERTY(qint32 ThumbnailBorder MEMBER ThumbnailBorder)
  Q_PROPERTY(bool ArrowKeysForScroll MEMBER ArrowKeysForScroll)
  Q_PROPERTY(bool LeftRightForNextPrev MEMBER LeftRightForNextPrev)
  Q_PROPERTY(bool LeftForNext MEMBER LeftForNext)
  Q_PROPERTY(qint32 MouseWheelFunction MEMBER MouseWheelFunction)
  Q_PROPERTY(bool ShowWindowTaskBar MEMBER ShowWindowTaskBar)
  Q_PROPERTY(bool Maximized MEMBER Maximized)
  Q_PROPERTY(qint32 SkinNo MEMBER SkinNo)
  Q_PROPERTY(qint32 SkinNewNo MEMBER SkinNewNo)
  Q_PROPERTY(bool SkinWinBorder MEMBER SkinWinBorder)
  Q_PROPERTY(TColor NormalBKColor MEMBER NormalBKColor)
  Q_PROPERTY(TColor FullBKColor MEMBER FullBKColor)
  Q_PROPERTY(bool RepeatMode MEMBER RepeatMode)
  Q_PROPERTY(bool DisplayFilenameInFull MEMBER DisplayFilenameInFull)
  Q_PROPERTY(bool FilenameInFullTop MEMBER FilenameInFullTop)
  Q_PROPERTY(bool FilenameInFullBold MEMBER FilenameInFullBold)
  Q_PROPERTY(TColor FilenameInFullColor MEMBER FilenameInFullColor)
  Q_PROPERTY(bool FilenameInFullTransparent MEMBER FilenameInFullTransparent)
  Q_PROPERTY(TColor FilenameInFullBKColor MEMBER FilenameInFullBKColor)
  Q_PROPERTY(qint32 FilenameInFullOpacity MEMBER FilenameInFullOpacity)
  Q_PROPERTY(qint32 JPEGQuality MEMBER JPEGQuality)
  Q_PROPERTY(bool UseOriginalJPEGQuality MEMBER UseOriginalJPEGQuality)
  Q_PROPERTY(qint32 JPEGSubsampling MEMBER JPEGSubsampling)
  Q_PROPERTY(bool JPEGHuffman MEMBER JPEGHuffman)
  Q_PROPERTY(qint32 BestFitWhenOpen MEMBER BestFitWhenOpen)
  Q_PROPERTY(qint32 LaunchMode MEMBER LaunchMode)
  Q_PROPERTY(QString StartUpFolder MEMBER StartUpFolder)
  Q_PROPERTY(qint32 BrowserType MEMBER BrowserType)
  Q_PROPERTY(qint32 ShowFolders MEMBER ShowFolders)
  Q_PROPERTY(bool ShowHiddenFiles MEMBER ShowHiddenFiles)
  Q_PROPERTY(qint32 DragBehavior MEMBER DragBehavior)
  Q_PROPERTY(qint32 SingleFileDeletion MEMBER SingleFileDeletion)
  Q_PROPERTY(bool ResetImagePosition MEMBER ResetImagePosition)
  Q_PROPERTY(bool AutoOrientation MEMBER AutoOrientation)
  Q_PROPERTY(qint32 DefaultUnit MEMBER DefaultUnit)
  Q_PROPERTY(qint32 LeftPanelW MEMBER LeftPanelW)
  Q_PROPERTY(qint32 ImageMainPanelH MEMBER ImageMainPanelH)
  Q_PROPERTY(bool ShowFileName MEMBER ShowFileName)
  Q_PROPERTY(bool ShowFloatingHintBox MEMBER ShowFloatingHintBox)
  Q_PROPERTY(bool EnableImageTagging MEMBER EnableImageTagging)
  Q_PROPERTY(TColor TagColor MEMBER TagColor)
  Q_PROPERTY(bool EasyTag MEMBER EasyTag)
  Q_PROPERTY(bool SmoothView MEMBER SmoothView)
  Q_PROPERTY(bool SmoothView2 MEMBER SmoothView2)
  Q_PROPERTY(qint32 MagnifierZoom MEMBER MagnifierZoom)
  Q_PROPERTY(qint32 MagnifierSize MEMBER MagnifierSize)
  Q_PROPERTY(qint32 MagnifierPMLimit MEMBER MagnifierPMLimit)
  Q_PROPERTY(qint32 MagnifierShape MEMBER MagnifierShape)
  Q_PROPERTY(TColor MagnifierBKColor MEMBER MagnifierBKColor)
  Q_PROPERTY(bool MagnifierSmooth MEMBER MagnifierSmooth)
  Q_PROPERTY(bool AlwaysBackToBrowser MEMBER AlwaysBackToBrowser)
  Q_PROPERTY(QString ImageViewerPath MEMBER ImageViewerPath)
  Q_PROPERTY(bool FirstTimeInFullScreen MEMBER FirstTimeInFullScreen)
  Q_PROPERTY(bool FirstTimeForSmooth MEMBER FirstTimeForSmooth)
  Q_PROPERTY(qint32 PanSelect MEMBER PanSelect)
  Q_PROPERTY(qint32 SS_SlideSize MEMBER SS_SlideSize)
  Q_PROPERTY(TColor SS_BColor MEMBER SS_BColor)
  Q_PROPERTY(bool SS_AutoPlay MEMBER SS_AutoPlay)
  Q_PROPERTY(qint32 SS_DelayTime MEMBER SS_DelayTime)
  Q_PROPERTY(bool SS_RandomPlay MEMBER SS_RandomPlay)
  Q_PROPERTY(bool SS_Stretch MEMBER SS_Stretch)
  Q_PROPERTY(bool SS_Smooth MEMBER SS_Smooth)
  Q_PROPERTY(qint32 SS_Filter MEMBER SS_Filter)
  Q_PROPERTY(bool SS_UseEffects MEMBER SS_UseEffects)
  Q_PROPERTY(bool SS_UseRepeat MEMBER SS_UseRepeat)
  Q_PROPERTY(bool SS_AutoNextFolder MEMBER SS_AutoNextFolder)
  Q_PROPERTY(qint32 SS_AutoMax MEMBER SS_AutoMax)
  Q_PROPERTY(bool SS_UseMP3 MEMBER SS_UseMP3)
  Q_PROPERTY(qint32 SS_Mp3FileNO MEMBER SS_Mp3FileNO)
  Q_PROPERTY(qint32 SS_TransitionalTime MEMBER SS_TransitionalTime)
  Q_PROPERTY(bool SS_UseText MEMBER SS_UseText)
  Q_PROPERTY(QString SS_Text MEMBER SS_Text)
  Q_PROPERTY(qint32 SS_TextAlign MEMBER SS_TextAlign)
  Q_PROPERTY(qint32 SS_TextPosition MEMBER SS_TextPosition)
  Q_PROPERTY(bool SS_TextShadow MEMBER SS_TextShadow)
  Q_PROPERTY(TColor SS_TextColor MEMBER SS_TextColor)
  Q_PROPERTY(qint32 SS_TextX MEMBER SS_TextX)
  Q_PROPERTY(qint32 SS_TextY MEMBER SS_TextY)
  Q_PROPERTY(bool SS_TextBackground MEMBER SS_TextBackground)
  Q_PROPERTY(TColor SS_TextBackgroundColor MEMBER SS_TextBackgroundColor)
  Q_PROPERTY(bool SS_TextRound MEMBER SS_TextRound)
  Q_PROPERTY(QString SS_TextFont MEMBER SS_TextFont)
  Q_PROPERTY(TFontStyles SS_TextStyle MEMBER SS_TextStyle)
  Q_PROPERTY(qint32 SS_TextSize MEMBER SS_TextSize)
  Q_PROPERTY(qint32 SS_TextTrans MEMBER SS_TextTrans)
  Q_PROPERTY(bool SS_Tagging MEMBER SS_Tagging)
  Q_PROPERTY(AnsiString SS_EffectList MEMBER SS_EffectList)
  Q_PROPERTY(qint32 DropShadowRadius MEMBER DropShadowRadius)
  Q_PROPERTY(qint32 DropShadowDepth MEMBER DropShadowDepth)
  Q_PROPERTY(bool DropShadowPOS MEMBER DropShadowPOS)
  Q_PROPERTY(TColor DropShadowBC MEMBER DropShadowBC)
  Q_PROPERTY(TColor DropShadowSC MEMBER DropShadowSC)
  Q_PROPERTY(qint32 OldPictureSN MEMBER OldPictureSN)
  Q_PROPERTY(QString ResizerSettings1 MEMBER ResizerSettings1)
  Q_PROPERTY(QString ResizerSettings2 MEMBER ResizerSettings2)
  Q_PROPERTY(QString ResizerSettings3 MEMBER ResizerSettings3)
  Q_PROPERTY(qint32 Print_Bottem MEMBER Print_Bottem)
  Q_PROPERTY(qint32 Print_Top MEMBER Print_Top)
  Q_PROPERTY(qint32 Print_Left MEMBER Print_Left)
  Q_PROPERTY(qint32 Print_Right MEMBER Print_Right)
  Q_PROPERTY(qint32 Print_Position MEMBER Print_Position)
  Q_PROPERTY(qint32 Print_GammaCorrection MEMBER Print_GammaCorrection)
  Q_PROPERTY(qint32 Print_CustomedWidth MEMBER Print_CustomedWidth)
  Q_PROPERTY(qint32 Print_CustomedHeight MEMBER Print_CustomedHeight)
  Q_PROPERTY(qint32 Print_Size MEMBER Print_Size)
  Q_PROPERTY(qint32 Print_Unit MEMBER Print_Unit)
  Q_PROPERTY(qint32 Print_Orientation MEMBER Print_Orientation)
  Q_PROPERTY(bool Print_AspectRatio MEMBER Print_AspectRatio)
  Q_PROPERTY(QString FavoritesStringText MEMBER FavoritesStringText)
  Q_PROPERTY(QString ExProgramsStringText MEMBER ExProgramsStringText)
  Q_PROPERTY(QString SlideShowMP3StringText MEMBER SlideShowMP3StringText)
  Q_PROPERTY(QString CopyMoveHistoryStringText MEMBER CopyMoveHistoryStringText)
  Q_PROPERTY(bool EmailPreviewMaximum MEMBER EmailPreviewMaximum)
  Q_PROPERTY(bool EmailResize MEMBER EmailResize)
  Q_PROPERTY(qint32 EmailWidth MEMBER EmailWidth)
  Q_PROPERTY(qint32 EmailHeight MEMBER EmailHeight)
  Q_PROPERTY(qint32 EmailQuality MEMBER EmailQuality)
  Q_PROPERTY(bool EmailShadowe MEMBER EmailShadowe)
  Q_PROPERTY(bool EmailEXIF MEMBER EmailEXIF)
  Q_PROPERTY(bool EmailRename MEMBER EmailRename)
  Q_PROPERTY(AnsiString EmailMask MEMBER EmailMask)
  Q_PROPERTY(qint32 EmailStartID MEMBER EmailStartID)
  Q_PROPERTY(bool EmailUseZip MEMBER EmailUseZip)
  Q_PROPERTY(bool EmailZipSelfExtract MEMBER EmailZipSelfExtract)
  Q_PROPERTY(bool EmailAskConfirmation MEMBER EmailAskConfirmation)
  Q_PROPERTY(qint32 CRWRawView MEMBER CRWRawView)
  Q_PROPERTY(qint32 NEFRawView MEMBER NEFRawView)
  Q_PROPERTY(qint32 CanonRawViewSize MEMBER CanonRawViewSize)
  Q_PROPERTY(qint32 ProcessRaw MEMBER ProcessRaw)
  Q_PROPERTY(qint32 RawViewSize MEMBER RawViewSize)
  Q_PROPERTY(bool RawQuick MEMBER RawQuick)
  Q_PROPERTY(bool RawAutoWhite MEMBER RawAutoWhite)
  Q_PROPERTY(bool RawCameraWhite MEMBER RawCameraWhite)
  Q_PROPERTY(qint32 RawGamma MEMBER RawGamma)
  Q_PROPERTY(qint32 RawBrightness MEMBER RawBrightness)
  Q_PROPERTY(qint32 RawRed MEMBER RawRed)
  Q_PROPERTY(qint32 RawBlue MEMBER RawBlue)
  Q_PROPERTY(bool RawShowRawTips MEMBER RawShowRawTips)
  Q_PROPERTY(bool ShowSelectionHint MEMBER ShowSelectionHint)
  Q_PROPERTY(AnsiString EXEInitialPath MEMBER EXEInitialPath)
  Q_PROPERTY(AnsiString Mp3InitialPath MEMBER Mp3InitialPath)
  Q_PROPERTY(qint32 WallpaperStyle MEMBER WallpaperStyle)
  Q_PROPERTY(qint32 RunCounts MEMBER RunCounts)
  Q_PROPERTY(bool ShowDonateDialog MEMBER ShowDonateDialog)
  Q_PROPERTY(bool ShowOverwriteConfirmation MEMBER ShowOverwriteConfirmation)
  Q_PROPERTY(bool RemindChanges MEMBER RemindChanges)
  Q_PROPERTY(bool CompareImageMaximum MEMBER CompareImageMaximum)
  Q_PROPERTY(bool CompareSmooth MEMBER CompareSmooth)
  Q_PROPERTY(bool CompareExif MEMBER CompareExif)
  Q_PROPERTY(bool CompareHist MEMBER CompareHist)
  Q_PROPERTY(AnsiString PaperSizeList MEMBER PaperSizeList)
  Q_PROPERTY(qint32 LastCropPaperSize MEMBER LastCropPaperSize)
  Q_PROPERTY(bool LastCropFlipRatio MEMBER LastCropFlipRatio)
  Q_PROPERTY(bool CropBoardMaximum MEMBER CropBoardMaximum)
  Q_PROPERTY(qint32 CropBoardDarkDegree MEMBER CropBoardDarkDegree)
  Q_PROPERTY(bool UseCacheForNextImage MEMBER UseCacheForNextImage)
  Q_PROPERTY(bool CropBoardAutoLoad MEMBER CropBoardAutoLoad)
  Q_PROPERTY(bool CropBoardThumbOfThird MEMBER CropBoardThumbOfThird)
  Q_PROPERTY(qint32 lastX MEMBER lastX)
  Q_PROPERTY(qint32 lastY MEMBER lastY)
  Q_PROPERTY(qint32 lastWidth MEMBER lastWidth)
  Q_PROPERTY(qint32 lastHeight MEMBER lastHeight)
  Q_PROPERTY(qint32 lastScreenWidth MEMBER lastScreenWidth)
  Q_PROPERTY(qint32 lastScreenHeight MEMBER lastScreenHeight)
  Q_PROPERTY(qint32 ProWX MEMBER ProWX)
  Q_PROPERTY(qint32 ProWY MEMBER ProWY)
  Q_PROPERTY(qint32 ViewerZoomFilter MEMBER ViewerZoomFilter)
  Q_PROPERTY(bool SmoothBeforeShown MEMBER SmoothBeforeShown)
  Q_PROPERTY(AnsiString LastUsedFastResizeCaption MEMBER LastUsedFastResizeCaption)
  Q_PROPERTY(qint32 LastUsedResizeFilter MEMBER LastUsedResizeFilter)
  Q_PROPERTY(AnsiString LastFolderRoot MEMBER LastFolderRoot)
  Q_PROPERTY(AnsiString DestionFolderPath MEMBER DestionFolderPath)
  Q_PROPERTY(AnsiString ProductVersion MEMBER ProductVersion)
  Q_PROPERTY(bool ConfirmOnESCExit MEMBER ConfirmOnESCExit)
  Q_PROPERTY(bool ConfirmOnLosslessRotate MEMBER ConfirmOnLosslessRotate)
  Q_PROPERTY(bool ShowExtensionInRename MEMBER ShowExtensionInRename)
  Q_PROPERTY(bool AutoHideMouseCursorInFullScreen MEMBER AutoHideMouseCursorInFullScreen)
  Q_PROPERTY(bool NoHourglassCursorInFullScreen MEMBER NoHourglassCursorInFullScreen)
  Q_PROPERTY(AnsiString NewImageSaveFormat MEMBER NewImageSaveFormat)
  Q_PROPERTY(bool ScreenCaptureHideCursor MEMBER ScreenCaptureHideCursor)
  Q_PROPERTY(qint32 ScreenCaptureDestionation MEMBER ScreenCaptureDestionation)
  Q_PROPERTY(TColor BrowserBKColor MEMBER BrowserBKColor)
  Q_PROPERTY(TColor BrowserTextColor MEMBER BrowserTextColor)
  Q_PROPERTY(TColor BorderColor MEMBER BorderColor)
  Q_PROPERTY(TColor SelectedBorderColor MEMBER SelectedBorderColor)
  Q_PROPERTY(TColor SizeLabelColor MEMBER SizeLabelColor)
  Q_PROPERTY(TColor DragIndicatorColor MEMBER DragIndicatorColor)
  Q_PROPERTY(TColor FolderTreeBKColor MEMBER FolderTreeBKColor)
  Q_PROPERTY(TColor FolderTreeTextColor MEMBER FolderTreeTextColor)
  Q_PROPERTY(bool HotTrack MEMBER HotTrack)
  Q_PROPERTY(bool VideoThumbnail MEMBER VideoThumbnail)
  Q_PROPERTY(qint32 LastBrightness MEMBER LastBrightness)
  Q_PROPERTY(qint32 LastContrast MEMBER LastContrast)
  Q_PROPERTY(qint32 LastGamma MEMBER LastGamma)
  Q_PROPERTY(bool BCGKeepSettings MEMBER BCGKeepSettings)
  Q_PROPERTY(qint32 LastHue MEMBER LastHue)
  Q_PROPERTY(qint32 LastSaturation MEMBER LastSaturation)
  Q_PROPERTY(qint32 LastLightness MEMBER LastLightness)
  Q_PROPERTY(bool HSLKeepSettings MEMBER HSLKeepSettings)
  Q_PROPERTY(qint32 LastRed MEMBER LastRed)
  Q_PROPERTY(qint32 LastGreen MEMBER LastGreen)
  Q_PROPERTY(qint32 LastBlue MEMBER LastBlue)
  Q_PROPERTY(bool RGBKeepSettings MEMBER RGBKeepSettings)
  Q_PROPERTY(qint32 LastSharpBlur MEMBER LastSharpBlur)
  Q_PROPERTY(bool SBKeepSettings MEMBER SBKeepSettings)
  Q_PROPERTY(bool LastSideBySide MEMBER LastSideBySide)
  Q_PROPERTY(bool ResizeAspctRationPreserve MEMBER ResizeAspctRationPreserve)
  Q_PROPERTY(bool CanvasAspctRationPreserve MEMBER CanvasAspctRationPreserve)
  Q_PROPERTY(bool ExpandCanvasMode MEMBER ExpandCanvasMode)
  Q_PROPERTY(qint32 ExpandCanvasL MEMBER ExpandCanvasL)
  Q_PROPERTY(qint32 ExpandCanvasR MEMBER ExpandCanvasR)
  Q_PROPERTY(qint32 ExpandCanvasT MEMBER ExpandCanvasT)
  Q_PROPERTY(qint32 ExpandCanvasB MEMBER ExpandCanvasB)
  Q_PROPERTY(qint32 ExpandCanvasPos MEMBER ExpandCanvasPos)
  Q_PROPERTY(TColor ExpandCanvasColor MEMBER ExpandCanvasColor)
  Q_PROPERTY(bool UseCMS MEMBER UseCMS)
  Q_PROPERTY(bool UseTWNavigator MEMBER UseTWNavigator)
  Q_PROPERTY(qint32 BrowserContent MEMBER BrowserContent)
  Q_PROPERTY(bool PreviewMinimized MEMBER PreviewMinimized)
  Q_PROPERTY(qint32 LastSortOrder MEMBER LastSortOrder)
  Q_PROPERTY(qint32 ScannerID MEMBER ScannerID)
  Q_PROPERTY(qint32 ScannerDPI MEMBER ScannerDPI)
  Q_PROPERTY(bool PreviewOn2ndScreen MEMBER PreviewOn2ndScreen)
  Q_PROPERTY(bool SlideshowOn2ndScreen MEMBER SlideshowOn2ndScreen)
  Q_PROPERTY(AnsiString MCDisk MEMBER MCDisk)
  Q_PROPERTY(AnsiString MCLoation MEMBER MCLoation)
  Q_PROPERTY(bool MCUseFilter MEMBER MCUseFilter)
  Q_PROPERTY(AnsiString MCFilter MEMBER MCFilter)
  Q_PROPERTY(qint32 MCSubFolder MEMBER MCSubFolder)
  Q_PROPERTY(bool MCRename MEMBER MCRename)
  Q_PROPERTY(AnsiString MCTemplate MEMBER MCTemplate)
  Q_PROPERTY(AnsiString MCTemplateList MEMBER MCTemplateList)
  Q_PROPERTY(qint32 MCExtCase MEMBER MCExtCase)
  Q_PROPERTY(qint32 MCSNStartsFrom MEMBER MCSNStartsFrom)
  Q_PROPERTY(qint32 MCFirstSN MEMBER MCFirstSN)
  Q_PROPERTY(bool MCDeleteSourceFile MEMBER MCDeleteSourceFile)
  Q_PROPERTY(bool MCCloseWhenDone MEMBER MCCloseWhenDone)
  Q_PROPERTY(AnsiString MCDialogPos MEMBER MCDialogPos)
  Q_PROPERTY(bool MCShowNewFiles MEMBER MCShowNewFiles)
  Q_PROPERTY(qint32 MPFormat MEMBER MPFormat)
  Q_PROPERTY(qint32 MPQuality MEMBER MPQuality)
  Q_PROPERTY(qint32 MPTiffCompression MEMBER MPTiffCompression)
  Q_PROPERTY(qint32 MPInterval MEMBER MPInterval)
  Q_PROPERTY(bool MPShadow MEMBER MPShadow)
  Q_PROPERTY(bool MPUseResize MEMBER MPUseResize)
  Q_PROPERTY(qint32 MPResizeW MEMBER MPResizeW)
  Q_PROPERTY(qint32 MPResizeH MEMBER MPResizeH)
  Q_PROPERTY(qint32 PanDir MEMBER PanDir)
  Q_PROPERTY(bool PanShadow MEMBER PanShadow)
  Q_PROPERTY(bool PanResize MEMBER PanResize)
  Q_PROPERTY(qint32 PanSize MEMBER PanSize)
  Q_PROPERTY(bool PanSN MEMBER PanSN)
  Q_PROPERTY(bool ChangeFileStampe MEMBER ChangeFileStampe)
  Q_PROPERTY(bool SSB_Resize MEMBER SSB_Resize)
  Q_PROPERTY(qint32 SSB_Width MEMBER SSB_Width)
  Q_PROPERTY(qint32 SSB_Height MEMBER SSB_Height)
  Q_PROPERTY(qint32 SSB_Quality MEMBER SSB_Quality)
  Q_PROPERTY(bool SSB_Exif MEMBER SSB_Exif)
  Q_PROPERTY(bool SSB_StartupPage MEMBER SSB_StartupPage)
  Q_PROPERTY(qint32 SSB_Style MEMBER SSB_Style)
  Q_PROPERTY(bool SSB_ViewButton MEMBER SSB_ViewButton)
  Q_PROPERTY(bool SSB_ExportButton MEMBER SSB_ExportButton)
  Q_PROPERTY(bool SSB_RunAfterCreat MEMBER SSB_RunAfterCreat)
  Q_PROPERTY(TColor RotateBKColor MEMBER RotateBKColor)
  Q_PROPERTY(bool RotateCrop MEMBER RotateCrop)

public:
  // Defaults depend on the skin of the operating-system class and on the primary screen's width.
  explicit TProgramSettings(QObject *AOwner = nullptr);

  // The primary screen's width for the Maximized default; tests pin it (0 restores the screen).
  static void SetDefaultScreenWidth(int Width);

  // 0 means not chosen yet. CorrectLoadedSettings replaces anything below 1 using the locale, for
  // example 7 for German, and a number of 1 or more is kept without an upper limit. An object that
  // has not been through that function can still hold 0.
  qint32 LanguageNo = 0;
  qint32 ThumbnailSize = 2;
  // Checked for the dialog, not after loading: a stored 3 is still 3 while the program runs and
  // becomes 2 when CorrectSettingsForDialog is called.
  qint32 ThumbnailBorder = 2;
  bool ArrowKeysForScroll = true;
  bool LeftRightForNextPrev = false;
  bool LeftForNext = false;
  // The range 0..2, with 0 as the fallback, is enforced by CorrectSettingsForDialog alone, so code
  // that switches on this value earlier needs a default branch.
  qint32 MouseWheelFunction = 0;
  bool ShowWindowTaskBar = false;
  // The constructor body sets this from the screen width: 800 gives true, 1024 gives false, and an
  // unknown width of 0 also gives false. The empty braces merely keep it defined until then.
  bool Maximized = {};
  // Follows SkinNewNo. The constructor makes the two equal and CorrectLoadedSettings copies again,
  // so a file with SkinNo 1 and SkinNewNo 9 ends with 9 in both. To change the skin for the next
  // load, set SkinNewNo.
  qint32 SkinNo = {};
  // Starts from the operating-system class: 0 to 5 give skin 5, 6 gives 6, 7 gives 9, and a
  // negative or higher class gives 1. A loaded number is not compared with any list of skins here.
  qint32 SkinNewNo = {};
  bool SkinWinBorder = false;
  // Three equal bytes make a neutral grey, whichever end of the number holds red.
  TColor NormalBKColor = 0xC8C8C8;
  TColor FullBKColor = clBlack;
  bool RepeatMode = false;
  bool DisplayFilenameInFull = true;
  bool FilenameInFullTop = true;
  bool FilenameInFullBold = false;
  // The set byte is the middle one, so this is pure green in either channel order.
  TColor FilenameInFullColor = 0x00FF00;
  bool FilenameInFullTransparent = true;
  TColor FilenameInFullBKColor = clBlack;
  qint32 FilenameInFullOpacity = 30;
  // Both 10 and 100 are accepted. Anything outside returns to 90, the same as the start value, so
  // 101 drops to 90 instead of being cut to 100.
  qint32 JPEGQuality = 90;
  bool UseOriginalJPEGQuality = true;
  qint32 JPEGSubsampling = 2;
  bool JPEGHuffman = true;
  // The one setting that both correction functions check, each with 0..5 and a fallback of 1. A
  // change to the range has to be made in both places, or the dialog would undo values that
  // loading accepts.
  qint32 BestFitWhenOpen = 1;
  qint32 LaunchMode = 1;
  // This is text even though it starts as a digit, so compare it with a string and not with a
  // number.
  QString StartUpFolder = "1";
  qint32 BrowserType = 2;
  qint32 ShowFolders = 0;
  bool ShowHiddenFiles = false;
  // Bounded to 0..2 by CorrectSettingsForDialog, with 0 as the fallback. Loading leaves a stray
  // number in place.
  qint32 DragBehavior = 0;
  // Has one more choice than DragBehavior: 3 is valid here, while 4 or -1 becomes 0 when the
  // dialog corrections run.
  qint32 SingleFileDeletion = 0;
  bool ResetImagePosition = true;
  bool AutoOrientation = true;
  qint32 DefaultUnit = 0;
  qint32 LeftPanelW = 265;
  qint32 ImageMainPanelH = 220;
  bool ShowFileName = true;
  bool ShowFloatingHintBox = true;
  bool EnableImageTagging = false;
  // The bytes differ, so the channel order of TColor matters here. Check that order before handing
  // the number to a type such as QRgb, which keeps red in the higher byte.
  TColor TagColor = 0x8000FF;
  bool EasyTag = false;
  // Starts false on every system, unlike SmoothView2, whose start value depends on the skin.
  bool SmoothView = false;
  // Set in the constructor from SkinNewNo, which must therefore be assigned first. Skin 5, used
  // for classes 0 to 5, gives false; class 7 with skin 9 gives true. Changing the skin later does
  // not recompute it.
  bool SmoothView2 = {};
  qint32 MagnifierZoom = 20;
  qint32 MagnifierSize = 0;
  // Must lie in 4..15 after loading. A 0 does not mean unlimited: it is outside the range and
  // becomes 5.
  qint32 MagnifierPMLimit = 5;
  // The start value and the fallback differ: a fresh object has 2, while a loaded value outside
  // 0..2 becomes 0.
  qint32 MagnifierShape = 2;
  TColor MagnifierBKColor = clGray;
  bool MagnifierSmooth = true;
  bool AlwaysBackToBrowser = false;
  // A QString without an initializer is null as well as empty. Test it with isEmpty(), which also
  // covers an empty string assigned later; isNull() would tell the two apart.
  QString ImageViewerPath;
  bool FirstTimeInFullScreen = false;
  bool FirstTimeForSmooth = true;
  qint32 PanSelect = 0;
  qint32 SS_SlideSize = 0;
  TColor SS_BColor = clBlack;
  bool SS_AutoPlay = true;
  qint32 SS_DelayTime = 3;
  bool SS_RandomPlay = false;
  bool SS_Stretch = true;
  bool SS_Smooth = true;
  qint32 SS_Filter = 0;
  bool SS_UseEffects = true;
  bool SS_UseRepeat = false;
  bool SS_AutoNextFolder = false;
  qint32 SS_AutoMax = 0;
  bool SS_UseMP3 = false;
  // Starts below zero, so code that uses it as an index has to test it first.
  qint32 SS_Mp3FileNO = -1;
  // Signed, with 0 in the middle of the allowed -2..2. A loaded 3 or -3 goes to 0, not to the
  // nearer end, so the corrected value does not show which side the old one was on.
  qint32 SS_TransitionalTime = 0;
  bool SS_UseText = true;
  QString SS_Text = "($H1)";
  qint32 SS_TextAlign = 0;
  qint32 SS_TextPosition = 6;
  bool SS_TextShadow = true;
  TColor SS_TextColor = clWhite;
  // This and SS_TextY start negative, so a value below zero is ordinary here and cannot serve as a
  // mark for unset.
  qint32 SS_TextX = -5;
  qint32 SS_TextY = -4;
  bool SS_TextBackground = false;
  TColor SS_TextBackgroundColor = clRed;
  bool SS_TextRound = true;
  QString SS_TextFont = "Verdana";
  // Has no initializer, so the start value is the one that the default constructor of TFontStyles
  // gives.
  TFontStyles SS_TextStyle;
  qint32 SS_TextSize = 20;
  qint32 SS_TextTrans = 80;
  bool SS_Tagging = false;
  // One line, "1", closed by CR LF, the same line ending as in DefaultPaperSizes. Splitting the
  // text at CR LF gives an empty piece after the last line, which a reader has to drop.
  AnsiString SS_EffectList = "1\r\n";
  qint32 DropShadowRadius = 3;
  qint32 DropShadowDepth = 3;
  bool DropShadowPOS = false;
  TColor DropShadowBC = clWhite;
  TColor DropShadowSC = clBlack;
  qint32 OldPictureSN = 0;
  QString ResizerSettings1;
  QString ResizerSettings2;
  QString ResizerSettings3;
  qint32 Print_Bottem = 300;
  qint32 Print_Top = 300;
  qint32 Print_Left = 300;
  qint32 Print_Right = 300;
  qint32 Print_Position = 5;
  qint32 Print_GammaCorrection = 1000;
  qint32 Print_CustomedWidth = 6000;
  qint32 Print_CustomedHeight = 4000;
  qint32 Print_Size = 1;
  qint32 Print_Unit = 0;
  qint32 Print_Orientation = 1;
  bool Print_AspectRatio = false;
  QString FavoritesStringText;
  QString ExProgramsStringText;
  QString SlideShowMP3StringText;
  QString CopyMoveHistoryStringText;
  bool EmailPreviewMaximum = false;
  bool EmailResize = true;
  // Starts with EmailHeight as 640 by 480. MPResizeW and MPResizeH begin with the same pair but
  // are separate settings, so changing one default leaves the other alone.
  qint32 EmailWidth = 640;
  qint32 EmailHeight = 480;
  // The 10..100 rule for JPEGQuality does not extend to this value, and neither correction
  // function looks at it. Code that passes it to an encoder has to apply that encoder's own
  // limits.
  qint32 EmailQuality = 85;
  bool EmailShadowe = true;
  bool EmailEXIF = true;
  bool EmailRename = false;
  AnsiString EmailMask = "Image###";
  qint32 EmailStartID = 1;
  bool EmailUseZip = false;
  bool EmailZipSelfExtract = false;
  bool EmailAskConfirmation = true;
  qint32 CRWRawView = 0;
  qint32 NEFRawView = 0;
  qint32 CanonRawViewSize = 0;
  // CorrectSettingsForDialog returns anything outside 0..2 to 2, the start value. After loading
  // alone, a different number can still be here.
  qint32 ProcessRaw = 2;
  qint32 RawViewSize = 1;
  bool RawQuick = true;
  bool RawAutoWhite = false;
  bool RawCameraWhite = true;
  // Both 100 and 10000 are valid. A stored 99 becomes 600, which is also the start value, so
  // correcting a bad number gives the same result as a fresh object.
  qint32 RawGamma = 600;
  // A fresh object has 1000, but a loaded value outside 100..10000 becomes 850. A test that
  // compares a corrected object with a new one has to allow for this.
  qint32 RawBrightness = 1000;
  // Shares its rule with RawBlue: 100..10000, otherwise 1000. A stored 0 therefore comes out as
  // 1000 and does not switch the channel off.
  qint32 RawRed = 1000;
  qint32 RawBlue = 1000;
  bool RawShowRawTips = true;
  bool ShowSelectionHint = true;
  AnsiString EXEInitialPath;
  AnsiString Mp3InitialPath;
  qint32 WallpaperStyle = 2;
  // A fresh object holds 100, so comparing with 0 does not recognise one.
  qint32 RunCounts = 100;
  bool ShowDonateDialog = false;
  bool ShowOverwriteConfirmation = true;
  bool RemindChanges = true;
  bool CompareImageMaximum = true;
  bool CompareSmooth = false;
  bool CompareExif = false;
  bool CompareHist = false;
  // Empty in a fresh object; CorrectLoadedSettings fills it from DefaultPaperSizes. A list with
  // any text in it is kept as it stands, so lines added to the defaults later do not reach someone
  // whose list is already stored.
  AnsiString PaperSizeList;
  qint32 LastCropPaperSize = 0;
  bool LastCropFlipRatio = false;
  bool CropBoardMaximum = false;
  qint32 CropBoardDarkDegree = 40;
  bool UseCacheForNextImage = true;
  bool CropBoardAutoLoad = true;
  bool CropBoardThumbOfThird = false;
  // The position, size and screen fields from here to lastScreenHeight start at 0. Code that
  // restores a window from them has to cope with a width and height of 0.
  qint32 lastX = 0;
  qint32 lastY = 0;
  qint32 lastWidth = 0;
  qint32 lastHeight = 0;
  qint32 lastScreenWidth = 0;
  qint32 lastScreenHeight = 0;
  qint32 ProWX = -18298;
  qint32 ProWY = -18298;
  // Has an upper limit but no lower one: 7 becomes 1, while 0 and 1 are kept. The dialog
  // corrections do not touch it.
  qint32 ViewerZoomFilter = 0;
  // Loading cannot turn this off: CorrectLoadedSettings sets it to true whatever the file held. A
  // false assigned afterwards lasts until that function runs again.
  bool SmoothBeforeShown = true;
  // Written with spaces around the x, unlike "640x480 pixel" in DefaultPaperSizes, so texts from
  // the two sources do not compare equal.
  AnsiString LastUsedFastResizeCaption = "640 x 480";
  // Independent of ViewerZoomFilter. The limit of 1 there does not apply here, and the start value
  // of 7 would already exceed it.
  qint32 LastUsedResizeFilter = 7;
  AnsiString LastFolderRoot;
  AnsiString DestionFolderPath;
  AnsiString ProductVersion;
  bool ConfirmOnESCExit = true;
  bool ConfirmOnLosslessRotate = true;
  bool ShowExtensionInRename = false;
  bool AutoHideMouseCursorInFullScreen = true;
  bool NoHourglassCursorInFullScreen = false;
  // The dot is part of the value, so code that appends it to a file name must not add another.
  AnsiString NewImageSaveFormat = ".png";
  bool ScreenCaptureHideCursor = true;
  qint32 ScreenCaptureDestionation = 0;
  // Begins with the same colour as FolderTreeBKColor, but nothing ties the two together. To keep
  // the defaults matching, edit both.
  TColor BrowserBKColor = 0xEAF3F4;
  TColor BrowserTextColor = clBlack;
  TColor BorderColor = 0xA0A0A0;
  TColor SelectedBorderColor = 0xC56A31;
  TColor SizeLabelColor = 0x505050;
  TColor DragIndicatorColor = 0x134CEC;
  TColor FolderTreeBKColor = 0xEAF3F4;
  TColor FolderTreeTextColor = clBlack;
  bool HotTrack = true;
  bool VideoThumbnail = true;
  qint32 LastBrightness = 0;
  qint32 LastContrast = 0;
  // Starts at 1000 while LastBrightness and LastContrast start at 0, so setting all three to 0
  // does not bring back the defaults.
  qint32 LastGamma = 1000;
  bool BCGKeepSettings = true;
  qint32 LastHue = 0;
  qint32 LastSaturation = 0;
  qint32 LastLightness = 0;
  bool HSLKeepSettings = true;
  qint32 LastRed = 0;
  qint32 LastGreen = 0;
  qint32 LastBlue = 0;
  bool RGBKeepSettings = true;
  qint32 LastSharpBlur = 0;
  bool SBKeepSettings = true;
  bool LastSideBySide = false;
  bool ResizeAspctRationPreserve = true;
  bool CanvasAspctRationPreserve = true;
  bool ExpandCanvasMode = false;
  qint32 ExpandCanvasL = 0;
  qint32 ExpandCanvasR = 0;
  qint32 ExpandCanvasT = 0;
  qint32 ExpandCanvasB = 0;
  qint32 ExpandCanvasPos = 1;
  TColor ExpandCanvasColor = clWhite;
  bool UseCMS = false;
  bool UseTWNavigator = false;
  // 0 and 2 are the values kept after loading. A 1 lies between them but still becomes 2, so this
  // is a choice of two and not a range. A fresh object has 0.
  qint32 BrowserContent = 0;
  bool PreviewMinimized = false;
  qint32 LastSortOrder = 0;
  qint32 ScannerID = 0;
  // Neither correction function checks this, so code that divides by it has to rule out 0 first.
  qint32 ScannerDPI = 150;
  bool PreviewOn2ndScreen = false;
  bool SlideshowOn2ndScreen = false;
  AnsiString MCDisk;
  AnsiString MCLoation;
  bool MCUseFilter = false;
  AnsiString MCFilter;
  qint32 MCSubFolder = 3;
  bool MCRename = false;
  AnsiString MCTemplate;
  AnsiString MCTemplateList;
  qint32 MCExtCase = 1;
  qint32 MCSNStartsFrom = 2;
  qint32 MCFirstSN = 1;
  bool MCDeleteSourceFile = false;
  bool MCCloseWhenDone = true;
  AnsiString MCDialogPos;
  bool MCShowNewFiles = true;
  qint32 MPFormat = 0;
  // Kept apart from JPEGQuality although both start at 90. A correction to that one does not
  // change this one.
  qint32 MPQuality = 90;
  qint32 MPTiffCompression = 2;
  qint32 MPInterval = 100;
  bool MPShadow = false;
  bool MPUseResize = false;
  qint32 MPResizeW = 640;
  qint32 MPResizeH = 480;
  qint32 PanDir = 0;
  bool PanShadow = true;
  bool PanResize = true;
  qint32 PanSize = 600;
  bool PanSN = false;
  bool ChangeFileStampe = true;
  bool SSB_Resize = true;
  // Starts with SSB_Height as 800 by 600, a 4:3 shape. They are two plain numbers, and changing
  // one does not adjust the other to keep the ratio.
  qint32 SSB_Width = 800;
  qint32 SSB_Height = 600;
  qint32 SSB_Quality = 85;
  bool SSB_Exif = true;
  bool SSB_StartupPage = true;
  qint32 SSB_Style = 1;
  bool SSB_ViewButton = true;
  bool SSB_ExportButton = true;
  bool SSB_RunAfterCreat = true;
  // Starts white like ExpandCanvasColor but is stored on its own, so a new colour in one does not
  // carry over.
  TColor RotateBKColor = clWhite;
  bool RotateCrop = true;
};

// The skin number a fresh object gets for an operating-system class.
int DefaultSkinForOSClass(int OSClass);

// The default paper and ratio list of the crop board: 25 lines, each ending in CR LF.
QString DefaultPaperSizes();

// The corrections after loading, in order: SmoothBeforeShown on, JPEGQuality 10..100 else 90,
// MagnifierShape 0..2 else 0, BestFitWhenOpen 0..5 else 1, RawGamma 100..10000 else 600,
// RawBrightness else 850, RawRed and RawBlue else 1000, SS_TransitionalTime -2..2 else 0, an
// empty PaperSizeList gets the default list, ViewerZoomFilter above 1 becomes 1,
// MagnifierPMLimit 4..15 else 5, BrowserContent 0 or 2 else 2, SkinNo := SkinNewNo, and a
// LanguageNo below 1 chosen from Locale.
void CorrectLoadedSettings(TProgramSettings &Settings, const QLocale &Locale);

// The corrections the settings dialog makes before it shows the values.
void CorrectSettingsForDialog(TProgramSettings &Settings);

// The language number for a locale: 1 English when no language file matches.
int LanguageNoForLocale(const QLocale &Locale);
