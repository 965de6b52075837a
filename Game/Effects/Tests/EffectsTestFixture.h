#pragma once
// The effect scripts in-process: the scene behaviours' engine (physics,
// legacy animation, delayed calls and a virtual clock) with the audio and
// legacy particle components added. What the scripts hand the engine's
// debug lines and one-shot plays is recorded instead of drawn or mixed;
// a clip's length is the one the test gave it. The tag "Player" (20) is
// registered, and a recording battle controller counts the tutorial calls.

#include "Game/Battle/BattleController.h"
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include <string>
#include <vector>

namespace EffectsTest
{
using namespace Aotrun;
using SceneBehavioursTest::MainTextureOffsetOf;
using SceneBehavioursTest::MainTextureScaleOf;
using SceneBehavioursTest::Show;

// Counts the tutorial calls it gets; its own start-up does nothing.
class RecordingBattle : public Game::BattleController
{
    KELTO_MANAGED_CLASS(RecordingBattle, Game::BattleController)
    KELTO_FIELD(public, int32_t, finishCalls);
    KELTO_FIELD(public, int32_t, advanceCalls);
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, Update, ());
    KELTO_METHOD(public_override, void, FinishTutorial, ());
    KELTO_METHOD(public_override, void, AdvanceTutorialStep, ());
};

// Touch phases of FingerEvent.
constexpr int32_t kBegan = 0, kEnded = 3;

// A debug line a script drew.
struct DrawnLine
{
    KeltoEngine::Vector3 start, end;
    float r, g, b, a;
};

// A one-shot play: the source's object, the clip's name, the volume scale
// and the game time of the call.
struct OneShot
{
    std::string object, clip;
    float volume, time;
};

// A gizmo icon drawn: where, its name ("null" when absent), scaled.
struct DrawnIcon
{
    KeltoEngine::Vector3 at;
    std::string name;
    bool allowScaling;
};

// A full-screen movie the platform's player was set up for: where it plays
// from, the background (r, g, b, a), the player's control style (0 full
// controls) and the scaling mode (1 aspect fit).
struct MovieRequest
{
    std::string location;
    float r, g, b, a;
    int32_t controlStyle, scalingMode;
};

class EffectsTest : public SceneBehavioursTest::SceneBehavioursTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A clip named name whose length scripts read as seconds.
    static Ref<KeltoEngine::AudioClip> NewClip(const char* name, float seconds);
    static std::vector<DrawnLine> TakeLines();
    static std::vector<OneShot> TakeOneShots();
    static std::vector<DrawnIcon> TakeIcons();
    // Runs the main run loop's pass first: the platform starts its player
    // there.
    static std::vector<MovieRequest> TakeMovies();
    // The quality setting GameState::GetQualityLevel answers (the settings
    // are restored after the test).
    void SetQuality(int32_t level);
    // The managed collision a message to self carries when it touches
    // other's box collider at the points (normals up), as the physics
    // module builds it.
    static Ref<System::Object> NewCollision(const Ref<KeltoEngine::GameObject>& self,
                                            const Ref<KeltoEngine::GameObject>& other,
                                            const std::vector<KeltoEngine::Vector3>& points);
    // The object's renderer, given its own text material.
    static Ref<KeltoEngine::Renderer> WithMaterial(const Ref<KeltoEngine::GameObject>& object, const char* name);
    // The object gets the player tag.
    static void TagAsPlayer(const Ref<KeltoEngine::GameObject>& object);
    // Frames of dt until Time.time reaches at (the last one shorter).
    void RunUntil(float at, float dt, std::initializer_list<Ref<KeltoEngine::GameObject>> updated);

private:
    bool m_OwnTags = false;
    Ref<System::Object> m_Settings;
};

// The game's time now (Time.time).
float GameTime();
} // namespace EffectsTest
