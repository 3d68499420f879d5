/*
 * Builds an image view that is ready to time: the constructor ends by draining the event queue,
 * which needs an existing QApplication, and callers then set a zoom and paint frame by frame.
 */
#pragma once
// A 1920 x 1080 offscreen image view sharing the benchmark photo, shown and settled.

#include <algorithm>

#include <QApplication>

#include "PhotoImage.h"
#include "controls/ImgView.h"

constexpr int ClientWidth = 1920;
constexpr int ClientHeight = 1080;

struct TBenchView {
  TImgView View;
  explicit TBenchView(TResampleFilter Filter) {
    View.SetScrollBars(ivsbNone);
    View.resize(ClientWidth, ClientHeight);
    View.show();
    View.SetSharedBitmap(&PhotoSource(false));
    View.SetZoomFilter(Filter);
    QApplication::processEvents();
  }
  // For the 6000 x 4000 photo this is min(0.32, 0.27) * 100 = 27 percent, so the height decides.
  static double FitZoom() { return std::min(double(ClientWidth) / PhotoWidth, double(ClientHeight) / PhotoHeight) * 100; }
  void Fit() { View.SetZoomDirect(FitZoom()); }
  void Frame() { View.viewport()->repaint(); }
};
