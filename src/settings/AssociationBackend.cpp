/*
 * Keeps the table of image types and the pointer to the installed back end, and carries
 * association changes to a back end. The usual path is to read the state, let the caller alter a
 * copy, then apply both so that just the differences are written. A type's index in the table is
 * also its index in the state and in the back end's calls.
 */
#include "AssociationBackend.h"

namespace {

class TNullAssociationBackend : public TAssociationBackend {
public:
  bool IsAssociated(int) override { return false; }
  void SetAssociated(int, bool) override {}
  void NotifyChanged() override {}
};

TNullAssociationBackend GNullBackend;
// Starts at the null back end and returns to it on nullptr, so callers of AssociationBackend()
// need no null check.
TAssociationBackend *GBackend = &GNullBackend;

} // namespace

const std::array<TAssociationType, AssociationTypeCount> &AssociationTypes() {
  // The order is a contract: back ends and states address types by position. Adding a type also
  // means raising AssociationTypeCount, or the initialiser no longer fits the array.
  static const std::array<TAssociationType, AssociationTypeCount> Types = {{
      {"JPG", {"jpg", "jpe", "jpeg"}},
      {"BMP", {"bmp"}},
      {"GIF", {"gif"}},
      {"TIF", {"tif", "tiff"}},
      {"PNG", {"png"}},
      {"PCX", {"pcx"}},
      {"PSD", {"psd"}},
      {"WMF", {"wmf"}},
      {"TGA", {"tga"}},
      {"CRW", {"crw"}},
      {"CR2", {"cr2"}},
      {"NEF", {"nef"}},
      {"ORF", {"orf"}},
      {"RAF", {"raf"}},
      {"DNG", {"dng"}},
      {"MRW", {"mrw"}},
      {"PEF", {"pef"}},
      {"SRF", {"srf"}},
      {"ARW", {"arw"}},
      {"RW2", {"rw2"}},
  }};
  return Types;
}

TAssociationBackend *AssociationBackend() {
  return GBackend;
}

void SetAssociationBackend(TAssociationBackend *Backend) {
  // The pointer is kept as it is, so the back end must outlive its installation; install nullptr
  // before destroying it.
  GBackend = Backend ? Backend : &GNullBackend;
}

TAssociationState ReadAssociationState(TAssociationBackend *Backend) {
  TAssociationState State{};
  for (int I = 0; I < AssociationTypeCount; ++I)
    State[static_cast<size_t>(I)] = Backend->IsAssociated(I);
  return State;
}

bool ApplyAssociations(TAssociationBackend *Backend, const TAssociationState &Before,
                       const TAssociationState &After) {
  bool Changed = false;
  for (int I = 0; I < AssociationTypeCount; ++I) {
    const size_t K = static_cast<size_t>(I);
    // Before should hold what is registered now, as equal entries are skipped. If GIF (2) and PNG
    // (4) differ, SetAssociated runs twice and NotifyChanged once.
    if (Before[K] != After[K]) {
      Backend->SetAssociated(I, After[K]);
      Changed = true;
    }
  }
  if (Changed)
    Backend->NotifyChanged();
  return Changed;
}
