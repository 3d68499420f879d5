#pragma once
// The wallpaper file's common end for the wallpaper windows: the view's image written as a BMP
// file (atomic: a failed write keeps the old file), then set as the desktop's wallpaper
// centred (or tiled). False when either step fails. GUI thread.

class QString;
class TImgView;

bool SaveAndSetWallpaper(TImgView *View, const QString &FileName, bool Tile);
