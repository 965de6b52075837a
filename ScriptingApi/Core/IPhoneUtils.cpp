/*
 * Starts a movie by handing path, background color and two modes to one internal call. The shorter
 * PlayMovie forms fill in defaults and end in the four-argument form, so a change there reaches
 * them all.
 */
#include "ScriptingApi/Core/IPhoneUtils.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Math/ColorRGBA.h"

#include <bit>

namespace KeltoEngine
{
using namespace Aotrun;

void iPhoneUtils::PlayMovie(Ref<System::String> path, Color bgColor, iPhoneMovieControlMode controlMode,
                            iPhoneMovieScalingMode scalingMode)
{
    // The bit copy compiles just when both color types have the same size. The local must live
    // through the call, which takes its address.
    const ColorRGBA color = std::bit_cast<ColorRGBA>(bgColor);
    KELTO_ICALL(void (*)(System::String*, const ColorRGBA*, int32_t, int32_t),
                "KeltoEngine.iPhoneUtils::INTERNAL_CALL_PlayMovie(System.String,KeltoEngine.Color&,"
                "KeltoEngine.iPhoneMovieControlMode,KeltoEngine.iPhoneMovieScalingMode)")(
        path.Get(), &color, static_cast<int32_t>(controlMode), static_cast<int32_t>(scalingMode));
}

void iPhoneUtils::PlayMovie(Ref<System::String> path, Color bgColor, iPhoneMovieControlMode controlMode)
{
    PlayMovie(path, bgColor, controlMode, iPhoneMovieScalingMode::AspectFit);
}

// Defaults to Full controls and AspectFit scaling.
void iPhoneUtils::PlayMovie(Ref<System::String> path, Color bgColor)
{
    PlayMovie(path, bgColor, iPhoneMovieControlMode::Full, iPhoneMovieScalingMode::AspectFit);
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::iPhoneMovieControlMode, "KeltoEngine", "KeltoEngine", "iPhoneMovieControlMode")
{
}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::iPhoneMovieScalingMode, "KeltoEngine", "KeltoEngine", "iPhoneMovieScalingMode")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::iPhoneUtils, "KeltoEngine", "KeltoEngine", "iPhoneUtils")
{
    // Abstract and sealed together are how the managed runtime marks a static class: no instances
    // and no subclasses.
    c.Abstract().Sealed();
}
