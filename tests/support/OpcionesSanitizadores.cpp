// Linked into every fuzz target: a sanitizer report ends the run at once, also when a target is run
// by hand without any *SAN_OPTIONS set, and libFuzzer keeps the input that caused it.
extern "C" const char* __asan_default_options() {
    return "abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1";
}

extern "C" const char* __ubsan_default_options() {
    return "abort_on_error=1:halt_on_error=1:print_stacktrace=1";
}
