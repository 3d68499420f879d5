#pragma once
// The program's addresses, kept in one place so that a web site can replace them. The program
// has no web site: every address is the bundled help's index page
// (F1 and "License Agreement" open their own topics of that help).

#include <QString>
#include <QUrl>

// The product page ("Home Page" in the Help menu).
QUrl HomePageUrl();
// The tutorial page ("Download Tutorial").
QUrl TutorialUrl();
// The donation page ("Make a Donation").
QUrl DonationUrl();
// Opens a page in the default browser; a bundled page that does not ship with this build opens
// nothing.
void OpenWebPage(const QUrl &Url);
// What the status bar's link panel shows.
QString CompanyLinkText();
