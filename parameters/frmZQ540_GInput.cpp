#include "frmZQ540_GInput.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "GroupTables2.h"
#include "ParamRegisters.h"
#include "ParameterForms.h"
#include "frmZQ540_GInputLogic.h"
#include "frmZQ540_Parameter.h"
#include "mdlZQ540.h"

namespace zq {

namespace {
QString qs(const std::string& s) { return QString::fromUtf8(s.c_str()); }
}  // namespace

frmZQ540_GInput::frmZQ540_GInput(ParameterForms& forms, QWidget* parent)
    : GroupDialog(forms, GInputDesc(), parent),
      lblINP(label("lblINP")),
      btnINP(new QPushButton(QStringLiteral("..."), this)),
      cmbUNIT(combo("cmbUNIT")),
      cmbDPP(combo("cmbDPP")),
      cmbBOUT(combo("cmbBOUT")),
      cmbRJC(combo("cmbRJC")),
      cmbUUNIT(combo("cmbUUNIT")),
      txtFRH(textBox("txtFRH")),
      txtFRL(textBox("txtFRL")),
      txtSLH(textBox("txtSLH")),
      txtSLL(textBox("txtSLL")),
      txtFILT(textBox("txtFILT")),
      txtBIAS(textBox("txtBIAS")),
      lblUnitFRH(label("lblUnitFRH")),
      lblUnitFRL(label("lblUnitFRL")),
      lblUnitSLH(label("lblUnitSLH")),
      lblUnitSLL(label("lblUnitSLL")),
      lblUnitBIAS(label("lblUnitBIAS")),
      tmrMyRefresh_(forms.clock().createTimer()) {
    btnINP->setObjectName(QStringLiteral("btnINP"));
    btnINP->setFixedWidth(28);
    btnINP->setAutoDefault(false);
    QGridLayout* grid = fieldGrid();
    int row = 0, col = 0, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(lblINP), &row, &col, &rs, &cs);
    grid->addWidget(btnINP, row, col + 1);
    connect(btnINP, &QPushButton::clicked, this, [this] { btnINP_Click(); });
    connect(cmbUNIT, &QComboBox::activated, this, [this] { cmbUNIT_Click(); });
    tmrMyRefresh_->setInterval(kMyRefreshMs);
    tmrMyRefresh_->setHandler([this] { tmrMyRefresh_Timer(); });
}

frmZQ540_GInput::~frmZQ540_GInput() = default;

void frmZQ540_GInput::LoadFromMap() {
    GroupDialog::LoadFromMap();
    UpdateEnables();
}

void frmZQ540_GInput::ReloadIfOutlived() {
    if (loadOutlived()) LoadFromMap();
}

void frmZQ540_GInput::AfterLoad() {
    // The K1 defaults stand in for an input type the map does not name, not
    // for one that was never read: those fields stay empty.
    if (!lblINP->text().isEmpty() || valuesNotRead()) return;
    lblINP->setText(QStringLiteral("K1 type"));
    RecalcDefaults();
}

int frmZQ540_GInput::InputTypeCode() const { return zq::InputTypeCode(lblINP->text().toStdString()); }

void frmZQ540_GInput::UpdateEnables() {
    const InputEnables e = InputEnablesFor(InputTypeCode());
    cmbUNIT->setEnabled(e.cmbUNIT);
    cmbUUNIT->setEnabled(e.cmbUUNIT);
    cmbDPP->setEnabled(e.cmbDPP);
    txtSLH->setEnabled(e.txtSLH);
    txtSLL->setEnabled(e.txtSLL);
}

void frmZQ540_GInput::RecalcDefaults() {
    const InputDefaults d = zq::RecalcDefaults(lblINP->text().toStdString(), cmbUNIT->currentText().toStdString(),
                                               cmbDPP->currentText().toStdString());
    if (d.cmbUUNIT) setFieldText("cmbUUNIT", qs(*d.cmbUUNIT));
    lblUnitFRH->setText(qs(d.unitFR));
    lblUnitFRL->setText(qs(d.unitFR));
    if (d.txtFRH) txtFRH->setText(qs(*d.txtFRH));
    if (d.txtFRL) txtFRL->setText(qs(*d.txtFRL));
    lblUnitSLH->setText(qs(d.unitOther));
    lblUnitSLL->setText(qs(d.unitOther));
    lblUnitBIAS->setText(qs(d.unitOther));
    txtBIAS->setText(qs(d.txtBIAS));
    txtSLH->setText(qs(d.txtSLH));
    txtSLL->setText(qs(d.txtSLL));
    UpdateEnables();
}

void frmZQ540_GInput::cmbUNIT_Click() { RecalcDefaults(); }

void frmZQ540_GInput::btnINP_Click() {
    GroupOpenArgs args;
    args.arg1 = forms().module().SelectedParamText(610);
    forms().OpenGroup(GroupWindow::INP, this, args);
}

void frmZQ540_GInput::tmrMyRefresh_Timer() {
    // Reading the map's message creates the map hidden when it does not exist.
    // The display refresh that follows the last group comes first, so that
    // the fields take what was just read.
    frmZQ540_Parameter& map = forms().Parameter();
    // Values no longer read (another meter's, or read before the port was
    // opened again) never stay in the fields while the selected meter is
    // read: they give way to what the cells hold now at once.
    ReloadIfOutlived();
    if (map.Message() != QString::fromUtf8(kMsgReceiveComplete) || map.tmrRefresh().enabled()) return;
    tmrMyRefresh_->setEnabled(false);
    LoadFromMap();
}

}  // namespace zq
