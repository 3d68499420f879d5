#pragma once
// What a dialog or tool window asks of the application: the settings, the messages, the owner
// window, cursors, modal showing, the image file dialogs and saving, the wallpaper files, and
// the two rooms it may work with (the viewer and its image, the browser's folder and
// selection). The main frame provides it today. GUI thread only.

#include <memory>

#include <QSize>
#include <QString>

class QAbstractSlider;
class QImage;
class QWidget;
class TBrowserFolder;
class TImgView;
class TMainWin;
class TMessager;
class TOpenImgDialog;
class TProgramSettings;
class TSaveImgDialog;
class TViewerDocument;

class TAppServices {
public:
  virtual ~TAppServices() = default;

  // ---- The rooms.
  virtual TViewerDocument &Viewer() = 0;
  virtual TBrowserFolder &Browser() = 0;

  // ---- Settings, texts and the main window.
  virtual TProgramSettings &Settings() const = 0;
  // Shows messages and questions.
  virtual TMessager *GetMessager() const = 0;
  // The main window that owns the frame.
  virtual TMainWin *OwnerWindow() const = 0;
  // The message text SNN of the frame's first and second text collection.
  virtual QString Msg(int Number) const = 0;
  virtual QString Msg2(int Number) const = 0;
  // Loads the program's cursors (again).
  virtual void LoadCursors() = 0;
  // Shows Form modally; its result, 2 (cancel) after an error.
  virtual int ShowModalForm(QWidget *Form) = 0;
  // The size of the monitor that holds the main window.
  virtual QSize MonitorSize() const = 0;
  // True to leave the program on Escape.
  virtual bool ConfirmEscExit() = 0;
  // The yes/no question with the "Do not show this dialog again" box for Kind: 1
  // ConfirmOnESCExit, 2 ConfirmOnLosslessRotate, 3 EmailAskConfirmation, any other always asks.
  virtual bool AskWithNoMoreOption(const QString &Question, int ExtraHeight, int Kind, int ButtonOffset = 0,
                                   int CheckOffset = 0, int LabelOffset = 0) = 0;
  // Moves Slider by Step and marks the wheel or key event handled.
  virtual void StepSlider(QAbstractSlider *Slider, int Step, bool &Handled) = 0;
  // The two built-in 160 x 120 sample photographs and the tool-bar icon strip.
  virtual const QImage &GetSampleJPEGImage1() const = 0;
  virtual const QImage &GetSampleJPEGImage2() const = 0;
  virtual const QImage &GetIconStrip() const = 0;

  // ---- Image file dialogs and saving.
  // The image open and save dialogs; nullptr when they cannot be made.
  virtual std::unique_ptr<TOpenImgDialog> CreateOpenDialog(QWidget *Owner, bool MultiSelect) = 0;
  virtual std::unique_ptr<TSaveImgDialog> CreateSaveDialog(QWidget *Owner) = 0;
  // Filter, options and the attached engine's save parameters; View (or none) widens the filter.
  virtual void PrepareSaveDialog(TSaveImgDialog *Dialog, const QString &Title, TImgView *View) = 0;
  virtual void ProposeSelectionName(TSaveImgDialog *Dialog, const QString &Ext) = 0;
  virtual void RememberSelectionFolder(const QString &Target) = 0;
  // Called after an image was saved.
  virtual void AfterImageSaved() = 0;
  // The extension a new image is proposed with: Ext when the browser lists it (or PDF), else ".jpg".
  virtual QString NewImageExtension(const QString &Ext) const = 0;

  // ---- Wallpaper files.
  // The wallpaper bitmap in the settings folder.
  virtual QString WallpaperFileName() const = 0;
  // Write Source for a style into the wallpaper file (Scratch receives a changed copy) and hand
  // it to the desktop; true when written and taken.
  virtual bool MakeWallpaperCentered(TImgView *Source, TImgView *Scratch) = 0;
  virtual bool MakeWallpaperFitted(TImgView *Source, TImgView *Scratch) = 0;
  virtual bool MakeWallpaperTiled(TImgView *Source, TImgView *Scratch) = 0;
  virtual bool MakeWallpaperAsSeen(TImgView *Source, TImgView *Scratch, double Zoom, double VertFraction,
                                   double HorzFraction) = 0;
};

// The services of the main window's frame; null without a window or before its frame exists.
TAppServices *AppServicesOf(const TMainWin *Window);
