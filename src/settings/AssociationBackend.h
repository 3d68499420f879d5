#pragma once
// The desktop's file associations of the program's 20 image types, behind a small interface: a
// null back end (nothing associated, changes ignored) until the desktop one is installed; tests
// install a fake.

#include <array>

#include <QString>
#include <QStringList>

constexpr int AssociationTypeCount = 20;

struct TAssociationType {
  const char *Token;      // upper-case word that ticks the type in "AutoAssociateFiles.ini"
  QStringList Extensions; // lower case, without the dot
};
// JPG, BMP, GIF, TIF, PNG, PCX, PSD, WMF, TGA, CRW, CR2, NEF, ORF, RAF, DNG, MRW, PEF, SRF, ARW, RW2.
const std::array<TAssociationType, AssociationTypeCount> &AssociationTypes();

using TAssociationState = std::array<bool, AssociationTypeCount>;

class TAssociationBackend {
public:
  virtual ~TAssociationBackend() = default;
  // Whether the type (an index into AssociationTypes) opens with this program now.
  virtual bool IsAssociated(int TypeIndex) = 0;
  // Registers the type for this program, or removes its association to this program.
  virtual void SetAssociated(int TypeIndex, bool On) = 0;
  // Tells the desktop once that associations changed.
  virtual void NotifyChanged() = 0;
  // The "Browse with Tallowick" folder command (MenuText is its translated name).
  virtual bool HasFolderCommand() { return false; }
  virtual void SetFolderCommand(bool On, const QString &MenuText) {
    (void)On;
    (void)MenuText;
  }
};

// The installed back end; never null.
TAssociationBackend *AssociationBackend();
// Installs a back end (not owned; nullptr restores the null one).
void SetAssociationBackend(TAssociationBackend *Backend);

TAssociationState ReadAssociationState(TAssociationBackend *Backend);
// Registers or unregisters only the types whose state differs from Before, then notifies once
// when anything changed. Returns whether anything changed.
bool ApplyAssociations(TAssociationBackend *Backend, const TAssociationState &Before,
                       const TAssociationState &After);
