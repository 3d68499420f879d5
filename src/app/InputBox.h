#pragma once
// The program's small input box: a prompt, one edit of at most 255 characters, OK and Cancel.
// An answer hook (tests) replaces the dialog; without a hook and without a screen (offscreen
// platform) the box answers Cancel, so nothing blocks.

#include <functional>

#include <QString>

// True when confirmed; Value then holds the edit's text.
bool ShowInputBox(const QString &Caption, const QString &Prompt, QString &Value);

using TInputBoxHook = std::function<bool(const QString &Caption, const QString &Prompt, QString &Value)>;
// Replaces every input box of the process (nullptr restores the dialog).
void SetInputBoxHook(TInputBoxHook Hook);
