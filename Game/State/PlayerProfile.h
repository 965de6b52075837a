#pragma once
// Game.PlayerProfile: the player's record during play, one instance held in
// GameState's `profile`. It keeps the equipped item of each slot (0 primary
// weapon, 1 secondary weapon, 2 third weapon, 3 armour; -1 an empty slot),
// the currency balance, and what a battle changes: health, armour, the
// magazines and reserves of the weapon slots and the battle counters, which
// describe the current (or last) battle only and are never saved.
//
// The lasting stocks (rounds owned, armour points) live in GameState's
// `itemStates`; LoadLoadout moves them into a battle and StoreLoadout back.
// Limits, prices and magazine sizes come from GameData's item tables. The
// profile saves nothing itself. Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class PlayerProfile : public System::Object
{
    KELTO_MANAGED_CLASS(PlayerProfile, System::Object)

public:
    KELTO_FIELD(public, float, health);
    // Armour points left on the armour of slot 3.
    KELTO_FIELD(public, float, armor);
    KELTO_FIELD(public, int32_t, defeatCount);
    KELTO_FIELD(public, int32_t, hitCount);
    KELTO_FIELD(public, int32_t, shotCount);
    KELTO_FIELD(public, int32_t, specialCount);
    // Coin and score values of the defeated enemies (and collected drops).
    KELTO_FIELD(public, int32_t, currencyEarned);
    KELTO_FIELD(public, int32_t, earnedValueA);
    // Every amount passed to TakeDamage, whatever the armour took.
    KELTO_FIELD(public, float, damageTaken);
    KELTO_FIELD(public, int32_t, pickupCount);
    // Per weapon slot 0-2.
    KELTO_FIELD(public, Ref<Array<int32_t>>, loadedRounds);
    KELTO_FIELD(public, Ref<Array<int32_t>>, reserveRounds);
    KELTO_FIELD(public, Ref<Array<int32_t>>, defeatsBySlot);
    KELTO_FIELD(public, int32_t, bestHitStreak);
    KELTO_FIELD(public, int32_t, hitStreak);
    KELTO_FIELD(public, int32_t, battleRecordA);
    KELTO_FIELD(public, int32_t, battleRecordB);
    KELTO_FIELD(public, int32_t, runValue);
    KELTO_FIELD(public, int32_t, bestRunValue);
    KELTO_FIELD(public, int32_t, battleCounterD);
    // What save section 4 gives currency, equippedItems and
    // firstStageRunsLeft when it holds nothing (the loadout as int-list text).
    KELTO_FIELD(public, int32_t, startingCurrency);
    // Saturates at the int32 limits.
    KELTO_FIELD(public, int32_t, currency);
    KELTO_FIELD(public, Ref<System::String>, startingLoadout);
    KELTO_FIELD(public, Ref<Array<int32_t>>, equippedItems);
    KELTO_FIELD(public, int32_t, startingFirstStageRuns);
    KELTO_FIELD(public, int32_t, firstStageRunsLeft);
    // --- battle rewards
    // Kills of stunned enemies in the battle (a battle counter).
    KELTO_FIELD(public, int32_t, stunnedKills);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // BeginBattle's health and Heal's cap.
        KELTO_FIELD(public, float, maxHealth);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();
    void ctor();

    // A new int[8] each call: damage taken (rounded, halves away from zero),
    // hits, defeats, specials, shots, earnedValueA, currencyEarned, pickups.
    KELTO_METHOD(public_virtual, Ref<Array<int32_t>>, GetBattleStats, ());
    // Full health, the loadout from the stored stocks, cleared counters.
    KELTO_METHOD(public_virtual, void, BeginBattle, ());
    // The given health and armour, cleared counters; the rounds stay.
    KELTO_METHOD(public_virtual, void, ResetBattleState, (float newHealth, float newArmor));
    // Capped at maxHealth; a negative amount lowers health without bound.
    KELTO_METHOD(public_virtual, void, Heal, (float amount));
    // Loadout and resupply (PlayerProfile_Loadout.cpp).
    KELTO_METHOD(public_virtual, void, Resupply, ());
    KELTO_METHOD(public_virtual, int32_t, GetResupplyCost, ());
    KELTO_METHOD(public_virtual, void, RefillSlot, (int32_t slot));
    KELTO_METHOD(public_virtual, void, AddAmmoPack, (int32_t slot));
    KELTO_METHOD(public_virtual, void, LoadLoadout, ());
    KELTO_METHOD(public_virtual, bool, StoreLoadout, ());
    KELTO_METHOD(public_virtual, Ref<Array<bool>>, GetRestockNeeds, ());
    KELTO_METHOD(public_virtual, Ref<Array<bool>>, GetEmptyWeapons, ());
    // Pays with a negative amount; the balance saturates at the int32 limits.
    KELTO_METHOD(public_virtual, void, AddCurrency, (int32_t amount));
    // One less, not below 0.
    KELTO_METHOD(public_virtual, void, UseFirstStageRun, ());
    KELTO_METHOD(public_virtual, void, CountDefeat, ());
    KELTO_METHOD(public_virtual, void, CountShot, ());
    KELTO_METHOD(public_virtual, void, RecordShotResult, (bool hit));
    KELTO_METHOD(public_virtual, void, CountSpecial, ());
    // One hit on the player, partly taken by the armour; true while the
    // player stands (health at least 0.5).
    KELTO_METHOD(public_virtual, bool, TakeDamage, (float amount));
    KELTO_METHOD(public_virtual, void, RefillPrimaryStock, ());
    KELTO_METHOD(public_virtual, void, RefillPrimaryStockOf, (int32_t item));
    KELTO_METHOD(public_virtual, void, RefillThirdStock, ());
    KELTO_METHOD(public_virtual, void, RefillThirdStockOf, (int32_t item));
    // The stock of third-weapon item 0, capped at its limit and kept at 0 or
    // more.
    KELTO_METHOD(public_virtual, void, AddThirdStock, (int32_t amount));

private:
    void ClearBattleCounters();
};
} // namespace Game
