// The settings window's parts on the desktop's dialogs and audio output: colour panels, the
// Programs page's Add and Edit, the Music page's Add and Play, and the folder command.

#include "SettingsWindow.h"

#include <algorithm>

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>

#include "app/ExternalProgramEdit.h"
#include "app/MainWin.h"
#include "settings/ProgramSettings.h"
#include "settings/StringCollection10.h"
#include "platform/AudioPlayer.h"
#include "platform/FileDialogs.h"
#include "platform/Graphics.h"
#include "platform/ModalForm.h"
#include "platform/base/OstrelUtils.h"
#include "platform/base/strnatcmp.h"

namespace {

// Trims the text and puts "(filename)" in place of a blank, so "   " becomes "(filename)" while "
// -x " becomes "-x". Add and Edit both pass through it, which keeps them from writing an empty
// Parameters column.
QString ParametersOrDefault(const QString &Parameters) {
  const QString P = Parameters.trimmed();
  return P.isEmpty() ? QStringLiteral("(filename)") : P;
}

// Leaves Item as the sole selected row and also the current one; the Edit and Play code tests both
// states before acting on a row.
void ShowItem(QTreeWidget *List, QTreeWidgetItem *Item) {
  List->clearSelection();
  List->setCurrentItem(Item);
  Item->setSelected(true);
  List->scrollToItem(Item);
  List->setFocus();
}

} // namespace

bool TSettingsWindow::CanPlayAudio() {
  // The leading :: picks the free function; without it the method would call itself without end.
  return ::CanPlayAudio();
}

// Returns true only when the dialog was accepted; otherwise the panel keeps its colour. The RGB
// rebuild carries red, green and blue over, so any alpha in the chosen colour is dropped.
bool TSettingsWindow::PickPanelColor(TColorPanel *Panel) {
  QColor Color = ToQColor(Panel->Color());
  if (!ExecuteColorDialog(Color, QString(), this))
    return false;
  Panel->SetColor(RGB(uint8_t(Color.red()), uint8_t(Color.green()), uint8_t(Color.blue())));
  return true;
}

bool TSettingsWindow::HasBrowseFolderCommand() const {
  return AssociationBackend()->HasFolderCommand();
}

void TSettingsWindow::SetBrowseFolderCommand(bool On) {
  // The text comes from the owner's collection, not this window's own, whose S08 is the empty-name
  // warning. The fixed text covers a missing owner or an owner without a collection.
  const QString MenuText = FOwner && FOwner->MyStringCollection ? QString(FOwner->MyStringCollection->S08())
                                                                 : QStringLiteral("Browse with Tallowick");
  AssociationBackend()->SetFolderCommand(On, MenuText);
}

// ---- Programs

void TSettingsWindow::BntExAddClick() {
  try {
    TProgramSettings &S = Settings();
    TOpenDialogRequest Request;
    Request.Title = QStringLiteral("External Program");
    Request.Filters = {QStringLiteral("All files (*)")};
    const QString Start = S.EXEInitialPath;
    // The remembered folder may have been deleted since the last use, so it counts only while it
    // still exists.
    Request.InitialDir = !Start.isEmpty() && FolderExistsQuiet(Start) ? Start : GetProgramFilesFolder();
    Request.Accepts = [](const QString &F) { return QFileInfo(F).isExecutable(); };
    const QStringList Chosen = ExecuteOpenDialog(Request, this);
    if (Chosen.isEmpty() || !FileExistsNotDir(Chosen.first()))
      return;
    const QString File = Chosen.first();
    // Stored before the edit window opens, so the folder is remembered even if the user then
    // cancels.
    S.EXEInitialPath = AddTrailingBackslash(QFileInfo(File).path());
    TExternalProgramEdit Edit(this);
    Edit.ProgramText->setText(QFileInfo(File).fileName());
    Edit.EditDisplayName->setText(FileNameWithoutExt(File));
    Edit.Parameters->setText(QStringLiteral("(filename)"));
    ShowModal(&Edit);
    if (Edit.Tag != 1 || Edit.EditDisplayName->text().trimmed().isEmpty())
      return;
    // Naming ListView as parent appends the row and gives the list ownership. Column 1 holds the
    // full path; the edit window shows only its file name.
    auto *Item = new QTreeWidgetItem(
        ListView, {Edit.EditDisplayName->text().trimmed(), File, ParametersOrDefault(Edit.Parameters->text())});
    Item->setIcon(0, FileIcon(File));
    ShowItem(ListView, Item);
    FProgramsChanged = true;
    BntExClear->setEnabled(true);
    ListViewSelectItem();
  } catch (...) {
  }
}

