// The meter simulator on the virtual clock with the recording hooks of the
// engine tests wired in.
#pragma once

#include "EngineFixture.h"
#include "SimLinkFixture.h"

namespace zqtest {

class HookedSimLink : public SimLinkFixture {
protected:
    PtnHook ptn;
    MainHook main;
    ParamHook param;

    void SetUp() override {
        eng.setPatternEditorHook(&ptn);
        eng.setMainWindowHook(&main);
        eng.setParameterWindowHook(&param);
    }
};

}  // namespace zqtest
