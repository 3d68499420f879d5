#pragma once
// What the print window's files share.

class TProgramSettings;

namespace printwindow {

// The main window's settings; a default set when there is no main window.
TProgramSettings &Settings();

} // namespace printwindow
