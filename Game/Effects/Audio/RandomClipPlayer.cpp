/*
 * Draws a clip index on waking and plays it at start. SelectClip and SelectLastClip can replace
 * the draw, since the index is read only when a play method runs.
 */
#include "Game/Effects/Audio/RandomClipPlayer.h"

#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
// A missing list counts as empty, so callers need no null test.
int32_t CountOf(const Ref<Array<KeltoEngine::AudioClip>>& list) { return list ? list->Length() : 0; }
} // namespace

void RandomClipPlayer::ctor() { anyClip = true; }

void RandomClipPlayer::Awake()
{
    const int32_t n = CountOf(clips);
    // The upper bound is exclusive: with 4 clips, n draws from 0 to 3 and n - 1 from 0 to 2.
    if (anyClip)
        clipIndex = GameplayUtil::RandomRangeInt(0, n);
    else if (n > 0)
        clipIndex = GameplayUtil::RandomRangeInt(0, n - 1);
}

void RandomClipPlayer::Start()
{
    if (silent)
        return;
    if (delay == 0)
        PlaySelected();
    else
        PlaySelectedDelayed();
}

void RandomClipPlayer::SetSilent(bool flag) { silent = flag; }

void RandomClipPlayer::SelectClip(int32_t index)
{
    const int32_t n = CountOf(clips);
    // A refused index leaves the earlier choice in place: with 3 clips, 2 is accepted and 3 is
    // not.
    if (index < n)
        clipIndex = index;
    else if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::LogError(System::String::New(kIndexError) + index + System::String::New(kIndexErrorCount) +
                                     n);
}

void RandomClipPlayer::SelectLastClip()
{
    const int32_t n = CountOf(clips);
    if (n > 0)
        clipIndex = n - 1;
    else if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::LogError(System::String::New(kNoClipsError));
}

Ref<AudioSource> RandomClipPlayer::PlaySelected() { return Play(clipIndex); }

Ref<AudioSource> RandomClipPlayer::PlaySelectedDelayed() { return PlayDelayed(clipIndex); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::RandomClipPlayer, "Assembly-CSharp", "Game", "RandomClipPlayer") {}
