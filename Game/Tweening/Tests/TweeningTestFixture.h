#pragma once
// The tweening tests' engine: the player's managers, the physics manager and
// the scripting runtime with the game's image, driven by the player loop on
// a virtual clock. A probe script on an object writes the messages it gets,
// and its frame passes, into one trace; probe kinds put the applier's calls
// there too, so a test compares whole sequences. AudioSource.get_clip and
// PlayOneShot are answered by the fixture, which counts the plays.

#include "Game/Tweening/TweenDispatch.h"
#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Platform/Aotrun/GcAllocator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace Kelto
{
class GameObject;
}

namespace KeltoEngine
{
class AudioClip;
class AudioSource;
}

namespace TweeningTest
{
using namespace Aotrun;
using Game::Tweener;
using System::Collections::Hashtable;

std::vector<std::string>& Trace();
// The fixture's stand-ins, installed once.
int32_t ScreenWidth();
int32_t ScreenHeight();
void CountOneShotPlays();
// "(x, y, z)" with %g.
std::string Text(KeltoEngine::Vector3 value);
// a and b component by component within tolerance, or a failure naming both.
::testing::AssertionResult Near(KeltoEngine::Vector3 a, KeltoEngine::Vector3 b, float tolerance = 1e-4f);
// The Vector3 under key.
KeltoEngine::Vector3 VectorAt(const Ref<System::Collections::Hashtable>& table, const char* key);
// "%g" of a float.
std::string Number(float value);

// Writes "<object>.<message>[ <argument>] t=<game time>" for the tween
// messages it answers, and "<object> fixed" / "<object> update" for its
// frame passes when `passes` is set.
class TweenProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TweenProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, bool, passes);
    KELTO_METHOD(public, void, OnBegin, ());
    KELTO_METHOD(public, void, OnStep, ());
    KELTO_METHOD(public, void, OnValue, (Ref<System::Object> value));
    KELTO_METHOD(public, void, OnEnd, ());

private:
    void Update();
    void FixedUpdate();
};

class TweenTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // An active object at the origin (with a rigid body when asked) and its
    // wrapper.
    static Ref<KeltoEngine::GameObject> NewObject(const char* name, bool rigidbody = false);
    // A probe script on the object.
    static Ref<TweenProbe> AddProbe(const Ref<KeltoEngine::GameObject>& object, bool passes = false);
    // Moves the virtual clock, then runs one frame of the player loop.
    static void Frame(double seconds);
    // count frames of seconds each.
    static void Frames(int count, double seconds);
    // Frames of 0.125 s until the object has no tween (fails after 10 s),
    // then one more.
    static void RunOut(const Ref<KeltoEngine::GameObject>& object);
    static void SetTimeScale(float scale);
    // Game time since the test began (its SetUp runs a few frames first, so
    // that every test's frames last what it asks).
    static float Now();
    static float TimeBase();
    static std::vector<std::string> TakeTrace();
    // The arguments TweenProbe.OnValue got since the last take, in order.
    static Aotrun::GcVector<Ref<System::Object>> TakeValues();
    // The tweens on an object, in component order.
    static Aotrun::GcVector<Ref<Tweener>> TweensOn(const Ref<KeltoEngine::GameObject>& object);
    static int RegistryCount();
    // PlayOneShot calls since the test began (the engine's call, counted).
    static int OneShotPlays();
    // What Screen.width and Screen.height answer (64 x 48 unless set).
    static void SetScreenSize(int32_t width, int32_t height);
    // An audio manager whose mixer fills memory on this thread, for this
    // test; frames stereo frames mixed now, the left side.
    static void StartMixer();
    static std::vector<float> MixLeft(unsigned frames);
    // A mesh renderer whose slots hold a material each, of these main
    // colours ("_Color"), their "_Emission" colour (0, 0, 0, 0).
    static Ref<KeltoEngine::GameObject> NewRenderer(std::initializer_list<KeltoEngine::Color> mains);
    // Shortens or lengthens the renderer's material slots (new ones empty).
    static void SetMaterialCount(const Ref<KeltoEngine::GameObject>& object, int count);
    // The source's play-on-awake flag.
    static bool PlaysOnAwake(const Ref<KeltoEngine::AudioSource>& source);
    // A loaded 2D clip of a mono 441 Hz sine at 44.1 kHz.
    static Ref<KeltoEngine::AudioClip> NewClip(double seconds);

    // Makes the row of kind and mode a probe kind for this test: its
    // generator writes "<object> generate", its applier
    // "<object> apply <progress>".
    void UseProbeKind(const char* kind, const char* mode);
    // Its generator disposes of the tween instead.
    void UseDisposingKind(const char* kind, const char* mode);
    // The row of kind and mode with these functions, for this test.
    void UseKind(const char* kind, const char* mode, void (*generate)(Tweener&),
                 Ref<Game::ApplyStep> (*bindApplier)(Tweener&));
    // A cleaned table of keysAndValues with kind and mode set, launched on
    // target: what an entry point of the kind does.
    template<class... A>
    static void LaunchKind(const Ref<KeltoEngine::GameObject>& target, const char* kind, const char* mode,
                           const A&... keysAndValues)
    {
        Ref<Hashtable> table = Tweener::CleanArgs(Tweener::Hash(keysAndValues...));
        table->set_Item(System::String::New("kind").Get(), System::String::New(kind).Get());
        if (mode)
            table->set_Item(System::String::New("mode").Get(), System::String::New(mode).Get());
        Tweener::Launch(target, table);
    }

    // "Namespace.Type: message" of what body raised, or "".
    template<class Body>
    static std::string Raised(Body body)
    {
        System::Exception* exception = Aotrun::Guard(body);
        return exception ? Aotrun::DescribeException(exception) : std::string();
    }

private:
    std::vector<std::pair<Game::TweenDispatchRow*, Game::TweenDispatchRow>> m_SavedRows;
};
} // namespace TweeningTest
