#pragma once
// TComponent: a QObject with a Tag, a Name (the objectName) and an owner (the parent). Published
// properties are Q_PROPERTYs; component streams walk them in declaration order. Free
// notification: a component told of another one's destruction through Notification(opRemove).

#include <cstdint>
#include <vector>

#include <QObject>
#include <QPointer>

#include "AnsiString.h"
#include "Colors.h"

enum TOperation { opInsert, opRemove };

class TComponent : public QObject {
  Q_OBJECT
  Q_PROPERTY(qint32 Tag READ Tag WRITE SetTag)

public:
  // AOwner becomes the Qt parent and frees the component with itself.
  explicit TComponent(QObject *AOwner = nullptr);
  ~TComponent() override;

  QString Name() const { return objectName(); }
  void SetName(const QString &Value) { setObjectName(Value); }
  QObject *Owner() const { return parent(); }
  qint32 Tag() const { return FTag; }
  void SetTag(qint32 Value) { FTag = Value; }

  // The components this one owns, in creation order.
  int ComponentCount() const;
  TComponent *Components(int Index) const;
  TComponent *FindComponent(const QString &AName) const;

  // AComponent's Notification(this, opRemove) runs when this component is destroyed.
  void FreeNotification(TComponent *AComponent);
  void RemoveFreeNotification(TComponent *AComponent);

protected:
  virtual void Notification(TComponent *AComponent, TOperation Operation);

private:
  std::vector<TComponent *> OwnedComponents() const;

  qint32 FTag = 0;
  std::vector<QPointer<TComponent>> FFreeNotifies;
};
