// TImgIO dispatch: a test format record with spy routines, loads and saves by suffix, content,
// type and buffer, the probes, events, failure flags, attachment and background.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "IOTestUtils.h"
#include "TestUtils.h"
#include "imagecore/ImgIO.h"
#include "platform/Image.h"

namespace {

// Outside the built-in numbers, so the record does not take the place of a codec the other tests
// reach.
constexpr int TestType = ioPlugin + 3;

// Registers "Test Format" (suffixes TST, TS2; content starts "TSTF") for one test.
class ImgIODispatch : public ::testing::Test {
protected:
  // The routines capture the fixture and look at its switches when they run, so a test can change
  // ThrowOnRead, AbortRead or AbortWrite after registration. TearDown removes the record so that
  // no routine is left pointing at a destroyed fixture.
  void SetUp() override {
    TPxFileFormatEntry E;
    E.FileType = TestType;
    E.FullName = "Test Format";
    E.Suffixes = "TST;TS2";
    E.ReadFunction = [this](TStream *S, TPxBitmap *B, TIOParamsVals &P, bool ParamsOnly,
                            TIOProgressState &Pr) {
      // Noted before the throw, so failing calls are recorded too. A load adds false and a probe
      // adds true.
      Reads.push_back(ParamsOnly);
      if (ThrowOnRead)
        throw EReadError("broken");
      char Buf[4] = {};
      S->Read(Buf, 4);
      // The four bytes found at the current position show where dispatch had left the stream when
      // it called the routine.
      LastRead = QByteArray(Buf, 4);
      P.WIDTH = 2;
      P.DPIX = 72;
      P.DPIY = 72;
      if (!ParamsOnly)
        B->Allocate(2, 2, pxRGB24);
      if (AbortRead)
        Pr.Abort();
    };
    E.WriteFunction = [this](TStream *S, TPxBitmap *B, TIOParamsVals &, TIOProgressState &Pr) {
      // The format is taken as the writer receives it, which tells a conversion made before the
      // call from one made later.
      WriteFormats.push_back(B->GetPixelFormat());
      S->WriteBuffer("TSTF-written", 12);
      // The abort comes after bytes have gone out, so the save has partial output to deal with.
      if (AbortWrite)
        Pr.Abort();
    };
    // The test moves the stream by four bytes. Loads by content still find "TSTF" in LastRead, so
    // dispatch has to go back to the starting position before reading.
    E.TestFunction = [](TStream *S, int) {
      // Zero filled, so content shorter than four bytes compares as different instead of reading
      // stray memory.
      char B[4] = {};
      S->Read(B, 4);
      return QByteArray(B, 4) == "TSTF";
    };
    RegisterFileFormat(E);
    IO.OnProgress = [this](QObject *, int Percent) { Events << QStringLiteral("progress %1").arg(Percent); };
    IO.OnFinishWork = [this](QObject *) { Events << "finish"; };
  }
  void TearDown() override { UnregisterFileFormat(TestType); }

  TImgIO IO;
  twtest::TempDir Dir;
  QStringList Events;
  std::vector<bool> Reads;
  std::vector<TPxPixelFormatId> WriteFormats;
  QByteArray LastRead;
  bool ThrowOnRead = false, AbortRead = false, AbortWrite = false;
};

} // namespace

TEST_F(ImgIODispatch, LoadBySuffixThroughTheRecord) {
  // The lower-case suffix has to match the record's second one, "TS2", so this covers both the
  // list and the letter case.
  twtest::WriteFile(Dir.file("a.ts2"), "TSTFdata");
  TStubView View;
  View.Px = std::make_unique<TPxBitmap>();
  IO.SetAttachedImg(&View);
  // Set beforehand to show that a load clears the flag left by an earlier call.
  IO.SetAbortFlag(true);
  IO.LoadFromFile(Dir.file("a.ts2"));
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(Reads, std::vector<bool>{false});
  EXPECT_EQ(LastRead, "TSTF");
  EXPECT_EQ(IO.IOParams()->FILETYPE, TestType);
  EXPECT_EQ(IO.IOParams()->FILENAME, Dir.file("a.ts2"));
  // The read routine reports no progress itself; the final 100 and the finish event come from the
  // engine.
  EXPECT_EQ(Events, QStringList({"progress 100", "finish"}));
  EXPECT_EQ(View.Px->GetWidth(), 2);
  // One load gives the view one update and one change, although size, pixels and resolution were
  // all set.
  EXPECT_EQ(View.Updates, 1);
  EXPECT_EQ(View.Changes, 1);
  // The 72 that the read routine put into DPIX is passed on to the view.
  EXPECT_EQ(View.Dx, 72);
}

