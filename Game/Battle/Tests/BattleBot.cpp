/*
 * Plays battles unattended by sending touches through the application's input dispatch, and prints
 * what it sees as lines of text. Each step reads the live battle, logs the changes since the step
 * before, and then either aims and fires or, once the result screen has shown, taps its way
 * through the notices to the next stage. Targets are found in world space, projected to screen
 * pixels and mapped to window points before a finger is put there. A battle with a new instance id
 * resets the per-stage memory; the count of stages shown and the captures span the whole run.
 */
#include "Game/Battle/Tests/BattleBot.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/LinkPrompt.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Menus/MenuPanelA.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/ExpiringPickup.h"
#include "Game/Enemies/EnemyKindA.h"
#include "Game/Enemies/EnemyKindB.h"
#include "Game/Enemies/EnemyKindC.h"
#include "Game/Enemies/EnemyKindD.h"
#include "Game/Enemies/EnemyKindE.h"
#include "Game/Enemies/EnemyKindF.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/CharacterController.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ManagedException.h"
#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/InputEvent.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/View.h"

#include "Classes/KeltoAppController.h"

#include <cmath>
#include <cstdio>

namespace BattleBotTest
{
using namespace Aotrun;
using Game::BattleController;
using Game::EffectAttachment;
using Game::EnemyBase;
using Game::ExpiringPickup;
using Game::PlayerController;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

namespace
{
// Aiming and firing use separate finger ids, so the aim can stay down while the trigger is tapped.
// The result screen's taps reuse the fire finger.
constexpr int kAimFinger = 1;
constexpr int kFireFinger = 2;
// An index into the result screen's buttonTextures, which is checked to be long enough before use.
constexpr int32_t kNextStageButton = 4;
// A target whose projection is nearer the screen's edge than this (pixels)
// is not aimed at: the pad cannot put the aim beyond the screen.
constexpr float kEdgeMargin = 8.0f;

// The kind's class name and its state, and its attack state; false when
// kind is none of the six.
template<typename T>
bool KindOf(const Ref<EnemyBase>& kind, const char* name, std::string& out, int& state, int& attack)
{
    Ref<T> typed = As<T>(kind);
    if (!typed)
        return false;
    out = name;
    state = typed->state;
    attack = T::kAttack;
    return true;
}

bool DescribeKind(const Ref<EnemyBase>& kind, std::string& name, int& state, int& attack)
{
    // The kinds are tried in turn and the first match ends the chain. When none matches, the
    // outputs keep the values the caller gave them.
    return KindOf<Game::EnemyKindA>(kind, "EnemyKindA", name, state, attack) ||
           KindOf<Game::EnemyKindB>(kind, "EnemyKindB", name, state, attack) ||
           KindOf<Game::EnemyKindC>(kind, "EnemyKindC", name, state, attack) ||
           KindOf<Game::EnemyKindD>(kind, "EnemyKindD", name, state, attack) ||
           KindOf<Game::EnemyKindE>(kind, "EnemyKindE", name, state, attack) ||
           KindOf<Game::EnemyKindF>(kind, "EnemyKindF", name, state, attack);
}

Ref<BattleController> FindBattle()
{
    // The battle is looked up afresh on each call, so no reference to the battle of an earlier
    // scene is carried over. Callers must expect null while there is no tagged player.
    Ref<GameObject> player = GameObject::FindWithTag("Player"_s);
    return player ? player->GetComponent<BattleController>() : nullptr;
}

// Where the object is aimed at: the centre of its first hit collider (a
// collider that is not a movement capsule, which shots pass through);
// without one, its movement capsule's upper half (an enemy stands partly in
// the ground) or its position.
Vector3 AimPointOf(const Ref<GameObject>& object)
{
    Ref<KeltoEngine::Collider> capsule;
    for (Ref<KeltoEngine::Component> part : *object->FindComponentsInChildren(TypeObjectOf<KeltoEngine::Collider>()))
    {
        Ref<KeltoEngine::Collider> collider = As<KeltoEngine::Collider>(part);
        if (!collider)
            continue;
        // The first collider that is not a movement capsule wins at once; the capsule kept below
        // serves when the search finds none.
        if (!Is<KeltoEngine::CharacterController>(collider))
            return collider->get_bounds().get_center();
        if (!capsule)
            capsule = collider;
    }
    if (capsule)
    {
        const KeltoEngine::Bounds bounds = capsule->get_bounds();
        // The extents are half sizes, so this is the middle of the upper half: a capsule 2 high
        // centred at height 1 has an extent of 1 and is aimed at 1.5.
        return bounds.get_center() + Vector3(0, bounds.get_extents().y * 0.5f, 0);
    }
    return object->get_transform()->get_position();
}

// The battle camera's screen point of world (pixels, origin lower left);
// false when it is behind the camera or off the screen.
bool ProjectOnScreen(Vector3 world, float& x, float& y)
{
    Ref<KeltoEngine::Camera> camera = KeltoEngine::Camera::get_main();
    if (!camera)
        return false;
    const Vector3 screen = camera->WorldToScreenPoint(world);
    // The outputs are written even when the result is false, so a caller may use them only after a
    // true result.
    x = screen.x;
    y = screen.y;
    const float width = static_cast<float>(KeltoEngine::Screen::get_width());
    const float height = static_cast<float>(KeltoEngine::Screen::get_height());
    // A point behind the camera can still project to coordinates inside the screen, so the depth
    // has to be tested too. On a screen 1024 wide, x may run from 8 to 1016.
    return screen.z > 0 && x >= kEdgeMargin && y >= kEdgeMargin && x <= width - kEdgeMargin &&
           y <= height - kEdgeMargin;
}

// Screen pixels (origin lower left) to the key window's points, the way
// the engine maps the shell's touches back (the main view's bounds over the
// screen's size).
bool ToWindowPoints(float x, float y, double& windowX, double& windowY)
{
    ShellKit::View* view = KeltoGetKeltoView();
    if (!view)
        return false;
    const ShellKit::Rect bounds = view->GetBounds();
    const double width = KeltoEngine::Screen::get_width();
    const double height = KeltoEngine::Screen::get_height();
    if (width <= 0 || height <= 0)
        return false;
    // The height is flipped, since views count from the top. With bounds of 480 by 320 and a
    // screen of 960 by 640, pixel (240, 160) becomes (120, 240).
    const ShellKit::Point inView{bounds.size.width * x / width, bounds.size.height * (1.0 - y / height)};
    const ShellKit::Point inWindow = view->ConvertPointToView(inView, nullptr);
    windowX = inWindow.x;
    windowY = inWindow.y;
    return true;
}

// The link prompt's decline button, null without one.
Ref<KeltoEngine::GUITexture> DeclineButtonOf(const Ref<Game::ResultScreen>& screen)
{
    // The chain gives null as soon as a link is missing, so callers can pass a null screen and
    // test just the result. A button returned here also proves that promptPanel is set.
    Ref<Game::LinkPrompt> prompt = screen ? screen->promptPanel : nullptr;
    return prompt && prompt->buttonTextures && prompt->buttonTextures->Length() > 0 ? prompt->buttonTextures[0]
                                                                                    : nullptr;
}

// A null managed string becomes an empty one, which lets log lines and comparisons go without a
// null test.
std::string Text(const Ref<System::String>& text) { return text ? text->ToUtf8() : std::string(); }

void Dispatch(int finger, ShellKit::TouchPhase phase, double x, double y)
{
    ShellKit::Application* application = ShellKit::Application::Shared();
    if (!application)
        return;
    ShellKit::InputEvent event;
    event.type = ShellKit::InputEventType::Touch;
    // The event is stamped with the main run loop's time and goes in at the application, so the
    // engine's own touch handling takes it from there. Keeping the phases of a finger in order is
    // left to Move and Lift.
    event.time = ShellKit::RunLoop::Main().Now();
    event.finger = finger;
    event.phase = phase;
    event.location = ShellKit::Point{x, y};
    application->DispatchInputEvent(event);
}
} // namespace

void BattleBot::Log(const std::string& event)
{
    // Each line carries the frame number, and the flush gets it out at once, even when output goes
    // to a pipe or the process ends abruptly.
    std::printf("BattleBot: %d %s\n", KeltoEngine::Time::get_frameCount(), event.c_str());
    std::fflush(stdout);
}

void BattleBot::Step()
{
    if (m_Finished)
        return;
    // Captures are stepped before the battle is watched, so one requested in this step is not
    // counted down or taken until the next.
    StepCaptures();
    // Guard hands back a managed exception instead of letting it pass through the step; it is
    // logged below and ends the run.
    System::Exception* fault = Guard([&] {
        if (!m_StageChosen)
        {
            m_StageChosen = true;
            Game::GameState::SetCurrentStage(0.0f, static_cast<float>(m_FirstStage));
        }
        // Watching comes first because it can set or clear m_ResultLogged, which decides in the
        // same step whether the touches go to the battle or to the result screen.
        WatchBattle();
        if (!m_ResultLogged)
            Touch();
        else
            TapThroughResult();
    });
    if (fault)
    {
        Log("fault " + Text(fault->get_Message()));
        m_Finished = true;
    }
    if (m_ResultLogged)
        ++m_FramesAfterResult;
    // The run ends once enough stages have shown their result, the last has stood for
    // kFramesAfterResult steps and no notice is waiting, so the notices of the last stage are
    // closed and logged too.
    if (m_ResultLogged && m_StagesShown >= m_Stages && m_FramesAfterResult >= kFramesAfterResult && !NoticesLeft())
        m_Finished = true;
    // Termination is handed to the main run loop. It is requested once, since the test at the top
    // stops later steps from getting here.
    if (m_Finished)
        ShellKit::RunLoop::Main().Perform([] {
            if (ShellKit::Application* application = ShellKit::Application::Shared())
                application->Terminate();
        });
}

void BattleBot::CaptureLater(const std::string& name, int framesLater)
{
    // A name stays in the map after its capture, so a later request for it does nothing and each
    // name is captured at most once in the run.
    if (!m_Captures.count(name))
        m_Captures[name] = framesLater;
}

void BattleBot::StepCaptures()
{
    for (auto& [name, left] : m_Captures)
    {
        // A negative count marks a capture that is done. A count of 0 is taken on the next step
        // and then drops to -1; a count of 10 reaches 0 after ten steps and is taken on the
        // eleventh.
        if (left < 0)
            continue;
        if (left == 0 && m_Capture)
            m_Capture(name);
        --left;
    }
}

void BattleBot::StartStage()
{
    // Forgets what belongs to one battle. The stages shown, the captures and the flag for the
    // chosen stage are left alone because they count over the run.
    m_Enemies.clear();
    m_TakenDrops.clear();
    m_LastLife.clear();
    // Below any real index, so the first wave index read counts as a change.
    m_LastWave = -1;
    m_LastBanner = 0;
    m_Notices = {-1, -1, -1};
    m_OverLogged = false;
    m_ResultLogged = false;
    m_FramesAfterResult = 0;
    m_Aimed = 0;
    m_Aim = Finger();
    m_Fire = Finger();
    m_TapFrames = 0;
    m_TapPause = 0;
}

void BattleBot::WatchNotices()
{
    Ref<BattleController> battle = FindBattle();
    Ref<Game::ResultScreen> screen = battle ? As<Game::ResultScreen>(battle->stageScreen) : nullptr;
    // The screen hands a mode's opened chapter to the notice panel and sets
    // its entry back to -1.
    for (int32_t mode = 0; screen && screen->openedChapters && mode < 3 && mode < screen->openedChapters->Length(); ++mode)
    {
        const int32_t chapter = screen->openedChapters[mode];
        // The moment of the handover is seen as a change between two steps: an entry that was 4
        // and is now -1 logs chapter 4, while one that stays at -1 logs nothing.
        if (m_Notices[mode] >= 0 && chapter == -1)
            Log("notice mode " + std::to_string(mode) + " chapter " + std::to_string(m_Notices[mode]));
        m_Notices[mode] = chapter;
    }
}

bool BattleBot::NoticesLeft() const
{
    bool left = false;
    // A managed exception in here is dropped and the answer stays false, because the flag is
    // assigned in the last statement.
    Guard([&] {
        Ref<BattleController> battle = FindBattle();
        Ref<Game::ResultScreen> screen = battle ? As<Game::ResultScreen>(battle->stageScreen) : nullptr;
        if (!screen)
            return;
        Ref<KeltoEngine::GUITexture> close = screen->unlockPanel ? screen->unlockPanel->closeTexture : nullptr;
        Ref<KeltoEngine::GUITexture> decline = DeclineButtonOf(screen);
        // The pending flags cover the time before a panel appears, and the active buttons the time
        // it is up; either alone would leave a gap in which the run could end early.
        left = screen->unlockNoticePending || screen->promptPanelPending ||
               (close && close->get_gameObject()->get_activeInHierarchy()) ||
               (decline && decline->get_gameObject()->get_activeInHierarchy());
    });
    return left;
}

void BattleBot::TapThroughResult()
{
    // Done before any of the returns below, so that a notice handed over during a held tap or a
    // pause is still logged.
    WatchNotices();
    // A tap is held for a few frames, as a finger's: the buttons read the
    // press and the release in frames of their own.
    if (m_TapFrames > 0)
    {
        // The press was sent when the count was set, so the finger lifts kTapFrames steps after
        // it. Nothing else is tapped meanwhile.
        if (--m_TapFrames == 0)
        {
            Lift(m_Fire, kFireFinger);
            Log(m_TapName + " tapped");
            m_TapPause = kTapPause;
        }
        return;
    }
    // The pause after a tap gives the screen time to react before its state is read again. The
    // step in which the count reaches 0 goes on to look for a button.
    if (m_FramesAfterResult < kResultTapDelay || (m_TapPause > 0 && --m_TapPause > 0))
        return;
    Ref<BattleController> battle = FindBattle();
    Ref<Game::ResultScreen> screen = battle ? As<Game::ResultScreen>(battle->stageScreen) : nullptr;
    if (!screen)
        return;
    Ref<KeltoEngine::GUITexture> button;
    // A newly opened chapter's notice covers the screen until it is closed;
    // the panel's root stays active between notices, its close button not.
    Ref<KeltoEngine::GUITexture> close = screen->unlockPanel ? screen->unlockPanel->closeTexture : nullptr;
    // The buttons are tried from the topmost down: an open notice, then the link prompt, then the
    // next stage, since a tap meant for a covered one would not reach it.
    Ref<KeltoEngine::GUITexture> decline = DeclineButtonOf(screen);
    if (close && close->get_gameObject()->get_activeInHierarchy())
    {
        button = close;
        m_TapName = "notice close";
    }
    // The link prompt, once its countdown of battles has run out: declined.
    else if (decline && decline->get_gameObject()->get_activeInHierarchy() && !screen->promptPanel->busy)
    {
        button = decline;
        m_TapName = "prompt decline";
    }
    else if (!screen->inputBlocked && !screen->unlockNoticePending && !screen->promptPanelPending &&
             m_StagesShown < m_Stages && screen->buttonTextures && screen->buttonTextures->Length() > kNextStageButton)
    {
        // Reached only while stages are still to be played; after the last one the screen is left
        // standing until the run ends.
        button = screen->buttonTextures[kNextStageButton];
        m_TapName = "next stage";
    }
    if (!button)
        return;
    // Where the screens' buttons test touches: the element's screen rect.
    const KeltoEngine::Rect rect = button->GetScreenRect();
    double windowX = 0, windowY = 0;
    // When the point cannot be mapped, no tap is started and the next step tries again.
    if (!ToWindowPoints(rect.get_x() + rect.get_width() / 2, rect.get_y() + rect.get_height() / 2, windowX, windowY))
        return;
    Move(m_Fire, kFireFinger, windowX, windowY);
    m_TapFrames = kTapFrames;
}

void BattleBot::WatchBattle()
{
    Ref<BattleController> battle = FindBattle();
    if (!battle)
        return;
    // The id tells a new battle from the one already watched. The reset has to come before the
    // comparisons below, which would otherwise measure the new battle against the old one's
    // values.
    if (battle->GetInstanceID() != m_Battle)
    {
        m_Battle = battle->GetInstanceID();
        StartStage();
    }
    const Game::GameState::StaticFields& game = Game::GameState::Statics();
    if (battle->waveIndex != m_LastWave)
    {
        m_LastWave = battle->waveIndex;
        // An index of 0 is remembered but not logged; the first line appears when it becomes 1.
        if (m_LastWave > 0)
            Log("stage " + std::to_string(game.currentStage + 1) + " wave " + std::to_string(m_LastWave) + " released");
    }
    WatchEnemies();
    WatchDrops();
    Ref<GameObject> banner = battle->banner;
    // 0 stands for no banner, so one that goes and a new one that comes are both changes, though
    // just the coming is logged.
    const int32_t bannerId = banner ? banner->GetInstanceID() : 0;
    if (bannerId != m_LastBanner)
    {
        m_LastBanner = bannerId;
        if (banner)
            Log("banner " + Text(banner->get_name()));
    }
    if (battle->lifeText)
    {
        // The displayed text is compared, not the value behind it, so the log shows what a player
        // would read and gains a line when that changes.
        const std::string life = Text(battle->lifeText->get_text());
        if (life != m_LastLife)
        {
            m_LastLife = life;
            Log("life " + life);
        }
    }
    if (battle->battleOver && !m_OverLogged)
    {
        m_OverLogged = true;
        Log("battle over, result " + std::to_string(battle->battleResult));
        Ref<Game::PlayerProfile> stats = battle->stats;
        Log("counters kills " + std::to_string(stats->defeatCount) + " shots " + std::to_string(stats->shotCount) +
            " hits " + std::to_string(stats->hitCount) + " life " +
            std::to_string(static_cast<int>(std::lround(stats->health))) + " pickups " +
            std::to_string(stats->pickupCount));
    }
    Ref<GameObject> root = GameObject::Find(System::String::New(Game::ResultScreen::kScreenRootName));
    // The root stays active for many steps; the flag makes the stage count once and log one
    // record.
    if (root && root->get_activeInHierarchy() && !m_ResultLogged)
    {
        m_ResultLogged = true;
        ++m_StagesShown;
        const Ref<Array<int32_t>> record = game.stageRecords[0][game.chapterByMode[0]][game.currentStage];
        Log("result screen, stage record " + std::to_string(record[0]) + " " + std::to_string(record[1]) + " " +
            std::to_string(record[2]));
        // The stage number is part of the name, so each stage gets a result picture of its own.
        // The delay lets the screen settle first.
        CaptureLater("Result" + std::to_string(game.currentStage + 1), 30);
    }
}

void BattleBot::WatchEnemies()
{
    Ref<BattleController> battle = FindBattle();
    std::set<int32_t> seen;
    // Requires a battle, which WatchBattle has checked. The list is read up to spawnCursor, so
    // entries past it are not taken for enemies in play.
    for (int32_t i = 0; battle->waveEnemies && i < battle->spawnCursor && i < battle->waveEnemies->Length(); ++i)
    {
        Ref<GameObject> enemy = battle->waveEnemies[i];
        if (!enemy || !enemy->get_activeInHierarchy())
            continue;
        const int32_t id = enemy->GetInstanceID();
        seen.insert(id);
        Ref<EnemyBase> kind = enemy->GetComponent<EnemyBase>();
        Ref<EffectAttachment> body = enemy->GetComponent<EffectAttachment>();
        auto found = m_Enemies.find(id);
        if (found == m_Enemies.end())
        {
            std::string name;
            int state = -1, attack = -1;
            // An enemy of none of the six kinds is not recorded, so no line about it is ever
            // logged.
            if (!kind || !DescribeKind(kind, name, state, attack))
                continue;
            Watched watched;
            watched.name = name + " " + std::to_string(kind->enemyCode);
            // This state is the baseline: later changes are measured from it.
            watched.state = state;
            found = m_Enemies.emplace(id, watched).first;
            Log(watched.name + " out");
        }
        Watched& watched = found->second;
        // A dead enemy stays recorded while its object is active, so its death is logged once and
        // its later states are ignored.
        if (watched.dead)
            continue;
        // Death is tested before the state, so a change of state in the step of the death is not
        // logged as an attack.
        if (body && body->health <= 0)
        {
            watched.dead = true;
            Log(watched.name + " dies");
            continue;
        }
        std::string name;
        int state = -1, attack = -1;
        if (kind && DescribeKind(kind, name, state, attack) && state != watched.state)
        {
            watched.state = state;
            if (state == attack)
            {
                // Keeps the frame of the first attack seen; later attacks do not move it, as Touch
                // measures the time to hold fire from it.
                if (watched.attackedAt < 0)
                    watched.attackedAt = KeltoEngine::Time::get_frameCount();
                Log(watched.name + " attacks");
                CaptureLater("Aiming", 10);
            }
        }
    }
    // Removes the enemies not met in the pass above. One that was dead goes silently, since its
    // end has been logged. Erasing returns the next iterator, so the loop advances by hand only
    // when it keeps an entry.
    for (auto it = m_Enemies.begin(); it != m_Enemies.end();)
    {
        if (seen.count(it->first))
        {
            ++it;
            continue;
        }
        if (!it->second.dead)
            Log(it->second.name + " leaves");
        it = m_Enemies.erase(it);
    }
}

void BattleBot::WatchDrops()
{
    Ref<ArrayOf<Ref<KeltoEngine::Object>>> drops = KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<ExpiringPickup>());
    for (int32_t i = 0; drops && i < drops->Length(); ++i)
    {
        Ref<ExpiringPickup> drop = As<ExpiringPickup>(drops[i]);
        if (!drop || !drop->taken)
            continue;
        // The insertion succeeds just the first time, so a drop that lingers after being taken is
        // logged once.
        if (m_TakenDrops.insert(drop->GetInstanceID()).second)
        {
            Log("drop " + std::to_string(drop->GetKind()) + " collected");
            CaptureLater("Drop", 0);
        }
    }
}

