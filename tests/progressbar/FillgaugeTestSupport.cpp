#include "FillgaugeTestSupport.h"

#include "QtTestApp.h"

namespace {

// One QApplication for the whole test program (widgets need it).
[[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_fillgauge");

}  // namespace
