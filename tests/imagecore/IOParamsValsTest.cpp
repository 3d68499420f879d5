// The image parameter record: defaults, resets, linked setters and copies.

#include <gtest/gtest.h>

#include "IOTestUtils.h"
#include "imagecore/IOParamsVals.h"
#include "imagecore/ImgIO.h"
#include "imagecore/PxICC.h"
#include "imagecore/PxImagingAnnot.h"

// Pins down the state of a TIOParamsVals record over its life: the defaults with and without an
// owning TImgIO, what each kind of reset clears or keeps, which fields a setter moves together,
// and what the two ways of copying take over. The tests tell setters from direct field writes,
// because only setters update linked fields; several cases write a field directly to make linked
// values disagree and then see which one wins. Objects such as profiles, annotations and
// thumbnails are also checked for ownership, so that two records don't share one.
TEST(IOParamsVals, DefaultsWithoutAndWithOwner) {
  TIOParamsVals Loose;
  EXPECT_EQ(Loose.WIDTH, 0);
  EXPECT_EQ(Loose.DPIX, 0);
  EXPECT_EQ(Loose.DPIY, 0);
  TImgIO IO;
  TIOParamsVals &P = *IO.IOParams();
  // The 300 DPI default appears only in a record with an owner; the loose one above stays at 0.
  EXPECT_EQ(P.DPIX, 300);
  EXPECT_EQ(P.DPIY, 300);
  // Apart from size and DPI, both records must start with the same values.
  for (TIOParamsVals *R : {&Loose, &P}) {
    EXPECT_EQ(R->TIFF_ORIENTATION, 1);
    EXPECT_EQ(R->EXIF_ORIENTATION, 0);
    EXPECT_EQ(R->EXIF_XRESOLUTION, 0);
    EXPECT_EQ(R->CUR_XHOTSPOT, 0);
    EXPECT_EQ(R->CUR_YHOTSPOT, 0);
    EXPECT_EQ(R->BITSPERSAMPLE, 8);
    EXPECT_EQ(R->SAMPLESPERPIXEL, 3);
    EXPECT_EQ(R->JPEG_QUALITY, 80);
    EXPECT_EQ(R->JPEG_CROMASUBSAMPLING, 2);
    EXPECT_TRUE(R->JPEG_OPTIMALHUFFMAN);
    EXPECT_EQ(R->JPEG_SCALE, 1);
    EXPECT_EQ(R->TIFF_PHOTOMETINTEPRET, 2);
    EXPECT_EQ(R->PCX_VERSION, 5);
    EXPECT_EQ(R->PNG_COMPRESSION, 9);
    EXPECT_EQ(R->GIF_VERSION, "GIF89a");
    EXPECT_EQ(R->ICO_BACKGROUND, PxBGR(255, 255, 255));
    EXPECT_EQ(R->ICO_SIZES[0].Width, 64);
    EXPECT_EQ(R->ICO_SIZES[1].Width, 0);
    EXPECT_EQ(R->ICO_BITCOUNT[0], 8);
    EXPECT_TRUE(R->TGA_COMPRESSED);
    EXPECT_DOUBLE_EQ(R->TGA_GAMMA, 2.2);
    EXPECT_EQ(R->PS_TITLE, "No Title");
    EXPECT_EQ(R->PDF_COMPRESSION, 2);
    EXPECT_DOUBLE_EQ(R->RAW_GAMMA, 0.6);
    EXPECT_TRUE(R->RAW_QUICKINTERPOLATE);
    EXPECT_DOUBLE_EQ(R->J2000_RATE, 1.0);
    EXPECT_GT(R->TGA_DATE, 0);
  }
}

TEST(IOParamsVals, OwnerBitmapSizeAndViewDpi) {
  // View is declared before IO and so destroyed after it, which keeps the attached view alive as
  // long as IO.
  TStubView View;
  View.Tb = std::make_unique<TBitmap>(40, 30, pf24bit);
  TImgIO IO;
  IO.SetAttachedImg(&View);
  // Runs after attaching, since width and height are taken from the view's 40 x 30 bitmap.
  IO.IOParams()->SetDefaultParams();
  EXPECT_EQ(IO.IOParams()->WIDTH, 40);
  EXPECT_EQ(IO.IOParams()->HEIGHT, 30);
  // The DPI default is also written to the view, whose own value started at 0.
  EXPECT_EQ(View.Dx, 300);
  // One call has to reach three places: the record, the view and the EXIF resolution.
  IO.IOParams()->SetDpiY(96);
  EXPECT_EQ(View.Dy, 96);
  EXPECT_EQ(IO.IOParams()->EXIF_YRESOLUTION, 96);
}

