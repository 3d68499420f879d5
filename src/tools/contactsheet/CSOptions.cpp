/*
 * Supplies, checks, copies, loads and saves the contact-sheet settings object. Loading and saving
 * both register the class first and turn exceptions into nullptr or false. Reading does not run
 * Validate, so stored numbers arrive as they are and the range check is a separate call.
 */
#include "tools/contactsheet/CSOptions.h"

#include <QFileInfo>
#include <QMetaProperty>

#include "platform/base/ComponentStream.h"

TCSOptions::TCSOptions(QObject *AOwner) : TComponent(AOwner) {}

void TCSOptions::Register() {
  RegisterClass<TCSOptions>();
}

std::unique_ptr<TCSOptions> TCSOptions::CreateDefault(const QString &FooterRight) {
  auto O = std::make_unique<TCSOptions>();
  O->HeaderCenter = QStringLiteral("($3)");
  O->CaptionText = QStringLiteral("($C2)");
  O->FooterRight = FooterRight;
  return O;
}

namespace {
// Low and High are themselves allowed. A value outside them is replaced, not moved to the nearest
// limit: a SheetWidth of 50 becomes 1000, not 100.
void Fix(qint32 &Value, qint32 Low, qint32 High, qint32 Replacement) {
  if (Value < Low || Value > High)
    Value = Replacement;
}
} // namespace

void TCSOptions::Validate() {
  Fix(SheetWidth, 100, 10000, 1000);
  Fix(SheetHeight, 100, 10000, 1000);
  Fix(MarginL, 0, 10000, 30);
  Fix(MarginR, 0, 10000, 30);
  Fix(MarginT, 0, 10000, 30);
  Fix(MarginB, 0, 10000, 30);
  Fix(DPI, 10, 1000, 150);
  // The replacement can differ from a new object's value: ThumbCols starts at 6, but 0 becomes 5.
  Fix(ThumbCols, 1, 100, 5);
  Fix(ThumbRows, 1, 100, 5);
  Fix(ThumbSpacingH, 0, 10000, 30);
  Fix(ThumbSpacingV, 0, 10000, 30);
  Fix(BorderShape, 0, 2, 2);
  Fix(BorderWidth, 1, 20, 1);
  Fix(ThumbLayout, 0, 2, 1);
  Fix(CaptionHeight, 0, 10000, 30);
  Fix(CaptionWidth, 0, 10000, 100);
  Fix(AutoRotate, 0, 3, 1);
  Fix(HeaderFontSize, 5, 300, 12);
  Fix(SpaceBelowHeader, 0, 10000, 10);
  Fix(CaptionFontSize, 5, 300, 10);
  Fix(FooterFontSize, 5, 300, 10);
  Fix(SapceAboveFooter, 0, 10000, 5);
  Fix(OutputFormat, 0, 5, 0);
  Fix(JpegQuality, 10, 100, 90);
}

void TCSOptions::AssignFrom(const TCSOptions &Source) {
  const QMetaObject *Meta = metaObject();
  // Starts after the inherited properties, so objectName is left alone. A member without a
  // Q_PROPERTY would not be copied.
  for (int I = Meta->propertyOffset(); I < Meta->propertyCount(); ++I) {
    const QMetaProperty P = Meta->property(I);
    P.write(this, P.read(&Source));
  }
}

QString CSOptionsReadPath(const QString &ConfigFolder, const QString &ExeFolder) {
  const QString Name = QString::fromLatin1(CSOptionsFileName);
  if (QFileInfo(ConfigFolder + Name).isFile())
    return ConfigFolder + Name;
  return ExeFolder + Name;
}

std::unique_ptr<TCSOptions> ReadCSOptionsFile(const QString &FileName) {
  try {
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
      return nullptr;
    TCSOptions::Register();
    std::unique_ptr<TComponent> C = LoadComponentFromFile(FileName);
    if (auto *O = qobject_cast<TCSOptions *>(C.get())) {
      // Ownership passes on only after the cast succeeds; an object of another class is destroyed
      // with C.
      C.release();
      return std::unique_ptr<TCSOptions>(O);
    }
  } catch (...) {
  }
  return nullptr;
}

bool WriteCSOptionsFile(const QString &FileName, const TCSOptions &Options) {
  try {
    TCSOptions::Register();
    SaveComponentToFile(FileName, &Options);
    return true;
  } catch (...) {
    return false;
  }
}
