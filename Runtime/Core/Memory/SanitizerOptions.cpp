// The options every program of the sanitizer build starts with; ASAN_OPTIONS
// still overrides each of them. Linked into every program of that build (see
// cmake/KeltoBuild.cmake), so no program can miss them.
//
// detect_stack_use_after_return=0: fake stacks would move locals where the
// managed code's collector does not look.
//
// intercept_tls_get_addr=0: the runtime's own record of dynamic TLS blocks
// guesses a block's bounds from the 16 bytes before it whenever the block
// starts 16 bytes into a page. For a block on the sanitizer's heap those bytes
// are the allocator's chunk header, so the leak check at exit scans a made-up
// range and dies ("Tracer caught signal 11", "LeakSanitizer has encountered a
// fatal error") in about one run in a few hundred, wherever the GL driver's
// block happens to land. Without the record nothing is missed: the leak check
// counts every block the dynamic loader allocates, TLS blocks included, as
// reachable and scans it.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0:intercept_tls_get_addr=0";
}
