/*
 * Lets the user choose an alarm type from a list and queues its write for one alarm. The
 * constructor builds the list, labels and buttons, but shows no choice yet. The opener then fills
 * lblANo and lblACode, and Form_Load arms the timer whose tick turns those two into the caption
 * and texts. A click on the list replaces the code in lblACode, which is what btnOK_Click reads
 * back, so that label holds the state of the choice.
 */
#include "frmZQ540_AlarmCode.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "Dialogs.h"
#include "GridView.h"
#include "GroupDialogLogic.h"
#include "Numbers.h"
#include "PickerParts.h"
#include "ParameterForms.h"
#include "frmZQ540_AlarmCodeLogic.h"
#include "mdlZQ540.h"

namespace zq {

// The count is taken here so that a picker whose opener sets none is still refused once the
// module's count moves on.
frmZQ540_AlarmCode::frmZQ540_AlarmCode(ParameterForms& forms, QWidget* parent)
    : QDialog(parent), forms_(forms), argsGen_(forms.module().gParamGen), tmrDisp_(forms.clock().createTimer()) {
    setObjectName(QStringLiteral("frmZQ540_AlarmCode"));
    setWindowTitle(QStringLiteral("Alarm Code Select"));

    // ---- the list ----------------------------------------------------------------
    ListTable.setText(1, 0, "Name");
    ListTable.setText(2, 0, "Output");
    ListTable.setText(3, 0, "Wait");
    ListTable.setColWidth(0, 44);
    ListTable.setColWidth(1, 230);
    ListTable.setColWidth(2, 80);
    ListTable.setColWidth(3, 60);
    // Row 0 is the header, so code i stands on row i + 1 and code 20 on row 21. Clicks and lookups
    // rely on this offset.
    for (std::size_t i = 0; i < kAlarmTypeTable.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        ListTable.setText(0, row, std::to_string(i));
        ListTable.setText(1, row, kAlarmTypeTable[i].name);
        ListTable.setText(2, row, kAlarmTypeTable[i].output);
        ListTable.setText(3, row, kAlarmTypeTable[i].wait);
        ListTable.setAlign(2, row, CellAlign::Center);
        ListTable.setAlign(3, row, CellAlign::Center);
    }
    const int listHeight = SetListRowHeights(ListTable, 21);
    sprdList = new GridView(&ListTable, this);
    sprdList->setObjectName(QStringLiteral("sprdList"));
    // The sum repeats the four column widths above plus 4 pixels, 418 in all; change it together
    // with them.
    sprdList->setFixedSize(44 + 230 + 80 + 60 + 4, listHeight);
    connect(sprdList, &GridView::click, this, [this](int c, int r) { sprdList_Click(c, r); });

    // ---- the choice ----------------------------------------------------------------
    lblACode = MakePickerLabel(this, "lblACode", 40);
    lblAName = MakePickerLabel(this, "lblAName", 230);
    lblAOut = MakePickerLabel(this, "lblAOut", 80);
    lblAWait = MakePickerLabel(this, "lblAWait", 60);
    QGroupBox* selFrame = MakeSelectedFrame(
        this, QStringLiteral("Selected Alarm Code"),
        {{"Code", lblACode}, {"Name", lblAName}, {"Output", lblAOut}, {"Wait", lblAWait}});
    lblANo = new QLabel(this);
    lblANo->setObjectName(QStringLiteral("lblANo"));
    lblANo->hide();  // the opener's argument; not for people

    btnOK = new QPushButton(QStringLiteral("Select"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    LayOutPicker(this, selFrame, sprdList, btnOK, btnCancel);

    // Only prepared here. It starts in Form_Load, so a picker that skips that call keeps its first
    // caption and empty type texts.
    tmrDisp_->setInterval(kDispMs);
    tmrDisp_->setHandler([this] { tmrDisp_Timer(); });
}

frmZQ540_AlarmCode::~frmZQ540_AlarmCode() = default;

void frmZQ540_AlarmCode::Form_Load() {
    ListTable.setText(0, 0, "Code");
    // Each merge spans one column and several rows: {2, 2, 4} joins the Output cells of rows 2 to
    // 5.
    for (const auto& m : kAlarmCodeMerges) ListTable.addSpan(m.col, m.row, 1, m.rows);
    tmrDisp_->setEnabled(true);
}

// Fills the three texts but leaves lblACode alone, so a code without a row stays visible beside
// empty texts.
void frmZQ540_AlarmCode::showRow(int row) {
    const AlarmTypeRow t = row >= 1 && row <= static_cast<int>(kAlarmTypeTable.size())
                               ? kAlarmTypeTable[static_cast<std::size_t>(row - 1)]
                               : AlarmTypeRow{"", "", ""};
    // The table holds UTF-8 and some names are Korean, so a Latin-1 conversion would garble them.
    lblAName->setText(QString::fromUtf8(t.name));
    lblAOut->setText(QString::fromUtf8(t.output));
    lblAWait->setText(QString::fromUtf8(t.wait));
}

void frmZQ540_AlarmCode::tmrDisp_Timer() {
    // Switched off first, so one arming fills the labels once and a later tick can't disturb the
    // user's choice.
    tmrDisp_->setEnabled(false);
    setWindowTitle(QString::fromStdString(AlarmCodeCaption(lblANo->text().toStdString())));
    // A code outside the list shows empty labels.
    showRow(AlarmCodeListRow(lblACode->text().toStdString()));
}

void frmZQ540_AlarmCode::sprdList_Click(int /*col*/, int row) {
    // Row 0 is the header and has no code. Row 12 passes and becomes code 11.
    if (row < 1 || row > static_cast<int>(kAlarmTypeTable.size())) return;
    lblACode->setText(QString::number(row - 1));
    showRow(row);
}

// Checks run from staleness to content: first whether the register was read, then whether a code
// is there, then its range. Nothing is queued until all have passed.
void frmZQ540_AlarmCode::btnOK_Click() {
    const std::int64_t index = roundHalfEven(readNumber(lblANo->text()));
    // The type is written only over one read from the selected meter in
    // this port session.
    if (index >= 0 && index <= 3 &&
        RefusedAsNotRead(forms_, 400 + static_cast<int>(index), argsGen_, {lblACode, lblAName, lblAOut, lblAWait}))
        return;
    if (lblACode->text().isEmpty()) {
        forms_.dialogs().messageBox(QStringLiteral("Select from List."));
        return;
    }
    const auto code = PickerCode(lblACode->text().toStdString());
    if (index < 0 || index > 3 || !code) {
        forms_.dialogs().messageBox(QStringLiteral("Alarm Type: value out of range."));
        return;
    }
    WriteLists lists;
    // Register and value pair up by position: alarm index 2 with code 11 writes 11 to register
    // 402.
    lists.regs = {400 + static_cast<std::int32_t>(index)};
    lists.values = {*code};
    lists.request = 101;
    forms_.StartWrite(lists);
    // Closes as soon as the request is queued, without waiting for the meter to take it.
    accept();
}

void frmZQ540_AlarmCode::btnCancel_Click() { reject(); }

}  // namespace zq
