/*
 * Builds the common pieces of dialogs; widgets created here belong to the parent passed in, while
 * the button row comes back without one, so the caller must install it.
 */
#include "DialogParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>

namespace zq {

QComboBox* makeTypedBox(QWidget* parent) {
    auto* b = new QComboBox(parent);
    b->setEditable(true);
    b->setCompleter(nullptr);
    b->setInsertPolicy(QComboBox::NoInsert);
    return b;
}

void showText(QComboBox* box, const QString& text) {
    const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) {
        box->setCurrentIndex(i);
    } else {
        // On an editable box this changes only the edit text; the current index stays where it
        // was, so it need not match what is shown.
        box->setCurrentText(text);
    }
}

int addCaptionRows(QGridLayout* grid, QWidget* parent,
                    std::initializer_list<std::pair<const char*, QWidget*>> rows) {
    int r = 0;
    for (const auto& [caption, field] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), parent), r, 0);
        grid->addWidget(field, r, 1);
        ++r;
    }
    return r;
}

void makeOkCancelButtons(QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(QStringLiteral("&OK"), parent);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancel"), parent);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Push buttons in a dialog are auto-default and take Enter while focused; switching that off
    // keeps Enter on OK.
    cancel->setAutoDefault(false);
}

QHBoxLayout* makeButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

}  // namespace zq
