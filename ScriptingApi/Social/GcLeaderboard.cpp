/*
 * Starts native leaderboard loads and carries their results back into one SocialLeaderboard.
 * Requests go out through Internal_LoadScores or Internal_LoadScoresWithUsers; results come back
 * through the Set methods, which convert the GcScoreData records and write to the board held since
 * construction. Dispose ends the native side, and Finalize calls it too.
 */
#include "ScriptingApi/Social/GcLeaderboard.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine::SocialPlatforms::GameCenter
{
using namespace Aotrun;

void GcLeaderboard::ctor(Ref<SocialLeaderboard> board) { m_GenericLeaderboard = board; }

// Compares object identity, not leaderboard IDs: two boards with the same ID do not match. Null
// matches only when this object holds no board either.
bool GcLeaderboard::RefersTo(Ref<SocialLeaderboard> board)
{
    return static_cast<System::Object*>(m_GenericLeaderboard.Get()) == static_cast<System::Object*>(board.Get());
}

void GcLeaderboard::Internal_LoadScores(Ref<System::String> category, int32_t from, int32_t count, int32_t playerScope,
                                        int32_t timeScope)
{
    // The signature text lists the managed parameters only, while the function type also takes
    // this first. The compiler cannot check one against the other, so a changed parameter must be
    // changed in both.
    KELTO_ICALL(void (*)(System::Object*, System::String*, int32_t, int32_t, int32_t, int32_t),
                "KeltoEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores("
                "System.String,System.Int32,System.Int32,System.Int32,System.Int32)")(
        this, category.Get(), from, count, playerScope, timeScope);
}

void GcLeaderboard::Internal_LoadScoresWithUsers(Ref<System::String> category, int32_t timeScope,
                                                 Ref<Array<System::String>> userIDs)
{
    KELTO_ICALL(void (*)(System::Object*, System::String*, int32_t, System::Array*),
                "KeltoEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers("
                "System.String,System.Int32,System.String[])")(this, category.Get(), timeScope, userIDs.Get());
}

bool GcLeaderboard::Loading()
{
    // Asks the native side each time; neither m_Ptr nor the board's own m_Loading is read here.
    return KELTO_ICALL(bool (*)(System::Object*), "KeltoEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()")(
        this);
}

void GcLeaderboard::Dispose()
{
    KELTO_ICALL(void (*)(System::Object*), "KeltoEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()")(this);
}

void GcLeaderboard::Finalize()
{
    // A local guard whose destructor runs the base finalizer when the scope ends, so it comes
    // after Dispose on whichever way the body is left.
    struct FinalizeBase
    {
        GcLeaderboard* self;
        ~FinalizeBase() { self->System::Object::Finalize(); }
    } finalizeBase{this};
    Dispose();
}

// Replaces the board's scores as a whole, keeping the order of the records: result[0] becomes
// scores[0].
void GcLeaderboard::SetScores(Ref<Array<GcScoreData>> result)
{
    if (!m_GenericLeaderboard)
        return;
    // A null result counts as length 0, so the board receives an empty array rather than null and
    // loses the scores it had.
    const int32_t count = result ? result->get_Length() : 0;
    Ref<Array<SocialScore>> scores = Array<SocialScore>::New(count);
    for (int32_t i = 0; i < count; ++i)
        scores[i] = result[i].ToScore();
    m_GenericLeaderboard->SetScores(scores);
}

void GcLeaderboard::SetLocalScore(GcScoreData score)
{
    // The record is converted only when there is a board to take it; otherwise the result is
    // dropped.
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetLocalUserScore(score.ToScore());
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(Ref<System::String> title)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetTitle(title);
}
} // namespace KeltoEngine::SocialPlatforms::GameCenter

KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::GameCenter::GcLeaderboard, "KeltoEngine",
                     "KeltoEngine.SocialPlatforms.GameCenter", "GcLeaderboard")
{
}
