/*
 * Builds the scene the impact tests run in and the recording classes whose notes they check. SetUp
 * registers the tags and layers, then wires a fresh battle, the mark prefab and the effect prefabs
 * into impacts. A test stands boxes up with NewSurface, gets a real hit on one from CastAt, and
 * afterwards reads the three logs and TakeEffects. The logs outlive a single test, so SetUp has to
 * empty them.
 */
#include "Game/Battle/Hits/Tests/ImpactTestFixture.h"

#include "Game/Battle/Hits/ImpactCapList.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Physics.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/List.h"

#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Particles/Legacy/LegacyParticlesClassList.h"
#include "Runtime/Scripting/ParticlesBindings/ParticlesBindings.h"

// The shot effects fire legacy emitters: this program's engine has them.
namespace SceneBehavioursTest
{
void MoreSceneClasses() { RegisterLegacyParticlesClasses(); }
void MoreSceneSetUp() { RegisterParticlesInternalCalls(); }
} // namespace SceneBehavioursTest

namespace ImpactFixture
{
using namespace KeltoEngine;

std::vector<std::string>& Marks()
{
    // Built on first use and kept for the program's whole run; callers get the one shared list by
    // reference.
    static std::vector<std::string> s_Marks;
    return s_Marks;
}

std::vector<std::string>& Shots()
{
    static std::vector<std::string> s_Shots;
    return s_Shots;
}

std::vector<std::string>& Sounds()
{
    static std::vector<std::string> s_Sounds;
    return s_Sounds;
}

// Empty on purpose: the base player's own Awake and Start don't run on the effect clones.
void RecordingClips::Awake() {}
void RecordingClips::Start() {}
void RecordingClips::SetSilent(bool flag)
{
    Sounds().push_back(get_gameObject()->get_name()->ToUtf8() + (flag ? " silent" : " loud"));
}
void RecordingClips::SelectLastClip() { Sounds().push_back(get_gameObject()->get_name()->ToUtf8() + " last clip"); }

void RecordingMark::Place()
{
    // Reads the kind and surface already set on the mark, so both must be set before Place, and
    // surface must not be null.
    Marks().push_back("kind " + std::to_string(kind) + " on " + surface->get_name()->ToUtf8());
}

void RecordingReceiver::OnHit() { Shots().push_back("shot " + get_gameObject()->get_name()->ToUtf8()); }

void QuietImpacts::Start() {}

namespace
{
// After the hits fixture's four.
const char* const kSurfaceTagNames[] = {"Wood", "Metal", "Stone", "Water", "Sand", "Glass", "Brick", "Dirt"};
} // namespace

void ImpactTest::SetUp()
{
    HitsTest::SetUp();
    // The ids run from kFirstProjectTag + 100 for Wood to + 107 for Dirt.
    for (int32_t i = 0; i < int32_t(std::size(kSurfaceTagNames)); ++i)
        RegisterTag(kFirstProjectTag + 100 + i, kSurfaceTagNames[i]);
    // Looked up by class name: added once by type, as the player's data
    // has a script for every class.
    Ref<GameObject> scripts = NewObject("Scripts", Vector3(0, -100, 0), {});
    // Switched off before the scripts go on, so that adding them doesn't start them.
    scripts->SetActive(false);
    scripts->AddComponent<Game::ProceduralMark>();
    scripts->AddComponent<Game::RandomClipPlayer>();
    KeltoEngine::Object::DestroyImmediate(scripts);
    RegisterLayer(kShotThroughLayer, "ShotThrough");
    RegisterLayer(kSolidLayer, "Solid");
    RegisterLayer(kCoverLayer, "Cover");
    RegisterLayer(kSplashLayer, "Splash");
    Marks().clear();
    Shots().clear();
    Sounds().clear();
    // TakeEffects reads the list by position, so a test should stay below this capacity: an entry
    // dropped from the front would shift the later ones.
    Game::ImpactCapList::SetCapacity(100);
    m_EffectsSeen = 0;

    battle = NewPlayerWithBattle();
    impacts = battle->get_gameObject()->AddComponent<QuietImpacts>();
    impacts->battleController = battle;
    markPrefab = NewObject("Mark", Vector3(0, -100, 0), {});
    markPrefab->AddComponent<RecordingMark>();
    MakePrefab(markPrefab);
    impacts->markPrefab = markPrefab;
    impacts->markDelay = -1;
    // Counts from 1 to match the names and the surfaceEffect fields; slot 0 of m_Effects stays
    // null.
    for (int32_t n = 1; n <= 9; ++n)
    {
        m_Effects[n] = NewObject(("Effect " + std::to_string(n)).c_str(), Vector3(0, -100, 0), {});
        // Added before the object becomes a prefab, so that its clones carry the recorder too.
        m_Effects[n]->AddComponent<RecordingClips>();
        MakePrefab(m_Effects[n]);
        EffectField(n) = m_Effects[n];
    }
}

// Returns the field itself, so a test can replace or clear it. n must be 1 to 9, as entry 0 is a
// null pointer.
Ref<GameObject>& ImpactTest::EffectField(int32_t n)
{
    Ref<GameObject>* fields[] = {nullptr,
                                 &impacts->surfaceEffect1,
                                 &impacts->surfaceEffect2,
                                 &impacts->surfaceEffect3,
                                 &impacts->surfaceEffect4,
                                 &impacts->surfaceEffect5,
                                 &impacts->surfaceEffect6,
                                 &impacts->surfaceEffect7,
                                 &impacts->surfaceEffect8,
                                 &impacts->surfaceEffect9};
    return *fields[n];
}

Ref<GameObject> ImpactTest::NewSurface(int32_t lane, const char* name, int32_t layer, const char* tag)
{
    // Lanes are 3 apart and boxes 1 wide: lane 2 spans x 5.5 to 6.5, out of reach of lane 1's ray
    // at x 3.
    Ref<GameObject> box = NewBox(name, Vector3(3.0f * float(lane), 0, 5), Vector3(1, 1, 1));
    box->set_layer(layer);
    if (tag)
        SetTag(box, tag);
    return box;
}

KeltoEngine::RaycastHit ImpactTest::CastAt(int32_t lane, float distance)
{
    KeltoEngine::RaycastHit hit;
    // With distance 2 the ray starts at z 2.5 and meets the face at 4.5. The result isn't checked,
    // so a miss returns the hit as it was constructed.
    Physics::Raycast(Vector3(3.0f * float(lane), 0, 4.5f - distance), Vector3(0, 0, 1), hit, 100);
    return hit;
}

std::vector<std::string> ImpactTest::TakeEffects()
{
    std::vector<std::string> names;
    Ref<Game::CappedObjects::ObjectList> items = Game::ImpactCapList::Statics().instance->items;
    // The member index carries over between calls: after three effects were taken, a fourth comes
    // back alone next time.
    for (; m_EffectsSeen < items->get_Count(); ++m_EffectsSeen)
        names.push_back(items->get_Item(m_EffectsSeen)->get_name()->ToUtf8());
    return names;
}
} // namespace ImpactFixture

KELTO_REGISTER_CLASS(ImpactFixture::RecordingClips, "Assembly-CSharp", "Game.Tests", "RecordingClips") {}
KELTO_REGISTER_CLASS(ImpactFixture::RecordingMark, "Assembly-CSharp", "Game.Tests", "RecordingMark") {}
KELTO_REGISTER_CLASS(ImpactFixture::RecordingReceiver, "Assembly-CSharp", "Game.Tests", "RecordingReceiver") {}
KELTO_REGISTER_CLASS(ImpactFixture::QuietImpacts, "Assembly-CSharp", "Game.Tests", "QuietImpacts") {}
