// "Check User": asks for the access lock's password to turn the lock off.
//
// The main window opens it modally while the lock is on. On a password that
// matches the stored one, or on the master password, OK clears gLocked, emits
// unlocked() and closes with QDialog::Accepted; the main window then captions
// its lock menu item "&Lock ON" and its lock button "Lock ON" on light green.
// A wrong password does nothing at all: no message, the dialog stays open with
// the text. Cancel (and Esc, and the close box) closes with QDialog::Rejected
// and leaves the lock on.
#pragma once

#include <QDialog>

#include "AppSettings.h"
#include "PasswordStore.h"
#include "mdlZQ540.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class frmZQ540_PassChk : public QDialog {
    Q_OBJECT
public:
    // Reads the stored password (LoadPassword) as it opens.
    frmZQ540_PassChk(mdlZQ540& m, const AppSettings& settings, QWidget* parent = nullptr);

    // Reads CFG/ZQ540.PAS into the dialog's stored password.
    void LoadPassword();
    // txtPass matches the stored password or equals the master password.
    bool CheckPassword() const;

    void btnOK_Click();
    void btnCancel_Click();

    QLineEdit* txtPass;
    QLabel* Label1;
    QPushButton* btnOK;
    QPushButton* btnCancel;

signals:
    // The password was accepted and gLocked is now false.
    void unlocked();

protected:
    void reject() override;

private:
    mdlZQ540& m_;
    PasswordStore store_;
};

// Shared by both lock dialogs: a text box that shows every character as "*".
QLineEdit* makePasswordBox(const char* objectName, QWidget* parent);

}  // namespace zq
