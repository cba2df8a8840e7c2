/*
 * Keeps the high and low boxes of five signals in step with their on/off boxes. The constructor
 * finds the controls by name and index, BeforeLoad disables the limit boxes, and cmbIS_Click then
 * sets their state, run by AfterLoad for each signal and again whenever the user picks an item.
 */
#include "frmZQ540_GIS.h"

#include <QComboBox>
#include <QLineEdit>

#include "GroupTables.h"
#include "GroupTables2.h"
#include "frmZQ540_GISLogic.h"

namespace zq {

frmZQ540_GIS::frmZQ540_GIS(ParameterForms& forms, QWidget* parent)
    : GroupDialog(forms, GISDesc(), parent), cmbISMD(combo("cmbISMD")) {
    for (int i = 0; i < 5; ++i) {
        const auto k = static_cast<std::size_t>(i);
        cmbIS[k] = combo(ArrayControl("cmbIS", i));
        txtISH[k] = textBox(ArrayControl("txtISH", i));
        txtISL[k] = textBox(ArrayControl("txtISL", i));
        // activated fires only for a choice by the user, so text set by code needs the pass in
        // AfterLoad.
        connect(cmbIS[k], &QComboBox::activated, this, [this, i] { cmbIS_Click(i); });
    }
}

void frmZQ540_GIS::BeforeLoad() {
    for (int i = 0; i < 5; ++i) {
        txtISH[static_cast<std::size_t>(i)]->setEnabled(false);
        txtISL[static_cast<std::size_t>(i)]->setEnabled(false);
    }
}

void frmZQ540_GIS::AfterLoad() {
    for (int i = 0; i < 5; ++i) cmbIS_Click(i);
}

void frmZQ540_GIS::cmbIS_Click(int i) {
    const auto k = static_cast<std::size_t>(i);
    const bool on = IsLimitsEnabled(cmbIS[k]->currentText().toStdString());
    txtISH[k]->setEnabled(on);
    txtISL[k]->setEnabled(on);
}

}  // namespace zq
