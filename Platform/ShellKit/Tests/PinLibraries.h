#pragma once
// Libraries that SDL2 and Mesa load at run time and unload again (SDL when
// its video stops, Mesa when EGL shuts down at exit, before the leak check
// runs). Allocations they keep for the process would then come from an
// unknown module that no leak suppression can name; pinned, the libraries
// stay mapped and their allocations stay suppressible by name.

#include <dlfcn.h>

#include <string>

inline void PinRuntimeLoadedLibraries()
{
    static bool s_Pinned = false;
    if (s_Pinned)
        return;
    s_Pinned = true;
    for (const char* name : {"libGL.so.1", "libGLX_mesa.so.0", "libEGL_mesa.so.0", "libXcursor.so.1", "libXext.so.6",
                             "libXfixes.so.3", "libXi.so.6", "libXrandr.so.2", "libXss.so.1", "libxkbcommon.so.0"})
        ::dlopen(name, RTLD_NOW | RTLD_NODELETE);
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib/aarch64-linux-gnu/dri", "/usr/lib64/dri", "/usr/lib/dri"})
        for (const char* driver : {"/swrast_dri.so", "/kms_swrast_dri.so"})
            ::dlopen((std::string(folder) + driver).c_str(), RTLD_NOW | RTLD_NODELETE);
}
