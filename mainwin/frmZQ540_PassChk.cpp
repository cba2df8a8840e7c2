/*
 * Builds the password prompt, loads the stored password when constructed and compares the typed
 * text with it on OK. Success changes the shared module state, which the dialog holds by
 * reference, so the lock is off for the rest of the program at once.
 */
#include "frmZQ540_PassChk.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogParts.h"

namespace zq {

// The parent owns the box and deletes it.
QLineEdit* makePasswordBox(const char* objectName, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setEchoMode(QLineEdit::Password);
    // The mask character is "*" whatever the style would draw.
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return box;
}

frmZQ540_PassChk::frmZQ540_PassChk(mdlZQ540& m, const AppSettings& settings, QWidget* parent)
    : QDialog(parent), m_(m), store_(settings) {
    setWindowTitle(QStringLiteral("Check User"));
    setModal(true);

    txtPass = makePasswordBox("txtPass", this);
    Label1 = new QLabel(QStringLiteral("First time : ") +
                            QString::fromStdString(settings.initialPassword),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Sets both button pointers, which the button row and the connects below use.
    makeOkCancelButtons(this, btnOK, btnCancel);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("PASSWORD"), this));
    row->addWidget(txtPass, 1);
    auto* buttons = makeButtonRow({btnOK, btnCancel});
    auto* top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addWidget(Label1);
    top->addLayout(buttons);
    setMinimumWidth(300);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    LoadPassword();
}

void frmZQ540_PassChk::LoadPassword() { store_.load(); }

bool frmZQ540_PassChk::CheckPassword() const {
    return store_.accepts(txtPass->text().toStdString());
}

void frmZQ540_PassChk::btnOK_Click() {
    if (!CheckPassword()) return;  // wrong: silently ignored
    // The flag is cleared before the signal, so a directly connected slot already finds the lock
    // off.
    m_.gLocked = false;
    emit unlocked();
    accept();
}

void frmZQ540_PassChk::btnCancel_Click() { QDialog::reject(); }

// QDialog calls this for Esc, so that key takes the Cancel button's path. btnCancel_Click must
// name QDialog::reject explicitly; a plain reject() would come back here and recurse without end.
void frmZQ540_PassChk::reject() { btnCancel_Click(); }

}  // namespace zq
