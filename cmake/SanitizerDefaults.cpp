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
// at the first page. Our code is still checked for it in every other executable.
// The same executables leave unreported the memory that the web engine's library and fontconfig
// allocate themselves and never free, and what only that memory points to (udev's records among
// it). LeakSanitizer matches a leak: line against every frame it kept of where a block was made,
// and the engine's library carries no names of its own functions, so the line can only name the
// library: over a whole stack it would also hide a block that our code made under an engine frame
// (a runJavaScript answer, the page's request interceptor or scheme handler, a slot of a page's
// signal), and a line naming glib everything made from the event loop. So these executables keep
// two frames of each stack (malloc_context_size=2): the allocator and the function that called
// it, which a line must name (tests/features/library/tst_webleakcheck loses a block in two such
// calls on purpose). The engine's leaks grow with every page; fontconfig's is the configuration it
// read for Qt's font database, lost only in a process where the engine ran. The price:
// AddressSanitizer's reports there show two frames of where a block was made or freed;
// ASAN_OPTIONS=malloc_context_size=30 shows whole stacks, and the lines then match any of their
// frames again.
// UndefinedBehaviorSanitizer stops at the first report, with the stack that led there.
// ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS override these options. Suppressions are not
// options: LSAN_OPTIONS=suppressions=<file> adds the file's lines to these, and no setting takes
// these back (detect_leaks=0 only ends the whole leak check).

#ifdef ORVANE_SANITIZE_WEB_ENGINE
#define ORVANE_WEB_ENGINE_OPTIONS ":new_delete_type_mismatch=0:malloc_context_size=2"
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
           "leak:libfontconfig.so\n";
}
#endif
}
