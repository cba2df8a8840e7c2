/*
 * Shows modal Qt dialogs and turns their results into plain values, or nothing on cancel. A call
 * returns only when the user closes the dialog, but the dialog runs an event loop of its own, so
 * timers and posted events may run before the caller continues.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace zq {

QtDialogs::QtDialogs(QWidget* parent) : parent_(parent) {}

QWidget* QtDialogs::owner() const {
    // The QPointer turns null when the parent widget is destroyed, so a late call falls back to
    // the active window instead of using a dangling pointer. With no active window either, the
    // dialog has no parent.
    return parent_ ? parent_.data() : QApplication::activeWindow();
}

void QtDialogs::messageBox(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, owner());
    box.exec();
}

bool QtDialogs::confirm(const QString& text) {
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kConfirmTitle), text,
                    QMessageBox::Yes | QMessageBox::No, owner());
    box.setDefaultButton(QMessageBox::Yes);
    // Enter picks Yes, while Escape or closing the box counts as No, the only rejecting button.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::openFile(const QString& title, const QString& filter,
                                           const QString& initial) {
    const QString path = QFileDialog::getOpenFileName(owner(), title, initial, qtFileFilter(filter));
    // Qt reports a cancelled file chooser as an empty path.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> QtDialogs::saveFile(const QString& title, const QString& filter,
                                           const QString& initial) {
    const QString path = QFileDialog::getSaveFileName(owner(), title, initial, qtFileFilter(filter));
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> QtDialogs::saveFileNoConfirm(const QString& title, const QString& filter,
                                                    const QString& initial) {
    // Unlike in saveFile(), the option stops the chooser from asking about an existing file, so
    // the caller alone decides whether it is replaced.
    const QString path = QFileDialog::getSaveFileName(owner(), title, initial, qtFileFilter(filter),
                                                      nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<std::uint32_t> QtDialogs::chooseColor(std::uint32_t initial) {
    const QColor c = QColorDialog::getColor(colorFromBgr(initial), owner());
    // Cancelling gives an invalid colour; converted unchecked, it would pass for black.
    if (!c.isValid()) return std::nullopt;
    return bgrFromColor(c);
}

std::optional<QString> QtDialogs::chooseFolder(const QString& initial, const QString& title) {
    const QString start = initial.isEmpty() ? QDir::homePath() : initial;
    const QString folder = QFileDialog::getExistingDirectory(owner(), title, start);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

}  // namespace zq
