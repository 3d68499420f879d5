// The multi-image I/O component over a fake multi-image view: parameters in step with the
// view's changes, acquisition and the options dialog through its factory.

#include <QObject>

#include <gtest/gtest.h>

#include "formats/pxmio/IOPreviews.h"
#include "formats/pxmio/pxmio.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/PxBitmap.h"
#include "imagecore/PxWia.h"

namespace {

class FakeMView : public QObject, public TIOAttachedMView {
public:
  QObject *MViewObject() override { return this; }
  int ImageCount() override { return int(Images.size()); }
  int InsertImage(int Index) override {
    Index = std::clamp(Index, 0, ImageCount());
    Images.insert(Images.begin() + Index, 0);
    for (auto &C : Callbacks)
      C(1, Index, Index);
    return Index;
  }
  void Change(int Kind, int A, int B) {
    if (Kind == 2)
      Images.erase(Images.begin() + A);
    for (auto &C : Callbacks)
      C(Kind, A, B);
  }
  void SetImage(int Index, TPxBitmap *B) override { Images[size_t(Index)] = B->GetWidth(); }
  void SetImageProgress(int, int P) override { LastProgress = P; }
  std::unique_ptr<TPxBitmap> ImageCopy(int Index) override {
    return std::make_unique<TPxBitmap>(std::max(1, Images[size_t(Index)]), 1, pxRGB24);
  }
  int SelectedImage() override { return Selected; }
  void SetSelectedImage(int I) override { Selected = I; }
  void UpdateView() override { ++Updates; }
  int RegisterMViewChange(TMViewChange C) override {
    Callbacks.push_back(std::move(C));
    return int(Callbacks.size()) - 1;
  }
  void RemoveMViewChange(int) override { Callbacks.clear(); }

  std::vector<int> Images; // each image's width
  std::vector<TMViewChange> Callbacks;
  int Selected = -1, Updates = 0, LastProgress = 0;
};

} // namespace

TEST(ImgMIO, ParamsFollowTheView) {
  FakeMView View;
  View.Images = {10, 20};
  TImgMIO MIO;
  MIO.SetAttachedMView(&View);
  ASSERT_EQ(MIO.ParamsCount(), 2);
  EXPECT_EQ(MIO.Params(2), nullptr);
  EXPECT_EQ(MIO.Params(-1), nullptr);
  MIO.Params(1)->JPEG_QUALITY = 42;
  View.InsertImage(2); // at the end: the saving parameters of the previous last image
  ASSERT_EQ(MIO.ParamsCount(), 3);
  EXPECT_EQ(MIO.Params(2)->JPEG_QUALITY, 42);
  TIOParamsVals *First = MIO.Params(0);
  View.Change(3, 0, 10); // moved past the end: to the end
  EXPECT_EQ(MIO.Params(2), First);
  View.Change(4, 0, 2);
  EXPECT_EQ(MIO.Params(0), First);
  View.Images.push_back(0);
  View.Change(2, 0, 0);
  EXPECT_EQ(MIO.ParamsCount(), 2);
  MIO.SetAttachedMView(nullptr);
  EXPECT_TRUE(View.Callbacks.empty());
}

TEST(ImgMIO, AcquireAndOptions) {
  FakeMView View;
  TImgMIO MIO;
  MIO.SetAttachedMView(&View);
  TPxBitmap B(40, 20, pxRGB24);
  TIOParamsVals *P = nullptr;
  MIO.OnAcquireBitmap = [](QObject *, TPxBitmap *, bool &Handled) { Handled = true; };
  MIO.DoAcquireBitmap(&B, P);
  EXPECT_EQ(View.ImageCount(), 0);
  EXPECT_EQ(P, nullptr);
  MIO.OnAcquireBitmap = nullptr;
  MIO.AutoAdjustDPI = true;
  MIO.DoAcquireBitmap(&B, P);
  ASSERT_EQ(View.ImageCount(), 1);
  EXPECT_EQ(P, MIO.Params(0));
  EXPECT_EQ(View.LastProgress, 100);
  P->DPIX = 100;
  P->DPIY = 50;
  MIO.DoAcquireBitmap(&B, P); // inserted after the first, its DPI equalised
  EXPECT_EQ(View.ImageCount(), 2);
  EXPECT_EQ(View.Images[1], 40);

  // No dialog: false, nothing changes.
  EXPECT_FALSE(MIO.DoPreviews(-1, 3));
  // With one that answers OK, index -1 gives every image the saving parameters of image 0.
  int Calls = 0;
  SetIOPreviewsFactory([&Calls](TIOPreviewsRequest &R) {
    ++Calls;
    EXPECT_EQ(R.Caption, QStringLiteral("File Format Options"));
    R.Params->JPEG_QUALITY = 33;
    return true;
  });
  EXPECT_TRUE(MIO.DoPreviews(-1, 3));
  EXPECT_EQ(View.Selected, 0);
  EXPECT_EQ(MIO.Params(1)->JPEG_QUALITY, 33);
  EXPECT_EQ(Calls, 1);
  SetIOPreviewsFactory({});

  // The camera object is made once; its progress reaches OnProgress and the abort flag stops it.
  TPxWia *Wia = MIO.GetWIA();
  ASSERT_NE(Wia, nullptr);
  EXPECT_EQ(MIO.GetWIA(), Wia);
  int Percent = -1;
  MIO.OnProgress = [&Percent](QObject *, int P) { Percent = P; };
  EXPECT_TRUE(Wia->OnProgress(40));
  EXPECT_EQ(Percent, 40);
  FakeMView Empty;
  MIO.SetAttachedMView(&Empty);
  EXPECT_FALSE(MIO.DoPreviews(0, 1));
}
