/*
 * Swaps engine calls for recorders and gives the effect script tests their base fixture.
 * MoreSceneSetUp binds the script-visible calls to plain functions; when a script draws a line or
 * icon, plays a one-shot or requests a movie, the call ends up in a file-level vector, and the
 * matching Take method hands that out and empties it. Clip lengths go the other way: NewClip
 * stores them and scripts read them back. SetUp clears all of this state and saves the game
 * settings, and TearDown puts the settings back, so tests stay independent as long as both run.
 */
#include "Game/Effects/Tests/EffectsTestFixture.h"

#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Rendering/Material.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/View.h"

#include "Runtime/Audio/AudioClassList.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/PlatformServices/FullScreenMovie.h"
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Particles/Legacy/LegacyParticlesClassList.h"
#include "Runtime/Scripting/AudioBindings/AudioBindings.h"
#include "Runtime/Scripting/ParticlesBindings/ParticlesBindings.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <map>
#include <memory>

namespace EffectsTest
{
void RecordingBattle::Awake() {}
void RecordingBattle::Start() {}
void RecordingBattle::Update() {}
// The base version is not called, so a script under test reaches the counter and none of the real
// controller's tutorial logic.
void RecordingBattle::FinishTutorial() { finishCalls = finishCalls + 1; }
void RecordingBattle::AdvanceTutorialStep() { advanceCalls = advanceCalls + 1; }
} // namespace EffectsTest

KELTO_REGISTER_CLASS(::EffectsTest::RecordingBattle, "Assembly-CSharp", "Game.Tests", "RecordingBattle") {}

namespace
{
using namespace Aotrun;

// SetUp binds this number to the tag name and TagAsPlayer writes the number to the native object,
// so both have to use the same constant.
constexpr int32_t kPlayerTag = 20;

// The recorders are registered by address as plain functions and get no fixture pointer, so their
// records live at file level. SetUp empties them, or one test's calls would show up in the next.
std::vector<EffectsTest::DrawnLine> s_Lines;
std::vector<EffectsTest::OneShot> s_OneShots;
std::map<int32_t, float> s_ClipLengths; // clip instance ID -> seconds
std::vector<EffectsTest::DrawnIcon> s_Icons;
std::vector<EffectsTest::MovieRequest> s_Movies;

// What was recorded, leaving the record empty.
template<class T>
std::vector<T> Taken(std::vector<T>& recorded)
{
    // Swapping with a fresh vector moves the contents out without copying elements. A second take
    // with no calls in between returns an empty vector.
    std::vector<T> taken;
    taken.swap(recorded);
    return taken;
}

KeltoEngine::Vector3 FromEngine(const Vector3f& v) { return KeltoEngine::Vector3(v.x, v.y, v.z); }

std::string NameOf(System::Object* object)
{
    // The cast is unchecked, so callers may pass only engine objects or null.
    return object ? static_cast<KeltoEngine::Object*>(object)->get_name()->ToUtf8() : std::string("null");
}

void RecordLine(const Vector3f* start, const Vector3f* end, const ColorRGBA* color, float, bool)
{
    // The values are copied out during the call, so a record does not depend on the script's
    // variables afterwards. The two unnamed parameters fill the signature's Single and Boolean and
    // are not recorded.
    s_Lines.push_back({FromEngine(*start), FromEngine(*end), color->r, color->g, color->b, color->a});
}

void RecordOneShot(System::Object* source, System::Object* clip, float volumeScale)
{
    // Both names are resolved now, so the record stays readable after the source or the clip is
    // destroyed.
    s_OneShots.push_back({NameOf(source), NameOf(clip), volumeScale, KeltoEngine::Time::get_time()});
}

void RecordIcon(const Vector3f* at, System::String* name, bool allowScaling)
{
    s_Icons.push_back({FromEngine(*at), name ? name->ToUtf8() : std::string("null"), allowScaling});
}

// The platform's movie player, as far as a request reaches it: where it
// plays from and how it is set up. It has no view, so the movie ends at once.
class RecordingMoviePlayer : public MoviePlayer
{
public:
    // Configure is not given the source, so the location is kept here until the request is
    // recorded.
    explicit RecordingMoviePlayer(const MovieSource& source) : m_Location(source.location) {}
    void Configure(const float color[4], MovieControlStyle style, int32_t scalingMode) override
    {
        // The record is made on configuration, not in Play: a player that is created but never
        // configured leaves no trace.
        s_Movies.push_back({m_Location, color[0], color[1], color[2], color[3], static_cast<int32_t>(style), scalingMode});
    }
    void Play() override {}
    void Stop() override {}
    std::shared_ptr<ShellKit::View> GetView() override { return nullptr; }

private:
    std::string m_Location;
};

std::unique_ptr<MoviePlayer> MakeRecordingMoviePlayer(const MovieSource& source)
{
    return std::make_unique<RecordingMoviePlayer>(source);
}

float ClipLength(System::Object* clip)
{
    const auto found = s_ClipLengths.find(static_cast<KeltoEngine::Object*>(clip)->GetInstanceID());
    // A clip that did not come from NewClip in this test has no entry and reads as 0 seconds long.
    return found == s_ClipLengths.end() ? 0.0f : found->second;
}
} // namespace

