// A German environment for tests ("," as the decimal separator of both the C
// library and Qt's system locale), so that any dependence on the locale shows.
// The test target gets ZQ_TEST_LOCPATH, the folder of the German locale built
// for the tests, from zq_use_test_locale() in CMake.
#pragma once

#include <clocale>
#include <cstdlib>

namespace zq::test {

// Points the locale variables at the German locale. Call it before anything
// asks Qt for the system locale; a QApplication then takes it into the C
// library too.
inline void setGermanLocaleEnvironment() {
    ::setenv("LOCPATH", ZQ_TEST_LOCPATH, 1);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
}

// The same, and takes it into the C library at once, as Qt does when an
// application object is created (for tests without one).
inline void useGermanLocale() {
    setGermanLocaleEnvironment();
    std::setlocale(LC_ALL, "");
}

}  // namespace zq::test
