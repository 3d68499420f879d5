#include "WebAddresses.h"

#include "platform/base/AppPaths.h"

namespace {
QUrl BundledHelp() {
  return QUrl::fromLocalFile(DataFolder() + QStringLiteral("help/index.html"));
}
} // namespace

QUrl HomePageUrl() {
  return BundledHelp();
}

QUrl TutorialUrl() {
  return BundledHelp();
}

QString CompanyLinkText() {
  return QStringLiteral("Tallowick Image Viewer");
}