namespace SceneBehavioursTest
{
void MoreSceneClasses()
{
    RegisterAudioClasses();
    RegisterLegacyParticlesClasses();
}

void MoreSceneSetUp()
{
    RegisterAudioInternalCalls();
    RegisterParticlesInternalCalls();
    Aotrun::AddInternalCall("KeltoEngine.Debug::INTERNAL_CALL_DrawLine(KeltoEngine.Vector3&,KeltoEngine.Vector3&,"
                            "KeltoEngine.Color&,System.Single,System.Boolean)",
                            &RecordLine);
    // The signature text has to match the script declaration, and the function must take the same
    // parameters in the same order. For an instance method the object itself comes first, which is
    // why RecordOneShot starts with the source and ClipLength with the clip.
    Aotrun::AddInternalCall("KeltoEngine.AudioSource::PlayOneShot(KeltoEngine.AudioClip,System.Single)", &RecordOneShot);
    Aotrun::AddInternalCall("KeltoEngine.AudioClip::get_length()", &ClipLength);
    Aotrun::AddInternalCall("KeltoEngine.Gizmos::INTERNAL_CALL_DrawIcon(KeltoEngine.Vector3&,System.String,System.Boolean)",
                            &RecordIcon);
    // Movies go through the engine's binding to the platform's full-screen
    // movie, which asks the recording player.
    Register_KeltoEngine_iPhoneUtils_INTERNAL_CALL_PlayMovie();
    SetMoviePlayerFactory(&MakeRecordingMoviePlayer);
}
} // namespace SceneBehavioursTest

