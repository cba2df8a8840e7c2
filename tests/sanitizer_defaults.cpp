// Sanitizer defaults for every test program: leak reports that come from the
// system's own libraries are silenced by the suppressions file kept beside
// this file; nothing is switched off.
#ifndef ZQ_LSAN_SUPP
#define ZQ_LSAN_SUPP ""
#endif

extern "C" {
__attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "suppressions=" ZQ_LSAN_SUPP ":print_suppressions=0";
}
__attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1:check_initialization_order=1";
}
__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
}
