/*
 * Sets up the player's record and does the arithmetic of a battle. BeginBattle or ResetBattleState
 * opens a battle by setting health and clearing the shared counters; the counting calls and
 * TakeDamage then add to them, and GetBattleStats copies eight of them out without clearing.
 * Currency, equipped items and first-stage runs sit outside that cycle and survive a clear.
 */
#include "Game/State/PlayerProfile.h"

#include "Game/Data/GameData.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Math/Mathf.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

#include <limits>

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::Mathf;

namespace
{
constexpr int32_t kStartingFirstStageRuns = 3;
} // namespace

void PlayerProfile::cctor() { Statics().maxHealth = 100.0f; }

void PlayerProfile::ctor()
{
    loadedRounds = Array<int32_t>::New(3);
    reserveRounds = Array<int32_t>::New(3);
    defeatsBySlot = Array<int32_t>::New(3);
    // Save section 4 starts a new player with the first item of each weapon
    // slot and no armour.
    startingLoadout = "0,0,0,-1"_s;
    equippedItems = Array<int32_t>::New(4);
    // The new array is zero-filled, so slots 0 to 2 already name item 0; this must agree with the
    // text in startingLoadout.
    equippedItems[3] = -1;
    startingFirstStageRuns = kStartingFirstStageRuns;
    firstStageRunsLeft = kStartingFirstStageRuns;
}

Ref<Array<int32_t>> PlayerProfile::GetBattleStats()
{
    Ref<Array<int32_t>> stats = Array<int32_t>::New(8);
    stats[0] = Mathf::RoundToInt(damageTaken);
    stats[1] = hitCount;
    stats[2] = defeatCount;
    stats[3] = specialCount;
    stats[4] = shotCount;
    stats[5] = earnedValueA;
    stats[6] = currencyEarned;
    stats[7] = pickupCount;
    return stats;
}

void PlayerProfile::ClearBattleCounters()
{
    defeatCount = 0;
    hitCount = 0;
    shotCount = 0;
    specialCount = 0;
    damageTaken = 0.0f;
    currencyEarned = 0;
    earnedValueA = 0;
    pickupCount = 0;
    // A new array rather than a wipe, so a reference taken to the old one keeps the finished
    // battle's counts.
    defeatsBySlot = Array<int32_t>::New(3);
    bestHitStreak = 0;
    hitStreak = 0;
    battleRecordA = 0;
    battleRecordB = 0;
    runValue = 0;
    bestRunValue = 0;
    battleCounterD = 0;
    stunnedKills = 0;
}

void PlayerProfile::BeginBattle()
{
    health = Statics().maxHealth;
    // Sets armour as well as the rounds, which is why armour is not assigned here.
    LoadLoadout();
    ClearBattleCounters();
}

// A newArmor above 0 needs an item in slot 3, because TakeDamage looks up that item's absorb
// percentage.
void PlayerProfile::ResetBattleState(float newHealth, float newArmor)
{
    health = newHealth;
    armor = newArmor;
    ClearBattleCounters();
}

void PlayerProfile::Heal(float amount) { health = Mathf::Min(Statics().maxHealth, health + amount); }

void PlayerProfile::AddCurrency(int32_t amount)
{
    if (Debug::get_isDebugBuild())
        Debug::Log("Currency "_s + currency + " + "_s + amount);
    // A wrapped sum would turn a large balance negative: saturate instead.
    const int64_t sum = int64_t(currency) + amount;
    const int64_t low = std::numeric_limits<int32_t>::min();
    const int64_t high = std::numeric_limits<int32_t>::max();
    // With a balance of 2147483000, adding 1000 gives 2147484000 in 64 bits and is stored as
    // 2147483647.
    currency = static_cast<int32_t>(sum < low ? low : sum > high ? high : sum);
}

void PlayerProfile::UseFirstStageRun()
{
    if (Debug::get_isDebugBuild())
        Debug::Log("First-stage runs left: "_s + firstStageRunsLeft);
    firstStageRunsLeft = Mathf::Max(firstStageRunsLeft - 1, 0);
}

void PlayerProfile::CountDefeat() { defeatCount = defeatCount + 1; }

void PlayerProfile::CountShot() { shotCount = shotCount + 1; }

void PlayerProfile::RecordShotResult(bool hit)
{
    if (!hit)
    {
        // A miss ends the running streak only; bestHitStreak and hitCount keep their values.
        hitStreak = 0;
        return;
    }
    hitCount = hitCount + 1;
    hitStreak = hitStreak + 1;
    if (hitStreak > bestHitStreak)
        bestHitStreak = hitStreak;
}

void PlayerProfile::CountSpecial() { specialCount = specialCount + 1; }

bool PlayerProfile::TakeDamage(float amount)
{
    float cut = 0.0f;
    // Without armour points the item table is not read, so slot 3 may be -1 on that path.
    if (armor > 0.0f)
    {
        // Read before anything changes: a bad armour index or cell fails the
        // whole hit.
        Ref<System::String> cell =
            GameData::Statics().itemRecords[3][equippedItems[3]][GameData::Statics().colAbsorbPercent];
        cut = static_cast<float>(System::Int32::Parse(cell)) / 100.0f;
        if (Debug::get_isDebugBuild())
            Debug::Log("Armour cut "_s + cut);
        // With 50 armour, a cut of 0.4 and a hit of 100, the armour gives up 40 and keeps 10, and
        // health loses the other 60.
        const float rest = armor - amount * cut;
        if (rest < 0.0f)
        {
            health = Mathf::Max(0.0f, health - (amount - armor) * (1.0f - cut));
            armor = 0.0f;
        }
        else
        {
            armor = Mathf::Max(0.0f, rest);
            health = Mathf::Max(0.0f, health - amount * (1.0f - cut));
        }
    }
    else
    {
        health = Mathf::Max(0.0f, health - amount);
    }
    damageTaken = damageTaken + amount;
    // A remainder such as 0.4 already counts as fallen, although health is not yet 0.
    return !(health < 0.5f);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::PlayerProfile, "Assembly-CSharp", "Game", "PlayerProfile") {}
