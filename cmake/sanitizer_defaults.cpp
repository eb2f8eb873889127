// Built into every program of a sanitizer build, so that programs the tests start with a
// cleaned environment (mvdb, the station probe) know them too.

extern "C" {

// Memory that libraries outside this project allocate once per process and keep until exit:
// the database client's and engine's caches, font and Unicode tables, the C library's
// code-page cache, and the message bus connection Qt's X11 platform opens (the tests that send
// keys through a real X server).
const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\n"
           "leak:libEngine12.so\n"
           "leak:libicuuc.so\n"
           "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:__gconv_lookup_cache\n";
}

// Reports end the program with a failure, and say where.
const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

}  // extern "C"