void BattleBot::Move(Finger& finger, int id, double x, double y)
{
    // A finger that was up begins a touch and one that was down moves it, which keeps the phases
    // in order without the callers tracking them.
    const bool began = !finger.down;
    finger.down = true;
    finger.x = x;
    finger.y = y;
    Dispatch(id, began ? ShellKit::TouchPhase::Began : ShellKit::TouchPhase::Moved, x, y);
}

void BattleBot::Lift(Finger& finger, int id)
{
    // Lifting a finger that is up sends nothing, so callers can lift on every step. Otherwise the
    // touch ends where it last was.
    if (!finger.down)
        return;
    finger.down = false;
    Dispatch(id, ShellKit::TouchPhase::Ended, finger.x, finger.y);
}

void BattleBot::Touch()
{
    Ref<BattleController> battle = FindBattle();
    Ref<PlayerController> player = battle ? As<PlayerController>(battle->player) : nullptr;
    // The pad's touches reach the aim only while the battle runs and the
    // weapon view is up (after the opening banner).
    const bool playing = player && !battle->battleOver && !battle->paused && !battle->bannerShowing &&
                         !player->inputLocked && player->controlMode == 1;
    // 0 means no target yet. Each loop below stops once this is set, so x and y keep the
    // projection of the chosen one.
    int32_t target = 0;
    bool shoot = false;
    float x = 0, y = 0;
    if (playing)
    {
        // A drop first: it goes if it is not collected soon.
        Ref<ArrayOf<Ref<KeltoEngine::Object>>> drops =
            KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<ExpiringPickup>());
        for (int32_t i = 0; drops && i < drops->Length() && !target; ++i)
        {
            Ref<ExpiringPickup> drop = As<ExpiringPickup>(drops[i]);
            if (drop && !drop->taken && ProjectOnScreen(AimPointOf(drop->get_gameObject()), x, y))
            {
                target = drop->GetInstanceID();
                // A drop is shot without waiting, and since it is looked for first, enemies are
                // considered only when no drop is on the screen.
                shoot = true;
            }
        }
        // The first that has been attacking long enough, else the first.
        for (int pass = 0; pass < 2 && !target; ++pass)
            for (int32_t i = 0; !target && battle->waveEnemies && i < battle->spawnCursor &&
                                i < battle->waveEnemies->Length();
                 ++i)
            {
                Ref<GameObject> enemy = battle->waveEnemies[i];
                if (!enemy || !enemy->get_activeInHierarchy() || !enemy->GetComponent<EnemyBase>())
                    continue;
                auto watched = m_Enemies.find(enemy->GetInstanceID());
                const bool attacking = watched != m_Enemies.end() && watched->second.attackedAt >= 0;
                // Had the first attack been seen at frame 100 and were kHoldFire 60, this would
                // turn true at frame 160. The wait gives enemies time to attack before they are
                // shot.
                const bool attacked =
                    attacking && KeltoEngine::Time::get_frameCount() - watched->second.attackedAt >= kHoldFire;
                // Shooting at once, the ones attacking go first: they cost life.
                if (pass == 0 && !(m_FireAtOnce ? attacking : attacked))
                    continue;
                Ref<EffectAttachment> body = enemy->GetComponent<EffectAttachment>();
                // An enemy that is dead or off the screen is passed over, so a later one in the
                // list can be chosen in the same pass.
                if (body && body->health > 0 && ProjectOnScreen(AimPointOf(enemy), x, y))
                {
                    target = enemy->GetInstanceID();
                    // In the second pass without m_FireAtOnce this comes out false: the enemy is
                    // followed with the aim but not fired at.
                    shoot = attacked || m_FireAtOnce;
                }
            }
    }
    double windowX = 0, windowY = 0;
    if (!target)
    {
        // With nothing to aim at, or while the battle takes no input, both fingers come up, and
        // clearing m_Aimed makes the next target count as new.
        Lift(m_Aim, kAimFinger);
        Lift(m_Fire, kFireFinger);
        m_Aimed = 0;
        return;
    }
    // The pad puts the aim at (touch - guideOffset) * aimSensitivity.
    const float padX = x / player->aimSensitivity + player->guideOffset.x;
    // The inverse of that formula: for an aim of 300 with sensitivity 2 and offset 40 the touch
    // goes to 190, and (190 - 40) * 2 is 300 again.
    const float padY = y / player->aimSensitivity + player->guideOffset.y;
    if (!ToWindowPoints(padX, padY, windowX, windowY))
        return;
    Move(m_Aim, kAimFinger, windowX, windowY);
    // Compared before m_Aimed is overwritten, so it is true only if the previous aim was already
    // on this target.
    const bool onTarget = m_Aimed == target;
    m_Aimed = target;
    // The trigger is pulled as the fire finger comes down: a tap every
    // other frame, once the aim has stood on this target for a frame.
    if (m_Fire.down || !onTarget || !shoot)
    {
        // For a target that may be shot, the first step just aims, the second presses, the third
        // lifts and the fourth presses again. A change of target starts this over.
        Lift(m_Fire, kFireFinger);
        return;
    }
    // The player controller tests the fire button's pixel inset.
    const KeltoEngine::Rect fire = player->hudButtons[PlayerController::Statics().FIRE_BUTTON]->get_pixelInset();
    if (!ToWindowPoints(fire.get_x() + fire.get_width() / 2, fire.get_y() + fire.get_height() / 2, windowX, windowY))
        return;
    // The fire finger is known to be up here, so this begins a new touch and does not move an old
    // one.
    Move(m_Fire, kFireFinger, windowX, windowY);
}
} // namespace BattleBotTest
