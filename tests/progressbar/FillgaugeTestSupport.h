// Shared helpers of the Fillgauge tests: the application object and pixel
// probes on a control's memory image.
#pragma once

#include <QColor>

#include "Common_Function.h"
#include "Fillmeter.h"

namespace zq::test {

// The colour of one pixel of the control's memory image, as 0x00BBGGRR.
inline OleColor colourAt(const Fillmeter& f, int x, int y) {
    return Common_Function::FromQColor(QColor(f.memoryImage().pixel(x, y)));
}

inline OleColor rgb(int r, int g, int b) { return Common_Function::ComposeColor(r, g, b); }

}  // namespace zq::test
