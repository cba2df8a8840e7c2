// The one QApplication of a widget test program.
#pragma once

#include <functional>

#include <gtest/gtest.h>

namespace zq::test {

// Registers a test environment that creates the program's QApplication before
// the first test and deletes it after the last, before the program exits (a
// static one would outlive the input devices that Qt parents to it). `name`
// is the program name Qt sees; `beforeApp`, when given, runs just before the
// application is created (e.g. to fix the time zone).
//
// Call it once per test program, at namespace scope:
//   [[maybe_unused]] const auto* const kEnv = zq::test::addQtAppEnvironment("test_x");
testing::Environment* addQtAppEnvironment(const char* name, std::function<void()> beforeApp = {});

}  // namespace zq::test
