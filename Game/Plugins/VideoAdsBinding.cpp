/*
 * Bridges managed ad calls to the native video service, turning managed strings and flags into C
 * text and ints. Apart from the support check, each call tests for the plugin platform first, so
 * elsewhere the queries answer false and the commands do nothing. Show parks its callback with
 * VideoAdsCallbacks and gives the native side just a token, which the later result carries back.
 */
#include "Game/Plugins/VideoAdsBinding.h"

#include "Game/Plugins/PluginPlatform.h"
#include "Game/Plugins/VideoAdsCallbacks.h"

#include "Classes/Plugins/ServicePlugins.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
bool VideoAdsBinding::IsSupported()
{
    switch (KeltoEngine::Application::get_platform())
    {
    case kPluginDevicePlatform:
        return KeltoVideoAdsIsSupported() != 0;
    case 0:  // the editor on macOS
    case 7:  // the editor on Windows
    case 11: // Android
        return true;
    default:
        return false;
    }
}

void VideoAdsBinding::Initialize(Ref<System::String> gameId, bool testMode)
{
    if (IsPluginPlatform())
        KeltoVideoAdsInitialize(PluginText(gameId).c_str(), testMode ? 1 : 0);
}

bool VideoAdsBinding::IsShowing() { return IsPluginPlatform() && KeltoVideoAdsIsShowing() != 0; }

bool VideoAdsBinding::IsReady(Ref<System::String> placementId)
{
    return IsPluginPlatform() && KeltoVideoAdsIsReady(PluginText(placementId).c_str()) != 0;
}

void VideoAdsBinding::Show(Ref<System::String> placementId, Ref<VideoShowOptions> options)
{
    if (!IsPluginPlatform())
        return;
    // Taken even when options or its callback is null, because the native call needs a token to
    // report under.
    const int32_t token = VideoAdsCallbacks::Expect(options ? options->resultCallback : nullptr);
    char error[256];
    if (!KeltoVideoAdsShow(PluginText(placementId).c_str(), token, error, sizeof error))
    {
        // Raise leaves the method, so the token is dropped first; otherwise the refused show's
        // entry would stay in the table.
        VideoAdsCallbacks::Forget(token);
        Raise<System::InvalidOperationException>(error);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::VideoShowOptions, "Assembly-CSharp-firstpass", "Game", "VideoShowOptions") {}
KELTO_REGISTER_CLASS(Game::VideoAdsBinding, "Assembly-CSharp-firstpass", "Game", "VideoAdsBinding") {}
