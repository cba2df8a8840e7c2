#include "ParameterForms.h"

#include <QDialog>

#include "Clock.h"
#include "CommPort.h"
#include "Dialogs.h"
#include "Fillmeter.h"
#include "frmZQ540_Parameter.h"
#include "mdlZQ540.h"

namespace zq {

ParameterForms::ParameterForms(mdlZQ540& m, Clock& clock, Dialogs& dialogs)
    : m_(m), clock_(clock), dialogs_(dialogs) {
    InstallGroupWindows(*this);
}

ParameterForms::~ParameterForms() {
    if (onDestroy_) onDestroy_();
    param_.reset();
}

frmZQ540_Parameter& ParameterForms::Parameter() { return instance(true); }

frmZQ540_Parameter& ParameterForms::ParameterForGroupRead() { return instance(false); }

frmZQ540_Parameter& ParameterForms::instance(bool queueRead) {
    if (!param_) {
        // The instance is in place before its opening steps run, so that
        // whatever they touch (the input dialog's reload) finds this one.
        param_ = std::make_unique<frmZQ540_Parameter>(*this, owner_);
        // Should its owner go first, the owner deletes it; forget it then.
        QObject::connect(param_.get(), &QObject::destroyed, [this, w = param_.get()] {
            if (param_.get() == w) (void)param_.release();
        });
        param_->Form_Load(queueRead);
    }
    return *param_;
}

void ParameterForms::ShowParameter() {
    // Every opening reads the selected meter afresh and names it, also when
    // a window made hidden by an earlier read is there.
    const bool existed = param_ != nullptr;
    frmZQ540_Parameter& w = Parameter();
    if (existed) w.OpeningSteps(true);
    RunModal(w);
    // Closing destroys the window; a read still running creates it again,
    // hidden, at its next progress report.
    if (param_.get() == &w) param_.reset();
}

void ParameterForms::setGroupOpener(GroupWindow w, GroupOpener open) { openers_[w] = std::move(open); }

void ParameterForms::OpenGroup(GroupWindow w, QWidget* parent, const GroupOpenArgs& args) {
    auto it = openers_.find(w);
    if (it == openers_.end() || !it->second) return;
    // A copy: the opener may replace itself.
    GroupOpener open = it->second;
    open(parent, args);
}

int ParameterForms::RunModal(QDialog& dialog) {
    if (modal_) return modal_(dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec();
}

void ParameterForms::notifyRefreshed() {
    for (const auto& l : refreshListeners_)
        if (l) l();
}

std::string ParameterForms::NotReadRefusal() const {
    ParamReadState s;
    s.selAddr = m_.gSelAddr;
    s.selInList = m_.MeterIndexOf(m_.gSelAddr) >= 0;
    s.linkOpen = m_.gMSComm != nullptr && m_.gMSComm->isOpen() && !m_.gCommStopped;
    s.reqCode = m_.gReqCode;
    s.heldReqCode = m_.gHeldReqCode;
    s.runCode = m_.gRunCode;
    return NotReadMessage(m_.gSelAddr, ParamReadRunning(s));
}

void ParameterForms::StartWrite(const WriteLists& lists) {
    frmZQ540_Parameter& w = Parameter();
    w.ResetProgress();
    w.SetMessage(QString::fromUtf8(kMsgReceiving));
    if (!lists.regs2.empty() || lists.request == ReqWritePID) {
        m_.gWrCount2 = static_cast<std::int32_t>(lists.regs2.size());
        m_.gWrRegs2 = lists.regs2;
        m_.gWrValues2 = lists.values2;
    }
    m_.gWrCount = static_cast<std::int32_t>(lists.regs.size());
    m_.gWrRegs = lists.regs;
    m_.gWrValues = lists.values;
    m_.gReqCode = lists.request;
}

void ParameterForms::SetProgress(const std::string& text, int value) {
    ParameterForGroupRead().SetProgress(QString::fromStdString(text), value);
}

void ParameterForms::SetMessage(const std::string& text) {
    ParameterForGroupRead().SetMessage(QString::fromStdString(text));
}

void ParameterForms::EnableRefresh() { ParameterForGroupRead().tmrRefresh().setEnabled(true); }

void ParameterForms::GroupReadStarting(int address, bool emptied) {
    // Nothing is made for it: a window that is not there names the meter
    // when its opening steps run.
    frmZQ540_Parameter* w = ParameterIfExists();
    if (!w) return;
    w->ShowMeter(address);
    if (emptied) {
        // Another meter's values leave the map at once.
        w->RefreshDisplay();
        w->ResetProgress();
        w->SetMessage(QString::fromUtf8(kMsgReceiving));
    }
}

void ParameterForms::RequestGivenUp(const GivenUpRequest& g) {
    // Told in the window that asked; a window that is not there is not made
    // for it (the main window's status bar tells it too).
    if (frmZQ540_Parameter* w = ParameterIfExists()) w->SetMessage(QString::fromStdString(ParameterGivenUpMessage(g)));
}

namespace {

// "300-304", "528, 529", "106, 310-318".
std::string registerRanges(const std::vector<int>& regs) {
    std::string s;
    for (std::size_t i = 0; i < regs.size();) {
        std::size_t j = i;
        while (j + 1 < regs.size() && regs[j + 1] == regs[j] + 1) ++j;
        if (!s.empty()) s += ", ";
        s += std::to_string(regs[i]);
        if (j >= i + 2) {
            s += "-" + std::to_string(regs[j]);
        } else if (j == i + 1) {
            s += ", " + std::to_string(regs[j]);
        }
        i = j + 1;
    }
    return s;
}

}  // namespace

std::string ParameterGivenUpMessage(const GivenUpRequest& g) {
    // Short enough for the message line; the map keeps the values read before.
    const std::string meter = "Meter [" + std::to_string(g.address) + "]";
    const std::string why = std::string(" (") + GivenUpWhyText(g.why) + ", " + std::to_string(g.attempts) + " tries).";
    if (g.code >= ReqReadGroup1 && g.code <= ReqReadGroup7)
        return meter + ": read stopped at group " + std::to_string(g.code - ReqReadGroup1 + 1) + why;
    if (g.code == ReqWritePID) return meter + " did not take ARW, PID #1, #2" + why;
    if (g.afterPidList2) return meter + " took ARW, PID #1, #2, not #3, #4" + why;
    return meter + " did not take " + registerRanges(g.regs) + why;
}

}  // namespace zq