TEST(IOParamsVals, WhatDefaultsAndResetsKeep) {
  TIOParamsVals P;
  // Frame count and warning count are the two fields here that SetDefaultParams must not touch,
  // while the changed quality goes back to 80.
  P.MEDIAFILE_FRAMECOUNT = 9;
  P.JPEG_WARNINGCOUNT = 4;
  P.JPEG_QUALITY = 33;
  P.SetDefaultParams();
  EXPECT_EQ(P.MEDIAFILE_FRAMECOUNT, 9);
  EXPECT_EQ(P.JPEG_WARNINGCOUNT, 4);
  EXPECT_EQ(P.JPEG_QUALITY, 80);

  // ResetInfo forgets what a read left, keeps the saving options.
  P.JPEG_QUALITY = 55;
  P.TIFF_COMPRESSION = 5;
  P.PNG_COMPRESSION = 3;
  P.GIF_INTERLACED = true;
  P.DPIX = 123;
  P.IPTC_DATASETS.AddItem(2, 5, 3, "abc");
  P.JPEG_MARKERS.AddMarker(0xFE, "c", 1);
  P.EXIF_HASEXIF = true;
  P.EXIF_MAKE = "m";
  P.GIF_COMMENTS.Add("g");
  P.PNG_TEXTKEYS.Add("k");
  P.PNM_COMMENTS.Add("p");
  P.TIFF_PAGENAME = "pg";
  P.TGA_AUTHOR = "a";
  P.XMP_INFO = "x";
  // GetImagingAnnot creates the object on first use. ImagingAnnot, without Get, returns what
  // exists or null, so only that form can show further down that the object is gone. The ICC
  // profile accessors work in the same way.
  P.GetImagingAnnot()->LoadFromTagData("z", 1);
  P.GetInputICCProfile()->LoadFromBuffer("icc", 3);
  P.ResetInfo();
  EXPECT_EQ(P.JPEG_QUALITY, 55);
  EXPECT_EQ(P.TIFF_COMPRESSION, 5);
  EXPECT_EQ(P.PNG_COMPRESSION, 3);
  EXPECT_TRUE(P.GIF_INTERLACED);
  EXPECT_EQ(P.DPIX, 123);
  EXPECT_EQ(P.IPTC_DATASETS.GetCount(), 0);
  EXPECT_EQ(P.JPEG_MARKERS.GetCount(), 0);
  EXPECT_FALSE(P.EXIF_HASEXIF);
  EXPECT_TRUE(P.EXIF_MAKE.isEmpty());
  // Counts can't be negative, so a sum of 0 means that all three lists are empty.
  EXPECT_EQ(P.GIF_COMMENTS.Count() + P.PNG_TEXTKEYS.Count() + P.PNM_COMMENTS.Count(), 0);
  EXPECT_TRUE(P.TIFF_PAGENAME.isEmpty());
  EXPECT_TRUE(P.TGA_AUTHOR.isEmpty());
  EXPECT_TRUE(P.XMP_INFO.isEmpty());
  EXPECT_EQ(P.ImagingAnnot(), nullptr);
  EXPECT_EQ(P.InputICCProfile(), nullptr);

  // ResetEXIF keeps the DPI and the TIFF orientation.
  P.SetEXIFOrientation(6);
  // Goes through the setter, so DPIX becomes 72 as well. ResetEXIF then clears the EXIF side of
  // the link only.
  P.SetEXIFXResolution(72);
  P.ResetEXIF();
  EXPECT_EQ(P.DPIX, 72);
  EXPECT_EQ(P.TIFF_ORIENTATION, 6);
  EXPECT_EQ(P.EXIF_ORIENTATION, 0);
  EXPECT_EQ(P.EXIF_XRESOLUTION, 0);
}

