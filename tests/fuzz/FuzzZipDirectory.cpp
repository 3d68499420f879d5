#include <cstdlib>
#include <vector>

#include "FuzzTarget.h"
#include "tools/email/ZipDirectory.h"

// The zip central directory and the self-extractor's plan: every planned item lies inside the
// archive and carries a safe name.
void FuzzZipDirectory(const uint8_t *Data, size_t Size) {
  zipdir::TMemoryReader Reader(Data, Size);
  zipdir::TDirectory Dir;
  if (zipdir::ReadZipDirectory(Reader, Dir) != zipdir::TDirResult::Ok)
    return;
  for (const zipdir::TEntry &E : Dir.Entries)
    (void)zipdir::Cp437ToUtf8(E.Name);
  std::vector<zipdir::TExtractItem> Items;
  std::string Error;
  if (!zipdir::PlanExtraction(Reader, Dir, Items, Error))
    return;
  for (const zipdir::TExtractItem &I : Items)
    if (!zipdir::SafeEntryName(I.Name) || (!I.Folder && (I.DataStart > Size || I.PackedSize > Size - I.DataStart)))
      std::abort();
}
