#pragma once
// Game.VideoAdEvents: the rewarded video offer's process-wide side: the
// result event (codes 0 no video shown, 1 left before its end, 2 watched
// to the end), whether the video-ads service has been started, and the
// placement whose readiness is polled and that is shown. Handlers stay
// across scene changes until their owners remove them.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Action.h"

namespace Game
{
using namespace Aotrun;

class VideoAdEvents : public System::Object
{
    KELTO_MANAGED_CLASS(VideoAdEvents, System::Object)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Event<System::Action<int32_t>>, resultEvent);
        KELTO_FIELD(public, bool, serviceInitialised);
        // Setting "ads"/"videoPlacementId".
        KELTO_FIELD(public, Ref<System::String>, placementId);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    KELTO_METHOD(public_static, void, AddResultHandler, (Ref<System::Action<int32_t>> handler));
    // Removes the handler with the same target and method.
    KELTO_METHOD(public_static, void, RemoveResultHandler, (Ref<System::Action<int32_t>> handler));
};
} // namespace Game
