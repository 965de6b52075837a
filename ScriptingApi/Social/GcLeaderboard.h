#pragma once
// KeltoEngine.SocialPlatforms.GameCenter.GcLeaderboard: ties one leaderboard
// query to one native leaderboard load, and fills the query when the platform
// layer hands over the scores (SetScores, SetLocalScore, SetMaxRange,
// SetTitle, called by name on the main thread).
//
// Thread: main thread.

#include "ScriptingApi/Social/GcRecords.h"

#include <cstdint>

namespace KeltoEngine::SocialPlatforms::GameCenter
{
class GcLeaderboard : public System::Object
{
    KELTO_MANAGED_CLASS(GcLeaderboard, System::Object)

    // The native load's record: null until a load starts and after Dispose;
    // written by the native side only.
    KELTO_FIELD(private, void*, m_Ptr);
    KELTO_FIELD(private, Aotrun::Ref<SocialLeaderboard>, m_GenericLeaderboard);

    KELTO_CTOR(internal, (Aotrun::Ref<SocialLeaderboard> board));

    KELTO_METHOD(internal, bool, RefersTo, (Aotrun::Ref<SocialLeaderboard> board));
    KELTO_METHOD(internal, void, Internal_LoadScores,
                 (Aotrun::Ref<System::String> category, int32_t from, int32_t count, int32_t playerScope,
                  int32_t timeScope));
    KELTO_METHOD(internal, void, Internal_LoadScoresWithUsers,
                 (Aotrun::Ref<System::String> category, int32_t timeScope,
                  Aotrun::Ref<Aotrun::Array<System::String>> userIDs));
    KELTO_METHOD(internal, bool, Loading, ());
    // Lets the native record go; nothing when there is none. Never raises.
    KELTO_METHOD(public, void, Dispose, ());

    KELTO_METHOD(private, void, SetScores, (Aotrun::Ref<Aotrun::Array<GcScoreData>> result));
    KELTO_METHOD(private, void, SetLocalScore, (GcScoreData score));
    KELTO_METHOD(private, void, SetMaxRange, (uint32_t maxRange));
    KELTO_METHOD(private, void, SetTitle, (Aotrun::Ref<System::String> title));

protected:
    void Finalize() override;
};
} // namespace KeltoEngine::SocialPlatforms::GameCenter
