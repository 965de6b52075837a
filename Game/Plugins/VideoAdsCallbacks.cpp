/*
 * Matches native show results to the callbacks waiting for them, through a static table keyed by
 * token. Expect files a callback under a fresh number, and the entry leaves the table either
 * through Forget, when the show is refused, or through OnShowResult, just before the callback
 * runs.
 */
#include "Game/Plugins/VideoAdsCallbacks.h"

#include "Classes/Plugins/ServicePlugins.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cstdio>

namespace Game
{
using Pending = System::Collections::Generic::Dictionary<int32_t, System::Action<int32_t>>;

void VideoAdsCallbacks::cctor()
{
    Statics().pending = New<Pending>();
    Statics().nextToken = 1;
}

int32_t VideoAdsCallbacks::Expect(Ref<System::Action<int32_t>> callback)
{
    Ensure<VideoAdsCallbacks>(KELTO_VIDEO_ADS_CALLBACKS);
    const int32_t token = Statics().nextToken;
    Statics().nextToken = token + 1;
    Statics().pending->set_Item(token, callback.Get());
    return token;
}

void VideoAdsCallbacks::Forget(int32_t token) { Statics().pending->Remove(token); }

void VideoAdsCallbacks::OnShowResult(Ref<System::String> text)
{
    int token = 0;
    int result = 0;
    char end = 0;
    const std::string line = text ? text->ToUtf8() : std::string();
    Ref<System::Action<int32_t>> callback;
    // The trailing %c catches leftovers: "3 2" converts two items and passes, while "3 2x"
    // converts three and is rejected, as is an empty text.
    if (std::sscanf(line.c_str(), "%d %d%c", &token, &result, &end) != 2 || !Statics().pending->ContainsKey(token))
    {
        KeltoEngine::Debug::LogError("Video ads: a result nobody waits for: "_s + text);
        return;
    }
    callback = Statics().pending->get_Item(token);
    // Removed before the call, so a repeated result finds no entry and the callback may itself
    // start another show.
    Statics().pending->Remove(token);
    if (callback)
        callback->Invoke(result);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::VideoAdsCallbacks, "Assembly-CSharp-firstpass", "Game", "VideoAdsCallbacks") {}
