/*
 * Builds the scene the player controller is tested in and stands recorders in for its
 * collaborators. The recorders append a line of text per call to one shared list, which tests
 * compare with the calls they expect. SetUp resets that list, the shot settings and the game
 * state; Build then assembles an inactive rig that a test can still adjust. Wake runs awake, Begin
 * also runs start, and Step drives single updates with touches after that.
 */
#include "Game/Battle/Player/Tests/PlayerTestFixture.h"

#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/Effects/SpriteSheetAnimator.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Convert.h"

#include "Runtime/Objects/TagsAndLayers.h"

#include <cstdio>
#include <sstream>

namespace PlayerTestClasses
{
using KeltoEngine::GameObject;

// One list serves all the recorders, so it also keeps the order of calls between different
// components. It outlives a test, which is why SetUp clears it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

void BattleRecorder::SetPaused(bool pause)
{
    Calls().push_back(std::string("SetPaused ") + (pause ? "true" : "false"));
}

// Tests compare the whole line, so its format matters: flags print as 0 or 1, and the boxed hold
// time is converted to a float first, giving for example 0.16.
void RecoilRecorder::Configure(bool wide, bool aux, Ref<System::Object> holdTime, float kick, float jitter,
                               float halfX, float halfY, float recoverySpeed)
{
    std::ostringstream line;
    line << "Configure " << wide << " " << aux << " " << System::Convert::ToSingle(holdTime.Get()) << " " << kick
         << " " << jitter << " " << halfX << " " << halfY << " " << recoverySpeed;
    Calls().push_back(line.str());
}

void BattleRecorder::OnMenuKey(bool down) { Calls().push_back(std::string("OnMenuKey ") + (down ? "true" : "false")); }

// Recorded under the word Grant, not the method's name. A null target is written as "null", so the
// call can be recorded without one.
void BattleRecorder::ShowFloatingText(int32_t kind, Ref<GameObject> target, int32_t value)
{
    Calls().push_back("Grant " + std::to_string(kind) + " " + (target ? target->get_name()->ToUtf8() : "null") + " " +
                      std::to_string(value));
}

void ActionRecorder::AddWeaponSound(int32_t index) { Calls().push_back("AddWeaponSound " + std::to_string(index)); }

// Reports a successful shot without firing. The number recorded is the button, 2 to 4 for the
// weapon slots, not the slot index.
bool ActionRecorder::Fire()
{
    Calls().push_back("Fire " + std::to_string(selectedWeaponButton));
    return true;
}

// Read at the moment of each call, so a test can change the results between shots. SetUp puts the
// defaults back.
ShotSettings& Shots()
{
    static ShotSettings s_Shots;
    return s_Shots;
}

// Returns the hits first and the defeats second, as set by the test. The last four arguments are
// left out of the record.
Ref<Array<int32_t>> ShotRecorder::ShootRay(int32_t weaponCode, float offsetX, float offsetY, float, float, float,
                                           float)
{
    std::ostringstream line;
    line << "Ray " << weaponCode << " " << offsetX << " " << offsetY;
    Calls().push_back(line.str());
    return Array<int32_t>::New({Shots().rayHits, Shots().rayDefeats});
}

void ShotRecorder::Launch(bool direct, float, float, float)
{
    Calls().push_back(std::string("Launch ") + (direct ? "direct" : "lobbed"));
}

void ShotRecorder::ShowShotEffect(float offsetX, float offsetY)
{
    std::ostringstream line;
    line << "Effect " << offsetX << " " << offsetY;
    Calls().push_back(line.str());
}

// This is not a coroutine itself: it returns either the real sequence or an empty one. The choice
// and the record are therefore made at the call, not when the sequence is advanced.
Enumerator ShotRecorder::ReloadRoutine()
{
    if (!Shots().fakeSequences)
        return PlayerController::ReloadRoutine();
    Calls().push_back("ReloadRoutine");
    return ActionRecorder::Nothing();
}

Enumerator ShotRecorder::SwitchWeaponRoutine()
{
    if (!Shots().fakeSequences)
        return PlayerController::SwitchWeaponRoutine();
    Calls().push_back("SwitchWeaponRoutine");
    return ActionRecorder::Nothing();
}

void GaugeRecorder::PlayRealtime(float duration)
{
    std::ostringstream line;
    line << "Gauge " << duration;
    Calls().push_back(line.str());
}

// The co_return alone makes this a coroutine, one that ends without yielding once.
Enumerator ActionRecorder::Nothing() { co_return; }

// Unlike the shot recorder's version, this is a coroutine, so its line is written when the body
// runs.
Enumerator ActionRecorder::ReloadRoutine()
{
    Calls().push_back("ReloadRoutine");
    co_return;
}

Enumerator ActionRecorder::SwitchWeaponRoutine()
{
    Calls().push_back("SwitchWeaponRoutine");
    co_return;
}
} // namespace PlayerTestClasses

