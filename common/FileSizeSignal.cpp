#include "FileSizeSignal.h"

#include <csignal>

namespace zq {

namespace {

// The write that raised the signal returns EFBIG; nothing is left to do here.
extern "C" void onFileSizeSignal(int) {}

}  // namespace

bool ReportFileSizeLimitAsError() {
    struct sigaction action {};
    action.sa_handler = onFileSizeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGXFSZ, &action, nullptr) == 0;
}

}  // namespace zq
