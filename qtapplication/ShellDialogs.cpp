/*
 * Runs each dialog in its own event loop, so both calls return only once the user has answered.
 */
#include "qtapplication/ShellDialogs.h"

#include <QInputDialog>
#include <QMessageBox>

namespace quorvis
{
namespace qtapplication
{

QAbstractButton* ShellDialogs::ask(QMessageBox& box)
{
    box.exec();
    return box.clickedButton();
}

bool ShellDialogs::askText(QInputDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

} // namespace qtapplication
} // namespace quorvis