void TSettingsWindow::EPEditTimerTimer() {
  // Events still run while the edit window is open, so the timer could fire again; the Tag
  // property makes such a nested run return at once.
  if (EPEditTimer->property("Tag").toInt() != 0)
    return;
  EPEditTimer->setProperty("Tag", 1);
  try {
    QTreeWidgetItem *Item = ListView->currentItem();
    if (Item && Item->isSelected()) {
      TExternalProgramEdit Edit(this);
      Edit.ProgramText->setText(QFileInfo(Item->text(1)).fileName());
      Edit.EditDisplayName->setText(Item->text(0).trimmed());
      Edit.Parameters->setText(ParametersOrDefault(Item->text(2)));
      ShowModal(&Edit);
      if (Edit.Tag == 1 && !Edit.EditDisplayName->text().trimmed().isEmpty()) {
        Item->setText(0, Edit.EditDisplayName->text().trimmed());
        Item->setText(2, ParametersOrDefault(Edit.Parameters->text()));
        FProgramsChanged = true;
      }
    }
  } catch (...) {
  }
  // Placed after the catch so that an exception also releases the guard; left at 1, it would block
  // later edits.
  EPEditTimer->setProperty("Tag", 0);
}

// ---- Music

void TSettingsWindow::BntMp3AddClick() {
  try {
    TProgramSettings &S = Settings();
    TOpenDialogRequest Request;
    Request.Filters = {QStringLiteral("All Audio (*.mp3 *.wma *.wav *.mid *.midi)"), QStringLiteral("MP3 Music (*.mp3)"),
                       QStringLiteral("Windows Media File (*.wma)"), QStringLiteral("Windows Audio File (*.wav)"),
                       QStringLiteral("MIDI File (*.mid *.midi)")};
    const QString Start = S.Mp3InitialPath;
    Request.InitialDir = !Start.isEmpty() && FolderExistsQuiet(Start) ? Start : GetSpecialFolderPath(CSIDL_PROFILE);
    Request.MultiSelect = true;
    QStringList Files = ExecuteOpenDialog(Request, this);
    // Natural order puts "track2" before "track10", which a plain text compare would reverse.
    // Upper-casing both sides makes the order ignore case.
    std::sort(Files.begin(), Files.end(),
              [](const QString &A, const QString &B) { return NatCompareText(A.toUpper(), B.toUpper()) < 0; });
    for (const QString &File : Files) {
      if (!FileExistsNotDir(File))
        continue;
      auto *Item = new QTreeWidgetItem(ListViewMp3, {QFileInfo(File).fileName(), File});
      Item->setIcon(0, FileIcon(File));
      ListViewMp3->scrollToItem(Item);
      S.Mp3InitialPath = AddTrailingBackslash(QFileInfo(File).path());
      FMusicChanged = true;
    }
    ListViewMp3->clearSelection();
    // Play acts on the current, selected row, so after adding files the user has to pick a track
    // first.
    ListViewMp3->setCurrentItem(nullptr);
    BntMp3Clear->setEnabled(ListViewMp3->topLevelItemCount() > 0);
    UpdateMusicButtons();
  } catch (...) {
  }
}

void TSettingsWindow::BntMp3PlayClick() {
  try {
    if (BntMp3Play->text() == Msg(12) || (FPlayer && FPlayer->Playing())) {
      StopPlayback();
      return;
    }
    QTreeWidgetItem *Item = ListViewMp3->currentItem();
    if (!Item || !Item->isSelected() || !FileExistsNotDir(Item->text(1)))
      return;
    // The player is created on first use and then kept for later tracks, so the end-of-media
    // callback is set just once.
    if (!FPlayer) {
      FPlayer = CreateAudioPlayer();
      FPlayer->OnEndOfMedia = [this] { StopPlayback(); };
    }
    FPlayer->Stop();
    if (!FPlayer->Play(Item->text(1)))
      return;
    BntMp3Play->setText(Msg(12));
    PlayingText->setText(Item->text(0));
    TrackBar->setRange(0, 0);
    TrackBar->setValue(0);
    TrackBarTimer->start(1000);
    UpdateMusicButtons();
  } catch (...) {
  }
}

void TSettingsWindow::ListViewMp3DblClick() {
  if (FCanPlay)
    BntMp3PlayClick();
}

// Both times are divided by 1000 and cut to whole numbers: 185400 and 185010 both give 185, which
// counts as the end and stops playback. The range is set before the value because a slider clamps
// to its current range. An unknown length of 0 gives a 0 to 0 range, and the test for a value
// above 0 keeps that from stopping the track.
void TSettingsWindow::TrackBarChange() {
  if (!FPlayer)
    return;
  const int Length = int(FPlayer->Length() / 1000), Position = int(FPlayer->Position() / 1000);
  TrackBar->setRange(0, std::max(Length, 0));
  TrackBar->setValue(std::clamp(Position, 0, std::max(Length, 0)));
  if (TrackBar->value() > 0 && TrackBar->value() == TrackBar->maximum())
    StopPlayback();
}

// Puts the button, text and slider back to idle whether the track ended, failed to advance further
// or was stopped by the user. It is harmless to repeat, as the steps just set the idle state
// again.
void TSettingsWindow::StopPlayback() {
  if (TrackBarTimer)
    TrackBarTimer->stop();
  if (FPlayer)
    FPlayer->Stop();
  if (BntMp3Play) {
    BntMp3Play->setText(Msg(11));
    PlayingText->setText(QString());
    TrackBar->setValue(0);
    UpdateMusicButtons();
  }
}
