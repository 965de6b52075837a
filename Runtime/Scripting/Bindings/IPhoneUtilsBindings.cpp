// Internal calls of KeltoEngine.iPhoneUtils: full-screen movies.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/IPhone/FullScreenMovie.h"

#include "Runtime/Objects/ConversionHelpers.h"

#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/ColorRGBA.h"

#include <cstdint>
#include <string>

namespace
{
constexpr int32_t kMovieControlCancelOnTouch = 2;

// A URL is played as it is, an absolute path as the file; anything else is
// a file of the bundle's raw data.
std::string MovieLocation(const std::string& path)
{
    if (path.find("://") != std::string::npos || path[0] == '/')
        return path;
    return GetDataFolder() + "/Raw/" + path;
}

void IPhoneUtils_CUSTOM_INTERNAL_CALL_PlayMovie(System::String* path, const ColorRGBA* color, int32_t controlMode,
                                                int32_t scalingMode)
{
    Color32 bytes;
    ConvertColorToColor32(*color, bytes);
    const std::string text = ICallStringArg(path).ToUTF8();
    if (IsFullScreenMoviePlaying() || text.empty())
        return;
    FullScreenMovieRequest request;
    request.location = MovieLocation(text);
    request.backgroundColor[0] = bytes.r / 255.0f;
    request.backgroundColor[1] = bytes.g / 255.0f;
    request.backgroundColor[2] = bytes.b / 255.0f;
    request.backgroundColor[3] = bytes.a / 255.0f;
    request.controlMode = controlMode;
    request.scalingMode = scalingMode;
    request.cancelOnTouch = controlMode == kMovieControlCancelOnTouch;
    PlayFullScreenMovie(request);
}
} // namespace

KELTO_REGISTER_ICALL(iPhoneUtils, INTERNAL_CALL_PlayMovie, IPhoneUtils_CUSTOM_INTERNAL_CALL_PlayMovie)