TEST(IOParamsVals, LinkedSetters) {
  TIOParamsVals P;
  P.SetImageIndex(3);
  // The index fields are separate copies and not one shared value, so each is looked at.
  for (int V : {P.IMAGEINDEX, P.TIFF_IMAGEINDEX, P.DCX_IMAGEINDEX, P.GIF_IMAGEINDEX, P.ICO_IMAGEINDEX,
                P.CUR_IMAGEINDEX})
    EXPECT_EQ(V, 3);
  P.SetImageCount(4);
  for (int V : {P.IMAGECOUNT, P.TIFF_IMAGECOUNT, P.AVI_FRAMECOUNT, P.GIF_IMAGECOUNT, P.MEDIAFILE_FRAMECOUNT})
    EXPECT_EQ(V, 4);
  P.SetGetThumbnail(true);
  EXPECT_TRUE(P.GETTHUMBNAIL && P.JPEG_GETEXIFTHUMBNAIL && P.RAW_GETEXIFTHUMBNAIL);
  P.SetTIFFOrientation(5);
  EXPECT_EQ(P.EXIF_ORIENTATION, 5);
  P.SetDpiX(96);
  EXPECT_EQ(P.EXIF_XRESOLUTION, 96);
  // Halves round to even.
  for (auto [In, Out] : {std::pair{72.5, 72}, std::pair{73.5, 74}, std::pair{96.4, 96}, std::pair{-0.5, 0}}) {
    // The EXIF field is a real and could hold 96.4, but it takes the rounded number too and so
    // agrees with DPIX.
    P.SetEXIFXResolution(In);
    EXPECT_EQ(P.DPIX, Out) << In;
    EXPECT_EQ(P.EXIF_XRESOLUTION, Out) << In;
  }
  // Array accessors outside their arrays read 0 and ignore writes.
  P.SetEXIFISOSpeedRating(2, 9);
  P.SetEXIFWhitePoint(-1, 9);
  // Reads the place just written with 9: the 0 shows that the write was dropped.
  EXPECT_EQ(P.GetEXIFISOSpeedRating(2), 0);
  EXPECT_EQ(P.GetEXIFReferenceBlackWhite(6), 0);
  EXPECT_EQ(P.GetEXIFYCbCrCoefficients(-1), 0);
}

