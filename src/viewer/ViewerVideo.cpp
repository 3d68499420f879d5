// The frame's video stills and placeholders, over the shared forms of VideoLoaders.

#include "viewer/Viewer.h"

#include "browser/FolderList.h"
#include "app/AppServices.h"
#include "browser/BrowserFolder.h"
#include "browser/FrameForm.h"
#include "browser/FrameRooms.h"
#include "browser/FrameWidgets.h"
#include "controls/FileListView.h"
#include "controls/ImgView.h"
#include "viewer/ViewerDocument.h"

#include <algorithm>
#include <cstring>

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "settings/ProgramSettings.h"
#include "controls/ImgView.h"
#include "imagecore/ImgIO.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "viewer/MainFrameViewer_p.h"
#include "formats/media/VideoLoaders.h"

// Width and Height are passed through by reference, so whatever the shared loader sets there
// reaches the caller directly. The target size is the list's current thumbnail size, read anew on
// each call.
bool TViewer::LoadVideoThumbnail(const QString &FileName, TImgIO *IO, bool PlaceholderOnly, int &Width,
                                    int &Height) {
  return LoadVideoThumbnailIO(FileName, *IO, PlaceholderOnly, R.App().Settings().VideoThumbnail, R.List().GetThumbnailWidth(),
                              R.List().GetThumbnailHeight(), Width, Height);
}

bool TViewer::LoadVideoThumbnailToView(const QString &FileName, TImgView *View, bool PlaceholderOnly, int &Width,
                                          int &Height) {
  return LoadVideoThumbnail(FileName, View->IO(), PlaceholderOnly, Width, Height);
}

// An exception from any step ends the work silently, so callers get no sign that a still failed to
// load.
void TViewer::LoadVideoFrameToView(TImgView *View, const QString &FileName, bool PlaceholderOnly) {
  try {
    TPxBitmap *B = View->PxBitmap();
    // The 1 by 1 bitmap serves as a marker: if the width is still 1 after loading, no still
    // arrived.
    B->Allocate(1, 1, pxRGB24);
    if (!PlaceholderOnly)
      LoadVideoStill(*View->IO(), FileName);
    // This also covers PlaceholderOnly, where loading was skipped and the marker is untouched.
    if (B->GetWidth() <= 1)
      MakeVideoPlaceholder(*B, FileName, R.List().GetThumbnailWidth(), R.List().GetThumbnailHeight());
    View->Update();
  } catch (...) {
  }
}

// The leading :: is needed because plain name lookup would stop at the class's own member.
void TViewer::DrawVideoPlaceholder(QPainter &Canvas, const QString &FileName) {
  ::DrawVideoPlaceholder(Canvas, FileName, R.List().GetThumbnailWidth(), R.List().GetThumbnailHeight());
}
