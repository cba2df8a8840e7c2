/*
 * Builds a modal dialog whose one piece of state is the text in the program field. Each edit,
 * typed or set by Browse, resolves that text again and enables OK only when a program is found.
 * Nothing resolved is stored, so reading the program after the dialog has closed does a fresh
 * lookup.
 */
#include "OpenWithDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "Dialogs.h"

namespace zq {

OpenWithDialog::OpenWithDialog(const QString& target, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("Open with"));
    setModal(true);

    auto* caption = new QLabel(QStringLiteral("Choose the program to open this file with:"), this);
    lblFile = new QLabel(target, this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFile->setWordWrap(true);

    txtProgram = new QLineEdit(this);
    txtProgram->setObjectName(QStringLiteral("txtProgram"));
    txtProgram->setPlaceholderText(QStringLiteral("Program"));
    btnBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The field starts empty and textChanged has not fired yet, so the first state is set by hand.
    btnOK->setEnabled(false);

    auto* row = new QHBoxLayout;
    row->addWidget(txtProgram, 1);
    row->addWidget(btnBrowse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(lblFile);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(txtProgram, &QLineEdit::textChanged, this, [this] { txtProgram_Change(); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowse_Click(); });
    // Resolves once more, since the file may have gone or lost its execute permission after the
    // last edit; the dialog then stays open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!program().isEmpty()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString OpenWithDialog::resolveProgram(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return {};
    if (!t.contains(QLatin1Char('/'))) return QStandardPaths::findExecutable(t);
    const QFileInfo fi(t);
    // Directories often carry the execute bit too, hence isFile. A relative path is taken from the
    // current folder: "bin/tool" in /opt gives /opt/bin/tool.
    if (fi.isFile() && fi.isExecutable()) return fi.absoluteFilePath();
    return {};
}

QString OpenWithDialog::program() const { return resolveProgram(txtProgram->text()); }

void OpenWithDialog::txtProgram_Change() { btnOK->setEnabled(!program().isEmpty()); }

void OpenWithDialog::btnBrowse_Click() {
    const QString start = QFileInfo::exists(QStringLiteral("/usr/bin")) ? QStringLiteral("/usr/bin")
                                                                         : QDir::homePath();
    // Without a choice the typed text stays. A chosen file is checked like a typed one: setText
    // leads to txtProgram_Change, which leaves OK disabled if the file is not executable.
    if (const auto chosen = dialogs_.openFile(QStringLiteral("Open with"), QStringLiteral("Programs (*)"), start)) {
        txtProgram->setText(*chosen);
    }
}

}  // namespace zq
