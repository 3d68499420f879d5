/*
 * Gives one local help page as the target of each address and opens pages through the desktop back
 * end.
 */
#include "WebAddresses.h"

#include <QFileInfo>

#include "platform/DesktopBackend.h"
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

QUrl DonationUrl() {
  return BundledHelp();
}

void OpenWebPage(const QUrl &Url) {
  // Only local files are checked for existence; other addresses go straight to the desktop.
  if (!Url.isLocalFile() || QFileInfo::exists(Url.toLocalFile()))
    DesktopBackend().OpenUrl(Url);
}

QString CompanyLinkText() {
  return QStringLiteral("Tallowick Image Viewer");
}
