// EmailZipEXE.bin: the front of the self-extracting e-mail archive. The joined file is this
// program, a text block ("!!", "N", the sender, the summary, "", "!!", each ended by CR LF) and
// a zip archive. Run as "NAME [FOLDER]", it prints the summary and extracts the archive into
// FOLDER (made when missing; the current folder by default). It never replaces a file: when
// one is in the way nothing is extracted. Nothing lands outside FOLDER: the names are plain
// relative paths and every folder on the way is opened without following links. On any error it
// removes what it made and exits with 1; a wrong command line exits with 2.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "tools/email/ZipDirectory.h"

namespace {

// What a run made, taken back unless Keep: files and folders under the target (relative to
// Root) and the target's own folders that were missing.
struct TCleanup {
  int Root = -1;
  std::vector<std::string> Files, Folders, Target; // in creation order
  bool Keep = false;
  ~TCleanup() {
    if (!Keep && Root >= 0) {
      for (auto I = Files.rbegin(); I != Files.rend(); ++I)
        ::unlinkat(Root, I->c_str(), 0);
      for (auto I = Folders.rbegin(); I != Folders.rend(); ++I)
        ::unlinkat(Root, I->c_str(), AT_REMOVEDIR);
    }
    if (Root >= 0)
      ::close(Root);
    if (!Keep)
      for (auto I = Target.rbegin(); I != Target.rend(); ++I)
        ::rmdir(I->c_str());
  }
};

std::string SelfPath() {
  std::vector<char> Buffer(4096);
  const ssize_t N = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size() - 1);
  return N > 0 ? std::string(Buffer.data(), size_t(N)) : std::string();
}

void Usage(std::FILE *To, const std::string &Name) {
  std::fprintf(To,
               "Usage: %s [FOLDER]\n"
               "Extracts the files sent with this program into FOLDER, which is made when missing\n"
               "(default: the current folder). Existing files are never replaced: when one is in\n"
               "the way, nothing is extracted.\n"
               "\n"
               "  -h, --help  show this help and exit\n",
               Name.c_str());
}

// The summary line of the text block in front of the archive, empty when there is none.
std::string Summary(zipdir::TReader &Reader, uint64_t Front) {
  const size_t N = size_t(std::min<uint64_t>(Front, 4096));
  std::string Tail(N, '\0');
  if (N == 0 || !Reader.ReadAt(Front - N, Tail.data(), N))
    return {};
  const size_t Start = Tail.rfind("!!\r\nN\r\n");
  if (Start == std::string::npos)
    return {};
  std::vector<std::string> Lines;
  size_t Pos = Start;
  while (Lines.size() < 6) {
    const size_t End = Tail.find("\r\n", Pos);
    if (End == std::string::npos)
      break;
    Lines.push_back(Tail.substr(Pos, End - Pos));
    Pos = End + 2;
  }
  return Lines.size() >= 4 ? Lines[3] : std::string();
}

// The target folder and its missing parents, made; false with Error.
bool MakeTarget(const std::string &Folder, TCleanup &Made, std::string &Error) {
  for (size_t Slash = Folder.find('/', 1);; Slash = Folder.find('/', Slash + 1)) {
    const std::string Part = Folder.substr(0, Slash);
    if (::mkdir(Part.c_str(), 0755) == 0)
      Made.Target.push_back(Part);
    else if (errno != EEXIST) {
      Error = "cannot create the folder \"" + Part + "\": " + std::strerror(errno);
      return false;
    }
    if (Slash == std::string::npos)
      return true;
  }
}

// The components of a relative "/"-separated name.
std::vector<std::string> Components(const std::string &Name) {
  std::vector<std::string> Out;
  size_t Start = 0;
  while (Start < Name.size()) {
    const size_t End = std::min(Name.find('/', Start), Name.size());
    if (End > Start)
      Out.push_back(Name.substr(Start, End - Start));
    Start = End + 1;
  }
  return Out;
}

