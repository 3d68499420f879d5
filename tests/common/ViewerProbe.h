/*
 * Hands tests references to the fields of a TViewer, so that a test can set or check the viewer's
 * state without showing a file. Assigning through a reference changes the field at once and runs
 * no other viewer code, so fields that belong together must each be set by the test. A reference
 * is valid only as long as its viewer.
 */
#pragma once
// The viewer room's state a test starts from, set directly (the program sets it by showing files).

#include <QString>

#include "viewer/Viewer.h"

struct TViewerProbe {
  static QString &CurrentFile(TViewer &V) { return V.CurrentFile; }
  static QString &InfoFile(TViewer &V) { return V.InfoFile; }
  static QString &InfoFolder(TViewer &V) { return V.InfoFolder; }
  static QString &InfoTypeText(TViewer &V) { return V.InfoTypeText; }
  static QString &InfoDateText(TViewer &V) { return V.InfoDateText; }
  // The reference type must match the field's type exactly: a field changed to another integer
  // type no longer binds here, and the build fails.
  static int64_t &InfoFileSize(TViewer &V) { return V.InfoFileSize; }
  static int &InfoWidth(TViewer &V) { return V.InfoWidth; }
  static int &InfoHeight(TViewer &V) { return V.InfoHeight; }
  static QString &OversizeNote(TViewer &V) { return V.OversizeNote; }
  static int &LastShownIndex(TViewer &V) { return V.LastShownIndex; }
  static bool &MovingBackward(TViewer &V) { return V.MovingBackward; }
  static QString &PreloadedFile(TViewer &V) { return V.PreloadedFile; }
  static QString &PreloadRequestFile(TViewer &V) { return V.PreloadRequestFile; }
  static bool &VideoShown(TViewer &V) { return V.VideoShown; }
  static bool &EditableImageShown(TViewer &V) { return V.EditableImageShown; }
  static int64_t &LastActivityTick(TViewer &V) { return V.LastActivityTick; }
  static QString &InfoComment(TViewer &V) { return V.InfoComment; }
  static bool &Loading(TViewer &V) { return V.Loading; }
  static int &FullWidth(TViewer &V) { return V.FullWidth; }
  static int &FullHeight(TViewer &V) { return V.FullHeight; }
  static int &InfoFileType(TViewer &V) { return V.InfoFileType; }
  static int &ReducedFromWidth(TViewer &V) { return V.ReducedFromWidth; }
  static int &ReducedFromHeight(TViewer &V) { return V.ReducedFromHeight; }
  static int &CurrentIndex(TViewer &V) { return V.CurrentIndex; }
};
