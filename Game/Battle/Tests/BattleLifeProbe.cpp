/*
 * Follows a running battle and logs what changed since the last frame, each line stamped with the
 * frame number. Its object survives scene loads; Awake and every later load put the configured
 * parameters and stage list into the game data. Update compares the released enemies with parallel
 * arrays that share one slot index, and passes those already known to FinishWhenDue, which can
 * kill them through their own damage handling. Within a frame the order is fixed: drops, enemies
 * gone, enemies out or changed, life, battle over, stage screen. Without a battle controller on
 * the player only drops are logged.
 */
#include "Game/Battle/Tests/BattleLifeProbe.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/ExpiringPickup.h"
#include "Game/Enemies/EnemyKindA.h"
#include "Game/Enemies/EnemyKindB.h"
#include "Game/Enemies/EnemyKindC.h"
#include "Game/Enemies/EnemyKindD.h"
#include "Game/Enemies/EnemyKindE.h"
#include "Game/Enemies/EnemyKindF.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/StringConcat.h"

#include <cmath>

namespace Game::Tests
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;

namespace
{
// Enemy slots are freed and used again, but drop entries are kept, so from the 65th drop on no
// more drops are logged.
constexpr int32_t kMaxWatched = 64;

// The kind's state, or -1 when kind is not a T.
template<typename T>
bool StateOf(const Ref<EnemyBase>& kind, int32_t& state)
{
    // For another type state is left as it was; the -1 comes from KindName, which sets it before
    // the first try.
    Ref<T> typed = As<T>(kind);
    if (typed)
        state = typed->state;
    return static_cast<bool>(typed);
}

// The kind's class name and its state (-1 for a kind without one).
Ref<System::String> KindName(const Ref<EnemyBase>& kind, int32_t& state)
{
    state = -1;
    if (StateOf<EnemyKindA>(kind, state))
        return "EnemyKindA"_s;
    if (StateOf<EnemyKindB>(kind, state))
        return "EnemyKindB"_s;
    if (StateOf<EnemyKindC>(kind, state))
        return "EnemyKindC"_s;
    if (StateOf<EnemyKindD>(kind, state))
        return "EnemyKindD"_s;
    if (StateOf<EnemyKindE>(kind, state))
        return "EnemyKindE"_s;
    if (StateOf<EnemyKindF>(kind, state))
        return "EnemyKindF"_s;
    return "EnemyBase"_s;
}

// "BattleLifeProbe: <frame> ".
Ref<System::String> Prefix() { return "BattleLifeProbe: "_s + KeltoEngine::Time::get_frameCount() + " "_s; }

// Halves go away from zero: 1.5 becomes 2 and -1.5 becomes -2.
Ref<System::String> Rounded(float value) { return ""_s + static_cast<int32_t>(std::lround(value)); }
} // namespace

void BattleLifeProbe::Awake()
{
    Object::DontDestroyOnLoad(get_gameObject());
    watched = Array<GameObject>::New(kMaxWatched);
    watchedNames = Array<System::String>::New(kMaxWatched);
    watchedStates = Array<int32_t>::New(kMaxWatched);
    watchedShot = Array<bool>::New(kMaxWatched);
    PlaceStageList();
}

void BattleLifeProbe::OnLevelWasLoaded(int32_t)
{
    Debug::Log(Prefix() + "stage "_s + GameState::Statics().currentStage + " loaded"_s);
    // Lets the new scene log its own battle end and stage screen. The enemy slots are left alone,
    // so enemies destroyed with the old scene are still reported as gone, and lastLife stays too,
    // so an unchanged life text is not logged again.
    screenLogged = false;
    overLogged = false;
    PlaceStageList();
    // The points woke matching the scene's lists.
    if (Ref<SpawnPoint> point = As<SpawnPoint>(Object::FindObjectOfType(TypeObjectOf<SpawnPoint>())))
        if (stageList && stageList->Length() > 0)
            point->UpdateWaypoints();
}

void BattleLifeProbe::PlaceStageList()
{
    GameData::StaticFields& data = GameData::Statics();
    // Entries come in fours, three indices and a value: 4, 1, 2, 0.5 writes 0.5 to element 2 of
    // the float array at [4][1][0]. An incomplete group at the end is ignored, and a null array
    // skips the loop. This runs before the stage list check, so overrides work without a list.
    for (int32_t i = 0; parameterOverrides && i + 3 < parameterOverrides->Length(); i += 4)
    {
        const auto at = [&](int32_t k) { return static_cast<int32_t>(parameterOverrides[i + k]); };
        Cast<Array<float>>(data.enemyBehaviourParams[at(0)][at(1)][0])[at(2)] = parameterOverrides[i + 3];
    }
    if (!stageList || stageList->Length() == 0)
        return;
    GameState::StaticFields& game = GameState::Statics();
    Ref<Array<System::Object>> list = Array<System::Object>::New(stageList->Length());
    for (int32_t i = 0; i < stageList->Length(); ++i)
        list[i] = BoxValue(stageList[i]);
    const int32_t chapter = game.chapterByMode[game.currentMode];
    // The slot depends on the current stage, hence the new call after each load. Both slots share
    // one array, so a change through one shows in the other.
    data.stageLists[chapter][game.currentStage] = list;
    data.stageLists[chapter][game.stagesPerChapter] = list;
}

// A slot is in use while it has a name; a freed one keeps its old object reference, so the name is
// tested first.
int32_t BattleLifeProbe::SlotOf(const Ref<GameObject>& enemy)
{
    for (int32_t i = 0; i < kMaxWatched; ++i)
        if (watchedNames[i] && watched[i] == enemy)
            return i;
    return -1;
}