TEST_F(ImgIODispatch, LoadFailures) {
  twtest::WriteFile(Dir.file("a.tst"), "TSTF");
  // A name whose suffix has no record is left alone: no flag, no event. Once a load has been taken
  // up, or the name is empty, a failure sets AbortFlag and still fires the finish event.
  struct {
    QString Name;
    bool Abort;    // AbortFlag afterwards (the flag starts cleared)
    bool Finishes; // the finish event fired
  } Cases[] = {
      {Dir.file("x.zzz"), false, false}, // no record: nothing at all
      {Dir.file("noext"), false, false},        {"", true, true},
      {"HTTP://example.org/a.jpg", true, true}, // the web: not built
      {Dir.file("clip.AVI"), true, true},       // a video that does not exist
      {Dir.file("doc.ps"), true, true},         // a record without a read routine
      {Dir.file("missing.tst"), true, true},    // cannot be opened
      {Dir.file("a.png"), true, true},          // no PNG codec yet
      {Dir.file("a.wmf"), true, true},          // metafiles: not built
      {Dir.file("a.nef"), true, true},          // camera RAW: the plug-ins
  };
  for (const auto &C : Cases) {
    Events.clear();
    // Cleared per case, because a failing case leaves the flag set and the first two would then
    // seem to have set it.
    IO.SetAbortFlag(false);
    IO.LoadFromFile(C.Name);
    EXPECT_EQ(IO.AbortFlag(), C.Abort) << C.Name.toStdString();
    EXPECT_EQ(Events.contains("finish"), C.Finishes) << C.Name.toStdString();
  }
  // A read routine that throws: swallowed, reported.
  ThrowOnRead = true;
  // Loads by suffix and by content both turn the exception into AbortFlag. The per-format loaders,
  // such as LoadFromFileTGA, let it through to the caller.
  for (auto Load : {&TImgIO::LoadFromFile, &TImgIO::LoadFromFileAuto}) {
    IO.SetAbortFlag(false);
    (IO.*Load)(Dir.file("a.tst"));
    EXPECT_TRUE(IO.AbortFlag());
  }
  IO.SetAbortFlag(false);
  IO.LoadFromFileFormat(Dir.file("a.tst"), TestType);
  EXPECT_TRUE(IO.AbortFlag());
  ThrowOnRead = false;
  // An abort reported by the routine stays.
  AbortRead = true;
  // The load clears the flag at its start, so the true seen afterwards comes from the read
  // routine's own Abort call.
  IO.LoadFromFile(Dir.file("a.tst"));
  EXPECT_TRUE(IO.AbortFlag());
}

TEST_F(ImgIODispatch, LoadByContentTypeAndBuffer) {
  // The suffix is not one of the record's, so the type has to come from the content.
  twtest::WriteFile(Dir.file("content.dat"), "TSTFxx");
  IO.LoadFromFileAuto(Dir.file("content.dat"));
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.IOParams()->FILETYPE, TestType);

  const QByteArray Data = "..TSTFpayload";
  TMemoryStream S;
  S.WriteBuffer(Data.constData(), Data.size());
  // Detection works from the current position and not from the start of the stream. In
  // "..TSTFpayload" position 2 is the first "T", and position 6, used below, is the "p" of
  // "payload".
  S.SetPosition(2);
  IO.LoadFromStream(&S);
  EXPECT_EQ(LastRead, "TSTF");
  EXPECT_TRUE(IO.IOParams()->FILENAME.isEmpty());
  EXPECT_EQ(IO.IOParams()->FILETYPE, TestType);
  S.SetPosition(6);
  LastRead.clear();
  // With the type given, the content is not tested: "payl" would fail the record's test function
  // and is read all the same.
  IO.LoadFromStreamFormat(&S, TestType);
  EXPECT_EQ(LastRead, "payl");
  LastRead.clear();
  // Type 0 asks for detection by content; the call below names the type and gets bytes that the
  // test function would refuse.
  IO.LoadFromBuffer(Data.constData() + 2, Data.size() - 2, 0);
  EXPECT_EQ(LastRead, "TSTF");
  LastRead.clear();
  IO.LoadFromBuffer("abcdefgh", 8, TestType);
  EXPECT_EQ(LastRead, "abcd");

  // Content nothing recognises: nothing happens.
  Events.clear();
  // Cleared so that the next check shows the call leaving the flag alone, unlike a load that was
  // taken up and then failed.
  IO.SetAbortFlag(false);
  IO.LoadFromBuffer("zzzzzzzzzzzz", 12, 0);
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_TRUE(Events.isEmpty());
  // A wireless bitmap cannot be detected; asked for by type it reaches its loader.
  IO.LoadFromBuffer("\0\0\x02\x02\xC0\x80", 6, ioWBMP);
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(IO.IOParams()->FILETYPE, ioWBMP);
  EXPECT_EQ(IO.IOParams()->WIDTH, 2);
}

