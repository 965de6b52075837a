#pragma once
// Game.VideoAdsCallbacks: the video-ads glue's callback manager. Each show
// leaves its result callback here under a token; the native side sends
// "<token> <result>" to the object named KELTO_VIDEO_ADS_CALLBACKS, and the
// manager calls that callback once, on the main thread. A text that does
// not parse, or an unknown token, is logged and dropped.
//
// Thread: main thread only.

#include "Game/Plugins/KitCallbackManager.h"

#include "Platform/Aotrun/System/Action.h"
#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"

namespace Game
{
class VideoAdsCallbacks : public KitCallbackManager
{
    KELTO_MANAGED_CLASS(VideoAdsCallbacks, KitCallbackManager)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, (Ref<System::Collections::Generic::Dictionary<int32_t, System::Action<int32_t>>>),
                    pending);
        KELTO_FIELD(internal, int32_t, nextToken);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    // The token under which callback waits (the manager is made if needed).
    KELTO_METHOD(public_static, int32_t, Expect, (Ref<System::Action<int32_t>> callback));
    // Forgets a token whose show was refused.
    KELTO_METHOD(public_static, void, Forget, (int32_t token));
    KELTO_METHOD(public, void, OnShowResult, (Ref<System::String> text));
};
} // namespace Game
