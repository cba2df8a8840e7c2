#include "frmZQ540_INP.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogParts.h"
#include "Dialogs.h"
#include "GridView.h"
#include "GroupDialogLogic.h"
#include "ParameterForms.h"
#include "frmZQ540_INPLogic.h"

namespace zq {

namespace {

// Every row of the list shows without scrolling.
constexpr int kHeaderHeight = 24;
constexpr int kRowHeight = 22;

QLabel* valueLabel(QWidget* parent, const char* name, int width) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(width);
    return l;
}

constexpr int kColWidths[] = {28, 150, 44, 90, 120};

}  // namespace

frmZQ540_INP::frmZQ540_INP(ParameterForms& forms, std::function<void()> armInputReload, QWidget* parent)
    : QDialog(parent),
      forms_(forms),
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
    ListTable.setRowHeight(0, kHeaderHeight);
    for (int r = 1; r <= 19; ++r) ListTable.setRowHeight(r, kRowHeight);
    sprdList = new GridView(&ListTable, this);
    sprdList->setObjectName(QStringLiteral("sprdList"));
    sprdList->setFixedSize(width, kHeaderHeight + 19 * kRowHeight + 4);
    connect(sprdList, &GridView::click, this, [this](int c, int r) { sprdList_Click(c, r); });
    auto* listFrame = new QGroupBox(QStringLiteral("List"), this);
    (new QVBoxLayout(listFrame))->addWidget(sprdList);

    auto* selFrame = new QGroupBox(QStringLiteral("Selected INP"), this);
    auto* sel = new QGridLayout(selFrame);
    lblINP = valueLabel(selFrame, "lblINP", 50);
    lblINP_Desc = valueLabel(selFrame, "lblINP_Desc", 100);
    lblINP_Range = valueLabel(selFrame, "lblINP_Range", 130);
    const char* captions[] = {"INP", "Input Code", "Range(°C)"};
    QLabel* values[] = {lblINP, lblINP_Desc, lblINP_Range};
    for (int i = 0; i < 3; ++i) {
        sel->addWidget(new QLabel(QString::fromUtf8(captions[i]), selFrame), 0, i);
        sel->addWidget(values[i], 1, i);
    }

    makeOkCancelButtons(this, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    auto* main = new QVBoxLayout(this);
    main->addWidget(selFrame);
    main->addWidget(listFrame);
    main->addLayout(makeButtonRow({btnOK, btnCancel}));
    main->setSizeConstraint(QLayout::SetFixedSize);

    tmrOldVal_->setInterval(kOldValMs);
    tmrOldVal_->setHandler([this] { tmrOldVal_Timer(); });
}

frmZQ540_INP::~frmZQ540_INP() = default;

void frmZQ540_INP::Form_Load() { tmrOldVal_->setEnabled(true); }

void frmZQ540_INP::tmrOldVal_Timer() {
    tmrOldVal_->setEnabled(false);
    // A code that no row carries leaves both labels as they are.
    const int row = InputTypeListRowOf(lblINP->text().toStdString());
    if (row < 1) return;
    lblINP_Desc->setText(QString::fromUtf8(ListTable.text(3, row).c_str()));
    lblINP_Range->setText(QString::fromUtf8(ListTable.text(4, row).c_str()));
}

void frmZQ540_INP::sprdList_Click(int /*col*/, int row) {
    if (row < 1 || row > static_cast<int>(kInputTypeList.size())) return;
    lblINP->setText(QString::fromUtf8(ListTable.text(2, row).c_str()));
    lblINP_Desc->setText(QString::fromUtf8(ListTable.text(3, row).c_str()));
    lblINP_Range->setText(QString::fromUtf8(ListTable.text(4, row).c_str()));
}

void frmZQ540_INP::btnOK_Click() {
    if (lblINP->text().isEmpty()) {
        forms_.dialogs().messageBox(QStringLiteral("Select INP from List."));
        return;
    }
    const auto code = ScaleText(lblINP->text().toStdString(), 0, Rounding::Direct);
    if (!code || *code < -32768 || *code > 32767) {
        forms_.dialogs().messageBox(QStringLiteral("Input Type (INP): value out of range."));
        return;
    }
    if (armInputReload_) armInputReload_();
    WriteLists lists;
    lists.regs = {610};
    lists.values = {static_cast<std::int32_t>(*code)};
    lists.request = 101;
    forms_.StartWrite(lists);
    accept();
}

void frmZQ540_INP::btnCancel_Click() { reject(); }

}  // namespace zq
