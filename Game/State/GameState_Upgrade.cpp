// GameState's upgrade of an older save: the choice of the pair to run and
// the longer pairs, each the pair one format shorter and then its last step.
// Every pair runs under a guard, so that a step failing on a damaged file
// leaves the steps after it to run and the start-up still reaches format 12.
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Debug.h"

namespace Game
{
using KeltoEngine::Debug;

namespace
{
using Upgrade = void (GameState::*)();

// Links a pair of format numbers to the GameState method that upgrades between them, so that a
// pair known only at run time can be called.
struct UpgradeEntry
{
    int32_t from;
    int32_t to;
    Upgrade run;
};

// Pastes the numbers into the method name: (1, 2) becomes an entry with from 1, to 2 and a pointer
// to UpgradeFrom1To2. The numbers and the method therefore cannot disagree.
#define KELTO_UPGRADE_ENTRY(F, T) UpgradeEntry{F, T, &GameState::UpgradeFrom##F##To##T}
// Holds all 66 pairs with 1 <= from < to <= 12. A further format needs an entry for each older
// one, a composite for each pair that spans more than one step, and a higher limit in
// UpgradeSaveData.
const UpgradeEntry kUpgrades[] = {
    KELTO_UPGRADE_ENTRY(1, 2), KELTO_UPGRADE_ENTRY(1, 3), KELTO_UPGRADE_ENTRY(1, 4), KELTO_UPGRADE_ENTRY(1, 5),
    KELTO_UPGRADE_ENTRY(1, 6), KELTO_UPGRADE_ENTRY(1, 7), KELTO_UPGRADE_ENTRY(1, 8), KELTO_UPGRADE_ENTRY(1, 9),
    KELTO_UPGRADE_ENTRY(1, 10), KELTO_UPGRADE_ENTRY(1, 11), KELTO_UPGRADE_ENTRY(1, 12), KELTO_UPGRADE_ENTRY(2, 3),
    KELTO_UPGRADE_ENTRY(2, 4), KELTO_UPGRADE_ENTRY(2, 5), KELTO_UPGRADE_ENTRY(2, 6), KELTO_UPGRADE_ENTRY(2, 7),
    KELTO_UPGRADE_ENTRY(2, 8), KELTO_UPGRADE_ENTRY(2, 9), KELTO_UPGRADE_ENTRY(2, 10), KELTO_UPGRADE_ENTRY(2, 11),
    KELTO_UPGRADE_ENTRY(2, 12), KELTO_UPGRADE_ENTRY(3, 4), KELTO_UPGRADE_ENTRY(3, 5), KELTO_UPGRADE_ENTRY(3, 6),
    KELTO_UPGRADE_ENTRY(3, 7), KELTO_UPGRADE_ENTRY(3, 8), KELTO_UPGRADE_ENTRY(3, 9), KELTO_UPGRADE_ENTRY(3, 10),
    KELTO_UPGRADE_ENTRY(3, 11), KELTO_UPGRADE_ENTRY(3, 12), KELTO_UPGRADE_ENTRY(4, 5), KELTO_UPGRADE_ENTRY(4, 6),
    KELTO_UPGRADE_ENTRY(4, 7), KELTO_UPGRADE_ENTRY(4, 8), KELTO_UPGRADE_ENTRY(4, 9), KELTO_UPGRADE_ENTRY(4, 10),
    KELTO_UPGRADE_ENTRY(4, 11), KELTO_UPGRADE_ENTRY(4, 12), KELTO_UPGRADE_ENTRY(5, 6), KELTO_UPGRADE_ENTRY(5, 7),
    KELTO_UPGRADE_ENTRY(5, 8), KELTO_UPGRADE_ENTRY(5, 9), KELTO_UPGRADE_ENTRY(5, 10), KELTO_UPGRADE_ENTRY(5, 11),
    KELTO_UPGRADE_ENTRY(5, 12), KELTO_UPGRADE_ENTRY(6, 7), KELTO_UPGRADE_ENTRY(6, 8), KELTO_UPGRADE_ENTRY(6, 9),
    KELTO_UPGRADE_ENTRY(6, 10), KELTO_UPGRADE_ENTRY(6, 11), KELTO_UPGRADE_ENTRY(6, 12), KELTO_UPGRADE_ENTRY(7, 8),
    KELTO_UPGRADE_ENTRY(7, 9), KELTO_UPGRADE_ENTRY(7, 10), KELTO_UPGRADE_ENTRY(7, 11), KELTO_UPGRADE_ENTRY(7, 12),
    KELTO_UPGRADE_ENTRY(8, 9), KELTO_UPGRADE_ENTRY(8, 10), KELTO_UPGRADE_ENTRY(8, 11), KELTO_UPGRADE_ENTRY(8, 12),
    KELTO_UPGRADE_ENTRY(9, 10), KELTO_UPGRADE_ENTRY(9, 11), KELTO_UPGRADE_ENTRY(9, 12), KELTO_UPGRADE_ENTRY(10, 11),
    KELTO_UPGRADE_ENTRY(10, 12), KELTO_UPGRADE_ENTRY(11, 12),
};
#undef KELTO_UPGRADE_ENTRY

// A plain search through the table; a pair that is not listed, such as one with equal numbers,
// gives null.
Upgrade FindUpgrade(int32_t from, int32_t to)
{
    for (const UpgradeEntry& entry : kUpgrades)
        if (entry.from == from && entry.to == to)
            return entry.run;
    return nullptr;
}

// Runs the pair as a virtual call; what it raises is logged and goes no
// further.
void RunGuarded(Ref<GameState> state, int32_t from, int32_t to)
{
    Upgrade run = FindUpgrade(from, to);
    // An unlisted pair is skipped without a log entry, and the caller carries on with its next
    // step.
    if (run == nullptr)
        return;
    // Guards nest: a composite runs inside one and starts its two parts in guards of their own. A
    // failing step is caught by the innermost guard, so the composite around it sees a normal
    // return and goes on.
    TryCatch<System::Exception>([&] { ((*state).*run)(); },
                                [&](Ref<System::Exception> error) {
                                    // Since the innermost guard catches the error, the message
                                    // names the step that failed, for example 3 to 4, rather than
                                    // the whole span from 1 to 12.
                                    Debug::LogError("GameState: upgrading the save from format "_s + from +
                                                    " to "_s + to + " failed, its unsaved changes are dropped: "_s +
                                                    error->get_Message());
                                });
}

// Splits a span into everything but its last step, then that step. For 1 to 4 it runs 1 to 3,
// which itself splits into 1 to 2 and 2 to 3, and then 3 to 4, so the single steps run in rising
// order. The span must cover at least two steps: for neighbouring formats the second call would be
// the same pair again and would never end.
void RunComposite(Ref<GameState> state, int32_t from, int32_t to)
{
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: upgrading the save from format "_s + from + " to "_s + to);
    // The shorter pair has to come first, because the last step starts from format to - 1. It runs
    // even if something in the shorter pair failed.
    RunGuarded(state, from, to - 1);
    RunGuarded(state, to - 1, to);
}
} // namespace

// Target 2 runs the pair 1 to 2 whatever from holds. For targets 3 to 12, from must be at least 1
// and below the target; any other combination does nothing. Errors raised by a step are logged by
// the guard and do not reach the caller.
void GameState::UpgradeSaveData(int32_t from, int32_t to)
{
    if (to == 2)
        RunGuarded(Ref<GameState>(this), 1, 2);
    else if (to >= 3 && to <= 12 && from >= 1 && from < to)
        RunGuarded(Ref<GameState>(this), from, to);
}

// Defines the body of a longer pair's method, which only passes its own two numbers to
// RunComposite. The table then finds that method by the same numbers.
#define KELTO_UPGRADE_COMPOSITE(F, T) \
    void GameState::UpgradeFrom##F##To##T() { RunComposite(Ref<GameState>(this), F, T); }
// Lists the 55 pairs that span two or more steps. The eleven neighbouring pairs, from 1 to 2 up to
// 11 to 12, must stay out: they are the single steps that every composite finally comes down to.
KELTO_UPGRADE_COMPOSITE(1, 3) KELTO_UPGRADE_COMPOSITE(1, 4) KELTO_UPGRADE_COMPOSITE(1, 5)
KELTO_UPGRADE_COMPOSITE(1, 6) KELTO_UPGRADE_COMPOSITE(1, 7) KELTO_UPGRADE_COMPOSITE(1, 8)
KELTO_UPGRADE_COMPOSITE(1, 9) KELTO_UPGRADE_COMPOSITE(1, 10) KELTO_UPGRADE_COMPOSITE(1, 11)
KELTO_UPGRADE_COMPOSITE(1, 12)
KELTO_UPGRADE_COMPOSITE(2, 4) KELTO_UPGRADE_COMPOSITE(2, 5) KELTO_UPGRADE_COMPOSITE(2, 6)
KELTO_UPGRADE_COMPOSITE(2, 7) KELTO_UPGRADE_COMPOSITE(2, 8) KELTO_UPGRADE_COMPOSITE(2, 9)
KELTO_UPGRADE_COMPOSITE(2, 10) KELTO_UPGRADE_COMPOSITE(2, 11) KELTO_UPGRADE_COMPOSITE(2, 12)
KELTO_UPGRADE_COMPOSITE(3, 5) KELTO_UPGRADE_COMPOSITE(3, 6) KELTO_UPGRADE_COMPOSITE(3, 7)
KELTO_UPGRADE_COMPOSITE(3, 8) KELTO_UPGRADE_COMPOSITE(3, 9) KELTO_UPGRADE_COMPOSITE(3, 10)
KELTO_UPGRADE_COMPOSITE(3, 11) KELTO_UPGRADE_COMPOSITE(3, 12)
KELTO_UPGRADE_COMPOSITE(4, 6) KELTO_UPGRADE_COMPOSITE(4, 7) KELTO_UPGRADE_COMPOSITE(4, 8)
KELTO_UPGRADE_COMPOSITE(4, 9) KELTO_UPGRADE_COMPOSITE(4, 10) KELTO_UPGRADE_COMPOSITE(4, 11)
KELTO_UPGRADE_COMPOSITE(4, 12)
KELTO_UPGRADE_COMPOSITE(5, 7) KELTO_UPGRADE_COMPOSITE(5, 8) KELTO_UPGRADE_COMPOSITE(5, 9)
KELTO_UPGRADE_COMPOSITE(5, 10) KELTO_UPGRADE_COMPOSITE(5, 11) KELTO_UPGRADE_COMPOSITE(5, 12)
KELTO_UPGRADE_COMPOSITE(6, 8) KELTO_UPGRADE_COMPOSITE(6, 9) KELTO_UPGRADE_COMPOSITE(6, 10)
KELTO_UPGRADE_COMPOSITE(6, 11) KELTO_UPGRADE_COMPOSITE(6, 12)
KELTO_UPGRADE_COMPOSITE(7, 9) KELTO_UPGRADE_COMPOSITE(7, 10) KELTO_UPGRADE_COMPOSITE(7, 11)
KELTO_UPGRADE_COMPOSITE(7, 12)
KELTO_UPGRADE_COMPOSITE(8, 10) KELTO_UPGRADE_COMPOSITE(8, 11) KELTO_UPGRADE_COMPOSITE(8, 12)
KELTO_UPGRADE_COMPOSITE(9, 11) KELTO_UPGRADE_COMPOSITE(9, 12)
KELTO_UPGRADE_COMPOSITE(10, 12)
#undef KELTO_UPGRADE_COMPOSITE
} // namespace Game
