// "Open with": names the file (full path) and lets the user pick the program
// to open it with, typed (a path or a program name on PATH) or browsed. OK is
// possible only for a program that can be started.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class Dialogs;

class OpenWithDialog : public QDialog {
    Q_OBJECT
public:
    // `dialogs` serves Browse and must outlive the dialog.
    OpenWithDialog(const QString& target, Dialogs& dialogs, QWidget* parent = nullptr);

    // The program picked, as a full path; empty until one is valid.
    QString program() const;

    // A typed program as a full path: an executable file (relative names are
    // looked up on PATH when they hold no "/"); empty when there is none.
    static QString resolveProgram(const QString& typed);

    QLabel* lblFile = nullptr;
    QLineEdit* txtProgram = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnBrowse_Click();

private:
    void txtProgram_Change();
    Dialogs& dialogs_;
};

}  // namespace zq
