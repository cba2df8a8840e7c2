/*
 * Builds the password change dialog and runs OK as a chain of validate, save and close, where the
 * first step that fails ends it and leaves the dialog open. The old password is checked against
 * the store loaded at construction, and the same store writes the new one.
 */
#include "frmZQ540_PassMdy.h"

#include <string>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogParts.h"
#include "Dialogs.h"
#include "frmZQ540_PassChk.h"

namespace zq {

frmZQ540_PassMdy::frmZQ540_PassMdy(const AppSettings& settings, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), store_(settings) {
    setWindowTitle(QStringLiteral("Password Change"));
    setModal(true);

    // Qt's tab order follows creation order, so the boxes are made in the order they are filled
    // in: old, new, confirmation.
    txtPass = makePasswordBox("txtPass", this);
    txtPassNew = makePasswordBox("txtPassNew", this);
    txtPassNew2 = makePasswordBox("txtPassNew2", this);
    makeOkCancelButtons(this, btnOK, btnCancel);

    auto* grid = new QGridLayout;
    addCaptionRows(grid, this,
                   {{"Old PASSWORD", txtPass},
                    {"New PASSWORD", txtPassNew},
                    {"Confirm PASSWORD", txtPassNew2}});
    auto* buttons = makeButtonRow({btnOK, btnCancel});
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    setMinimumWidth(320);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    LoadPassword();
}

void frmZQ540_PassMdy::LoadPassword() { store_.load(); }

// The old password is tested first, so when both checks would fail only its message appears. The
// new texts are compared exactly, upper and lower case included.
bool frmZQ540_PassMdy::ValidateInput() {
    if (!store_.accepts(txtPass->text().toStdString())) {
        dialogs_.messageBox(QStringLiteral("Current PASSWORD fail."));
        return false;
    }
    if (txtPassNew->text() != txtPassNew2->text()) {
        dialogs_.messageBox(QStringLiteral("New PASSWORD Confirm fail."));
        return false;
    }
    return true;
}

bool frmZQ540_PassMdy::SavePassword() {
    std::string error;
    if (store_.save(txtPassNew->text().toStdString(), &error)) return true;
    // The reason names the file and the system's error, never the password.
    dialogs_.messageBox(QStringLiteral("PASSWORD save fail.\n") + QString::fromStdString(error));
    return false;
}

void frmZQ540_PassMdy::btnOK_Click() {
    if (!ValidateInput()) return;
    // Saving comes before accept(), so a caller that sees Accepted knows the save succeeded.
    if (!SavePassword()) return;
    accept();
}

void frmZQ540_PassMdy::btnCancel_Click() { QDialog::reject(); }

// Esc arrives here and shares the Cancel path; the qualified QDialog::reject in btnCancel_Click
// keeps the two from calling each other forever.
void frmZQ540_PassMdy::reject() { btnCancel_Click(); }

}  // namespace zq
