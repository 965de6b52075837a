// LeakSanitizer suppressions for the programs that open windows: SDL2's X11
// video, the X libraries and the GL driver SDL loads keep allocations for the
// life of the process. Only those libraries are named, so a leak of ours
// still fails. Without the sanitizer nothing calls it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\n"
           "leak:libX11\n"
           "leak:libXcursor\n"
           "leak:libXext\n"
           "leak:libXfixes\n"
           "leak:libXi.so\n"
           "leak:libXrandr\n"
           "leak:libXss\n"
           "leak:libxkbcommon\n"
           "leak:libxcb\n"
           "leak:libdbus\n"
           "leak:libGL.so\n"
           "leak:libGLX_mesa\n"
           "leak:libglapi\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n";
}