TEST(IOParamsVals, AssignCopiesAndItsRules) {
  TIOParamsVals S, D;
  S.FILENAME = "a.jpg";
  S.FILETYPE = ioJPEG;
  S.SetDpiX(150);
  // Written past the setter, so it stays 150.5 beside a DPIX of 150. The copy must carry this
  // value over and not derive it again from the DPI.
  S.EXIF_XRESOLUTION = 150.5;
  S.SetImageIndex(0);
  S.TIFF_IMAGEINDEX = 2; // only CUR_IMAGEINDEX survives the chain of index setters
  S.SetTIFFOrientation(3);
  // Also written directly, to disagree with the TIFF orientation of 3. Assign ends with 3 in both
  // fields.
  S.EXIF_ORIENTATION = 8;
  S.JPEG_QUALITY = 42;
  S.JPEG_MARKERS.AddMarker(0xE1, "xyz", 3);
  S.IPTC_DATASETS.AddItem(2, 120, 4, "text");
  S.PNG_TEXTKEYS.Add("key");
  // Fills two colours of three bytes each as raw memory, so the second entry is 4, 5, 6.
  std::copy_n("\x01\x02\x03\x04\x05\x06", 6, reinterpret_cast<char *>(S.AllocColorMap(2)));
  S.GetInputICCProfile()->LoadFromBuffer("profile-bytes", 13);
  S.EXIF_MAKE = "make";
  // The length is passed separately because the data consists of zero bytes, which would end a C
  // string at once.
  S.EXIF_TAGS.Stream().WriteBuffer("\x00\x00", 2);
  S.RAW_CAMERA = "cam";
  S.XMP_INFO = "xmp";
  S.JPEG_WARNINGCOUNT = 5;
  S.MEDIAFILE_FRAMECOUNT = 6;
  // From the warning count down to the preview stream, these fields describe one read or one
  // caller and must not reach the copy.
  S.JPEG_SKIPMETADATA = true;
  S.NativePixelFormat = true;
  TMemoryStream Preview;
  S.RAW_PREVIEWSTREAM = &Preview;

  // The target gets old annotations and an old thumbnail to show two different rules for a source
  // without them: the annotations are dropped, the thumbnail stays.
  D.GetImagingAnnot()->LoadFromTagData("old", 3);
  D.GetExifThumbnail()->Allocate(2, 2, pxRGB24);
  D.Assign(&S);
  EXPECT_EQ(D.FILENAME, "a.jpg");
  EXPECT_EQ(D.FILETYPE, ioJPEG);
  EXPECT_EQ(D.DPIX, 150);
  EXPECT_DOUBLE_EQ(D.EXIF_XRESOLUTION, 150.5);
  for (int V : {D.IMAGEINDEX, D.TIFF_IMAGEINDEX, D.DCX_IMAGEINDEX, D.GIF_IMAGEINDEX, D.ICO_IMAGEINDEX,
                D.CUR_IMAGEINDEX})
    EXPECT_EQ(V, 0);
  EXPECT_EQ(D.EXIF_ORIENTATION, 3); // from the TIFF orientation
  EXPECT_EQ(D.JPEG_QUALITY, 42);
  ASSERT_EQ(D.JPEG_MARKERS.GetCount(), 1);
  // Different addresses prove a copy of the marker data, so neither record depends on the lifetime
  // of the other.
  EXPECT_NE(D.JPEG_MARKERS.GetMarkerData(0), S.JPEG_MARKERS.GetMarkerData(0));
  EXPECT_EQ(D.IPTC_DATASETS.GetItemData(0), "text");
  EXPECT_EQ(D.PNG_TEXTKEYS.Strings(0), "key");
  ASSERT_EQ(D.COLORMAPCOUNT, 2);
  EXPECT_EQ(D.ColorMap()[1], (TPxPixelBGR24{4, 5, 6}));
  ASSERT_NE(D.InputICCProfile(), nullptr);
  EXPECT_EQ(D.InputICCProfile()->RawSize(), 13);
  EXPECT_EQ(D.OutputICCProfile(), nullptr);
  EXPECT_EQ(D.EXIF_MAKE, "make");
  EXPECT_EQ(D.EXIF_TAGS.Stream().Size(), 2);
  EXPECT_EQ(D.RAW_CAMERA, "cam");
  EXPECT_EQ(D.XMP_INFO, "xmp");
  EXPECT_EQ(D.ImagingAnnot(), nullptr);  // Source had none
  ASSERT_NE(D.ExifThumbnail(), nullptr); // kept: Source had none
  EXPECT_EQ(D.ExifThumbnail()->GetWidth(), 2);
  EXPECT_EQ(D.JPEG_WARNINGCOUNT, 0); // not copied
  EXPECT_EQ(D.MEDIAFILE_FRAMECOUNT, 0);
  EXPECT_FALSE(D.JPEG_SKIPMETADATA);
  EXPECT_FALSE(D.NativePixelFormat);
  EXPECT_EQ(D.RAW_PREVIEWSTREAM, nullptr);
  // Datasets that arrive by Assign count as changed by the user.
  EXPECT_TRUE(D.IPTC_DATASETS.UserChanged());

  // A source with annotations and a thumbnail hands copies over; no input profile frees ours.
  TIOParamsVals S2;
  auto Mark = std::make_unique<TPxImagingObject>();
  // MarkType is read from the first attribute, which is how the 12 comes back below.
  Mark->Attributes[0] = 12;
  S2.GetImagingAnnot()->Add(std::move(Mark));
  S2.GetExifThumbnail()->Allocate(5, 1, pxRGB24);
  D.Assign(&S2);
  ASSERT_NE(D.ImagingAnnot(), nullptr);
  ASSERT_EQ(D.ImagingAnnot()->Count(), 1);
  EXPECT_EQ(D.ImagingAnnot()->Object(0)->MarkType(), 12u);
  EXPECT_NE(D.ImagingAnnot()->Object(0), S2.ImagingAnnot()->Object(0));
  // This time the source has a thumbnail, so the old one, 2 pixels wide, is replaced.
  EXPECT_EQ(D.ExifThumbnail()->GetWidth(), 5);
  EXPECT_NE(D.ExifThumbnail(), S2.ExifThumbnail());
  // The profile taken over from S is released, because an input profile follows the source even
  // when there is none. The colour map does the same.
  EXPECT_EQ(D.InputICCProfile(), nullptr);
  EXPECT_EQ(D.COLORMAPCOUNT, 0);
  EXPECT_EQ(D.ColorMap(), nullptr);
}

