#include "Game/Battle/Hits/Tests/HitsTestFixture.h"

#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/ExplosionDamage.h"
#include "Game/Battle/Hits/HideAndRespawn.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <cstdio>

namespace HitsFixture
{
using namespace KeltoEngine;

std::vector<std::string>& HealthCalls()
{
    // One list for all healths, returned by reference so that tests can clear it between cases.
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

namespace
{
std::string Fixed(float value)
{
    char text[32];
    // Adding 0.0 turns a negative zero into a plain one, so a rim damage of -0 reads "0.00". Text
    // longer than the buffer is cut off.
    std::snprintf(text, sizeof(text), "%.2f", double(value) + 0.0);
    return text;
}
const char* Flag(bool value) { return value ? "true" : "false"; }

Kelto::GameObject* NativeObject(const Ref<GameObject>& object)
{
    return static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()));
}

// A tag's number is kFirstProjectTag plus its place here, so reordering the names renumbers them.
const char* const kTags[] = {"Enemy", "Player", "Anchored", "Special"};
} // namespace

float RecordingHealth::GetHealth() { return health; }
bool RecordingHealth::WasHit() { return wasHit; }

bool RecordingHealth::TakeDamage(bool flagA, bool flagB, bool flagC, bool flagD, float amount)
{
    // Recorded before the health is looked at, so hits on a dead target are listed too.
    HealthCalls().push_back(std::string("hit ") + Flag(flagA) + " " + Flag(flagB) + " " + Flag(flagC) + " " +
                            Flag(flagD) + " " + Fixed(amount));
    if (health <= 0)
        return false;
    // Only the hit that takes health from above 0 to 0 or less returns true: 30 points hit for
    // 71.43 become 0 and report a kill, and a further hit returns false.
    health = health - amount;
    if (health > 0)
        return false;
    health = 0;
    return true;
}

void RecordingHealth::SetHitForce(float value) { HealthCalls().push_back("force " + Fixed(value)); }
void RecordingHealth::SetHitRadius(float value) { HealthCalls().push_back("radius " + Fixed(value)); }
void RecordingHealth::SetHitPoint(Vector3 value) { HealthCalls().push_back("point " + SceneBehavioursTest::Show(value)); }
void RecordingHealth::SetHitKind(int32_t value) { HealthCalls().push_back("kind " + std::to_string(value)); }

std::vector<std::string>& BattleCalls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Left empty so that none of the real controller's start-up or frame work runs in these tests.
void RecordingBattle::Awake() {}
void RecordingBattle::Start() {}
void RecordingBattle::Update() {}
void RecordingBattle::ShowFloatingText(int32_t kind, Ref<GameObject> target, int32_t value)
{
    BattleCalls().push_back("drop " + std::to_string(kind) + " " + target->get_name()->ToUtf8() + " " +
                            std::to_string(value));
}
void RecordingBattle::TakeDamage(float amount) { BattleCalls().push_back("damage " + Fixed(amount)); }
void RecordingBattle::AddBonusCount() { BattleCalls().push_back("bonus"); }

void RecordingEnemy::Start() {}
// Added up, so a second blast on the same enemy shows in the total.
void RecordingEnemy::ApplyBlast(float value) { blasted = blasted + value; }

void HitsTest::SetUp()
{
    BattleTest::SetUp();
    // An unknown "Untagged" means no tag registry exists yet. Only then does the fixture make the
    // registries, and the flag tells TearDown whether they are its own to destroy.
    m_OwnRegistries = StringToTag("Untagged") == -1;
    if (m_OwnRegistries)
    {
        CreateTagAndLayerRegistries();
        RegisterTag(0, "Untagged");
        RegisterTag(5, "MainCamera");
    }
    for (int32_t i = 0; i < int32_t(std::size(kTags)); ++i)
        RegisterTag(kFirstProjectTag + i, kTags[i]);
    RegisterLayer(kTargetLayer, "Enemy");
    RegisterLayer(kDropLayer, "Drop");
    RegisterLayer(kBystanderLayer, "Bystander");
    RegisterLayer(kReactiveLayer, "Reactive");
    HealthCalls().clear();
    BattleCalls().clear();
    // The handle holds the former profile while the static field points to the test's own one, so
    // kills are recorded in the new profile only.
    m_Profile = Handle<Game::PlayerProfile>(Game::GameState::Statics().profile);
    Game::GameState::Statics().profile = New<Game::PlayerProfile>();
}

