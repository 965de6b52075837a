/*
 * Holds the state that all offers share: the type initialiser empties the handler list, marks the
 * service as not started and reads the placement, and two methods add handlers to that list or
 * remove them.
 */
#include "Game/SceneUtilities/Ads/VideoAdEvents.h"

#include "Game/Core/GameSettings.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void VideoAdEvents::cctor()
{
    Statics().resultEvent.Clear();
    Statics().serviceInitialised = false;
    Statics().placementId = GameSettings::GetText("ads"_s, "videoPlacementId"_s, "rewardedVideo"_s);
}

void VideoAdEvents::AddResultHandler(Ref<System::Action<int32_t>> handler) { Statics().resultEvent += handler; }

void VideoAdEvents::RemoveResultHandler(Ref<System::Action<int32_t>> handler) { Statics().resultEvent -= handler; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::VideoAdEvents, "Assembly-CSharp", "Game", "VideoAdEvents") {}
