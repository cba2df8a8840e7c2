/*
 * Shows the ARW setting and four PID sets, moving the fields from the base dialog's single grid
 * into framed blocks. The constructor collects the text boxes, lets buildLayout rearrange them and
 * only then connects the signals. LoadFromMap fills the fields, settles the ARW choice and
 * finishes with UpdateEnables, which copies the widgets' state into a PidEnables, lets the
 * widget-free rules change it and writes it back.
 */
#include "frmZQ540_GPID.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "GroupTables.h"
#include "GroupTables2.h"
#include "ParameterForms.h"
#include "frmZQ540_Parameter.h"

namespace zq {

namespace {

// Null for an empty cell and for one that holds no widget, so callers must test the result.
QWidget* widgetAt(QGridLayout* g, int row, int col) {
    QLayoutItem* it = g->itemAtPosition(row, col);
    return it ? it->widget() : nullptr;
}

}  // namespace

frmZQ540_GPID::frmZQ540_GPID(ParameterForms& forms, QWidget* parent)
    : GroupDialog(forms, GPIDDesc(), parent),
      txtARW(textBox("txtARW")),
      lblUnitARW(label("lblUnitARW")),
      chbPID4(new QCheckBox(QStringLiteral("4.LVLD"), this)) {
    chbPID4->setObjectName(QStringLiteral("chbPID4"));
    chbPID4->setChecked(true);
    // Set 3 has no field 8, so txtPID_V[2][8] stays null; field() covers that case for the other
    // methods.
    for (int s = 1; s <= kPidSets; ++s)
        for (int i = 0; i < kPidFields; ++i)
            if (PidFieldExists(s, i))
                txtPID_V[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(i)] = textBox(PidControl(s, i));
    // Must come before the connections below, because it creates the two ARW option buttons.
    buildLayout();
    connect(optARW[0], &QRadioButton::clicked, this, [this] { optARW_Click(); });
    connect(optARW[1], &QRadioButton::clicked, this, [this] { optARW_Click(); });
    connect(chbPID4, &QCheckBox::clicked, this, [this] { chbPID4_Click(); });
}

// The frame puts every field on one row of its grid; this dialog shows them
// in the frame "ARW : Anti-Reset Windup" and the four frames "PID #1".."PID #4".
void frmZQ540_GPID::buildLayout() {
    QGridLayout* grid = fieldGrid();
    // Every cell is recorded before any widget is removed, since the grid can no longer find a
    // widget by position afterwards.
    std::vector<std::array<QWidget*, 4>> rows;
    for (int r = 0; r < grid->rowCount(); ++r)
        rows.push_back({widgetAt(grid, r, 0), widgetAt(grid, r, 1), widgetAt(grid, r, 2), widgetAt(grid, r, 3)});
    // removeWidget only takes a widget out of the layout; it keeps its parent and is placed again
    // below.
    for (const auto& row : rows)
        for (QWidget* w : row)
            if (w) grid->removeWidget(w);

    auto* arwFrame = new QGroupBox(QStringLiteral("ARW : Anti-Reset Windup"), this);
    auto* arw = new QHBoxLayout(arwFrame);
    optARW[0] = new QRadioButton(QStringLiteral("AUTO"), arwFrame);
    optARW[1] = new QRadioButton(QString::fromUtf8("50.0∼200.0%"), arwFrame);
    optARW[0]->setObjectName(QStringLiteral("optARW(0)"));
    optARW[1]->setObjectName(QStringLiteral("optARW(1)"));
    // LoadFromMap needs this group: it lifts the group's exclusivity for a moment to clear both
    // options.
    arwGroup_ = new QButtonGroup(this);
    arwGroup_->addButton(optARW[0], 0);
    arwGroup_->addButton(optARW[1], 1);
    txtARW->setMinimumWidth(80);
    txtARW->setMaximumWidth(100);
    arw->addWidget(optARW[0]);
    arw->addSpacing(12);
    arw->addWidget(optARW[1]);
    arw->addWidget(txtARW);
    arw->addWidget(lblUnitARW);
    arw->addStretch(1);
    // The ARW row's caption and mnemonic: the frame's title says it.
    for (int c : {0, 1})
        if (QWidget* w = rows[0][static_cast<std::size_t>(c)]) w->hide();

    auto* sets = new QGridLayout;
    // Row 0 is the ARW row. The counter moves on only for fields that exist, so the grid must hold
    // them in set and index order: set 1 in rows 1 to 9, set 2 in 10 to 18, set 3 in 19 to 26 and
    // set 4 in 27 to 35.
    std::size_t row = 1;
    for (int s = 1; s <= kPidSets; ++s) {
        auto* frame = new QGroupBox(QStringLiteral("PID #%1").arg(s), this);
        frame->setObjectName(QStringLiteral("fraPID%1").arg(s));
        auto* g = new QGridLayout(frame);
        g->setHorizontalSpacing(8);
        // The same columns in the four frames, whatever their captions.
        g->setColumnMinimumWidth(0, 140);
        g->setColumnMinimumWidth(1, 76);
        g->setVerticalSpacing(3);
        for (int i = 0; i < kPidFields; ++i) {
            if (!PidFieldExists(s, i)) continue;
            const auto& w = rows[row++];
            for (int c = 0; c < 4; ++c)
                if (w[static_cast<std::size_t>(c)]) g->addWidget(w[static_cast<std::size_t>(c)], i, c);
            if (w[2]) w[2]->setMinimumWidth(80);
            // The check box carries the text "4.LVLD" itself, so it takes the cell of the mnemonic
            // label, which is hidden.
            if (s == 4 && i == 8) {
                if (w[1]) w[1]->hide();
                g->addWidget(chbPID4, i, 1);
            }
        }
        g->setRowStretch(kPidFields, 1);
        // Two frames to a row: sets 1 and 2 above, 3 and 4 below.
        sets->addWidget(frame, (s - 1) / 2, (s - 1) % 2);
    }
    mainLayout()->insertWidget(0, arwFrame);
    mainLayout()->insertLayout(1, sets);
}

QLineEdit* frmZQ540_GPID::field(int set, int index) const {
    if (!PidFieldExists(set, index)) return nullptr;
    return txtPID_V[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(index)];
}

void frmZQ540_GPID::LoadFromMap() {
    GroupDialog::LoadFromMap();
    if (forms().Parameter().DisplayText(kArwReg) == "AUTO") {
        txtARW->clear();
        txtARW->setEnabled(false);
        // setChecked does not emit clicked, so the handler is called directly on the next line.
        optARW[0]->setChecked(true);
        optARW_Click();  // leaves "0" in the box
    } else {
        // An earlier load of "AUTO" may have left the box disabled.
        txtARW->setEnabled(true);
        // Neither option: the value stands as read.
        arwGroup_->setExclusive(false);
        // An exclusive group does not let its checked button be cleared, so this works only while
        // exclusivity is off.
        optARW[0]->setChecked(false);
        optARW[1]->setChecked(false);
        arwGroup_->setExclusive(true);
    }
    // Runs last because it starts from the ARW state set above and may disable more of it.
    UpdateEnables();
}

// Serves both options. Choosing the value option after AUTO finds "0" in the box, turns it into
// "50.0" and enables the box.
void frmZQ540_GPID::optARW_Click() {
    const ArwBox b = ArwAfterOption(optARW[0]->isChecked(), txtARW->text().toStdString());
    txtARW->setText(QString::fromStdString(b.text));
    txtARW->setEnabled(b.enabled);
}

// Only the field follows the check box; the check box itself stays as it is.
void frmZQ540_GPID::chbPID4_Click() {
    if (QLineEdit* f = field(4, 8)) f->setEnabled(chbPID4->isChecked());
}

void frmZQ540_GPID::SetFieldEnabled(int set, int index, bool enabled) {
    QLineEdit* f = field(set, index);
    if (!f) return;
    f->setEnabled(enabled);
    if (set == 4 && index == 8) chbPID4->setVisible(enabled);
}

void frmZQ540_GPID::UpdateEnables() {
    // The rules only switch things off, so whatever they do not touch is written back as it was.
    PidEnables e;
    e.optARW = optARW[0]->isEnabled();
    e.txtARW = txtARW->isEnabled();
    // isHidden reports the widget's own flag. isVisible would also be false while the dialog
    // itself is not on screen, and the label would then be hidden on write-back.
    e.lblUnitARW = !lblUnitARW->isHidden();
    for (int s = 1; s <= kPidSets; ++s)
        for (int i = 0; i < kPidFields; ++i)
            if (QLineEdit* f = field(s, i))
                e.field[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(i)] = f->isEnabled();
    e.chbPID4Visible = !chbPID4->isHidden();
    // The output type and level setting as the map shows them.
    zq::UpdateEnables(e, forms().Parameter().DisplayText(600), forms().Parameter().DisplayText(104));
    optARW[0]->setEnabled(e.optARW);
    optARW[1]->setEnabled(e.optARW);
    txtARW->setEnabled(e.txtARW);
    lblUnitARW->setVisible(e.lblUnitARW);
    for (int s = 1; s <= kPidSets; ++s)
        for (int i = 0; i < kPidFields; ++i)
            if (QLineEdit* f = field(s, i)) f->setEnabled(e.field[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(i)]);
    chbPID4->setVisible(e.chbPID4Visible);
}

}  // namespace zq
