/*
 * Checks the numbered text collections of 10, 30 and 99 entries: that their meta-objects publish
 * exactly S01 upwards in order, and that a text set through the property is read back through the
 * accessor and the other way round. The expected names are generated and compared with those taken
 * from the meta-object.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QMetaProperty>

#include "settings/StringCollection10.h"
#include "settings/StringCollection30.h"
#include "settings/StringCollection99.h"

namespace {

// The published texts in declaration order, as component streams walk them.
QStringList TextProperties(const QObject &O) {
  QStringList R;
  const QMetaObject *M = O.metaObject();
  // Starting at propertyOffset() leaves out inherited properties such as objectName, which would
  // otherwise come before S01.
  for (int I = M->propertyOffset(); I < M->propertyCount(); ++I)
    R << QString::fromLatin1(M->property(I).name());
  return R;
}

QStringList Expected(int Count) {
  QStringList R;
  // The number is padded to two digits, so 1 gives S01 and 10 gives S10.
  for (int I = 1; I <= Count; ++I)
    R << QStringLiteral("S%1").arg(I, 2, 10, QLatin1Char('0'));
  return R;
}

} // namespace

TEST(StringCollection, PublishesNumberedTextsInOrder) {
  TMyStringCollection10 C10;
  TMyStringCollection30 C30;
  TMyStringCollection99 C99;
  EXPECT_EQ(TextProperties(C10), Expected(10));
  EXPECT_EQ(TextProperties(C30), Expected(30));
  EXPECT_EQ(TextProperties(C99), Expected(99));
  const QMetaProperty P = C99.metaObject()->property(C99.metaObject()->indexOfProperty("S99"));
  EXPECT_EQ(P.metaType(), QMetaType::fromType<AnsiString>());
  EXPECT_TRUE(P.isWritable());
  EXPECT_TRUE(P.isStored());
}

TEST(StringCollection, TextsReadBackByPropertyAndAccessor) {
  TComponent Form;
  auto *Msgs = new TMyStringCollection30(&Form);
  Msgs->SetName("MyStringCollection");
  // setProperty() returns true only for a declared property; an unknown name would add a dynamic
  // one and return false.
  ASSERT_TRUE(Msgs->setProperty("S01", QVariant::fromValue(AnsiString("Cannot open %1%."))));
  Msgs->SetS03(AnsiString("Delete \"%1%\"?"));
  EXPECT_EQ(Msgs->S01(), AnsiString("Cannot open %1%."));
  EXPECT_EQ(Msgs->property("S03").value<AnsiString>(), AnsiString("Delete \"%1%\"?"));
  EXPECT_TRUE(Msgs->S02().isEmpty());
  // A translation replaces a text in place.
  Msgs->setProperty("S01", QVariant::fromValue(AnsiString("Kann %1% nicht öffnen.")));
  EXPECT_EQ(Msgs->S01().str(), QStringLiteral("Kann %1% nicht öffnen."));
  EXPECT_EQ(Form.FindComponent("MyStringCollection"), Msgs);
}
