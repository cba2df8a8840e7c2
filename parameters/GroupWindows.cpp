/*
 * Gives six parameter dialogs their named widget members and registers how each is opened. The
 * GroupDialog base is constructed first and receives the description; the members are then filled
 * by looking up control names, so each name has to match one in the description's table.
 * InstallSimpleGroups ties these classes to their window ids in the shared ParameterForms object.
 */
#include "GroupWindows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "GroupTables.h"
#include "Numbers.h"
#include "mdlZQ540.h"

namespace zq {

frmZQ540_GControl::frmZQ540_GControl(ParameterForms& forms, QWidget* parent)
    : GroupDialog(forms, GControlDesc(), parent),
      cmbLEVEL(combo("cmbLEVEL")),
      cmbFUZZY(combo("cmbFUZZY")),
      cmbTMU(combo("cmbTMU")),
      cmbENDTIME(combo("cmbENDTIME")),
      cmbDI(combo("cmbDI")),
      cmbPWRMD(combo("cmbPWRMD")) {}

// The option text is read as a number; only 2 and 3 enable the digital input box.
bool DiEnabledFor(const std::string& optData) {
    const double opt = readNumber(optData);
    return opt == 2 || opt == 3;
}

// Sets the state both ways, so the box follows the meter selected now. The table position is
// gSelMeter + 1: selection 0 reads position 1.
void frmZQ540_GControl::BeforeLoad() {
    mdlZQ540& m = forms().module();
    cmbDI->setEnabled(DiEnabledFor(m.MeterStatusTable.text(4, m.gSelMeter + 1)));
}

frmZQ540_GAT::frmZQ540_GAT(ParameterForms& forms, QWidget* parent)
    : GroupDialog(forms, GATDesc(), parent), cmbATMD(combo("cmbATMD")) {}

frmZQ540_GSV::frmZQ540_GSV(ParameterForms& forms, QWidget* parent)
    : GroupDialog(forms, GSVDesc(), parent), cmbSVNO(combo("cmbSVNO")) {
    for (int i = 0; i < 4; ++i) {
        txtSV[static_cast<std::size_t>(i)] = textBox(ArrayControl("txtSV", i));
        lblUnitSV[static_cast<std::size_t>(i)] = label(ArrayControl("lblUnitSV", i));
    }
}

frmZQ540_GTrans::frmZQ540_GTrans(ParameterForms& forms, QWidget* parent)
    : GroupDialog(forms, GTransDesc(), parent),
      cmbTRANS(combo("cmbTRANS")),
      txtTRANSH(textBox("txtTRANSH")),
      txtTRANSL(textBox("txtTRANSL")),
      lblUnitTRANSH(label("lblUnitTRANSH")),
      lblUnitTRANSL(label("lblUnitTRANSL")) {}

frmZQ540_GLock::frmZQ540_GLock(ParameterForms& forms, QWidget* parent) : GroupDialog(forms, GLockDesc(), parent) {
    for (int i = 0; i < 7; ++i) cmbLock[static_cast<std::size_t>(i)] = combo(ArrayControl("cmbLock", i));
}

frmZQ540_GUO::frmZQ540_GUO(ParameterForms& forms, QWidget* parent) : GroupDialog(forms, GUODesc(), parent) {
    for (int i = 0; i < 10; ++i) cmbUO[static_cast<std::size_t>(i)] = combo(ArrayControl("cmbUO", i));
}

void InstallSimpleGroups(ParameterForms& forms) {
    // The null pointer only carries the dialog type D into the template; it is not dereferenced.
    auto add = [&forms]<class D>(GroupWindow w, D*) {
        // The opener keeps a reference to forms, so it must not be called once forms is destroyed.
        forms.setGroupOpener(w, [&forms](QWidget* parent, const GroupOpenArgs&) { OpenGroupDialog<D>(forms, parent); });
    };
    add(GroupWindow::GControl, static_cast<frmZQ540_GControl*>(nullptr));
    add(GroupWindow::GAT, static_cast<frmZQ540_GAT*>(nullptr));
    add(GroupWindow::GSV, static_cast<frmZQ540_GSV*>(nullptr));
    add(GroupWindow::GTrans, static_cast<frmZQ540_GTrans*>(nullptr));
    add(GroupWindow::GLock, static_cast<frmZQ540_GLock*>(nullptr));
    add(GroupWindow::GUO, static_cast<frmZQ540_GUO*>(nullptr));
}

}  // namespace zq
