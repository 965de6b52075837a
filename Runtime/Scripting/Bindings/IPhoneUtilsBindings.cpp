// Internal calls of KeltoEngine.iPhoneUtils: full-screen movies.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/PlatformServices/FullScreenMovie.h"

#include "Runtime/Objects/ConversionHelpers.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/ColorRGBA.h"

#include <cstdint>

namespace
{
// The path is text that arrives as a managed string and is converted to UTF-8; the two modes pass
// through unchecked.
void IPhoneUtils_CUSTOM_INTERNAL_CALL_PlayMovie(System::String* path, const ColorRGBA* color, int32_t controlMode,
                                                int32_t scalingMode)
{
    Color32 bytes;
    ConvertColorToColor32(*color, bytes);
    // The player takes the background as four bytes in the order r, g, b, a, so the float color is
    // converted first.
    const uint8_t background[4] = {bytes.r, bytes.g, bytes.b, bytes.a};
    // The converted path is a temporary that ends with this statement.
    PlayFullScreenMovie(ICallStringArg(path).ToUTF8(), background, controlMode, scalingMode);
}
} // namespace

KELTO_REGISTER_ICALL(iPhoneUtils, INTERNAL_CALL_PlayMovie, IPhoneUtils_CUSTOM_INTERNAL_CALL_PlayMovie)