void HitsTest::TearDown()
{
    Game::GameState::Statics().profile = m_Profile.Get();
    BattleTest::TearDown();
    // After the base teardown, and only if SetUp made them.
    if (m_OwnRegistries)
        DestroyTagAndLayerRegistries();
}

void HitsTest::MakePrefab(const Ref<GameObject>& object)
{
    // The object and its components are marked persistent before it is activated, so activating it
    // does not wake it in the scene, while its clones start out active. Components must be added
    // before this call, as later ones would not be marked.
    Kelto::GameObject* native = NativeObject(object);
    native->SetIsPersistent(true);
    for (int32_t i = 0; i < native->GetComponentCount(); ++i)
        native->GetComponentPtrAtIndex(i)->SetIsPersistent(true);
    object->SetActive(true);
}

Ref<GameObject> HitsTest::NewExplosionPrefab()
{
    Ref<GameObject> prefab = NewObject("Blast", Vector3(0, -100, 0), {});
    // Inactive while the component is added, so the explosion cannot go off before MakePrefab has
    // marked it.
    prefab->SetActive(false);
    prefab->AddComponent<Game::ExplosionDamage>()->layerMask = LayerMask(-1);
    MakePrefab(prefab);
    return prefab;
}

Ref<GameObject> HitsTest::NewProp(const char* name, Vector3 position, const Ref<GameObject>& explosion)
{
    Ref<GameObject> prop = NewBox(name, position, Vector3(1, 1, 1));
    prop->set_layer(kReactiveLayer);
    prop->AddComponent<Game::HideAndRespawn>()->replacementPrefab = explosion;
    return prop;
}

Ref<GameObject> HitsTest::NewTarget(const char* name, Vector3 position, int32_t layer, bool damageable, float health)
{
    Ref<GameObject> target = NewBox(name, position, Vector3(0.2f, 0.2f, 0.2f));
    target->set_layer(layer);
    // The tag alone decides who can be damaged; the recording health is added in either case.
    if (damageable)
        SetTag(target, "Enemy");
    target->AddComponent<RecordingHealth>()->health = health;
    return target;
}

void HitsTest::SetTag(const Ref<GameObject>& object, const char* tag)
{
    NativeObject(object)->SetTag(StringToTag(tag));
}

int32_t HitsTest::CountClones(const Ref<GameObject>& prefab)
{
    // Prefabs from NewExplosionPrefab are all named "Blast", so clones of two of them are counted
    // together.
    const std::string name = prefab->get_name()->ToUtf8() + "(Clone)";
    int32_t count = 0;
    for (Ref<KeltoEngine::Object> found : *KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<GameObject>()))
        count += Cast<GameObject>(found)->get_name()->ToUtf8() == name ? 1 : 0;
    return count;
}

Ref<RecordingBattle> HitsTest::NewPlayerWithBattle()
{
    // 50 below the origin, out of reach of the tests' blasts.
    Ref<GameObject> player = NewObject("Player", Vector3(0, -50, 0), {});
    SetTag(player, "Player");
    return player->AddComponent<RecordingBattle>();
}

Ref<Game::ExpiringPickup> HitsTest::NewDrop(const char* name, Vector3 position, int32_t value, int32_t kind)
{
    Ref<GameObject> drop = NewBox(name, position, Vector3(0.2f, 0.2f, 0.2f));
    drop->set_layer(kDropLayer);
    drop->AddComponent("MeshRenderer"_s);
    Ref<Game::ExpiringPickup> pickup = drop->AddComponent<Game::ExpiringPickup>();
    pickup->value = value;
    pickup->SetKind(kind);
    return pickup;
}

int32_t HitsTest::MultiKillRecord() { return Game::GameState::Statics().profile->battleRecordB; }
} // namespace HitsFixture

KELTO_REGISTER_CLASS(HitsFixture::RecordingHealth, "Assembly-CSharp", "Game.Tests", "RecordingHealth") {}
KELTO_REGISTER_CLASS(HitsFixture::RecordingBattle, "Assembly-CSharp", "Game.Tests", "RecordingBattle") {}
KELTO_REGISTER_CLASS(HitsFixture::RecordingEnemy, "Assembly-CSharp", "Game.Tests", "RecordingEnemy") {}
