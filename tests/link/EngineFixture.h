// A link engine over a FakePort with scripted meters, and hooks that record.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FakePort.h"
#include "LinkEngine.h"
#include "VirtualClock.h"
#include "mdlZQ540.h"

namespace zqtest {

// Entry i of texts and entry i of values come from the same SetProgress call, so the two stay
// equal in length. msg holds just the latest message, while refresh counts calls.
struct ParamHook : zq::ParameterWindowHook {
    std::vector<std::string> texts;
    std::vector<int> values;
    std::string msg;
    int refresh = 0;
    void SetProgress(const std::string& t, int v) override {
        texts.push_back(t);
        values.push_back(v);
    }
    void SetMessage(const std::string& t) override { msg = t; }
    void EnableRefresh() override { ++refresh; }
    std::vector<zq::GivenUpRequest> givenUp;
    void RequestGivenUp(const zq::GivenUpRequest& g) override { givenUp.push_back(g); }
};

// Records as ParamHook does, but has no refresh count.
struct PtnHook : zq::PatternEditorHook {
    std::vector<std::string> texts;
    std::vector<int> values;
    std::string msg;
    void SetProgress(const std::string& t, int v) override {
        texts.push_back(t);
        values.push_back(v);
    }
    void SetMessage(const std::string& t) override { msg = t; }
    std::vector<zq::GivenUpRequest> givenUp;
    void RequestGivenUp(const zq::GivenUpRequest& g) override { givenUp.push_back(g); }
};

struct MultiHook : zq::MultiControlHook {
    std::vector<zq::GivenUpRequest> givenUp;
    void RequestGivenUp(const zq::GivenUpRequest& g) override { givenUp.push_back(g); }
};

// panels, the captions, selLabel, error and the lamp colours are overwritten by each call, so a
// test sees their last state; online and givenUp keep the whole sequence in call order.
struct MainHook : zq::MainWindowHook {
    std::map<int, std::string> panels;
    std::vector<bool> online;
    std::string selLabel, error, menuCaption, buttonCaption;
    int trendResets = 0;
    zq::Color send = 0, recv = 0;
    void SetStatusPanel(int p, const std::string& t) override { panels[p] = t; }
    void SetPortMenuCaption(const std::string& c) override { menuCaption = c; }
    void SetPortButtonCaption(const std::string& c) override { buttonCaption = c; }
    void SetOnlineMode(bool on) override { online.push_back(on); }
    void ShowSelectedAddress(const std::string& t) override { selLabel = t; }
    void ResetTrend() override { ++trendResets; }
    void LampsChanged(zq::Color s, zq::Color r) override {
        send = s;
        recv = r;
    }
    void ShowError(const std::string& t) override { error = t; }
    std::vector<zq::GivenUpRequest> givenUp;
    void RequestGivenUp(const zq::GivenUpRequest& g) override { givenUp.push_back(g); }
};

class EngineFixture : public ::testing::Test {
protected:
    // Declaration order matters: port is built on clock, and eng on m, port and clock, so those
    // must come first.
    zq::VirtualClock clock;
    zq::mdlZQ540 m;
    FakePort port{clock};
    zq::LinkEngine eng{m, port, clock};
    ScriptedMeters meters;
    ParamHook param;
    PtnHook ptn;
    MainHook main;
    MultiHook multi;

    void SetUp() override {
        eng.setParameterWindowHook(&param);
        eng.setPatternEditorHook(&ptn);
        eng.setMainWindowHook(&main);
        eng.setMultiControlHook(&multi);
        // Takes over port.onFrame; a test that assigns its own onFrame afterwards silences the
        // scripted meters.
        meters.attach(port, clock);
    }

    // Meters at these addresses, all answering and connected; port open, the
    // first one selected, polling from meter 0 once the send timer runs.
    void startPolling(const std::vector<int>& addrs) {
        m.BuildMeterList(addrs);
        // Indexing creates an empty register map. Without that entry answer() returns nothing for
        // the address; with it, registers not yet set read as 0.
        for (int a : addrs) meters.regs[a];
        // Connection flags go by position in addrs, not by address: {5, 9} sets flags 0 and 1.
        for (std::size_t k = 0; k < addrs.size(); ++k) m.gMeterConn[k] = true;
        m.gSelMeter = 0;
        // addrs must hold at least one address.
        m.gSelAddr = addrs[0];
        m.gCurMeter = 0;
        m.gRunCode = zq::ReqMonitorPoll;
        // A failure here leaves startPolling only, not the calling test, and the send timer is
        // then not enabled.
        ASSERT_TRUE(port.open(nullptr));
        eng.tmrSend().setEnabled(true);
    }

    // Frames sent since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> f = port.frames();
        std::vector<std::string> out(f.begin() + static_cast<long>(taken_), f.end());
        taken_ = f.size();
        return out;
    }
    // Runs until `n` more frames were sent (or the time limit passes).
    std::vector<std::string> runFrames(std::size_t n, std::int64_t limitMs = 60000) {
        // Counts from the last take(), so frames sent but not yet taken count towards n: with
        // taken_ 4, n 3 and 6 frames sent, one more ends the wait. The result can exceed n, or
        // fall short at the time limit.
        const std::size_t want = taken_ + n;
        for (std::int64_t t = 0; t < limitMs && port.frames().size() < want; t += 10) clock.advance(10);
        return take();
    }

    int counter(int meterIndex, int col) const {
        // Row 0 is not a meter: index 0 reads row 1. An empty cell counts as 0.
        const std::string& t = m.CommCountTable.text(col, meterIndex + 1);
        return t.empty() ? 0 : std::stoi(t);
    }

    // Counts frames as frames() lists them, without the single 00 bytes, so it is no index into
    // port.writes.
    std::size_t taken_ = 0;
};

}  // namespace zqtest