TEST_F(ImgIODispatch, Probes) {
  twtest::WriteFile(Dir.file("p.tst"), "TSTFxxxx");
  IO.ParamsFromFile(Dir.file("p.tst"));
  // The routine was called once with ParamsOnly set, so the parameters are filled without a bitmap
  // being allocated.
  EXPECT_EQ(Reads, std::vector<bool>{true});
  EXPECT_EQ(IO.IOParams()->FILETYPE, TestType);
  EXPECT_EQ(IO.IOParams()->FILENAME, Dir.file("p.tst"));
  EXPECT_EQ(IO.IOParams()->WIDTH, 2);
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(Events.last(), "finish");

  // One file is absent, the other exists but matches neither by suffix nor by content. A probe
  // sets AbortFlag for both, whereas LoadFromFile leaves it alone for an unknown suffix.
  for (const QString &Name : {Dir.file("missing.tst"), Dir.file("p.zzz")}) {
    twtest::WriteFile(Dir.file("p.zzz"), "nothing to see");
    IO.ParamsFromFile(Name);
    // The earlier probe had left TestType here, so 0 shows that a failed probe resets the type and
    // does not keep the old one.
    EXPECT_EQ(IO.IOParams()->FILETYPE, 0) << Name.toStdString();
    EXPECT_TRUE(IO.AbortFlag());
  }
  TMemoryStream S;
  S.WriteBuffer("TSTF", 4);
  S.SetPosition(0);
  // A probe of a stream keeps the name, whereas a load from a stream clears it.
  IO.IOParams()->FILENAME = "kept";
  IO.ParamsFromStream(&S);
  EXPECT_EQ(IO.IOParams()->FILETYPE, TestType);
  EXPECT_EQ(IO.IOParams()->FILENAME, "kept");
  ThrowOnRead = true;
  // The probe before this one consumed the stream's four bytes.
  S.SetPosition(0);
  IO.ParamsFromStreamFormat(&S, TestType);
  EXPECT_EQ(IO.IOParams()->FILETYPE, 0);
  EXPECT_TRUE(IO.AbortFlag());
  // A built-in type whose codec has not landed.
  IO.ParamsFromStreamFormat(&S, ioPNG);
  EXPECT_EQ(IO.IOParams()->FILETYPE, 0);
  EXPECT_TRUE(IO.AbortFlag());
}

