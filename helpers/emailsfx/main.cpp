// EmailZipEXE.bin: the front of the self-extracting e-mail archive. The joined file is this
// program, a text block ("!!", "N", the sender, the summary, "", "!!", each ended by CR LF) and
// a zip archive. Run, it prints the summary and extracts the archive into a new folder beside
// itself, named after its file without extension ("name (2)" when taken). It never overwrites,
// and on any error removes what it made and exits with 1.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "tools/email/ZipDirectory.h"

namespace {

struct TCleanup {
  std::vector<std::string> Files, Folders; // in creation order
  bool Keep = false;
  ~TCleanup() {
    if (Keep)
      return;
    for (auto I = Files.rbegin(); I != Files.rend(); ++I)
      ::unlink(I->c_str());
    for (auto I = Folders.rbegin(); I != Folders.rend(); ++I)
      ::rmdir(I->c_str());
  }
};

std::string SelfPath() {
  std::vector<char> Buffer(4096);
  const ssize_t N = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size() - 1);
  return N > 0 ? std::string(Buffer.data(), size_t(N)) : std::string();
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

bool MakeFolder(const std::string &Path, TCleanup &Made) {
  if (::mkdir(Path.c_str(), 0755) == 0) {
    Made.Folders.push_back(Path);
    return true;
  }
  struct stat St {};
  return errno == EEXIST && ::lstat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

// The parent folders of Name under Root, made when missing.
bool MakeParents(const std::string &Root, const std::string &Name, TCleanup &Made) {
  for (size_t Slash = Name.find('/'); Slash != std::string::npos && Slash + 1 < Name.size();
       Slash = Name.find('/', Slash + 1))
    if (!MakeFolder(Root + "/" + Name.substr(0, Slash), Made))
      return false;
  return true;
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

int main() {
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

  // The new folder beside the program.
  const size_t Slash = Self.rfind('/');
  const std::string Folder = Self.substr(0, Slash);
  std::string Base = Self.substr(Slash + 1);
  if (const size_t Dot = Base.rfind('.'); Dot != std::string::npos && Dot > 0)
    Base.resize(Dot);
  TCleanup Made;
  std::string Root;
  for (int N = 1; N < 10000 && Root.empty(); ++N) {
    const std::string Candidate = Folder + "/" + Base + (N == 1 ? std::string() : " (" + std::to_string(N) + ")");
    if (::mkdir(Candidate.c_str(), 0755) == 0)
      Root = Candidate;
    else if (errno != EEXIST)
      return Fail("cannot create the folder \"" + Candidate + "\": " + std::strerror(errno));
  }
  if (Root.empty())
    return Fail("cannot create a folder beside this program.");
  Made.Folders.push_back(Root);

  const std::string Line = Summary(Reader, Front);
  if (!Line.empty())
    std::printf("%s\n", Line.c_str());
  std::printf("Extracting to \"%s\"\n", Root.c_str());
  for (const zipdir::TExtractItem &Item : Items) {
    if (!MakeParents(Root, Item.Name, Made))
      return Fail("cannot create the folders of \"" + Item.Name + "\".");
    const std::string Path = Root + "/" + Item.Name;
    if (Item.Folder) {
      if (!MakeFolder(Path.substr(0, Path.size() - 1), Made))
        return Fail("cannot create the folder \"" + Item.Name + "\".");
      continue;
    }
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (Fd < 0)
      return Fail("cannot create \"" + Item.Name + "\": " + std::strerror(errno));
    Made.Files.push_back(Path);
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
