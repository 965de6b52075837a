// BattleController's planning of a stage: the hidden templates of its spawn
// kinds, the pool of enemy codes dealt out over the waves under the stage's
// limits (room, copies of one code, distinct spawn kinds, the classes held
// back from early waves), and each wave's spawn times and groups. In mode 1
// each stage list of the run is loaded and planned in turn.
#include "Game/Battle/BattleController.h"

#include "Game/Battle/BattleController_Local.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Data/GameData.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Convert.h"

#include <algorithm>

namespace Game
{
using KeltoEngine::GameObject;
using KeltoScript::Lang::KeltoScriptArray;
using System::Collections::Hashtable;

namespace
{
// The number of the first wave a class-4 or class-2 enemy may stand in.
int32_t ReleaseMark(int32_t waveCount, int32_t percent) { return waveCount * percent / 100; }

// Waves count from 0 and the mark is rounded down: with 10 waves and 30 percent the mark is 3, so
// the class is refused in waves 0 to 2 and allowed from wave 3. With 3 waves the mark is 0 and
// nothing is held back.
bool HeldBack(int32_t enemyClass, int32_t wave, int32_t waveCount)
{
    const GameData::StaticFields& data = GameData::Statics();
    return (enemyClass == data.enemyClass4 && wave < ReleaseMark(waveCount, data.class4ReleasePercent)) ||
           (enemyClass == data.enemyClass2 && wave < ReleaseMark(waveCount, data.class2ReleasePercent));
}

// The run's final stage list plans its waves without the class rule.
bool PlayingFinalRunStage(int32_t stageInRun)
{
    const GameState::StaticFields& game = GameState::Statics();
    return game.currentMode == 1 && stageInRun == game.stagesPerChapter;
}

// Callers push into the returned list, so it has to be the stored list itself and not a copy. The
// wave's entry must already exist.
Ref<KeltoScriptArray> CodesOf(const Ref<Hashtable>& table, int32_t wave)
{
    return KeltoScriptArray::From(table->get_Item(BoxValue(wave).Get()).Get());
}

// Serves both codeLimits (keyed by code) and waveKindFlags (keyed by wave). The array is shared,
// so a write to it changes the table's entry.
Ref<Array<int32_t>> IntsOf(const Ref<Hashtable>& table, int32_t key)
{
    return Cast<Array<int32_t>>(table->get_Item(BoxValue(key).Get()));
}
} // namespace

// Plans all waves of the current stageRecord at once and releases no enemy itself. The steps build
// on each other: empty lists, limits and templates, kind flags, the shuffled pool, one code per
// wave, the rest of the pool, then times and groups. The per-stage tables must be fresh, as
// StartNextStage makes them.
void BattleController::SpawnWave()
{
    const StaticFields& columns = Statics();
    const GameData::StaticFields& data = GameData::Statics();
    const int32_t waveCount = stageRecord[columns.COL_WAVE_COUNT];
    LogInDevelopment(System::String::Concat("BattleController: early waves "_s, BoxValue(waveCount * 30 / 100).Get(),
                                            System::String::Concat(" / "_s, BoxValue(waveCount * 70 / 100).Get())));
    for (int32_t w = 0; w < waveCount; ++w)
        waveCodes->set_Item(BoxValue(w).Get(), New<KeltoScriptArray>().Get());

    int32_t total = 0;
    Ref<GameObject> parent = GameObject::Find(BattleTexts::TemplateParentName());
    const int32_t entryCount = stageRecord[columns.COL_4];
    for (int32_t k = 0; k < entryCount; ++k)
    {
        // An entry is 7 columns wide, the code followed by six numbers; entry 2 therefore starts
        // at COL_5 + 14.
        const int32_t at = columns.COL_5 + 7 * k;
        const int32_t code = stageRecord[at];
        total += stageRecord[at + 1];
        // The six numbers after the code. Number 0 is how many copies go into the pool, number 1
        // the most copies one wave may hold, and AwardEnemyKill reads 4 and 5 as score and money.
        Ref<Array<int32_t>> limits = Array<int32_t>::New(6);
        for (int32_t j = 0; j < 6; ++j)
            limits[j] = stageRecord[at + 1 + j];
        codeLimits->set_Item(BoxValue(code).Get(), limits.Get());
        // Several codes may share a kind, so the template is looked up by kind and not by code.
        const int32_t kind = GameData::GetRecordByCode(code)[data.colPrefab];
        if (waveSpawnInfo->ContainsKey(BoxValue(kind).Get()))
            continue;
        // One hidden template per spawn kind for the whole battle: every
        // later stage of a run clones the same ones.
        Ref<System::String> model = data.enemyPrefabNames[kind];
        Ref<GameObject> made = Cast<GameObject>(KeltoEngine::Object::Instantiate(
            KeltoEngine::Resources::Load(System::String::New(GameData::kEnemyPrefabFolder) + model)));
        made->set_name(BattleTexts::TemplatePrefix() + model);
        if (parent)
            made->get_transform()->set_parent(parent->get_transform());
        made->SetActiveRecursively(false);
        waveSpawnInfo->set_Item(BoxValue(kind).Get(), made.Get());
    }
    // New arrays start at zero, so no kind is marked yet. One flag for each prefab name lets the
    // kind index the array directly.
    for (int32_t w = 0; w < waveCount; ++w)
        waveKindFlags->set_Item(BoxValue(w).Get(), Array<int32_t>::New(data.enemyPrefabNames->Length()).Get());

    // The pool lists a code once for each copy: code 7 twice and code 9 once give 7, 7, 9.
    Ref<Array<int32_t>> codes = Array<int32_t>::New(total);
    int32_t filled = 0;
    for (int32_t k = 0; k < entryCount; ++k)
    {
        const int32_t at = columns.COL_5 + 7 * k;
        for (int32_t copy = 0; copy < stageRecord[at + 1]; ++copy)
            codes[filled++] = stageRecord[at];
    }
    LogInDevelopment(System::String::Concat("BattleController: enemies in the pool "_s, BoxValue(total).Get()));
    // Both checks only log; planning goes on, and the first pass is cut to the length of the pool.
    if (total < waveCount)
        LogErrorInDevelopment("BattleController: fewer enemies than waves"_s);
    if (stageRecord[columns.COL_KIND_LIMIT] < 1)
        LogErrorInDevelopment("BattleController: no spawn kind allowed in a wave"_s);
    // The shuffle decides which codes take the first waveCount positions, where each is sure of a
    // wave, and which wait in the reserve.
    codes = GuiUtil::ShuffleInts(codes);

    // First pass: one code for each wave, a held-back class swapped for a
    // code of the reserve (positions waveCount and above) that may stand there.
    const int32_t firstPass = std::min(waveCount, codes->Length());
    for (int32_t w = 0; w < firstPass; ++w)
    {
        if (!PlayingFinalRunStage(stageInRun))
        {
            // If the reserve has no eligible code, the held-back one stays at w and is still
            // pushed, so the wave is not left empty.
            const int32_t enemyClass = GameData::GetRecordByCode(codes[w])[data.colClass];
            if (HeldBack(enemyClass, w, waveCount))
                codes = PlaceEligibleCode(codes, w, waveCount);
        }
        // This push goes past WaveAccepts and ReserveSpawnKind, so the kind has to be marked by
        // hand. Without the mark, CountSpawnKinds would miss it and the wave could take one kind
        // too many.
        CodesOf(waveCodes, w)->Push(BoxValue(codes[w]).Get());
        IntsOf(waveKindFlags, w)[GameData::GetRecordByCode(codes[w])[data.colPrefab]] = 1;
    }
    // Codes that fit no wave are dropped here, which is why the enemies are counted from the lists
    // below and not taken from total.
    for (int32_t i = waveCount; i < total; ++i)
        AssignEnemyToWave(codes[i]);

    stageEnemiesLeft = 0;
    for (int32_t w = 0; w < waveCount; ++w)
    {
        stageEnemiesLeft = stageEnemiesLeft + CodesOf(waveCodes, w)->get_length();
        LogInDevelopment(System::String::Concat(CodesOf(waveCodes, w), " kinds "_s, BoxValue(CountSpawnKinds(w)).Get()));
    }
    if (stageEnemiesLeft < total)
        LogInDevelopment("BattleController: some enemies found no wave"_s);
    UpdateProgressText();

    Ref<Hashtable> groupsByCode = SpawnPoint::Statics().groupsByCode;
    for (int32_t w = 0; w < waveCount; ++w)
    {
        Ref<KeltoScriptArray> list = CodesOf(waveCodes, w);
        const int32_t length = list->get_length();
        Ref<Array<float>> times = Array<float>::New(length);
        for (int32_t j = 0; j < length; ++j)
            times[j] = KeltoEngine::Random::Range(0.0f, static_cast<float>(stageRecord[columns.COL_3]));
        // Sorting pairs the earliest time with the first code of the list: draws of 7.2, 1.5 and
        // 4.0 become 1.5, 4.0 and 7.2 for codes 0, 1 and 2.
        std::sort(times->Data(), times->Data() + length);

        // Within a wave a group is given twice only once its code's
        // candidates are all taken.
        Ref<Hashtable> used = New<Hashtable>();
        // Runs parallel to list: each j pushes exactly one group, so groups[j] belongs to list[j].
        Ref<KeltoScriptArray> groups = New<KeltoScriptArray>();
        for (int32_t j = 0; j < length; ++j)
        {
            // Each planned code needs at least one group in groupsByCode, because the fallback
            // below takes candidates[0].
            Ref<Array<int32_t>> candidates =
                KeltoScriptArray::From(groupsByCode->get_Item(list->get_Item(j).Get()).Get())->ToIntArray();
            candidates = GuiUtil::ShuffleInts(candidates);
            bool placed = false;
            for (int32_t c = 0; c < candidates->Length() && !placed; ++c)
            {
                // The used table is shared by all codes of the wave, so a group taken for one code
                // is also closed to another.
                if (used->ContainsKey(BoxValue(candidates[c]).Get()))
                    continue;
                groups->Push(BoxValue(candidates[c]).Get());
                used->set_Item(BoxValue(candidates[c]).Get(), BoxValue(candidates[c]).Get());
                placed = true;
            }
            if (!placed)
            {
                // With candidates 4 and 6 and three enemies of that code, two get 4 and 6 and the
                // third repeats whichever the shuffle put first.
                groups->Push(BoxValue(candidates[0]).Get());
                LogInDevelopment(System::String::Concat("BattleController: spawn group used twice in wave "_s,
                                                        BoxValue(w).Get()));
            }
        }
        LogInDevelopment(System::String::Concat(BoxValue(w).Get(), " groups "_s, groups));
        // Maps 0 to length - 1, in order of time, to an entry of time, code and group, in that
        // order.
        Ref<Hashtable> schedule = New<Hashtable>();
        for (int32_t j = 0; j < length; ++j)
        {
            Ref<KeltoScriptArray> entry = New<KeltoScriptArray>();
            entry->Push(BoxValue(times[j]).Get());
            entry->Push(list->get_Item(j).Get());
            entry->Push(groups->get_Item(j).Get());
            schedule->set_Item(BoxValue(j).Get(), entry.Get());
        }
        waveSchedules->set_Item(BoxValue(w).Get(), schedule.Get());
    }
}

// Loads the stage list numbered stageInRun and replaces the tables of the stage before, so that
// none of its codes or kind flags count against the new limits.
void BattleController::StartNextStage()
{
    stageRecord = GameData::GetStageList(stageInRun);
    LogInDevelopment(System::String::Concat("BattleController: stage of the run "_s, BoxValue(stageInRun).Get()));
    codeLimits = New<Hashtable>();
    waveCodes = New<Hashtable>();
    waveSchedules = New<Hashtable>();
    // The number of slots comes from the same column that WaveAccepts uses as the limit for summed
    // weights.
    waveEnemies = Array<GameObject>::New(stageRecord[Statics().COL_WAVE_CAPACITY]);
    // waveSpawnInfo stays: its templates serve the following stages too.
    waveKindFlags = New<Hashtable>();
    SpawnWave();
    // The final list starts at its first wave, the others near their end: 10 waves with
    // wavesPerPassStage at 3 start at index 7, leaving waves 7, 8 and 9.
    if (stageInRun == GameState::Statics().stagesPerChapter)
        waveIndex = 0;
    else
        waveIndex = stageRecord[Statics().COL_WAVE_COUNT] - wavesPerPassStage;
    // Raised last, because SpawnWave and the test above still need the number of the stage just
    // loaded.
    stageInRun = stageInRun + 1;
}

// Each copy draws its own wave order, so copies tend to spread out; a copy that fits nowhere is
// dropped without stopping the others.
void BattleController::AssignEnemyCopies(int32_t code, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        AssignEnemyToWave(code);
}

// Tries each wave once in random order and takes the first that accepts the code, which keeps
// early waves from filling up first.
void BattleController::AssignEnemyToWave(int32_t code)
{
    const int32_t waveCount = stageRecord[Statics().COL_WAVE_COUNT];
    Ref<Array<int32_t>> order = Array<int32_t>::New(waveCount);
    for (int32_t w = 0; w < waveCount; ++w)
        order[w] = w;
    order = GuiUtil::ShuffleInts(order);
    for (int32_t i = 0; i < stageRecord[Statics().COL_WAVE_COUNT]; ++i)
    {
        const int32_t wave = order[i];
        // ReserveSpawnKind marks the kind, so it is asked only of a wave
        // that has room for the code.
        if (WaveAccepts(wave, code) && ReserveSpawnKind(wave, code))
        {
            CodesOf(waveCodes, wave)->Push(BoxValue(code).Get());
            return;
        }
    }
    LogInDevelopment(System::String::Concat("BattleController: enemy "_s, BoxValue(code).Get(), " found no wave"_s));
}

// Changes nothing, so it may be asked about any planned wave. The class rule, the room and the
// copies of the code must all allow it.
bool BattleController::WaveAccepts(int32_t wave, int32_t code)
{
    const GameData::StaticFields& data = GameData::Statics();
    Ref<Array<int32_t>> record = GameData::GetRecordByCode(code);
    if (!PlayingFinalRunStage(stageInRun) && HeldBack(record[data.colClass], wave, stageRecord[Statics().COL_WAVE_COUNT]))
        return false;
    Ref<KeltoScriptArray> list = CodesOf(waveCodes, wave);
    Ref<Array<int32_t>> limits = IntsOf(codeLimits, code);
    // Both sums are taken afresh from the list. With a capacity of 10 and listed weights 4 and 3,
    // a code of weight 3 just fits and one of weight 4 is refused.
    int32_t size = 0;
    int32_t copies = 0;
    for (int32_t i = 0; i < list->get_length(); ++i)
    {
        const int32_t listed = System::Convert::ToInt32(list->get_Item(i).Get());
        size += GameData::GetRecordByCode(listed)[data.colWeight];
        if (listed == code)
            ++copies;
    }
    if (stageRecord[Statics().COL_WAVE_CAPACITY] < size + record[data.colWeight])
        return false;
    // A limit of 0 means any number of copies.
    return limits[1] == 0 || copies < limits[1];
}

// True means the kind is now marked for the wave, so the caller must go on to push the code. A
// refusal leaves the flags as they were.
bool BattleController::ReserveSpawnKind(int32_t wave, int32_t code)
{
    const int32_t kind = GameData::GetRecordByCode(code)[GameData::Statics().colPrefab];
    Ref<Array<int32_t>> flags = IntsOf(waveKindFlags, wave);
    if (flags[kind] == 1)
        return true;
    // Only a new kind meets this limit: with a limit of 2 and two kinds marked, a third is refused
    // while more enemies of those two still pass.
    if (CountSpawnKinds(wave) >= stageRecord[Statics().COL_KIND_LIMIT])
    {
        LogInDevelopment(System::String::Concat("BattleController: wave "_s, BoxValue(wave).Get(), " holds its "_s) +
                         System::String::Concat(BoxValue(stageRecord[Statics().COL_KIND_LIMIT]).Get(), " kinds"_s));
        return false;
    }
    flags[kind] = 1;
    return true;
}

// Counts distinct kinds, not enemies: five enemies sharing one prefab count as 1.
int32_t BattleController::CountSpawnKinds(int32_t wave)
{
    Ref<Array<int32_t>> flags = IntsOf(waveKindFlags, wave);
    int32_t count = 0;
    for (int32_t i = 0; i < flags->Length(); ++i)
        if (flags[i] == 1)
            ++count;
    return count;
}

// Swaps in place, so the pool keeps the same codes. With index 1 and from 5, an eligible code at 6
// trades places with the one at 1, which then waits in the reserve for AssignEnemyToWave to find
// it a later wave.
Ref<Array<int32_t>> BattleController::PlaceEligibleCode(Ref<Array<int32_t>> codes, int32_t index, int32_t from)
{
    const int32_t waveCount = stageRecord[Statics().COL_WAVE_COUNT];
    for (int32_t a = from; a < codes->Length(); ++a)
    {
        const int32_t enemyClass = GameData::GetRecordByCode(codes[a])[GameData::Statics().colClass];
        if (HeldBack(enemyClass, index, waveCount))
            continue;
        const int32_t swapped = codes[index];
        codes[index] = codes[a];
        codes[a] = swapped;
        return codes;
    }
    LogInDevelopment(System::String::Concat("BattleController: no enemy may stand in wave "_s, BoxValue(index).Get()));
    return codes;
}
} // namespace Game
