/*
 * Implements ownership lookups and free notification on top of QObject's parent and child links.
 * Owned components are not stored but filtered from the children on each call, while those to be
 * told of the destruction are kept as weak pointers.
 */
#include "Component.h"

#include <algorithm>


TComponent::TComponent(QObject *AOwner) : QObject(AOwner) {}

TComponent::~TComponent() {
  // Works on a copy, since a Notification override may change this object's list during the loop.
  // Derived parts are already destroyed here, so receivers should use the pointer just to
  // recognise the component.
  const auto Notifies = FFreeNotifies;
  FFreeNotifies.clear();
  for (const QPointer<TComponent> &C : Notifies)
    if (C)
      C->Notification(this, opRemove);
  // The owner is told without registering. One that is itself already in QObject's destructor
  // fails the cast and is skipped.
  if (auto *O = qobject_cast<TComponent *>(parent()))
    O->Notification(this, opRemove);
}

std::vector<TComponent *> TComponent::OwnedComponents() const {
  std::vector<TComponent *> R;
  for (QObject *C : children())
    if (auto *T = qobject_cast<TComponent *>(C))
      R.push_back(T);
  return R;
}

int TComponent::ComponentCount() const { return static_cast<int>(OwnedComponents().size()); }

TComponent *TComponent::Components(int Index) const {
  const auto L = OwnedComponents();
  return Index >= 0 && Index < static_cast<int>(L.size()) ? L[static_cast<size_t>(Index)] : nullptr;
}

TComponent *TComponent::FindComponent(const QString &AName) const {
  if (AName.isEmpty())
    return nullptr;
  for (TComponent *C : OwnedComponents())
    if (C->objectName().compare(AName, Qt::CaseInsensitive) == 0)
      return C;
  return nullptr;
}

void TComponent::FreeNotification(TComponent *AComponent) {
  if (!AComponent || AComponent == this)
    return;
  for (const auto &C : FFreeNotifies)
    if (C == AComponent)
      return;
  FFreeNotifies.emplace_back(AComponent);
}

void TComponent::RemoveFreeNotification(TComponent *AComponent) {
  // Entries whose component has died are dropped along the way.
  FFreeNotifies.erase(std::remove_if(FFreeNotifies.begin(), FFreeNotifies.end(),
                                     [&](const QPointer<TComponent> &C) { return !C || C == AComponent; }),
                      FFreeNotifies.end());
}

void TComponent::Notification(TComponent *AComponent, TOperation Operation) {
  if (Operation == opRemove)
    RemoveFreeNotification(AComponent);
}
