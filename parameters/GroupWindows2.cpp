#include "GroupWindows2.h"

#include <map>
#include <memory>

#include <QLabel>

#include "ParameterForms.h"
#include "frmZQ540_AlarmCode.h"
#include "frmZQ540_GAlarm.h"
#include "frmZQ540_GIS.h"
#include "frmZQ540_GInput.h"
#include "frmZQ540_GOutput.h"
#include "frmZQ540_GPID.h"
#include "frmZQ540_INP.h"

namespace zq {

namespace {

// The input dialog's single instance for one ParameterForms. It lives as long
// as the openers and the refresh listener that hold it, i.e. as long as the
// ParameterForms; the index below finds it from the forms object.
class InputInstance {
public:
    explicit InputInstance(ParameterForms& forms) : forms_(forms) { index()[&forms] = this; }
    ~InputInstance() {
        auto it = index().find(&forms_);
        if (it != index().end() && it->second == this) index().erase(it);
    }
    InputInstance(const InputInstance&) = delete;
    InputInstance& operator=(const InputInstance&) = delete;

    static std::map<const ParameterForms*, InputInstance*>& index() {
        static std::map<const ParameterForms*, InputInstance*> m;
        return m;
    }

    frmZQ540_GInput* ifExists() const { return dlg_.get(); }

    frmZQ540_GInput& get() {
        if (!dlg_) {
            // In place before its load steps run: whatever they touch (the
            // map's refresh arming this dialog's timer) finds this one.
            dlg_ = std::make_unique<frmZQ540_GInput>(forms_);
            dlg_->Form_Load();
        }
        return *dlg_;
    }

    // Shows the instance modally (a hidden one as it stands, unless what it
    // holds is no longer read: it shows what the cells hold now) and
    // destroys it when it closes; the next opening creates it afresh.
    void open() {
        frmZQ540_GInput& d = get();
        d.ReloadIfOutlived();
        forms_.RunModal(d);
        if (dlg_.get() == &d) dlg_.reset();
    }

private:
    ParameterForms& forms_;
    std::unique_ptr<frmZQ540_GInput> dlg_;
};

InputInstance* instanceOf(const ParameterForms& forms) {
    auto it = InputInstance::index().find(&forms);
    return it == InputInstance::index().end() ? nullptr : it->second;
}

template <class D>
void addGroup(ParameterForms& forms, GroupWindow w) {
    forms.setGroupOpener(w, [&forms](QWidget* parent, const GroupOpenArgs&) { OpenGroupDialog<D>(forms, parent); });
}

}  // namespace

frmZQ540_GInput& InputDialog(ParameterForms& forms) { return instanceOf(forms)->get(); }

frmZQ540_GInput* InputDialogIfExists(ParameterForms& forms) {
    InputInstance* i = instanceOf(forms);
    return i ? i->ifExists() : nullptr;
}

void ArmInputReload(ParameterForms& forms) {
    if (InputInstance* i = instanceOf(forms)) i->get().tmrMyRefresh().setEnabled(true);
}

void InstallGroupWindows2(ParameterForms& forms) {
    auto input = std::make_shared<InputInstance>(forms);

    addGroup<frmZQ540_GAlarm>(forms, GroupWindow::GAlarm);
    addGroup<frmZQ540_GIS>(forms, GroupWindow::GIS);
    addGroup<frmZQ540_GOutput>(forms, GroupWindow::GOutput);
    addGroup<frmZQ540_GPID>(forms, GroupWindow::GPID);
    forms.setGroupOpener(GroupWindow::GInput, [input](QWidget*, const GroupOpenArgs&) { input->open(); });
    forms.addRefreshListener([input] { input->get().tmrMyRefresh().setEnabled(true); });

    forms.setGroupOpener(GroupWindow::AlarmCode, [&forms](QWidget* parent, const GroupOpenArgs& args) {
        frmZQ540_AlarmCode picker(forms, parent);
        picker.Form_Load();
        picker.lblANo->setText(QString::fromStdString(args.arg1));
        picker.lblACode->setText(QString::fromStdString(args.arg2));
        if (args.gen) picker.setArgsGen(*args.gen);
        forms.RunModal(picker);
    });
    forms.setGroupOpener(GroupWindow::INP, [&forms, input](QWidget* parent, const GroupOpenArgs& args) {
        frmZQ540_INP picker(forms, [input] { input->get().tmrMyRefresh().setEnabled(true); }, parent);
        picker.Form_Load();
        picker.lblINP->setText(QString::fromStdString(args.arg1));
        if (args.gen) picker.setArgsGen(*args.gen);
        forms.RunModal(picker);
    });
}

}  // namespace zq