TEST_F(ImgIODispatch, SaveThroughTheRecord) {
  // Grey is a format this save path converts, so the step shows in both the writer's log and the
  // work bitmap.
  IO.WorkBitmap()->Allocate(3, 3, px8Gray);
  IO.SaveToFile(Dir.file("out.tst"));
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(twtest::ReadFile(Dir.file("out.tst")), "TSTF-written");
  EXPECT_EQ(WriteFormats, std::vector<TPxPixelFormatId>{pxRGB24}); // converted before writing
  // The conversion is done on the work bitmap itself and stays after the save, so saving can
  // change the image the caller holds.
  EXPECT_EQ(IO.WorkBitmap()->GetPixelFormat(), pxRGB24);
  EXPECT_EQ(IO.IOParams()->FILETYPE, TestType);
  EXPECT_EQ(Events, QStringList({"progress 100", "finish"}));
  IO.WorkBitmap()->Allocate(8, 1, px1Bit);
  TMemoryStream S;
  IO.SaveToStreamFormat(&S, TestType);
  // One-bit images are handed to the writer as they are; the rule turns grey into 24 bits but does
  // not touch these.
  EXPECT_EQ(WriteFormats.back(), px1Bit);
  // Twelve bytes are exactly "TSTF-written": saving by a record's type puts no header block in
  // front.
  EXPECT_EQ(S.Size(), 12);

  // An aborted write leaves the old file whole and no temporary file behind.
  twtest::WriteFile(Dir.file("old.tst"), "old contents");
  AbortWrite = true;
  IO.SaveToFile(Dir.file("old.tst"));
  EXPECT_TRUE(IO.AbortFlag());
  EXPECT_EQ(twtest::ReadFile(Dir.file("old.tst")), "old contents");
  // The two files are out.tst and old.tst; a leftover temporary file would make three.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ImgIODispatch, SaveFailures) {
  // PNG stands for a registered format whose codec is missing.
  TCodecScope NoPng;
  SetBuiltinCodec(ioPNG, TIOBuiltinCodec());
  IO.WorkBitmap()->Allocate(3, 3, pxRGB24);
  // All four set AbortFlag, but only the PNG save gets far enough to fire the finish event. The
  // empty name, the unknown suffix and the cursor format are turned down before a save begins.
  struct {
    QString Name;
    bool Finishes;
  } Cases[] = {
      {"", false}, {Dir.file("x.zzz"), false}, {Dir.file("x.cur"), false}, {Dir.file("x.png"), true}};
  for (const auto &C : Cases) {
    Events.clear();
    IO.SetAbortFlag(false);
    IO.SaveToFile(C.Name);
    EXPECT_TRUE(IO.AbortFlag()) << C.Name.toStdString();
    EXPECT_EQ(Events.contains("finish"), C.Finishes) << C.Name.toStdString();
    // No case may leave a file, not even an empty one, under the target name or a temporary one.
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files).isEmpty()) << C.Name.toStdString();
  }
  TMemoryStream S;
  IO.SetAbortFlag(false);
  IO.SaveToStreamFormat(&S, ioPlugin + 99);
  EXPECT_TRUE(IO.AbortFlag());
  IO.SaveToStreamFormat(&S, ioCUR);
  EXPECT_TRUE(IO.AbortFlag());
}

TEST_F(ImgIODispatch, SaveTableReachesEverySaver) {
  TCodecScope Scope;
  TCodecLog Log;
  InstallFakeCodecs(Log);
  IO.WorkBitmap()->Allocate(2, 2, pxRGB24);
  // Several suffixes lead to one writer: "jpc" and "j2c" go with "j2k", while "jp2" has a type of
  // its own, and "eps" shares the PostScript writer. "JPEG" in capitals checks that letter case
  // does not matter.
  struct {
    const char *Suffix;
    int Type;
  } Table[] = {{"jpg", ioJPEG},  {"JPEG", ioJPEG}, {"jpe", ioJPEG}, {"jp2", ioJP2},  {"j2k", ioJ2K},
               {"jpc", ioJ2K},   {"j2c", ioJ2K},   {"pcx", ioPCX},  {"dcx", ioDCX},  {"gif", ioGIF},
               {"tif", ioTIFF},  {"tiff", ioTIFF}, {"fax", ioTIFF}, {"g3f", ioTIFF}, {"g3n", ioTIFF},
               {"png", ioPNG},   {"bmp", ioBMP},   {"dib", ioBMP},  {"rle", ioBMP},  {"tga", ioTGA},
               {"targa", ioTGA}, {"vda", ioTGA},   {"icb", ioTGA},  {"vst", ioTGA},  {"win", ioTGA},
               {"pix", ioTGA},   {"pxm", ioPXM},   {"pbm", ioPXM},  {"pgm", ioPXM},  {"ppm", ioPXM},
               {"ico", ioICO},   {"wbmp", ioWBMP}, {"ps", ioPS},    {"eps", ioPS},   {"pdf", ioPDF}};
  for (const auto &T : Table) {
    // Emptied for each suffix, so the comparison below proves that one writer ran, once, and that
    // it was the right one.
    Log.Writes.clear();
    const QString Name = Dir.file(QStringLiteral("out.") + T.Suffix);
    IO.SaveToFile(Name);
    EXPECT_FALSE(IO.AbortFlag()) << T.Suffix;
    EXPECT_EQ(Log.Writes, std::vector<int>{T.Type}) << T.Suffix;
    EXPECT_EQ(twtest::ReadFile(Name), "image-bytes") << T.Suffix;
  }
  // The same types by number on streams.
  for (int Type : {ioTIFF, ioGIF, ioJPEG, ioPCX, ioBMP, ioICO, ioPNG, ioTGA, ioPXM, ioJP2, ioJ2K, ioWBMP,
                   ioPS, ioPDF, ioDCX}) {
    Log.Writes.clear();
    TMemoryStream S;
    IO.SaveToStreamFormat(&S, Type);
    EXPECT_EQ(Log.Writes, std::vector<int>{Type});
  }
}

