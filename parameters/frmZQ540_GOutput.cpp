/*
 * Ties the output type to the boxes that matter for it. BeforeLoad first cuts the type list to
 * what the selected meter offers; a load and a user's choice then both end in UpdateEnables, which
 * looks up the current text.
 */
#include "frmZQ540_GOutput.h"

#include <QComboBox>
#include <QLineEdit>

#include "GroupTables2.h"
#include "ParameterForms.h"
#include "frmZQ540_GOutputLogic.h"
#include "mdlZQ540.h"

namespace zq {

frmZQ540_GOutput::frmZQ540_GOutput(ParameterForms& forms, QWidget* parent)
    : GroupDialog(forms, GOutputDesc(), parent),
      cmbOUT(combo("cmbOUT")),
      cmbOACT(combo("cmbOACT")),
      txtHCT(textBox("txtHCT")),
      txtCCT(textBox("txtCCT")),
      txtHYS(textBox("txtHYS")),
      txtHEO(textBox("txtHEO")),
      txtCEO(textBox("txtCEO")),
      txtOLH(textBox("txtOLH")),
      txtOLL(textBox("txtOLL")) {
    connect(cmbOUT, &QComboBox::activated, this, [this] { cmbOUT_Click(); });
}

void frmZQ540_GOutput::BeforeLoad() {
    const mdlZQ540& m = forms().module();
    // Only the count is used and items go from the end, so the combo must list the types in the
    // order of kOutputTypes, single outputs first.
    const std::size_t offered = OutputTypesOffered(m.MeterStatusTable.text(3, m.gSelMeter + 1)).size();
    while (static_cast<std::size_t>(cmbOUT->count()) > offered) cmbOUT->removeItem(cmbOUT->count() - 1);
    // Clears the choice, so no earlier type remains if the load selects none.
    cmbOUT->setCurrentIndex(-1);
}

void frmZQ540_GOutput::LoadFromMap() {
    GroupDialog::LoadFromMap();
    UpdateEnables();
}

void frmZQ540_GOutput::UpdateEnables() {
    const auto e = OutputEnablesFor(cmbOUT->currentText().toStdString());
    if (!e) return;  // any other text leaves every box as it is
    cmbOACT->setEnabled(e->cmbOACT);
    txtHCT->setEnabled(e->txtHCT);
    txtCCT->setEnabled(e->txtCCT);
    txtHYS->setEnabled(e->txtHYS);
    txtCEO->setEnabled(e->txtCEO);
    txtOLH->setEnabled(e->txtOLH);
    txtOLL->setEnabled(e->txtOLL);
}

}  // namespace zq