// Why Item cannot be written under Root as it stands, empty when it can: a folder on its way
// that is a file or a link, or the item itself already there (a folder may be).
std::string InTheWay(int Root, const zipdir::TExtractItem &Item) {
  const std::vector<std::string> Parts = Components(Item.Name);
  std::string Path;
  for (size_t I = 0; I < Parts.size(); ++I) {
    Path += (I ? "/" : "") + Parts[I];
    struct stat St {};
    if (::fstatat(Root, Path.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0)
      return {}; // missing: made on the way
    const bool Last = I + 1 == Parts.size();
    if (S_ISLNK(St.st_mode) && !Last)
      return "\"" + Path + "\" is a link, which may lead out of the folder";
    if (!S_ISDIR(St.st_mode) && !Last)
      return "\"" + Path + "\" is a file where a folder is needed";
    if (Last && !(Item.Folder && S_ISDIR(St.st_mode)))
      return "\"" + Path + "\" already exists";
  }
  return {};
}

// Opens the folder that holds Item under Root, making the missing ones; every step is opened
// without following a link. Returns the folder (to close; Root itself is not returned) and
// the item's last component in Leaf; -1 with Error.
int OpenParent(int Root, const zipdir::TExtractItem &Item, TCleanup &Made, std::string &Leaf,
               std::string &Error) {
  const std::vector<std::string> Parts = Components(Item.Name);
  int Fd = ::dup(Root);
  std::string Path;
  for (size_t I = 0; Fd >= 0 && I + 1 < Parts.size(); ++I) {
    Path += (I ? "/" : "") + Parts[I];
    if (::mkdirat(Fd, Parts[I].c_str(), 0755) == 0)
      Made.Folders.push_back(Path);
    const int Next = ::openat(Fd, Parts[I].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Next < 0)
      Error = "cannot open the folder \"" + Path + "\": " + std::strerror(errno);
    ::close(Fd);
    Fd = Next;
  }
  Leaf = Parts.empty() ? std::string() : Parts.back();
  return Fd;
}

bool WriteAll(int Fd, const unsigned char *Data, size_t N) {
  while (N > 0) {
    const ssize_t W = ::write(Fd, Data, N);
    if (W < 0 && errno == EINTR)
      continue;
    if (W <= 0)
      return false;
    Data += W;
    N -= size_t(W);
  }
  return true;
}

bool Extract(zipdir::TReader &Reader, const zipdir::TExtractItem &Item, int Fd, std::string &Error) {
  std::vector<unsigned char> In(65536), Out(65536);
  z_stream Z{};
  if (Item.Method == 8 && inflateInit2(&Z, -MAX_WBITS) != Z_OK) {
    Error = "out of memory";
    return false;
  }
  uint64_t Left = Item.PackedSize, Written = 0;
  uLong Crc = crc32(0, nullptr, 0);
  bool Ok = true, Ended = Item.Method != 8;
  while (Ok && Left > 0) {
    const size_t N = size_t(std::min<uint64_t>(Left, In.size()));
    if (!Reader.ReadAt(Item.DataStart + (Item.PackedSize - Left), In.data(), N)) {
      Ok = false;
      break;
    }
    Left -= N;
    if (Item.Method == 0) {
      Crc = crc32(Crc, In.data(), uInt(N));
      Written += N;
      Ok = WriteAll(Fd, In.data(), N);
      continue;
    }
    Z.next_in = In.data();
    Z.avail_in = uInt(N);
    while (Ok && Z.avail_in > 0 && !Ended) {
      Z.next_out = Out.data();
      Z.avail_out = uInt(Out.size());
      const int R = inflate(&Z, Z_NO_FLUSH);
      if (R != Z_OK && R != Z_STREAM_END) {
        Ok = false;
        break;
      }
      const size_t Got = Out.size() - Z.avail_out;
      Written += Got;
      Ok = Written <= Item.Size && WriteAll(Fd, Out.data(), Got);
      Crc = crc32(Crc, Out.data(), uInt(Got));
      Ended = R == Z_STREAM_END;
    }
  }
  if (Item.Method == 8)
    inflateEnd(&Z);
  if (!Ok || !Ended || Written != Item.Size || Crc != Item.Crc) {
    Error = "is damaged (size or CRC error)";
    return false;
  }
  return true;
}

int Fail(const std::string &Text) {
  std::fprintf(stderr, "Error: %s\n", Text.c_str());
  return 1;
}

} // namespace