TEST_F(ImgIODispatch, CodecsNotLandedTouchNoFile) {
  TCodecScope Missing;
  SetBuiltinCodec(ioJPEG, TIOBuiltinCodec());
  SetBuiltinCodec(ioPNG, TIOBuiltinCodec());
  // Grey on purpose: a JPEG save with a working codec turns it into 24 bits, so an unchanged
  // format below shows that the missing codec was noticed before the conversion.
  IO.WorkBitmap()->Allocate(2, 2, px8Gray);
  IO.LoadFromFileJpeg(Dir.file("no/such/folder/a.jpg")); // no exception: the file is never opened
  EXPECT_TRUE(IO.AbortFlag());
  IO.SaveToFilePNG(Dir.file("b.png"));
  EXPECT_TRUE(IO.AbortFlag());
  IO.SaveToFileJpeg(Dir.file("c.jpg"));
  EXPECT_EQ(IO.WorkBitmap()->GetPixelFormat(), px8Gray); // not converted either
  EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files).isEmpty());
  TMemoryStream S;
  S.WriteBuffer("\xFF\xD8\xFF\xE0", 4);
  S.SetPosition(0);
  IO.LoadFromStream(&S);
  EXPECT_TRUE(IO.AbortFlag());
  // Neither the detection nor the refused load may use up the caller's stream.
  EXPECT_EQ(S.Position(), 0);
  // An engine on its own bitmap is never queued: asynchronous mode saves at once.
  TCodecScope Scope;
  TCodecLog Log;
  InstallFakeCodecs(Log);
  // The engine still works on its own bitmap, so the save has finished by the time the call
  // returns and the log can be read without waiting.
  IO.SetAsynchronous(true);
  IO.SaveToFileBMP(Dir.file("d.bmp"));
  EXPECT_FALSE(IO.AbortFlag());
  EXPECT_EQ(Log.Writes.size(), 1u);
  EXPECT_EQ(IO.ThreadsCount(), 0);
}