namespace EffectsTest
{
void EffectsTest::SetUp()
{
    SceneBehavioursTest::SetUp();
    // The engine here may run without tag registries: the scripts' tags
    // made for the test.
    m_OwnTags = StringToTag("Untagged") == -1;
    if (m_OwnTags)
    {
        CreateTagAndLayerRegistries();
        RegisterTag(0, "Untagged");
        RegisterTag(5, "MainCamera");
    }
    // Outside the branch, because the player tag is needed whether the registries were there
    // already or were made above.
    RegisterTag(kPlayerTag, "Player");
    s_Lines.clear();
    s_OneShots.clear();
    s_ClipLengths.clear();
    s_Icons.clear();
    s_Movies.clear();
    ShellKit::RunLoop::Main().Reset();
    // Keeping the reference is enough: SetQuality installs a new array and leaves this one
    // untouched, so TearDown only has to put it back.
    m_Settings = Game::GameState::Statics().settings;
}

void EffectsTest::TearDown()
{
    StopFullScreenMovie();
    if (HasFailure())
        std::printf("%s\n", Log().Text().c_str());
    Game::GameState::Statics().settings = Cast<Array<int32_t>>(m_Settings);
    // Drops the managed reference before the base fixture is torn down, so that the member does
    // not hold it any longer than that.
    m_Settings = nullptr;
    SceneBehavioursTest::TearDown();
    if (m_OwnTags)
        DestroyTagAndLayerRegistries();
}

Ref<KeltoEngine::AudioClip> EffectsTest::NewClip(const char* name, float seconds)
{
    // The clip is built as a bare native object and given no sound data. Its length exists only in
    // the map, keyed by instance ID, where ClipLength looks it up.
    auto* clip = static_cast<::AudioClip*>(Object::Produce(::AudioClip::kClassID, 0, kMemBaseObject, kRegisterNow));
    clip->ResetToDefaults();
    clip->SetName(name);
    s_ClipLengths[clip->GetInstanceID()] = seconds;
    return Wrap<KeltoEngine::AudioClip>(clip);
}

std::vector<DrawnLine> EffectsTest::TakeLines() { return Taken(s_Lines); }

std::vector<OneShot> EffectsTest::TakeOneShots() { return Taken(s_OneShots); }

std::vector<DrawnIcon> EffectsTest::TakeIcons() { return Taken(s_Icons); }

std::vector<MovieRequest> EffectsTest::TakeMovies()
{
    // The platform starts its player on the run loop's next pass.
    ShellKit::RunLoop::Main().RunOnce(0);
    return Taken(s_Movies);
}

void EffectsTest::SetQuality(int32_t level)
{
    // Only index 3 is set and the other seven entries stay 0. A second call starts again from a
    // fresh array.
    Ref<Array<int32_t>> settings = Array<int32_t>::New(8);
    settings[3] = level;
    Game::GameState::Statics().settings = settings;
}

Ref<System::Object> EffectsTest::NewCollision(const Ref<KeltoEngine::GameObject>& self,
                                              const Ref<KeltoEngine::GameObject>& other,
                                              const std::vector<KeltoEngine::Vector3>& points)
{
    const auto collider = [](const Ref<KeltoEngine::GameObject>& object) {
        auto* native = static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()));
        return static_cast<::Collider*>(native->QueryComponent<::BoxCollider>());
    };
    // Both objects need a box collider, and self goes in as A, the side that receives the message.
    // An empty list of points gives a collision without contacts.
    CollisionRecord record;
    record.colliderA = collider(self);
    record.colliderB = collider(other);
    for (const KeltoEngine::Vector3& point : points)
        record.contacts.push_back({record.colliderA, record.colliderB, Vector3f(point.x, point.y, point.z), Vector3f(0, 1, 0)});
    return Ref<System::Object>(ConvertCollisionToScript(record));
}

Ref<KeltoEngine::Renderer> EffectsTest::WithMaterial(const Ref<KeltoEngine::GameObject>& object, const char* name)
{
    // The object must already have a renderer, for example from NewObject with "MeshRenderer",
    // since the result is used at once.
    Ref<KeltoEngine::Renderer> renderer = object->GetComponent<KeltoEngine::Renderer>();
    renderer->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial(name)));
    return renderer;
}

void EffectsTest::TagAsPlayer(const Ref<KeltoEngine::GameObject>& object)
{
    static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()))->SetTag(kPlayerTag);
}

void EffectsTest::RunUntil(float at, float dt, std::initializer_list<Ref<KeltoEngine::GameObject>> updated)
{
    // The rest is read from the clock on each pass rather than counted down, so rounding errors do
    // not add up. From 0 to 0.25 with dt 0.1 the frames are 0.1, 0.1 and 0.05. A rest of 1e-6 or
    // less ends the loop, which avoids a sliver of a last frame, and a time already reached runs
    // no frame. dt must be above 0, or the clock would never advance.
    for (float left = at - GameTime(); left > 1e-6f; left = at - GameTime())
        Frame(left < dt ? left : dt, updated);
}

float GameTime() { return KeltoEngine::Time::get_time(); }
} // namespace EffectsTest
