#pragma once
// Showing the program's own dialogs modally. A hook (tests) replaces the modal loop; without a
// hook and without a screen (offscreen platform) the dialog is not shown and the answer is
// mrCancel, so nothing blocks. GUI thread.

#include <functional>

class QDialog;

// Runs Form modally: mrOk (1) when accepted, mrCancel (2) when rejected, else the result the
// dialog closed with (done(n)). A form with no owner, or whose owner a window that stays on top
// (full screen) covers, is owned meanwhile by the window a message box would open over.
int ShowModal(QDialog *Form);

// Runs the form's own modal loop (no hook) over the owner ShowModal would give it: a dialog that
// runs itself (a file dialog) opens over full screen too. Returns exec()'s result.
int ExecOverOwner(QDialog *Form);

// The hook gets the form before it would be shown and answers its modal result.
using TModalFormHook = std::function<int(QDialog *Form)>;
// Replaces the modal loop of every form of the process (nullptr restores it).
void SetModalFormHook(TModalFormHook Hook);