void BattleLifeProbe::FinishWhenDue(int32_t slot, const Ref<EnemyBase>& kind, const Ref<System::String>& kindName)
{
    int32_t due = -1;
    for (int32_t i = 0; finishKinds && finishStates && i < finishKinds->Length() && i < finishStates->Length(); ++i)
        if (kindName == finishKinds[i])
            due = finishStates[i];
    // A kind that is not listed keeps due at -1 and is never finished. The test is for reaching
    // the state, not equalling it, because states are sampled once a frame and one may be passed
    // between samples.
    if (due < 0 || watchedShot[slot] || watchedStates[slot] < due)
        return;
    Ref<EffectAttachment> health = kind->GetComponent<EffectAttachment>();
    if (!health || health->GetHealth() < 0.0f)
        return;
    // Set before the hit, so each watched enemy gets a single attempt even if the hit is refused.
    // The damage is the remaining health plus 1, for example 21 for 20.
    watchedShot[slot] = true;
    // As the shot's hit processing reports a direct, unprotected hit.
    if (health->TakeDamage(true, true, false, false, health->GetHealth() + 1.0f))
        Debug::Log(Prefix() + watchedNames[slot] + " shot"_s);
}

void BattleLifeProbe::LogNewDrops()
{
    if (!seenDrops)
        seenDrops = Array<KeltoEngine::Object>::New(kMaxWatched);
    Ref<Array<KeltoEngine::Object>> drops = Object::FindObjectsOfType(TypeObjectOf<ExpiringPickup>());
    for (Ref<KeltoEngine::Object> found : *drops)
    {
        Ref<ExpiringPickup> drop = Cast<ExpiringPickup>(found);
        bool seen = false;
        for (int32_t i = 0; i < dropsSeen && i < kMaxWatched && !seen; ++i)
            seen = seenDrops[i] == found;
        if (seen || dropsSeen == kMaxWatched)
            continue;
        seenDrops[dropsSeen++] = found;
        const KeltoEngine::Vector3 at = drop->get_transform()->get_position();
        Debug::Log(Prefix() + "drop "_s + drop->get_gameObject()->get_name() + " at "_s + Rounded(at.x) + ", "_s +
                   Rounded(at.z));
    }
}

void BattleLifeProbe::Update()
{
    LogNewDrops();
    Ref<GameObject> player = GameObject::FindWithTag("Player"_s);
    Ref<BattleController> battle = player ? player->GetComponent<BattleController>() : nullptr;
    if (!battle)
        return;
    // Enemies that went since the last frame.
    for (int32_t i = 0; i < kMaxWatched; ++i)
    {
        // A name whose object no longer tests true means the enemy was destroyed; one merely
        // deactivated keeps its slot. Running this before the release loop frees slots for enemies
        // that come out in the same frame.
        if (!watchedNames[i] || watched[i])
            continue;
        Debug::Log(Prefix() + watchedNames[i] + " gone"_s);
        watchedNames[i] = nullptr;
    }
    for (int32_t i = 0; battle->waveEnemies && i < battle->spawnCursor && i < battle->waveEnemies->Length(); ++i)
    {
        Ref<GameObject> enemy = battle->waveEnemies[i];
        if (!enemy || !enemy->get_activeSelf())
            continue;
        Ref<EnemyBase> kind = enemy->GetComponent<EnemyBase>();
        if (!kind)
            continue;
        int32_t state = -1;
        Ref<System::String> kindName = KindName(kind, state);
        Ref<System::String> name = kindName + " "_s + kind->enemyCode;
        int32_t slot = SlotOf(enemy);
        // First sight logs only the position and stores the state silently, so a state line
        // appears from the first change on, and FinishWhenDue acts a frame later at the earliest.
        if (slot < 0)
        {
            for (slot = 0; slot < kMaxWatched && watchedNames[slot]; ++slot)
            {
            }
            // With no free slot the enemy stays unknown and is tried again next frame.
            if (slot == kMaxWatched)
                continue;
            watched[slot] = enemy;
            watchedNames[slot] = name;
            watchedStates[slot] = state;
            watchedShot[slot] = false;
            const KeltoEngine::Vector3 at = enemy->get_transform()->get_position();
            Debug::Log(Prefix() + name + " out at "_s + Rounded(at.x) + ", "_s + Rounded(at.z));
            continue;
        }
        if (watchedStates[slot] != state)
        {
            watchedStates[slot] = state;
            Debug::Log(Prefix() + name + " state "_s + state);
        }
        FinishWhenDue(slot, kind, kindName);
    }
    if (battle->lifeText)
    {
        Ref<System::String> life = battle->lifeText->get_text();
        if (!(life == lastLife))
        {
            lastLife = life;
            Debug::Log(Prefix() + "life "_s + life);
        }
    }
    if (battle->battleOver && !overLogged)
    {
        overLogged = true;
        Debug::Log(Prefix() + "battle over, result "_s + battle->battleResult);
    }
    Ref<GameObject> root = GameObject::Find(System::String::New(ResultScreen::kScreenRootName));
    // The record is read once, in the first frame the screen's root is found, so it must be
    // settled by then.
    if (root && !screenLogged)
    {
        screenLogged = true;
        const GameState::StaticFields& game = GameState::Statics();
        const Ref<Array<int32_t>> record = game.stageRecords[game.currentMode][game.chapterByMode[game.currentMode]][game.currentStage];
        Debug::Log(Prefix() + "stage screen shown, stage record "_s + record[0] + " "_s + record[1] + " "_s + record[2]);
    }
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::BattleLifeProbe, "Assembly-CSharp", "Game.Tests", "BattleLifeProbe") {}
