/*
 * Builds a list of input types and turns the chosen one into a single register write. ListTable
 * holds the cells and sprdList draws them, while the three labels carry the choice: a row click
 * fills them together, and btnOK_Click reads the code back from lblINP, not from a selected grid
 * row. The opener has to fill lblINP before the timer armed by Form_Load ticks, since that tick
 * looks up the other two labels from it.
 */
#include "frmZQ540_INP.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "DialogParts.h"
#include "Dialogs.h"
#include "GridView.h"
#include "GroupDialogLogic.h"
#include "ParameterForms.h"
#include "PickerParts.h"
#include "frmZQ540_INPLogic.h"
#include "mdlZQ540.h"

namespace zq {

namespace {
// Widths of columns 0 to 4. They sum to 432, and the constructor adds 4, so the grid is 436 wide.
constexpr int kColWidths[] = {28, 150, 44, 90, 120};
}  // namespace

frmZQ540_INP::frmZQ540_INP(ParameterForms& forms, std::function<void()> armInputReload, QWidget* parent)
    : QDialog(parent),
      forms_(forms),
      argsGen_(forms.module().gParamGen),
      armInputReload_(std::move(armInputReload)),
      tmrOldVal_(forms.clock().createTimer()) {
    setObjectName(QStringLiteral("frmZQ540_INP"));
    setWindowTitle(QStringLiteral("INP"));

    int width = 4;
    for (int c = 0; c <= 4; ++c) {
        ListTable.setColWidth(c, kColWidths[c]);
        width += kColWidths[c];
    }
    for (int c = 1; c <= 4; ++c) ListTable.setText(c, 0, kInputTypeListHeaders[static_cast<std::size_t>(c - 1)]);
    // Row 0 holds the headers, so entry i stands on row i + 1. InputTypeListRowOf counts the same
    // way, and its result serves as a grid row unchanged.
    for (std::size_t i = 0; i < kInputTypeList.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const auto& r = kInputTypeList[i];
        ListTable.setText(0, row, std::to_string(row));
        ListTable.setText(1, row, r.signal);
        ListTable.setText(2, row, r.inp);
        ListTable.setText(3, row, r.name);
        ListTable.setText(4, row, r.range);
        ListTable.setAlign(2, row, CellAlign::Center);
        ListTable.setAlign(4, row, CellAlign::Center);
    }
    const int listHeight = SetListRowHeights(ListTable, 19);
    sprdList = new GridView(&ListTable, this);
    sprdList->setObjectName(QStringLiteral("sprdList"));
    sprdList->setFixedSize(width, listHeight);
    connect(sprdList, &GridView::click, this, [this](int c, int r) { sprdList_Click(c, r); });

    lblINP = MakePickerLabel(this, "lblINP", 50);
    lblINP_Desc = MakePickerLabel(this, "lblINP_Desc", 100);
    lblINP_Range = MakePickerLabel(this, "lblINP_Range", 130);
    QGroupBox* selFrame = MakeSelectedFrame(this, QStringLiteral("Selected INP"),
                                            {{"INP", lblINP}, {"Input Code", lblINP_Desc}, {"Range(°C)", lblINP_Range}});

    makeOkCancelButtons(this, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    LayOutPicker(this, selFrame, sprdList, btnOK, btnCancel);

    tmrOldVal_->setInterval(kOldValMs);
    tmrOldVal_->setHandler([this] { tmrOldVal_Timer(); });
}

frmZQ540_INP::~frmZQ540_INP() = default;

void frmZQ540_INP::Form_Load() { tmrOldVal_->setEnabled(true); }

// Switching the timer off first makes this a single lookup per Form_Load; left on, it would keep
// overwriting the labels.
void frmZQ540_INP::tmrOldVal_Timer() {
    tmrOldVal_->setEnabled(false);
    // A code that no row carries leaves both labels as they are.
    const int row = InputTypeListRowOf(lblINP->text().toStdString());
    if (row < 1) return;
    lblINP_Desc->setText(QString::fromUtf8(ListTable.text(3, row).c_str()));
    lblINP_Range->setText(QString::fromUtf8(ListTable.text(4, row).c_str()));
}

void frmZQ540_INP::sprdList_Click(int /*col*/, int row) {
    // Row 0 is the header, so a click there, or below the last entry, leaves the current choice
    // alone.
    if (row < 1 || row > static_cast<int>(kInputTypeList.size())) return;
    lblINP->setText(QString::fromUtf8(ListTable.text(2, row).c_str()));
    lblINP_Desc->setText(QString::fromUtf8(ListTable.text(3, row).c_str()));
    lblINP_Range->setText(QString::fromUtf8(ListTable.text(4, row).c_str()));
}

// The checks run before anything is armed or written, so a refusal leaves the dialog open with its
// labels intact.
void frmZQ540_INP::btnOK_Click() {
    // The type is written only over one read from the selected meter in
    // this port session.
    if (RefusedAsNotRead(forms_, 610, argsGen_, {lblINP, lblINP_Desc, lblINP_Range})) return;
    if (lblINP->text().isEmpty()) {
        forms_.dialogs().messageBox(QStringLiteral("Select INP from List."));
        return;
    }
    // The label may still hold the opener's text, not a list code, so it is converted and checked
    // here too.
    const auto code = PickerCode(lblINP->text().toStdString());
    if (!code) {
        forms_.dialogs().messageBox(QStringLiteral("Input Type (INP): value out of range."));
        return;
    }
    // Called only when set, because calling an empty std::function throws.
    if (armInputReload_) armInputReload_();
    WriteLists lists;
    lists.regs = {610};
    lists.values = {*code};
    lists.request = 101;
    forms_.StartWrite(lists);
    accept();
}

void frmZQ540_INP::btnCancel_Click() { reject(); }

}  // namespace zq