TEST_F(ImgIODispatch, Attachment) {
  TPxBitmap *Own = IO.WorkBitmap();
  ASSERT_TRUE(Own);
  EXPECT_TRUE(IO.OwnsBitmap());

  // A view with a pixel container: the engine works on it.
  auto View = std::make_unique<TStubView>();
  View->Px = std::make_unique<TPxBitmap>();
  IO.SetAttachedImg(View.get());
  EXPECT_EQ(IO.WorkBitmap(), View->Px.get());
  EXPECT_FALSE(IO.OwnsBitmap());
  // The engine listens to the view through one callback, which the Changed calls below rely on.
  EXPECT_EQ(View->Callbacks.size(), 1u);
  View->Dx = 33;
  View->Changed();
  // On a change the engine takes over the view's resolution, so a value set in the view reaches
  // the parameters used by the next save.
  EXPECT_EQ(IO.IOParams()->DPIX, 33);
  // No bitmap in place of the view's changes nothing while the view is attached.
  IO.SetAttachedPxBitmap(nullptr);
  EXPECT_EQ(IO.AttachedImg(), View.get());
  EXPECT_EQ(IO.WorkBitmap(), View->Px.get());
  EXPECT_EQ(View->Callbacks.size(), 1u);
  // The view going away leaves the engine with a bitmap of its own.
  View.reset();
  // The pointer to the destroyed view has to be gone, and the engine must still have something to
  // work on.
  EXPECT_EQ(IO.AttachedImg(), nullptr);
  EXPECT_TRUE(IO.OwnsBitmap());
  EXPECT_NE(IO.WorkBitmap(), nullptr);

  // A view with only a platform bitmap: wrapped.
  TStubView View2;
  View2.Tb = std::make_unique<TBitmap>(5, 4, pf24bit);
  IO.SetAttachedImg(&View2);
  // The pixel container wrapped around the platform bitmap belongs to the engine, while the
  // platform bitmap remains the view's.
  EXPECT_TRUE(IO.OwnsBitmap());
  EXPECT_EQ(IO.AttachedBitmap(), View2.Tb.get());
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 5);
  EXPECT_EQ(IO.GetTBitmap(), View2.Tb.get());
  View2.Tb->SetSize(7, 4);
  // The engine takes up the new width of 7 after this notice.
  View2.Changed();
  EXPECT_EQ(IO.WorkBitmap()->GetWidth(), 7);
  // View2 is a local and IO a fixture member, so the view ends first; detaching removes the
  // engine's callback from it.
  IO.SetAttachedImg(nullptr);
  EXPECT_TRUE(View2.Callbacks.empty());
  EXPECT_EQ(IO.AttachedBitmap(), nullptr);

  // A picture holder: loads mark it modified; its end is noticed.
  auto Image = std::make_unique<TImage>();
  int Modified = 0;
  Image->OnChange = [&](QObject *) { ++Modified; };
  IO.SetAttachedTImage(Image.get());
  twtest::WriteFile(Dir.file("i.tst"), "TSTF");
  IO.LoadFromFile(Dir.file("i.tst"));
  // One notice for the whole load, not one for each step that touches the bitmap.
  EXPECT_EQ(Modified, 1);
  EXPECT_EQ(Image->Bitmap()->Width(), 2);
  Image.reset();
  EXPECT_EQ(IO.AttachedTImage(), nullptr);
  EXPECT_EQ(IO.AttachedBitmap(), nullptr);

  // A bitmap of the caller's.
  TPxBitmap Mine;
  IO.SetAttachedPxBitmap(&Mine);
  EXPECT_EQ(IO.WorkBitmap(), &Mine);
  EXPECT_FALSE(IO.OwnsBitmap());
  IO.LoadFromFile(Dir.file("i.tst"));
  // The load changed the caller's bitmap in place; no result has to be fetched from the engine.
  EXPECT_EQ(Mine.GetWidth(), 2);
  // Taking away a caller's bitmap when no view is attached leaves the engine with none, unlike
  // detaching a view, which gives it a bitmap of its own.
  IO.SetAttachedPxBitmap(nullptr);
  Events.clear();
  IO.LoadFromFile(Dir.file("i.tst")); // no bitmap: nothing happens
  EXPECT_TRUE(Events.isEmpty());
  // With no bitmap there is nothing to make consistent, and the call reports this through its
  // result.
  EXPECT_FALSE(IO.MakeConsistentBitmap());
}

TEST_F(ImgIODispatch, Background) {
  IO.SetBackground(0x0000FF);
  EXPECT_EQ(IO.Background(), 0x0000FF);
  TStubView View;
  View.Px = std::make_unique<TPxBitmap>();
  IO.SetAttachedImg(&View);
  // While a view is attached its colour hides the one stored in the engine, here 0x0000FF.
  EXPECT_EQ(IO.Background(), 0x112233); // the view's
  IO.SetBackground(0x00FF00);
  // Without ApplyBackgroundToView the new colour does not reach the view.
  EXPECT_EQ(View.Bg, 0x112233);
  IO.SetApplyBackgroundToView(true);
  // The same colour as before: the switch alone makes the difference.
  IO.SetBackground(0x00FF00);
  EXPECT_EQ(View.Bg, 0x00FF00);
  View.Multi = true;
  IO.SetBackground(0xFF0000);
  // A view that reports Multi keeps its colour even with the switch on, so the last one set stays.
  EXPECT_EQ(View.Bg, 0x00FF00);
  IO.SetAttachedImg(nullptr);
}
