// "Password Change": replaces the access lock's password in CFG/ZQ540.PAS.
//
// OK checks the old password (the stored one or the master password) and that
// the new one is typed the same twice, then writes a new salted digest and
// closes with QDialog::Accepted. A failed check shows its message and keeps
// the dialog open. A failed write shows "PASSWORD save fail." with the reason
// and keeps the dialog open; the file is replaced atomically, so the password
// in force stays what it was. Cancel writes nothing.
#pragma once

#include <QDialog>

#include "AppSettings.h"
#include "PasswordStore.h"

class QLineEdit;
class QPushButton;

namespace zq {

class Dialogs;

class frmZQ540_PassMdy : public QDialog {
    Q_OBJECT
public:
    // Reads the stored password (LoadPassword) as it opens. Messages go
    // through `dialogs`.
    frmZQ540_PassMdy(const AppSettings& settings, Dialogs& dialogs, QWidget* parent = nullptr);

    // Reads CFG/ZQ540.PAS into the dialog's stored password.
    void LoadPassword();
    // False, after its message box, when the old password is wrong or the new
    // one and its confirmation differ.
    bool ValidateInput();
    // Writes txtPassNew as the new password; false, after a message box, when
    // the file could not be written.
    bool SavePassword();

    void btnOK_Click();
    void btnCancel_Click();

    QLineEdit* txtPass;
    QLineEdit* txtPassNew;
    QLineEdit* txtPassNew2;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void reject() override;

private:
    Dialogs& dialogs_;
    PasswordStore store_;
};

}  // namespace zq
