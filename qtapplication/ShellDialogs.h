// The one way the shell shows its modal boxes and its name dialog, so that a test can answer them.
#pragma once

class QAbstractButton;
class QInputDialog;
class QMessageBox;

namespace quorvis
{
namespace qtapplication
{

// Main thread only. The default shows the real dialogs modally.
class ShellDialogs
{
public:
    virtual ~ShellDialogs() = default;
    // Shows the prepared box; answers the button clicked, or null when the box was closed without one.
    virtual QAbstractButton* ask(QMessageBox& box);
    // Shows the prepared text dialog; false when it was cancelled (its text is then left as it was).
    virtual bool askText(QInputDialog& dialog);
};

} // namespace qtapplication
} // namespace quorvis
