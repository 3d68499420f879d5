#pragma once
// Helpers of the settings tests: streams as byte arrays and a fake association back end.

#include <array>
#include <string>
#include <vector>

#include <QByteArray>

#include "settings/AssociationBackend.h"

class TComponent;

namespace twtest {

// The bytes in hexadecimal, separated by spaces.
inline std::string HexOf(const QByteArray &B) { return B.toHex(' ').toStdString(); }

QByteArray StreamBytes(const TComponent &C);
// The value bytes that follow the record name Name in a stream (up to Length bytes).
QByteArray ValueAfter(const QByteArray &Stream, const char *Name, int Length);

class TFakeAssociations : public TAssociationBackend {
public:
  TAssociationState State{};
  std::vector<std::pair<int, bool>> Changes;
  int Notifies = 0;

  bool IsAssociated(int TypeIndex) override { return State[static_cast<size_t>(TypeIndex)]; }
  void SetAssociated(int TypeIndex, bool On) override {
    State[static_cast<size_t>(TypeIndex)] = On;
    Changes.emplace_back(TypeIndex, On);
  }
  void NotifyChanged() override { ++Notifies; }
  bool FolderCommand = false;
  QStringList FolderCommandTexts; // the menu text of each change
  bool HasFolderCommand() override { return FolderCommand; }
  void SetFolderCommand(bool On, const QString &MenuText) override {
    FolderCommand = On;
    FolderCommandTexts << MenuText;
  }
};

} // namespace twtest
