/*
 * Drives the game's tweening code through real player-loop frames on a virtual clock and turns
 * what happens into strings that tests compare. A global environment builds the engine once for
 * the process. Before a test, SetUp empties the shared trace, values and counters; the test then
 * steps time with Frame and reads or takes the trace. Probe scripts and probe dispatch rows append
 * to the same trace, so the order between messages, frame passes and applier calls is kept.
 * Replaced dispatch rows, the mixer and the screen size last for one test, and TearDown puts them
 * back.
 */
#include "Game/Tweening/Tests/TweeningTestFixture.h"

#include "Game/GameImage.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Testing/RootObjects.h"
#include "ScriptingApi/Testing/PlayerEngineStartup.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"
#include "Runtime/Renderers/MeshRenderingClassList.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/RenderingClassList.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderClasses.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Text/TextClassList.h"
#include "Runtime/Text/TextComponentsClassList.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/TextureClasses.h"
#include "Runtime/Textures/TextureShaderServices.h"

#include "Runtime/Scripting/AudioBindings/AudioBindings.h"
#include "Runtime/Scripting/AudioBindings/AudioModule.h"
#include "Runtime/Scripting/PhysicsBindings/PhysicsBindings.h"
#include "Runtime/Scripting/RenderingBindings/RenderingBindings.h"

#include "Runtime/Audio/AudioClassList.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"

#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"

