#include "Platform/ShellKit/SdlLibrary.h"

#include "Runtime/Core/Utilities/SharedLibrary.h"

#include <mutex>

namespace ShellKit
{
namespace
{
const char* const kSdlNames[] = {"libSDL2-2.0.so.0", "libSDL2.so", nullptr};

struct LoadedSdl
{
    SharedLibrary library{kSdlNames};
    SdlFunctions functions{};
    bool ok = false;
    std::string error;
};

LoadedSdl& Loaded()
{
    static LoadedSdl s_Sdl;
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        LoadedSdl& sdl = s_Sdl;
        sdl.ok = sdl.library.Open();
#define KELTO_SDL_LOAD(name)                                                                                           \
    if (sdl.ok)                                                                                                        \
    {                                                                                                                  \
        sdl.functions.name = reinterpret_cast<decltype(&::name)>(sdl.library.Symbol(#name));                           \
        sdl.ok = sdl.functions.name != nullptr;                                                                        \
    }
        KELTO_SDL_FUNCTIONS(KELTO_SDL_LOAD)
#undef KELTO_SDL_LOAD
        if (!sdl.ok)
            sdl.error = sdl.library.GetError();
    });
    return s_Sdl;
}
} // namespace

const SdlFunctions* LoadSdl(std::string* error)
{
    LoadedSdl& sdl = Loaded();
    if (!sdl.ok && error)
        *error = sdl.error;
    return sdl.ok ? &sdl.functions : nullptr;
}

const SdlFunctions& Sdl()
{
    return Loaded().functions;
}
} // namespace ShellKit
