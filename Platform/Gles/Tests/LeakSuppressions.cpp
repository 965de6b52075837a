// LeakSanitizer suppressions for this test program: Mesa's EGL and its
// software driver keep allocations for the life of the process (driver
// screens, LLVM's compiled code, the dispatch tables). Only Mesa's own
// libraries are named, so a leak of ours still fails the run.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libEGL_mesa.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libglapi.so\n"
           "leak:libGLdispatch.so\n"
           "leak:libEGL.so\n";
}
