#pragma once
// The player controller in-process on the battle scripts' engine: a player
// rig built with the managed API (main and scope cameras, the five HUD
// entries, ammo labels, weapon and scope pictures, message line and
// picture, the reload indicator) on a player object that carries a
// recording battle controller and the hit processing. The controller is
// added to the inactive player object, its scene references are set, and
// activating the object wakes it; the next frame starts it.
//
// Each test starts on the phone screen (1136 x 640) in language 0, game
// mode 0, drag aiming at 50 % with the game data's weapon tables and a
// profile whose slots hold main weapon 0, side weapon 0 and explosive 0,
// all loaded.

#include "Game/Battle/BattleControllerBase.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Battle/Tests/BattleTestFixture.h"
#include "Game/Effects/AimRecoil.h"
#include "Game/Effects/SpriteSheetAnimator.h"
#include "Game/Effects/TextureIndexSetter.h"
#include "Game/State/PlayerProfile.h"

#include <string>
#include <vector>

namespace PlayerTestClasses
{
using namespace Aotrun;

// Notes what the player asks of the battle flow.
class BattleRecorder : public Game::BattleControllerBase
{
    KELTO_MANAGED_CLASS(BattleRecorder, Game::BattleControllerBase)
    KELTO_METHOD(public_override, void, SetPaused, (bool pause));
    KELTO_METHOD(public_override, void, OnMenuKey, (bool down));
    KELTO_METHOD(public_override, void, ShowFloatingText,
                 (int32_t kind, Ref<KeltoEngine::GameObject> target, int32_t value));
};

// Notes each configuration the player hands over.
class RecoilRecorder : public Game::AimRecoil
{
    KELTO_MANAGED_CLASS(RecoilRecorder, Game::AimRecoil)
    KELTO_METHOD(public_override, void, Configure,
                 (bool wide, bool aux, Ref<System::Object> holdTime, float kick, float jitter, float halfX,
                  float halfY, float recoverySpeed));
};

// A player controller that notes its second list's sounds, its shots and
// the starts of its reload and switch sequences instead of running them
// (a shot leaves every time).
class ActionRecorder : public Game::PlayerController
{
    KELTO_MANAGED_CLASS(ActionRecorder, Game::PlayerController)
    KELTO_METHOD(public_override, void, AddWeaponSound, (int32_t index));
    KELTO_METHOD(public_override, bool, Fire, ());
    KELTO_METHOD(public_override, Enumerator, ReloadRoutine, ());
    KELTO_METHOD(public_override, Enumerator, SwitchWeaponRoutine, ());

public:
    // A sequence that ends at once.
    static Enumerator Nothing();
};

// A player controller whose shots cast no rays: each ray, launch and shot
// effect is noted (a ray reports rayHits hits and rayDefeats defeats), and
// with fakeSequences its reload and switch starts are noted instead of run.
class ShotRecorder : public Game::PlayerController
{
    KELTO_MANAGED_CLASS(ShotRecorder, Game::PlayerController)
    KELTO_METHOD(public_override, Ref<Array<int32_t>>, ShootRay,
                 (int32_t weaponCode, float offsetX, float offsetY, float range, float pushForce, float penetration,
                  float falloff));
    KELTO_METHOD(public_override, void, Launch, (bool direct, float range, float force, float power));
    KELTO_METHOD(public_override, void, ShowShotEffect, (float offsetX, float offsetY));
    KELTO_METHOD(public_override, Enumerator, ReloadRoutine, ());
    KELTO_METHOD(public_override, Enumerator, SwitchWeaponRoutine, ());
};

struct ShotSettings
{
    int32_t rayHits = 1;
    int32_t rayDefeats = 0;
    bool fakeSequences = true;
};
ShotSettings& Shots();

// Notes each pass of the reload gauge.
class GaugeRecorder : public Game::SpriteSheetAnimator
{
    KELTO_MANAGED_CLASS(GaugeRecorder, Game::SpriteSheetAnimator)
    KELTO_METHOD(public_override, void, PlayRealtime, (float duration));
};

// What the recorders saw, in order, since the test began.
std::vector<std::string>& Calls();
} // namespace PlayerTestClasses

namespace PlayerTest
{
using namespace Aotrun;
using SceneBehavioursTest::Show;

inline bool Same(KeltoEngine::Vector2 a, KeltoEngine::Vector2 b) { return a.x == b.x && a.y == b.y; }
// "(x, y)" to two decimals.
std::string Point(KeltoEngine::Vector2 v);

// Which optional parts the rig gets.
struct RigOptions
{
    bool scopeCamera = true;
    bool recoil = false;
    // The special button has a TextureIndexSetter of three pictures.
    bool specialPicture = false;
    // The controller is an ActionRecorder.
    bool recordActions = false;
    // The player object carries a (recording) battle controller.
    bool battle = true;
    // The controller is a ShotRecorder.
    bool recordShots = false;
};

class PlayerTest : public BattleTest::BattleTest
{
protected:
    // The rig's impact effects look the player up by tag at start: the tag
    // registries are made here when the engine has none.
    void SetUp() override;
    void TearDown() override;

    // A screen whose layout is picked afresh.
    static void SetLayoutScreen(int32_t width, int32_t height);
    // Equipped items per slot (-1 empty) with these magazines and reserves.
    void Equip(int32_t primary, int32_t secondary, int32_t special);
    void Rounds(std::vector<int32_t> loaded, std::vector<int32_t> reserve);

    // The rig with an inactive player object and its controller, scene
    // references set; Wake activates it (Awake), Begin also runs the frame
    // that starts it.
    Ref<Game::PlayerController> Build(RigOptions options = {});
    void Wake();
    void Begin();
    // One frame of dt: the clock, the frame's touches (none: held fingers
    // stay, stationary), then the controller's update.
    void Step(const std::vector<::ToolkitTest::FingerEvent>& events, float dt = kFrame);
    // The battle controller's tutorial step.
    int32_t& TutorialStep();

    // A picture with a layout of that pivot; the layout is disabled so that
    // the insets stay as the test sets them.
    static Ref<KeltoEngine::GUITexture> LaidOut(const char* name, KeltoEngine::Rect inset, KeltoEngine::Vector2 pivot);
    // The aim point of a view: its pixel-inset origin plus its layout pivot.
    static KeltoEngine::Vector2 AimOf(const Ref<KeltoEngine::GUITexture>& view);
    static KeltoEngine::Vector2 ScopeCentre(const Ref<KeltoEngine::Camera>& camera);

    Ref<Game::PlayerController> m_Player;
    Ref<KeltoEngine::GameObject> m_Object;
    Ref<Game::PlayerProfile> m_Profile;
    Ref<KeltoEngine::Camera> m_Main;

private:
    bool m_OwnTags = false;
};
} // namespace PlayerTest
