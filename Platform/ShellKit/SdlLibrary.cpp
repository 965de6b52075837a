/*
 * SDL2 is opened at run time and its functions are looked up by name into one table shared by all
 * callers.
 */
#include "Platform/ShellKit/SdlLibrary.h"

#include "Runtime/Core/Utilities/SharedLibrary.h"

#include <mutex>

namespace ShellKit
{
namespace
{
const char* const kSdlNames[] = {"libSDL2-2.0.so.0", "libSDL2.so", nullptr};

bool LoadSdlFunctions(SharedLibrary& library, SdlFunctions& functions)
{
    bool ok = true;
// Expands to one lookup per listed function; after the first failure, ok short-circuits the
// remaining ones.
#define KELTO_SDL_LOAD(name) ok = ok && library.Load(#name, functions.name);
    KELTO_SDL_FUNCTIONS(KELTO_SDL_LOAD)
#undef KELTO_SDL_LOAD
    return ok;
}

SharedFunctionTable<SdlFunctions>& Loaded()
{
    static SharedFunctionTable<SdlFunctions> s_Sdl(kSdlNames, &LoadSdlFunctions, "SDL2 failed to load");
    return s_Sdl;
}
} // namespace

const SdlFunctions* LoadSdl(std::string* error)
{
    return Loaded().Get(error);
}

const SdlFunctions& Sdl()
{
    return Loaded().Functions();
}
} // namespace ShellKit
