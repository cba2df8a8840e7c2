/*
 * Shows four millimetre boxes filled from row 1 of the scale table and, on OK, writes them back to
 * that row and saves the table to its file. The table is held by reference, so the caller sees the
 * new margins as soon as the dialog is accepted. Cancel writes nothing.
 */
#include "frmPL_PMargin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "GridFile.h"

namespace zq {

namespace {
// Columns of the scale table that hold the print margins (top, bottom, left, right).
constexpr int kMarginCol = 6;
}  // namespace

frmPL_PMargin::frmPL_PMargin(CellTable& sprdHSM, std::string hsmPath, QWidget* parent)
    : QDialog(parent), hsm_(sprdHSM), hsmPath_(std::move(hsmPath))
{
    setWindowTitle(QStringLiteral("Print Margin Setup"));
    auto* grid = new QGridLayout;
    // Numeric boxes with one decimal.
    auto* numbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}(\\.\\d?)?")), this);
    // Pointers to the members, so that the loop can create the boxes and store them. The order
    // must match the captions and the table's columns: index 2 is Left and reads column 6 + 2 = 8.
    QLineEdit** boxes[] = {&txtTop, &txtBottom, &txtLeft, &txtRight};
    const char* captions[] = {"Top", "Bottom", "Left", "Right"};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QLineEdit(QString::fromStdString(hsm_.text(kMarginCol + i, 1)));
        box->setValidator(numbers);
        box->setAlignment(Qt::AlignRight);
        box->setObjectName(QString::fromLatin1("txt") + QString::fromLatin1(captions[i]));
        *boxes[i] = box;
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i])), i, 0);
        grid->addWidget(box, i, 1);
        grid->addWidget(new QLabel(QStringLiteral("mm")), i, 2);
    }
    btnOK = new QPushButton(QStringLiteral("&OK"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
}

void frmPL_PMargin::btnOK_Click()
{
    // Without a data row there would be no row 1 to hold the texts written below.
    if (hsm_.maxRows() < 1)  // the data row of the design
        hsm_.setMaxRows(1);
    // Same order as in the constructor, or a margin would land in another one's column.
    const QLineEdit* boxes[] = {txtTop, txtBottom, txtLeft, txtRight};
    for (int i = 0; i < 4; ++i)
        hsm_.setText(kMarginCol + i, 1, boxes[i]->text().toStdString());
    // A file that cannot be written is skipped; the margins still apply.
    GridFile::save(hsm_, hsmPath_, false);
    accept();
}

void frmPL_PMargin::btnCancel_Click()
{
    reject();
}

}  // namespace zq