#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Physics/PhysicsClassList.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/Meshes/MeshesClassList.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Time/VirtualClock.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace TweeningTest
{
namespace
{
std::vector<std::string> s_Trace;
// The argument objects behind the OnValue entries in the trace, kept so that a test can check type
// and exact value and not just the printed text.
Aotrun::GcVector<Ref<System::Object>> s_Values;
int s_OneShotPlays = 0;
// Game time at the end of SetUp's warm-up frames. Recorded times are relative to it, so they do
// not depend on the tests that ran before.
float s_TimeBase = 0;

std::string NameOf(KeltoEngine::Component& component) { return component.get_gameObject()->get_name()->ToUtf8(); }

// Builds entries such as "Cube.OnValue 0.5 t=0.25". An empty argument drops its leading space too,
// giving "Cube.OnBegin t=0".
void Record(TweenProbe& probe, const char* message, const std::string& argument)
{
    s_Trace.push_back(NameOf(probe) + "." + message + (argument.empty() ? "" : " " + argument) +
                      " t=" + Number(KeltoEngine::Time::get_time() - s_TimeBase));
}

int32_t s_ScreenWidth = 64;
int32_t s_ScreenHeight = 48;
// Null while no mixer runs; StopMixer and MixLeft both test it.
AudioManager* s_Mixer = nullptr;

void StopMixer()
{
    // TearDown calls this after every test and StartMixer calls it first, so having nothing to
    // stop is a normal case.
    if (!s_Mixer)
        return;
    AudioManager* manager = s_Mixer;
    s_Mixer = nullptr;
    // Audio closes while the manager is still registered, and the context slot is emptied before
    // the object is destroyed, so the context never points at a dead manager.
    manager->CloseAudio();
    SetManagerInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(manager);
    // Undoes StartMixer's choice of memory output, which is a global setting that would otherwise
    // outlast the test.
    AudioKit::SetDefaultOutput(AudioKit::OutputType::AutoDetect, nullptr);
}

// The engine's PlayOneShot, counted.
using PlayOneShotCall = void (*)(System::Object*, System::Object*, float);
// The engine's own function, stored before the counting one is registered in its place, so it is
// set by the time a counted call forwards to it.
PlayOneShotCall s_EnginePlayOneShot = nullptr;
constexpr const char* kPlayOneShot = "KeltoEngine.AudioSource::PlayOneShot(KeltoEngine.AudioClip,System.Single)";

void CountedPlayOneShot(System::Object* source, System::Object* clip, float volumeScale)
{
    // Counted before forwarding, so a call counts whatever the engine then makes of its source and
    // clip.
    ++s_OneShotPlays;
    s_EnginePlayOneShot(source, clip, volumeScale);
}

void ProbeGenerate(Tweener& tween) { s_Trace.push_back(NameOf(tween) + " generate"); }

Ref<Game::ApplyStep> ProbeApplier(Tweener& tween)
{
    Tweener* self = &tween;
    // The step reads progress when it runs, not when it is bound, so each entry shows the value at
    // that application. It holds a plain pointer, so it must not run once the tween is gone.
    return Game::ApplyStep::FromLambda([self] { s_Trace.push_back(NameOf(*self) + " apply " + Number(self->progress)); });
}

void DisposingGenerate(Tweener& tween)
{
    // Written before Dispose, while the tween can still be asked for its object's name.
    s_Trace.push_back(NameOf(tween) + " generate disposes");
    tween.Dispose();
}
} // namespace

std::vector<std::string>& Trace() { return s_Trace; }

int32_t ScreenWidth() { return s_ScreenWidth; }
int32_t ScreenHeight() { return s_ScreenHeight; }

// Meant to run once: a second run could resolve the counting function instead of the engine's and
// make it forward to itself.
void CountOneShotPlays()
{
    s_EnginePlayOneShot = reinterpret_cast<PlayOneShotCall>(const_cast<void*>(Aotrun::ResolveInternalCallOrRaise(
        kPlayOneShot, &Aotrun::CallSignatureKey<PlayOneShotCall>::kKey, Aotrun::TypeText<PlayOneShotCall>())));
    Aotrun::AddInternalCall(kPlayOneShot, &CountedPlayOneShot);
}

std::string Number(float value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 0.125f gives "0.125", 1.0f gives
    // "1", and 0.1f gives "0.1" although the float is slightly larger. Expected strings in tests
    // rely on this.
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

std::string Text(KeltoEngine::Vector3 value)
{
    return "(" + Number(value.x) + ", " + Number(value.y) + ", " + Number(value.z) + ")";
}

::testing::AssertionResult Near(KeltoEngine::Vector3 a, KeltoEngine::Vector3 b, float tolerance)
{
    // The limit is inclusive and applies to each axis, not to the distance. A NaN component fails,
    // since every comparison with NaN is false.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Text(a) << " is not within " << tolerance << " of " << Text(b);
}

KeltoEngine::Vector3 VectorAt(const Ref<System::Collections::Hashtable>& table, const char* key)
{
    return Unbox<KeltoEngine::Vector3>(table->get_Item(System::String::New(key).Get()).Get());
}

void TweenProbe::OnBegin() { Record(*this, "OnBegin", ""); }
void TweenProbe::OnStep() { Record(*this, "OnStep", ""); }
void TweenProbe::OnValue(Ref<System::Object> value)
{
    // A null argument is traced as the word "null", which keeps it distinct from a message without
    // an argument. The null is also stored below, so trace and values stay in step.
    Record(*this, "OnValue", value ? value->ToString()->ToUtf8() : "null");
    s_Values.push_back(value);
}
void TweenProbe::OnEnd() { Record(*this, "OnEnd", ""); }
void TweenProbe::Update()
{
    // Passes are opt-in, so a test that is only about messages does not get an entry for every
    // frame.
    if (passes)
        s_Trace.push_back(NameOf(*this) + " update");
}
void TweenProbe::FixedUpdate()
{
    if (passes)
        s_Trace.push_back(NameOf(*this) + " fixed");
}
} // namespace TweeningTest

KELTO_REGISTER_CLASS(TweeningTest::TweenProbe, "Assembly-CSharp", "", "TweenProbe") {}

namespace
{
// Shared by all tests and moved only by Frame. It is never set back, which is why times are
// measured from s_TimeBase.
VirtualClock s_Clock;
std::unique_ptr<ScopedMonotonicClock> s_ClockScope;
std::unique_ptr<ScopedPlayerServices> s_Services;

// Builds the engine in order of dependency: clock and thread, graphics device, class table,
// scripting runtime, then managers. There is no TearDown, so all of it stays up until the process
// ends.
class TweeningEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Installed first, so that everything started below reads virtual time.
        s_ClockScope = std::make_unique<ScopedMonotonicClock>(s_Clock);
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        // GUI elements, materials, lights and textures on a recording null
        // device.
        InitGraphicsCaps();
        auto* device = new RecordingNullGfxDevice();
        device->SetRenderer(kGfxRendererNull);
        SetGfxDevice(device);
        InstallTextureShaderServices();
        InstallShaderAssetServices();
        BuildPlayerClassTable([] {
            RegisterMeshesClasses();
            RegisterPhysicsClasses();
            RegisterRenderingClasses();
            RegisterTextureClasses();
            RegisterShaderClasses();
            RegisterMeshRenderingClasses();
            RegisterTextClasses();
            RegisterTextComponentsClasses();
            RegisterAudioClasses();
        });
        InitializeShadewright();
        InitBuiltinTextures();

        Game::RegisterGameImage();
        const char* const arguments[] = {""};
        InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
        RegisterPhysicsInternalCalls();
        RegisterRenderingInternalCalls();
        RegisterAudioInternalCalls();
        // Has to follow the audio registration above, because it looks up the engine's PlayOneShot
        // before replacing it.
        TweeningTest::CountOneShotPlays();
        // Both calls read the fixture's variables each time, so SetScreenSize takes effect at
        // once.
        Aotrun::AddInternalCall("KeltoEngine.Screen::get_width", &TweeningTest::ScreenWidth);
        Aotrun::AddInternalCall("KeltoEngine.Screen::get_height", &TweeningTest::ScreenHeight);
        TweeningTest::TweenProbe::GetClass();

        InstallTestScriptingManager();
        // The player's data has a script for every component class: adding
        // by class name looks it up.
        ScriptingClass* klass = ScriptingClassFromSystemType(Aotrun::TypeObjectOf<Game::Tweener>().Get());
        EnsureScriptAssetFor(klass);

        s_Services = std::make_unique<ScopedPlayerServices>(PlayerServices());
        CreatePlayerLoopManagers();
        // The physics manager is in its slot and awake before the loop's physics hooks are
        // installed below.
        CreateManagerInSlot<PhysicsManager>(ManagerContext::kPhysicsManager)->AwakeAfterLoad(kAwakePlain);
        SetIsPlaying(true);
        InstallPhysicsLoopHooks(true);
        InstallAudioModule();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new TweeningEnvironment);
} // namespace

