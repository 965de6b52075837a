#pragma once
// Game.VideoAdsBinding: the video-ads SDK's managed binding, and
// Game.VideoShowOptions, the options of one show (its result callback).
// Result codes: 0 no video was shown, 1 the video was left before its end,
// 2 watched to the end. The native calls act only on the device platform;
// the editor (platforms 0 and 7) and Android (11) count as supported, but
// nothing starts or becomes ready there.
//
// Thread: main thread only; results arrive on it, through VideoAdsCallbacks.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Action.h"

namespace Game
{
using namespace Aotrun;

class VideoShowOptions : public System::Object
{
    KELTO_MANAGED_CLASS(VideoShowOptions, System::Object)

    // Called once with the show's result; may be null.
    KELTO_FIELD(public, Ref<System::Action<int32_t>>, resultCallback);
};

class VideoAdsBinding : public System::Object
{
    KELTO_MANAGED_CLASS(VideoAdsBinding, System::Object)

    KELTO_METHOD(public_static, bool, IsSupported, ());
    // Starts the service; later calls work once it has started.
    KELTO_METHOD(public_static, void, Initialize, (Ref<System::String> gameId, bool testMode));
    // A video is being shown now.
    KELTO_METHOD(public_static, bool, IsShowing, ());
    // A video can be shown now: false before the service has started and
    // while a video is showing.
    KELTO_METHOD(public_static, bool, IsReady, (Ref<System::String> placementId));
    // Shows the video; the callback hears its result once (0 when no video
    // could be shown). Raises InvalidOperationException with the service's
    // error when it refuses to start; the callback is then not called.
    KELTO_METHOD(public_static, void, Show, (Ref<System::String> placementId, Ref<VideoShowOptions> options));
};
} // namespace Game
