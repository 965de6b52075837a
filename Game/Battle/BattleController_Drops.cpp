// BattleController: the item and money drops a killed enemy leaves, drawn
// by the game data's weights from what the player can use.
#include "Game/Battle/BattleController.h"

#include "Game/Battle/BattleHudTexts.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/ExpiringPickup.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Renderer.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;
using System::String;

namespace
{
namespace Texts = BattleHudTexts;

// The push an item drop's child body gets once, in world axes.
const Vector3 kDropPush = Vector3(0, 1, 0) * 150.0f + Vector3(0, 0, 1) * 50.0f;

// One row per game mode, indexed by drop kind. It is the game data's own array, so callers must
// leave it unchanged.
Ref<Array<int32_t>> DropWeightsRow() { return GameData::Statics().dropWeights[GameState::Statics().currentMode]; }

// kinds[k] entered weight[kinds[k]] times each, then one drawn.
int32_t DrawKind(const Ref<Array<int32_t>>& row, const int32_t* kinds, int32_t count, int32_t total)
{
    // total must be the sum of the listed kinds' weights, or the bag would overflow or keep
    // unfilled places. Kinds 0, 3 and 4 with weights 2, 3 and 1 give 0, 0, 3, 3, 3, 4, so kind 3
    // comes up three times in six.
    Ref<Array<int32_t>> bag = Array<int32_t>::New(total);
    int32_t filled = 0;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t n = 0; n < row[kinds[i]]; ++n)
            bag[filled++] = kinds[i];
    // The upper bound is excluded, so the index stays inside the bag.
    return bag[KeltoEngine::Random::Range(0, total)];
}

// The drop's first object other than its root that carries T, depth
// first; null when none.
template<class T>
Ref<GameObject> FirstDescendantWith(const Ref<GameObject>& drop)
{
    // Every object has a Transform, so asking for those reaches the whole tree. The list holds the
    // root as well, hence the comparison with drop below.
    for (Ref<KeltoEngine::Component> part : *drop->FindComponentsInChildren(TypeObjectOf<KeltoEngine::Transform>()))
    {
        Ref<GameObject> object = part->get_gameObject();
        if (object != drop && object->GetComponent<T>())
            return object;
    }
    return nullptr;
}

// Returns the pickup so that SpawnDropKind can go on to set its amount.
Ref<ExpiringPickup> AttachPickup(const Ref<GameObject>& holder, int32_t kind)
{
    Ref<ExpiringPickup> pickup = holder->AddComponent<ExpiringPickup>();
    pickup->value = kind;
    return pickup;
}

void LogNoHolder(const Ref<GameObject>& drop)
{
    if (Debug::get_isDebugBuild())
        Debug::LogWarning(String::New(Texts::kDropWithoutHolderLog) + drop->get_name());
}

// The kind's prefab cloned one unit above the enemy; null (logged) when the
// prefab is missing, so the kill's other rewards still happen.
Ref<GameObject> CreateDrop(int32_t kind, const Ref<GameObject>& enemy)
{
    Ref<String> name = GameData::Statics().dropPrefabNames[kind];
    Ref<KeltoEngine::Object> prefab = KeltoEngine::Resources::Load(String::New(GameData::kDropPrefabFolder) + name);
    // Null both for a missing prefab and for a clone that is not a GameObject, so one check covers
    // the two cases.
    Ref<GameObject> drop = prefab ? As<GameObject>(KeltoEngine::Object::Instantiate(prefab)) : nullptr;
    if (!drop)
    {
        if (Debug::get_isDebugBuild())
            Debug::LogWarning(String::New(Texts::kMissingDropPrefabLog) + name);
        return nullptr;
    }
    drop->set_name(String::New(Texts::kDropNamePrefix) + name);
    drop->get_transform()->set_position(enemy->get_transform()->get_position() + Vector3(0, 1, 0));
    return drop;
}
} // namespace

void BattleController::SpawnDrop(Ref<GameObject> enemy)
{
    Ref<Array<bool>> needs = stats->GetRestockNeeds();
    Ref<Array<int32_t>> row = DropWeightsRow();
    int32_t kinds[5];
    int32_t count = 0;
    int32_t total = 0;
    for (int32_t kind = 0; kind < 5; ++kind)
    {
        // Kinds 0 to 2 take part when the profile needs them restocked, kinds 3 and 4 in any case.
        // With just kind 1 needed and weights 5, 2, 4, 3, 1, the kinds are 1, 3, 4 and total is 2
        // + 3 + 1 = 6.
        if (kind < 3 && !needs[kind])
            continue;
        kinds[count++] = kind;
        total += row[kind];
    }
    // Nothing drops when the remaining kinds have no weight; this also keeps DrawKind from reading
    // an empty bag.
    if (total <= 0)
        return;
    const int32_t kind = DrawKind(row, kinds, count, total);
    Ref<GameObject> drop = CreateDrop(kind, enemy);
    if (!drop)
        return;
    // A drop drawn by its root takes the pickup there and gets no push. Otherwise the pickup goes
    // to the first child with a Rigidbody.
    if (drop->GetComponent<KeltoEngine::Renderer>())
    {
        AttachPickup(drop, kind);
        return;
    }
    Ref<GameObject> holder = FirstDescendantWith<KeltoEngine::Rigidbody>(drop);
    if (!holder)
    {
        LogNoHolder(drop);
        return;
    }
    AttachPickup(holder, kind);
    // The search asked for a Rigidbody on this very object, so it needs no null check.
    holder->GetComponent<KeltoEngine::Rigidbody>()->AddForce(kDropPush, KeltoEngine::ForceMode::Force);
}

// The caller gives the amount; the kind is drawn here between two neighbouring kinds, whatever the
// player's needs. Weights 3 and 1 pick the first in three of four draws.
void BattleController::SpawnDropKind(Ref<GameObject> enemy, int32_t amount)
{
    Ref<Array<int32_t>> row = DropWeightsRow();
    const int32_t first = GameData::Statics().firstCoinDropKind;
    const int32_t kinds[2] = {first, first + 1};
    const int32_t total = row[kinds[0]] + row[kinds[1]];
    if (total <= 0)
        return;
    const int32_t kind = DrawKind(row, kinds, 2, total);
    Ref<GameObject> drop = CreateDrop(kind, enemy);
    if (!drop)
        return;
    // Looks for a Collider where SpawnDrop looks for a Rigidbody, and no push follows.
    Ref<GameObject> holder =
        drop->GetComponent<KeltoEngine::Renderer>() ? drop : FirstDescendantWith<KeltoEngine::Collider>(drop);
    if (!holder)
    {
        LogNoHolder(drop);
        return;
    }
    // SetKind receives the amount; the drawn kind is already in value.
    AttachPickup(holder, kind)->SetKind(amount);
}
} // namespace Game
