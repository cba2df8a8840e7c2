// A link engine talking to the meter simulator through a SimCommPort, all on
// one virtual clock: the common base of the tests that run the engine against
// simulated meters. Test fixtures add their windows and hooks after these
// members, so those are built after the engine and destroyed before it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "LinkEngine.h"
#include "MeterSim.h"
#include "SimCommPort.h"
#include "VirtualClock.h"
#include "mdlZQ540.h"

namespace zqtest {

class SimLinkFixture : public ::testing::Test {
protected:
    zq::VirtualClock clock;
    zq::MeterSim sim;
    zq::SimCommPort port{clock, sim};
    zq::mdlZQ540 m;
    zq::LinkEngine eng{m, port, clock};

    // The line scan is over and the engine polls the monitor rows.
    bool polling() const { return eng.online() && m.gRunCode == zq::ReqMonitorPoll; }

    // Opens the port with the toggle, then calls advance(stepMs) until the
    // engine polls, for at most limitMs of virtual time. Fatal failure when
    // the port does not open or the engine is not online at the end.
    template <class Advance>
    void openPortAndScan(std::int64_t limitMs, std::int64_t stepMs, Advance&& advance) {
        eng.PortToggle();
        ASSERT_TRUE(port.isOpen());
        for (std::int64_t t = 0; t < limitMs && !polling(); t += stepMs) advance(stepMs);
        ASSERT_TRUE(eng.online());
    }
    // The same, advancing the clock alone (no event loop).
    void openPortAndScan(std::int64_t limitMs, std::int64_t stepMs) {
        openPortAndScan(limitMs, stepMs, [this](std::int64_t ms) { clock.advance(ms); });
    }
};

}  // namespace zqtest