KELTO_REGISTER_CLASS(PlayerTestClasses::BattleRecorder, "Assembly-CSharp", "Game.Tests", "BattleRecorder") {}
KELTO_REGISTER_CLASS(PlayerTestClasses::RecoilRecorder, "Assembly-CSharp", "Game.Tests", "RecoilRecorder") {}
KELTO_REGISTER_CLASS(PlayerTestClasses::ShotRecorder, "Assembly-CSharp", "Game.Tests", "ShotRecorder") {}
KELTO_REGISTER_CLASS(PlayerTestClasses::GaugeRecorder, "Assembly-CSharp", "Game.Tests", "GaugeRecorder") {}
KELTO_REGISTER_CLASS(PlayerTestClasses::ActionRecorder, "Assembly-CSharp", "Game.Tests", "ActionRecorder") {}

namespace PlayerTest
{
using Game::GameState;
using Game::GuiElementLayout;
using Game::PlayerController;
using KeltoEngine::Camera;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;

// The layout component is disabled and serves only to hold the pivot, so the picture keeps the
// inset given here. The pivot is measured from the inset's corner.
Ref<GUITexture> PlayerTest::LaidOut(const char* name, Rect inset, Vector2 pivot)
{
    Ref<GUITexture> texture = MakeTexture(name, inset);
    Ref<GuiElementLayout> layout = texture->get_gameObject()->AddComponent<GuiElementLayout>();
    layout->set_enabled(false);
    layout->pivotX = pivot.x;
    layout->pivotY = pivot.y;
    return texture;
}

void PlayerTest::SetUp()
{
    BattleTest::SetUp();
    // The tag registries may already exist. The flag remembers whether this fixture made them, so
    // that TearDown destroys only its own.
    m_OwnTags = StringToTag("Untagged") == -1;
    if (m_OwnTags)
    {
        CreateTagAndLayerRegistries();
        RegisterTag(0, "Untagged");
        RegisterTag(5, "MainCamera");
    }
    // Checked separately, since existing registries may lack this tag, and it must not be
    // registered twice.
    if (StringToTag("Player") == -1)
        RegisterTag(kFirstProjectTag + 1, "Player");
    PlayerTestClasses::Calls().clear();
    PlayerTestClasses::Shots() = {};
    SetScreen(1136, 640);
    GameState::StaticFields& state = GameState::Statics();
    state.languageIndex = 0;
    state.currentMode = 0;
    state.settings = Array<int32_t>::New({0, 50, 100, 1, 0, 100, 50, 0});
    m_Profile = New<Game::PlayerProfile>();
    // The game state and the fixture share one profile object, so later changes through Equip and
    // Rounds reach the controller. It must exist before those two are called.
    state.profile = m_Profile;
    Equip(0, 0, 0);
    Rounds({30, 15, 10}, {90, 45, 0});
    // Stands 20 units from the scope anchor, which Build places at z = 10 on the same axis.
    m_Main = NewMainCamera(Vector3(0, 1, -10), Vector3(0, 1, 0));
}

// The registries go last, so that the base class can still use tags while it cleans up.
void PlayerTest::TearDown()
{
    BattleTest::TearDown();
    if (m_OwnTags)
        DestroyTagAndLayerRegistries();
}

// Clearing the flag drops the layout detected for an earlier screen size, which a change of size
// alone would leave in force.
void PlayerTest::SetLayoutScreen(int32_t width, int32_t height)
{
    SetScreen(width, height);
    Game::ScreenScale::Statics().layoutDetected = false;
}

// Makes a new array each time, so a reference taken earlier keeps the old items. -1 marks an empty
// slot.
void PlayerTest::Equip(int32_t primary, int32_t secondary, int32_t special)
{
    m_Profile->equippedItems = Array<int32_t>::New({primary, secondary, special, -1});
}

// Both lists need at least three values, one for each weapon slot; further ones are ignored.
void PlayerTest::Rounds(std::vector<int32_t> loaded, std::vector<int32_t> reserve)
{
    m_Profile->loadedRounds = Array<int32_t>::New({loaded[0], loaded[1], loaded[2]});
    m_Profile->reserveRounds = Array<int32_t>::New({reserve[0], reserve[1], reserve[2]});
}

Ref<PlayerController> PlayerTest::Build(RigOptions options)
{
    m_Object = NewObject("Player", Vector3(0, 0, 0), {});
    // Deactivated before the components are added, so that awake waits until the references below
    // are filled and the test has set its own fields.
    m_Object->SetActive(false);
    if (options.battle)
        m_Object->AddComponent<PlayerTestClasses::BattleRecorder>();
    m_Object->AddComponent<Game::ImpactEffects>();
    if (options.recoil)
        m_Object->AddComponent<PlayerTestClasses::RecoilRecorder>();
    // If both recording options are set, the shot recorder wins. A rig has exactly one controller.
    if (options.recordShots)
        m_Player = m_Object->AddComponent<PlayerTestClasses::ShotRecorder>();
    else if (options.recordActions)
        m_Player = m_Object->AddComponent<PlayerTestClasses::ActionRecorder>();
    else
        m_Player = m_Object->AddComponent<PlayerController>();
    PlayerController& p = *m_Player;

    const Rect hud[] = {Rect(900, 40, 120, 120), Rect(760, 40, 96, 96), Rect(40, 520, 96, 64),
                        Rect(150, 520, 96, 64), Rect(1000, 400, 96, 96)};
    const char* hudNames[] = {"Fire", "Reload", "Weapon A", "Weapon B", "Special"};
    // The order matters: entries 2 to 4 are the buttons of weapon slots 0 to 2.
    for (int32_t i = 0; i < 5; ++i)
        p.hudButtons[i] = MakeTexture(hudNames[i], hud[i]);
    if (options.specialPicture)
    {
        Ref<GameObject> button = p.hudButtons[4]->get_gameObject();
        // The three textures are separate objects, so a test can tell by reference which index was
        // chosen.
        Ref<Game::TextureIndexSetter> pictures = button->AddComponent<Game::TextureIndexSetter>();
        pictures->textures = Array<KeltoEngine::Texture>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            pictures->textures[i] = New<KeltoEngine::Texture2D>(2, 2);
    }
    const char* ammoNames[] = {"Ammo A", "Ammo B", "Ammo Special"};
    for (int32_t i = 0; i < 3; ++i)
        p.ammoTexts[i] = MakeText(ammoNames[i]);
    p.sensitivityGuide = MakeTexture("Aim Pad", Rect(0, 0, 100, 100));
    const char* weaponNames[] = {"Weapon 0", "Weapon 1", "Weapon 2"};
    for (int32_t i = 0; i < 3; ++i)
        p.weaponImages[i] = LaidOut(weaponNames[i], Rect(440, 192, 256, 256), Vector2(128, 128));
    p.messageText = MakeText("Message");
    p.messageImage = MakeTexture("Message Picture", Rect(368, 560, 400, 48));
    p.reloadIndicator = NewObject("Reload Gauge", Vector3(0, 0, 0), {});
    p.reloadIndicator->AddComponent<PlayerTestClasses::GaugeRecorder>();
    p.scopeAnchor = NewObject("Scope Anchor", Vector3(0, 1, 10), {});
    // The scope view and its overlay share the weapon pictures' centre: 468 + 100 and 418 + 150
    // are both 568, and 220 + 100 and 170 + 150 are both 320. Without this option the scope fields
    // stay unset.
    if (options.scopeCamera)
    {
        Ref<GameObject> scope = NewObject("Scope Camera", Vector3(0, 1, -10), {"Camera"});
        p.scopeCamera = scope->GetComponent<Camera>();
        p.scopeCamera->set_pixelRect(Rect(468, 220, 200, 200));
        p.scopeOverlay = LaidOut("Scope Overlay", Rect(418, 170, 300, 300), Vector2(150, 150));
        p.scopeOverlayB = MakeTexture("Scope Overlay B", Rect(0, 0, 1136, 640));
    }
    return m_Player;
}

void PlayerTest::Wake() { m_Object->SetActive(true); }

// Needs a rig from Build. The frame after waking lets start run, which takes the components the
// controller works with.
void PlayerTest::Begin()
{
    Wake();
    Frame(kFrame, {});
}

// Time advances first, then the touches, so the update sees both. Update is called directly, so
// the rig must have been through Begin.
void PlayerTest::Step(const std::vector<::ToolkitTest::FingerEvent>& events, float dt)
{
    Time().RunFrames(1, dt);
    if (events.empty())
        NextFrame();
    else
        TouchFrame(events);
    m_Player->Update();
}

// Returns a reference, so tests can also assign the step. It is valid only after start, which sets
// the battle controller.
int32_t& PlayerTest::TutorialStep() { return m_Player->battleController->tutorialStep; }

std::string Point(Vector2 v)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", v.x, v.y);
    return text;
}

// For a weapon picture as built, 440 + 128 and 192 + 128 give (568, 320), the middle of the 1136
// by 640 screen.
Vector2 PlayerTest::AimOf(const Ref<GUITexture>& view)
{
    const Rect inset = view->get_pixelInset();
    Ref<GuiElementLayout> layout = view->get_gameObject()->GetComponent<GuiElementLayout>();
    return Vector2(inset.get_x() + layout->pivotX, inset.get_y() + layout->pivotY);
}

// Uses the pixel rectangle, so the result can be compared directly with AimOf.
Vector2 PlayerTest::ScopeCentre(const Ref<Camera>& camera)
{
    const Rect r = camera->get_pixelRect();
    return Vector2(r.get_x() + r.get_width() / 2, r.get_y() + r.get_height() / 2);
}
} // namespace PlayerTest
