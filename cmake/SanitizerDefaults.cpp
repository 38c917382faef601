// The sanitizer runtimes ask the executable for its default options before main() runs; these
// answers are compiled into every sanitized executable of the project (tests, the client, the
// gallery), so a run started by hand behaves as one started by CTest.
//
// intercept_tls_get_addr=0: g++ 12's sanitizer runtime reads a thread-local block of a loaded
// plugin as if it began with a glibc 2.19 header whenever the block happens to start 16 bytes past
// a page; LeakSanitizer's tracer then scans a made-up range at exit and crashes after every test
// function has passed (tests/common/tst_exitleakcheck lines such a block up on purpose).
// detect_stack_use_after_return stays off, as g++ 12's runtime has it, whatever a runtime's own
// default.
// new_delete_type_mismatch=0, only in an executable that shows web pages (the client opens a
// notebook in one): QtWebEngine's own code frees objects with a size other than the one they were
// made with, inside libQt6WebEngineCore and not in ours, and AddressSanitizer would stop the process
// at the first page. Our code is still checked for it in every other executable. The same
// executables leave unreported what LeakSanitizer finds leaked inside the web engine and the
// libraries it drives: third-party code only, never ours.
// UndefinedBehaviorSanitizer stops at the first report, with the stack that led there.

#ifdef ORVANE_SANITIZE_WEB_ENGINE
#define ORVANE_WEB_ENGINE_OPTIONS ":new_delete_type_mismatch=0"
#else
#define ORVANE_WEB_ENGINE_OPTIONS ""
#endif

extern "C" {

__attribute__((used, visibility("default"))) const char *__asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr="
           "0" ORVANE_WEB_ENGINE_OPTIONS;
}

__attribute__((used, visibility("default"))) const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

#ifdef ORVANE_SANITIZE_WEB_ENGINE
__attribute__((used, visibility("default"))) const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           "leak:libnss3.so\n"
           "leak:libnssutil3.so\n"
           "leak:libsoftokn3.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libdbus-1.so\n";
}
#endif
}
