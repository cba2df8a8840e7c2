// The parameter setup with the groups of this folder, offscreen, on the
// virtual clock: a map window over a raw fixture, modal windows answered in
// place by the test, message boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDialog>

#include "ParamRegisters.h"
#include "ParameterForms.h"
#include "ScriptedDialogs.h"
#include "VirtualClock.h"
#include "frmZQ540_Parameter.h"
#include "mdlZQ540.h"

namespace zqtest {

class Groups2Fixture : public ::testing::Test {
protected:
    zq::VirtualClock clock;
    zq::mdlZQ540 m;
    zq::ScriptedDialogs dialogs;
    std::unique_ptr<zq::ParameterForms> forms;
    // What the modal runner does with the next window it is given (by class
    // name), and how often each class was run modally.
    std::map<std::string, std::function<int(QDialog&)>> onModal;
    std::map<std::string, int> modalRuns;

    void SetUp() override {
        m.BuildMeterList({1});
        m.gSelMeter = 0;
        m.gSelAddr = 1;
        makeForms();
    }
    // A fresh parameter setup (no map yet); the meter label names the
    // selected meter.
    void makeForms() {
        forms.reset();
        forms = std::make_unique<zq::ParameterForms>(m, clock, dialogs);
        forms->setMeterLabelSource([this] { return QString::number(m.gSelAddr); });
        forms->setModalRunner([this](QDialog& d) {
            const std::string name = d.objectName().toStdString();
            ++modalRuns[name];
            auto it = onModal.find(name);
            return it != onModal.end() && it->second ? it->second(d) : 0;
        });
    }
    void TearDown() override { forms.reset(); }

    // A register value as read from the selected meter.
    void setRaw(int reg, const std::string& text) {
        m.gParamAddr = m.gSelAddr;
        m.RawParamTable.setText(zq::MapValueCol(reg), zq::MapRow(reg), text);
    }
    std::string rawText(int reg) const { return m.RawParamTable.text(zq::MapValueCol(reg), zq::MapRow(reg)); }
    // The map window (created with its opening steps on first use), its
    // display decoded afresh from RawParamTable.
    zq::frmZQ540_Parameter& map() {
        zq::frmZQ540_Parameter& w = forms->Parameter();
        w.RefreshDisplay();
        return w;
    }
    void advance(std::int64_t ms, std::int64_t step = 10) {
        for (std::int64_t t = 0; t < ms; t += step) {
            clock.advance(step);
            QCoreApplication::processEvents();
        }
    }
    // Write lists as pairs, for comparisons.
    using Pairs = std::vector<std::pair<int, int>>;
    Pairs list1() const {
        Pairs p;
        for (int i = 0; i < m.gWrCount; ++i) p.emplace_back(m.gWrRegs[i], m.gWrValues[i]);
        return p;
    }
    Pairs list2() const {
        Pairs p;
        for (int i = 0; i < m.gWrCount2; ++i) p.emplace_back(m.gWrRegs2[i], m.gWrValues2[i]);
        return p;
    }
    // Clears what a write leaves, so that the next one is seen alone.
    void forgetWrite() {
        m.gReqCode = 0;
        m.gWrCount = m.gWrCount2 = 0;
        m.gWrRegs.clear();
        m.gWrValues.clear();
        m.gWrRegs2.clear();
        m.gWrValues2.clear();
    }
};

}  // namespace zqtest