namespace TweeningTest
{
void TweenTest::SetUp()
{
    s_Trace.clear();
    s_Values.clear();
    s_OneShotPlays = 0;
    // TearDown leaves the time scale alone, so a scale set by an earlier test is undone here,
    // before the warm-up frames run.
    GetTimeManager()->SetTimeScale(1);
    GetTimeManager()->ResetClocks();
    // The registry is static and shared by all tests; emptying it makes RegistryCount start from
    // 0.
    Tweener::Statics().registry->Clear();
    // The clock's first frames have a length of their own.
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.125);
    // Taken after the warm-up, so Now starts at 0; at time scale 1, two calls of Frame(0.125) then
    // bring it to 0.25.
    s_TimeBase = KeltoEngine::Time::get_time();
}

float TweenTest::Now() { return KeltoEngine::Time::get_time() - s_TimeBase; }
float TweenTest::TimeBase() { return s_TimeBase; }

void TweenTest::TearDown()
{
    for (auto& [row, saved] : m_SavedRows)
        *row = saved;
    m_SavedRows.clear();
    // Objects go before the registry is cleared, so entries still there after their tweens'
    // destruction do not reach the next test. They also go before the mixer stops, so no audio
    // source outlives its manager.
    DestroyRootGameObjects();
    Tweener::Statics().registry->Clear();
    StopMixer();
    s_ScreenWidth = 64;
    s_ScreenHeight = 48;
}

Ref<KeltoEngine::GameObject> TweenTest::NewObject(const char* name, bool rigidbody)
{
    Kelto::GameObject& object =
        rigidbody ? NewPhysicsTestObject(name, Vector3f(0, 0, 0), {"Rigidbody"}) : NewPhysicsTestObject(name, Vector3f(0, 0, 0), {});
    return Ref<KeltoEngine::GameObject>(static_cast<KeltoEngine::GameObject*>(GetOrCreateScriptingWrapper(&object)));
}

Ref<TweenProbe> TweenTest::AddProbe(const Ref<KeltoEngine::GameObject>& object, bool passes)
{
    auto* native = static_cast<Kelto::GameObject*>(Object::FindByInstanceID(object->GetInstanceID()));
    Ref<TweenProbe> probe(static_cast<TweenProbe*>(Aotrun::CreateInstance(TweenProbe::GetClass())));
    // Set before the script is attached, so the probe cannot miss an early pass.
    probe->passes = passes;
    auto* script = static_cast<ScriptBehaviour*>(Kelto::AddComponent(*native, ClassID::ScriptBehaviour, nullptr));
    // Binds the instance made above to the native component, so the probe returned to the test is
    // the very object that receives the messages.
    script->SetScriptClass(GetScriptingObjectClass(probe.Get()), probe.Get());
    return probe;
}