TEST(IOParamsVals, AssignCompressionInfoCopiesSavingOptionsOnly) {
  TIOParamsVals S, D;
  // The values differ from the defaults where the first test shows them, such as quality 12
  // against 80 or PCX version 3 against 5, so a field left out of the copy is noticed. A new
  // saving option needs a line here and a check below.
  S.BITSPERSAMPLE = 1;
  S.SAMPLESPERPIXEL = 1;
  S.TIFF_COMPRESSION = 4;
  S.TIFF_PHOTOMETINTEPRET = 0;
  S.TIFF_PLANARCONF = 2;
  // The setter fills the EXIF orientation as well, and both are expected in the target.
  S.SetTIFFOrientation(7);
  S.TIFF_AUTOORIENT = true;
  S.TIFF_JPEGQUALITY = 11;
  S.TIFF_JPEGCOLORSPACE = 1;
  S.TIFF_FILLORDER = 2;
  S.GIF_INTERLACED = true;
  S.JPEG_COLORSPACE = 3;
  S.JPEG_QUALITY = 12;
  S.JPEG_DCTMETHOD = 1;
  S.JPEG_CROMASUBSAMPLING = 0;
  S.JPEG_OPTIMALHUFFMAN = false;
  S.JPEG_SMOOTH = 9;
  S.JPEG_PROGRESSIVE = true;
  S.J2000_COLORSPACE = 2;
  S.J2000_RATE = 0.25;
  S.J2000_SCALABLEBY = 1;
  S.PCX_VERSION = 3;
  S.PCX_COMPRESSION = 0;
  S.BMP_VERSION = 2;
  S.BMP_COMPRESSION = 1;
  S.PNG_INTERLACED = true;
  S.PNG_FILTER = 2;
  S.PNG_COMPRESSION = 4;
  S.TGA_COMPRESSED = false;
  S.TGA_GRAYLEVEL = true;
  // This field and the three after it are no saving options; the target must keep its own defaults
  // for them.
  S.FILENAME = "not copied";
  S.JPEG_SCALE = 4;
  S.WIDTH = 99;
  S.GIF_XPOS = 5;
  D.AssignCompressionInfo(&S);
  EXPECT_EQ(D.BITSPERSAMPLE, 1);
  EXPECT_EQ(D.SAMPLESPERPIXEL, 1);
  EXPECT_EQ(D.TIFF_COMPRESSION, 4);
  EXPECT_EQ(D.TIFF_PHOTOMETINTEPRET, 0);
  EXPECT_EQ(D.TIFF_PLANARCONF, 2);
  EXPECT_EQ(D.TIFF_ORIENTATION, 7);
  EXPECT_EQ(D.EXIF_ORIENTATION, 7);
  EXPECT_TRUE(D.TIFF_AUTOORIENT);
  EXPECT_EQ(D.TIFF_JPEGQUALITY, 11);
  EXPECT_EQ(D.TIFF_JPEGCOLORSPACE, 1);
  EXPECT_EQ(D.TIFF_FILLORDER, 2);
  EXPECT_TRUE(D.GIF_INTERLACED);
  EXPECT_EQ(D.JPEG_COLORSPACE, 3);
  EXPECT_EQ(D.JPEG_QUALITY, 12);
  EXPECT_EQ(D.JPEG_DCTMETHOD, 1);
  EXPECT_EQ(D.JPEG_CROMASUBSAMPLING, 0);
  EXPECT_FALSE(D.JPEG_OPTIMALHUFFMAN);
  EXPECT_EQ(D.JPEG_SMOOTH, 9);
  EXPECT_TRUE(D.JPEG_PROGRESSIVE);
  EXPECT_EQ(D.J2000_COLORSPACE, 2);
  EXPECT_DOUBLE_EQ(D.J2000_RATE, 0.25);
  EXPECT_EQ(D.J2000_SCALABLEBY, 1);
  EXPECT_EQ(D.PCX_VERSION, 3);
  EXPECT_EQ(D.PCX_COMPRESSION, 0);
  EXPECT_EQ(D.BMP_VERSION, 2);
  EXPECT_EQ(D.BMP_COMPRESSION, 1);
  EXPECT_TRUE(D.PNG_INTERLACED);
  EXPECT_EQ(D.PNG_FILTER, 2);
  EXPECT_EQ(D.PNG_COMPRESSION, 4);
  EXPECT_FALSE(D.TGA_COMPRESSED);
  EXPECT_TRUE(D.TGA_GRAYLEVEL);
  EXPECT_TRUE(D.FILENAME.isEmpty());
  // The scale stays at its default of 1, although the other JPEG options were copied.
  EXPECT_EQ(D.JPEG_SCALE, 1);
  EXPECT_EQ(D.WIDTH, 0);
  EXPECT_EQ(D.GIF_XPOS, 0);
}

TEST(IOParamsVals, ColourRunsUseTheFileProfileOnlyWhenManaged) {
  TIOParamsVals P;
  const uint8_t Rgb[3] = {10, 20, 30};
  uint8_t Bgr[3] = {};
  // Without a profile only the channel order changes: red, green, blue 10, 20, 30 is written as
  // 30, 20, 10.
  ConvertColorRun(Rgb, 0, Bgr, &P, 1, 1);
  EXPECT_EQ(Bgr[0], 30);
  EXPECT_EQ(Bgr[2], 10);
  EXPECT_EQ(P.OutputICCProfile(), nullptr); // no profile: nothing created
  // Null is allowed in place of the parameter record.
  ConvertColorRun(Rgb, 0, Bgr, nullptr, 1, 1);
  EXPECT_EQ(Bgr[1], 20);
}
