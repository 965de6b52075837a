#pragma once
// KeltoEngine.iPhoneUtils: full-screen movies. PlayMovie starts the shell's
// movie player and returns at once; a path with "://" is a URL, one starting
// with "/" a file, anything else a file of the bundle's raw data. Nothing
// starts while a movie plays or for an empty path.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Color.h"

#include <cstdint>

namespace KeltoEngine
{
KELTO_ENUM(iPhoneMovieControlMode, int32_t, Full = 0, Minimal = 1, CancelOnTouch = 2, Hidden = 3)
KELTO_ENUM(iPhoneMovieScalingMode, int32_t, None = 0, AspectFit = 1, AspectFill = 2, Fill = 3)

class iPhoneUtils : public System::Object
{
    KELTO_MANAGED_CLASS(iPhoneUtils, System::Object)

    KELTO_METHOD(public_static, void, PlayMovie,
                 (Aotrun::Ref<System::String> path, Color bgColor, iPhoneMovieControlMode controlMode,
                  iPhoneMovieScalingMode scalingMode));
    KELTO_METHOD(public_static, void, PlayMovie,
                 (Aotrun::Ref<System::String> path, Color bgColor, iPhoneMovieControlMode controlMode));
    KELTO_METHOD(public_static, void, PlayMovie, (Aotrun::Ref<System::String> path, Color bgColor));
};
} // namespace KeltoEngine
KELTO_VALUE_TYPE(KeltoEngine::iPhoneMovieControlMode)
KELTO_VALUE_TYPE(KeltoEngine::iPhoneMovieScalingMode)