void TweenTest::Frame(double seconds)
{
    // The clock moves first, so the loop that follows sees these seconds as the length of its
    // frame.
    s_Clock.Advance(seconds);
    PlayerLoop();
}

void TweenTest::Frames(int count, double seconds)
{
    for (int i = 0; i < count; ++i)
        Frame(seconds);
}

void TweenTest::RunOut(const Ref<KeltoEngine::GameObject>& object)
{
    // At most 80 frames of 0.125 s, which is 10 s. The tweens are checked before each frame, so an
    // object without any skips straight to the final frame.
    for (int frame = 0; frame < 80 && !TweensOn(object).empty(); ++frame)
        Frame(0.125);
    // A failed ASSERT returns from this function only; the calling test carries on.
    ASSERT_TRUE(TweensOn(object).empty()) << "the tween did not end";
    Frame(0.125);
}

void TweenTest::SetTimeScale(float scale) { GetTimeManager()->SetTimeScale(scale); }

// Swapping with an empty vector hands over the values and clears the store in one step, so each
// take holds only what came since the last one.
Aotrun::GcVector<Ref<System::Object>> TweenTest::TakeValues()
{
    Aotrun::GcVector<Ref<System::Object>> values;
    values.swap(s_Values);
    return values;
}

// Empties the trace as it returns it, whereas Trace() gives access to the entries and leaves them
// in place.
std::vector<std::string> TweenTest::TakeTrace()
{
    std::vector<std::string> trace;
    trace.swap(s_Trace);
    return trace;
}

// Asks the object's components and not the registry, so RunOut waits until the tween components
// themselves are gone.
Aotrun::GcVector<Ref<Tweener>> TweenTest::TweensOn(const Ref<KeltoEngine::GameObject>& object)
{
    Aotrun::GcVector<Ref<Tweener>> tweens;
    Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Component>>> found = object->GetComponents(Aotrun::TypeObjectOf<Tweener>());
    for (int32_t i = 0; i < found->Length(); ++i)
        tweens.push_back(Cast<Tweener>(found[i]));
    return tweens;
}

int TweenTest::RegistryCount() { return Tweener::Statics().registry->Count(); }

int TweenTest::OneShotPlays() { return s_OneShotPlays; }

void TweenTest::SetScreenSize(int32_t width, int32_t height)
{
    s_ScreenWidth = width;
    s_ScreenHeight = height;
}

void TweenTest::StartMixer()
{
    // Makes a second call within a test replace the mixer instead of adding another.
    StopMixer();
    // Chosen before the manager is created and woken, so that the mixer it opens is the memory
    // one.
    AudioKit::SetDefaultOutput(AudioKit::OutputType::Memory, nullptr);
    auto* manager = static_cast<AudioManager*>(Object::Produce(AudioManager::kClassID, 0, kMemBaseObject, kRegisterNow));
    manager->ResetToDefaults();
    SetManagerInContext(ManagerContext::kAudioManager, manager);
    manager->AwakeAfterLoad(kAwakePlain);
    s_Mixer = manager;
}

std::vector<float> TweenTest::MixLeft(unsigned frames)
{
    // Samples are interleaved stereo, two floats per frame: 512 frames need 1024 floats, and the
    // left side returned has 512.
    std::vector<float> buffer(size_t(frames) * 2);
    if (!s_Mixer)
    {
        // ASSERT macros need a void function, so a missing mixer is reported as a failure and an
        // empty vector is returned.
        ADD_FAILURE() << "no mixer: StartMixer first";
        return {};
    }
    EXPECT_EQ(s_Mixer->GetKitSystem()->mixToMemory(buffer.data(), frames), AudioKit::Result::Ok);
    return AudioKitTest::Side(buffer, 0);
}