int main(int argc, char **argv) {
  std::string Name = argc > 0 && argv[0] ? argv[0] : "EmailZipEXE";
  Name = Name.substr(Name.rfind('/') + 1);
  std::string Folder;
  bool Options = true;
  for (int I = 1; I < argc; ++I) {
    const std::string Arg = argv[I];
    if (Options && (Arg == "-h" || Arg == "--help")) {
      Usage(stdout, Name);
      return 0;
    }
    if (Options && Arg == "--") {
      Options = false;
      continue;
    }
    if ((Options && Arg.size() > 1 && Arg[0] == '-') || !Folder.empty() || Arg.empty()) {
      std::fprintf(stderr, "Error: %s \"%s\".\n",
                   Folder.empty() ? "unknown option" : "one folder only, not also", Arg.c_str());
      Usage(stderr, Name);
      return 2;
    }
    Folder = Arg;
  }
  if (Folder.empty())
    Folder = ".";

  const std::string Self = SelfPath();
  std::FILE *File = Self.empty() ? nullptr : std::fopen(Self.c_str(), "rb");
  if (!File)
    return Fail("cannot read this program's own file.");
  zipdir::TFileReader Reader(File);
  zipdir::TDirectory Dir;
  std::vector<zipdir::TExtractItem> Items;
  std::string Error;
  if (zipdir::ReadZipDirectory(Reader, Dir) != zipdir::TDirResult::Ok || Dir.Entries.empty())
    return Fail("no archive is attached to this program.");
  if (!zipdir::PlanExtraction(Reader, Dir, Items, Error))
    return Fail(Error);
  const uint64_t Front = uint64_t(Dir.End.Position) - Dir.End.DirectorySize() - Dir.End.DirectoryOffset();

  TCleanup Made;
  if (!MakeTarget(Folder, Made, Error))
    return Fail(Error);
  Made.Root = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Made.Root < 0)
    return Fail("cannot open the folder \"" + Folder + "\": " + std::strerror(errno));
  // Everything in the way is named before anything is written.
  std::vector<std::string> Blocked;
  for (const zipdir::TExtractItem &Item : Items)
    if (std::string Why = InTheWay(Made.Root, Item); !Why.empty())
      Blocked.push_back(Why);
  if (!Blocked.empty()) {
    std::string Text = "nothing was extracted into \"" + Folder + "\":";
    for (size_t I = 0; I < Blocked.size() && I < 10; ++I)
      Text += "\n  " + Blocked[I];
    if (Blocked.size() > 10)
      Text += "\n  and " + std::to_string(Blocked.size() - 10) + " more";
    return Fail(Text + "\nGive another folder: " + Name + " FOLDER");
  }

  std::vector<char> Real(PATH_MAX + 1, '\0');
  const std::string Shown = ::realpath(Folder.c_str(), Real.data()) ? std::string(Real.data()) : Folder;
  const std::string Line = Summary(Reader, Front);
  if (!Line.empty())
    std::printf("%s\n", Line.c_str());
  std::printf("Extracting to \"%s\"\n", Shown.c_str());
  for (const zipdir::TExtractItem &Item : Items) {
    std::string Leaf;
    const int Parent = OpenParent(Made.Root, Item, Made, Leaf, Error);
    if (Parent < 0)
      return Fail(Error.empty() ? "cannot open the folders of \"" + Item.Name + "\"." : Error + ".");
    if (Item.Folder) {
      const bool Ok = ::mkdirat(Parent, Leaf.c_str(), 0755) == 0;
      if (Ok)
        Made.Folders.push_back(Item.Name.substr(0, Item.Name.size() - 1));
      const int Err = errno;
      ::close(Parent);
      if (!Ok && Err != EEXIST)
        return Fail("cannot create the folder \"" + Item.Name + "\": " + std::strerror(Err));
      continue;
    }
    const int Fd = ::openat(Parent, Leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const int Err = errno;
    ::close(Parent);
    if (Fd < 0)
      return Fail("cannot create \"" + Item.Name + "\": " + std::strerror(Err));
    Made.Files.push_back(Item.Name);
    const bool Ok = Extract(Reader, Item, Fd, Error);
    if (::close(Fd) != 0 || !Ok)
      return Fail("\"" + Item.Name + "\" " + (Ok ? std::string("could not be written") : Error) + ".");
    std::printf("  %s\n", Item.Name.c_str());
  }
  std::fclose(File);
  Made.Keep = true;
  std::printf("%zu file(s) extracted.\n", Made.Files.size());
  return 0;
}
