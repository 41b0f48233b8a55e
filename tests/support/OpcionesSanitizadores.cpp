// Linked into every fuzz target: a sanitizer report ends the run at once, also when a target is run
// by hand without any *SAN_OPTIONS set, and libFuzzer keeps the input that caused it.
extern "C" const char* __asan_default_options() {
    return "abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1";
}

extern "C" const char* __ubsan_default_options() {
    return "abort_on_error=1:halt_on_error=1:print_stacktrace=1";
}

// libFuzzer checks for leaks after every input that allocated more than it freed; what the toolkit
// keeps until the process ends (font caches, the platform plugin) is no leak of an input.
extern "C" const char* __lsan_default_options() {
    return "leak_check_at_exit=0";
}