Ref<KeltoEngine::GameObject> TweenTest::NewRenderer(std::initializer_list<KeltoEngine::Color> mains)
{
    Ref<KeltoEngine::GameObject> object = Aotrun::New<KeltoEngine::GameObject>(System::String::New("Rendered"));
    object->AddComponent(System::String::New("MeshRenderer"));
    auto* native = static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()));
    ::Renderer* renderer = native->QueryComponent<::Renderer>();
    // The slots have to exist before the loop below assigns materials to them by index.
    renderer->SetMaterialCount(int(mains.size()));
    int index = 0;
    // Each slot gets a shader and material of its own, so a colour written to one slot cannot show
    // up in another.
    for (KeltoEngine::Color main : mains)
    {
        ::Shader* shader = KELTO_NEW(::Shader, kMemBaseObject)(kMemShader, kRegisterNow);
        ::Object::AssignRuntimeInstanceID(shader);
        shader->ResetToDefaults();
        // Declares both colour properties, so the SetColor calls below and the tweens under test
        // have something to write to.
        shader->SetScriptText(R"(Shader "Test/Glow" {
  Properties { _Color ("Main", Color) = (1, 1, 1, 1) _Emission ("Glow", Color) = (0, 0, 0, 0) }
  SubShader { Pass { } } })");
        Kelto::Material* material = Kelto::Material::CreateObjectFromCode();
        material->SetShader(shader);
        Ref<KeltoEngine::Material> wrapper(static_cast<KeltoEngine::Material*>(
            static_cast<System::Object*>(GetOrCreateScriptingWrapper(material))));
        wrapper->SetColor(System::String::New("_Color"), main);
        wrapper->SetColor(System::String::New("_Emission"), KeltoEngine::Color(0, 0, 0, 0));
        renderer->SetMaterial(PPtr<Kelto::Material>(material->GetInstanceID()), index++);
    }
    return object;
}

void TweenTest::SetMaterialCount(const Ref<KeltoEngine::GameObject>& object, int count)
{
    auto* native = static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()));
    native->QueryComponent<::Renderer>()->SetMaterialCount(count);
}

bool TweenTest::PlaysOnAwake(const Ref<KeltoEngine::AudioSource>& source)
{
    return static_cast<::AudioSource*>(GetCachedPtrFromScriptingObject(source.Get()))->GetPlayOnAwake();
}

Ref<KeltoEngine::AudioClip> TweenTest::NewClip(double seconds)
{
    auto* clip = static_cast<::AudioClip*>(Object::Produce(::AudioClip::kClassID, 0, kMemBaseObject, kRegisterNow));
    clip->ResetToDefaults();
    // At 44100 samples a second, one cycle of 441 Hz is exactly 100 samples; half a second gives
    // 22050 samples.
    clip->SetData(AudioKitTest::MakeWav(AudioKitTest::Sine(441.0, seconds, 44100, 1, 0.5f), 1, 44100), 20, 2, 0);
    clip->Set3D(false);
    // Woken last, once the data and the 2D setting are in place.
    clip->AwakeAfterLoad(kAwakePlain);
    return Ref<KeltoEngine::AudioClip>(
        static_cast<KeltoEngine::AudioClip*>(static_cast<System::Object*>(GetOrCreateScriptingWrapper(clip))));
}

void TweenTest::UseKind(const char* kind, const char* mode, void (*generate)(Tweener&),
                          Ref<Game::ApplyStep> (*bindApplier)(Tweener&))
{
    // A null mode is passed on as null and not as an empty string, so a kind without a mode can be
    // looked up.
    Game::TweenDispatchRow* row = Game::FindTweenDispatchRow(System::String::New(kind).Get(),
                                                             mode ? System::String::New(mode).Get() : nullptr, false);
    ASSERT_NE(row, nullptr) << kind;
    // Copies the whole row before changing it; TearDown writes the copy back through the same
    // pointer. The row is shared, so until then the change applies to every tween that uses it.
    m_SavedRows.emplace_back(row, *row);
    row->generate = generate;
    row->bindApplier = bindApplier;
}

void TweenTest::UseProbeKind(const char* kind, const char* mode) { UseKind(kind, mode, &ProbeGenerate, &ProbeApplier); }

void TweenTest::UseDisposingKind(const char* kind, const char* mode)
{
    // The applier is still the probe's, so an "apply" entry in the trace would show that the tween
    // went on after disposing of itself.
    UseKind(kind, mode, &DisposingGenerate, &ProbeApplier);
}
} // namespace TweeningTest
