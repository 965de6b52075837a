/*
 * Carries a wave battle from waking to its result: it prepares panels, HUD texts and effect caps,
 * counts spawns, shots and kills, and halts or resumes play. All state lives in the controller
 * passed as c, and many steps call back into its members, such as RunWaves, SetupCaps and
 * SetPaused, which leaves each mode room for its own version. Awake must come before Start,
 * because the HUD texts read the stats it sets. Each frame Update runs the waves unless a banner
 * stands, then either waits out the result delay or reads the buttons. The kill that fills the
 * quota leads through CountKill to EndBattle, and a later Update pauses play and shows the result.
 */
#pragma once
// The work the wave-mode battle controllers (modes B and C) do alike. Both
// controllers carry the same field names in their own layouts, so each step
// is one template over the controller type; only the two controllers'
// sources include this header. Mode-specific steps (the wave plan, the
// gravity, the score popup) stay in the controllers. Main thread only.

#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/ImpactCapList.h"
#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Battle/RendererBlink.h"
#include "Game/Core/PlayTrace.h"
#include "Game/Effects/Audio/SoundManager.h"
#include "Game/Effects/Targets/SpawnerBase.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/Enemies/TargetMarkers.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/StringConcat.h"
#include "Platform/Aotrun/System/GC.h"

namespace Game::WaveBattle
{
using namespace Aotrun;

// The HUD's texts.
inline Ref<System::String> RemainingPrefix() { return "Left "_s; }
inline Ref<System::String> AlivePrefix() { return "Targets "_s; }
inline Ref<System::String> ShotsPrefix() { return "Shots "_s; }
inline Ref<System::String> HitsPrefix() { return "Hits "_s; }
inline Ref<System::String> KillsPrefix() { return "Kills "_s; }
inline Ref<System::String> AccuracyPrefix() { return "Accuracy "_s; }
inline Ref<System::String> AccuracySuffix() { return "%"_s; }
inline Ref<System::String> NumberFormat() { return "{0}"_s; }
inline Ref<System::String> QuotaFormat() { return "{0}"_s + " / "_s + "{1}"_s; }
inline Ref<System::String> EnemyTag() { return "Enemy"_s; }
// SetupCaps looks the component up by this string, so it has to match the name of the class.
inline Ref<System::String> ImpactEffectsClassName() { return "ImpactEffects"_s; }

// The mark-group list is mode C's alone: 0 leaves it alone.
struct CapRow
{
    int32_t debris;
    int32_t markGroups;
    int32_t impacts;
    int32_t sounds;
};

inline Ref<System::String> Formatted(int32_t value)
{
    return System::String::Format(NumberFormat().Get(), BoxValue(value).Get());
}

// Whole percent, the remainder dropped; 0 before the first shot.
inline int32_t AccuracyPercent(int32_t hits, int32_t shots) { return shots == 0 ? 0 : hits * 100 / shots; }

// With 2 hits in 3 shots the division 200 / 3 drops to 66 and the text reads "Accuracy 66%". The
// text is optional, as are the others tested before use in this header.
template <class C> void WriteAccuracy(C& c)
{
    if (c.accuracyText)
        c.accuracyText->set_text(AccuracyPrefix() + AccuracyPercent(c.stats->hitCount, c.stats->shotCount) +
                                 AccuracySuffix());
}

template <class C> void WriteAlive(C& c)
{
    if (c.aliveText)
        c.aliveText->set_text(AlivePrefix() + c.alive);
}

// Shows the kills still needed before the whole quota: 3 kills of 20 read "17 / 20". The quota
// text is not tested, so a controller must have one assigned.
template <class C> void WriteQuota(C& c)
{
    c.quotaText->set_text(System::String::Format(QuotaFormat().Get(), BoxValue(c.killQuota - c.kills).Get(),
                                                 BoxValue(c.killQuota).Get()));
}

template <class C> void Awake(C& c, const char* log)
{
    c.set_useGUILayout(false);
    c.stats = GameState::GetPlayerProfile();
    // Starts the battle's counts on the player's profile before any HUD text is written from them.
    c.stats->BeginBattle();
    if (log && KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log(System::String::New(log));
}

// Steps 1-5 of Start: the panels found, woken and hidden, the buttons made,
// the texts, caps and first panel.
template <class C, class Pause, class Result> void Start(C& c)
{
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log("Wave battle: start"_s);
    c.ReserveHeap();
    // The player is fetched early because SetupCaps and ShowPanel, at the end of this function,
    // both call it.
    c.player = c.template GetComponent<PlayerController>();
    c.pausePanel = c.pausePanelObject->template GetComponent<Pause>();
    // An object wakes when it first becomes active, so each panel is shown for a moment here; the
    // first pause or result then finds it already woken.
    c.pausePanel->Show(true);
    c.pausePanel->Show(false);
    c.resultPanel = c.resultPanelObject->template GetComponent<Result>();
    c.resultPanel->Show(true);
    c.resultPanel->Show(false);
    const int32_t count = c.buttonTextures->get_Length();
    // One button for each texture, in the same order. Update treats them all alike: each opens the
    // pause panel.
    c.buttons = Array<TouchButton>::New(count);
    for (int32_t i = 0; i < count; ++i)
        c.buttons[i] = New<TouchButton>(c.buttonTextures[i]);
    c.RefreshTexts();
    c.SetupCaps();
    c.ShowPanel(0);
}

template <class C> void Update(C& c)
{
    if (c.paused)
        return;
    // Waves wait while a banner stands. The rest of the frame still runs, so a battle that ends
    // under its banner goes on counting its delay.
    if (!c.banner)
        c.RunWaves();
    // With an end time of 40 and a delay of 3, nothing happens until the clock is past 43. The
    // buttons below are not read meanwhile, so they cannot open the pause panel during the ending.
    if (c.ending)
    {
        // Real time: the result panel comes also while time stands still.
        if (KeltoEngine::Time::get_realtimeSinceStartup() <= c.endStartTime + c.resultDelay)
            return;
        c.SetPaused(true);
        // Once: the screen's leave actions let this step run again.
        if (!c.resultPanel->get_gameObject()->get_activeSelf())
            TracePlay("result screen shown"_s);
        c.resultPanel->Show(true);
        c.resultPanel->StartNotices();
        // Ends the blinking that EndBattle switched on.
        RendererBlink::SetBlinking(false);
        return;
    }
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    for (int32_t i = 0; i < c.buttons->get_Length(); ++i)
    {
        // The tap test is asked only of a button that passes the held test, and the first tapped
        // button ends the frame, so one frame opens the pause panel once at most.
        if (GuiUtil::IsButtonHeld(c.buttons[i], palette.tint0, palette.tint3) &&
            GuiUtil::IsButtonTapped(c.buttons[i], palette.tint3, palette.tint1))
        {
            c.ShowPausePanel(true);
            return;
        }
    }
    // ShowPanel hid the weapon view and set bannerShowing; the first frame without the banner
    // brings the view back, and clearing the flag keeps that to once.
    if (c.bannerShowing && !c.banner)
    {
        c.bannerShowing = false;
        c.player->ShowWeaponView();
    }
}

template <class C> Ref<Array<SpawnerBase>> Spawners(C& c)
{
    // The search returns plain components, so each one is cast into a typed array. The array is
    // built anew on every call and does not follow spawners added later.
    Ref<Array<KeltoEngine::Component>> found = c.spawnRoot->FindComponentsInChildren(TypeObjectOf<SpawnerBase>());
    Ref<Array<SpawnerBase>> spawners = Array<SpawnerBase>::New(found->get_Length());
    for (int32_t i = 0; i < found->get_Length(); ++i)
        spawners[i] = Cast<SpawnerBase>(found[i]);
    return spawners;
}

inline void HaltAll(const Ref<Array<SpawnerBase>>& spawners)
{
    for (int32_t i = 0; i < spawners->get_Length(); ++i)
        spawners[i]->Stop();
}

inline void BeginAll(const Ref<Array<SpawnerBase>>& spawners, int32_t wave)
{
    for (int32_t i = 0; i < spawners->get_Length(); ++i)
    {
        // The wave is chosen before playing, so that the spawner starts on the new wave and not on
        // the previous one.
        spawners[i]->SelectWave(wave);
        spawners[i]->Play();
    }
}

// After the first wave: false until no target is alive and waveInterval of
// scaled time has passed since then.
template <class C> bool BetweenWavesOver(C& c)
{
    // The first wave needs no wait.
    if (c.waveIndex <= 0)
        return true;
    if (c.alive > 0)
        return false;
    // The timer grows only in calls made with no target alive. With an interval of 2 and frames of
    // 0.5 the fourth call returns true, as reaching the interval exactly is enough. Nothing in
    // this header resets the timer, so the controller has to do it between waves.
    c.waveTimer = c.waveTimer + KeltoEngine::Time::get_deltaTime();
    return !(c.waveTimer < c.waveInterval);
}

// One call is one spawn, whatever the number of targets it brings: a count of 3 raises alive by 3
// and lowers waveRemaining by 1.
template <class C> void OnSpawned(C& c, int32_t count)
{
    c.alive = c.alive + count;
    c.waveRemaining = c.waveRemaining - 1;
    if (c.waveRemainingText)
        c.waveRemainingText->set_text(RemainingPrefix() + c.waveRemaining);
    WriteAlive(c);
}

// Two counts advance together, the controller's own and the profile's; the text shows the
// profile's, so CountDefeat must run before it is written.
template <class C> void CountDestroyed(C& c)
{
    c.destroyedCount = c.destroyedCount + 1;
    c.stats->CountDefeat();
    c.destroyedText->set_text(Formatted(c.stats->defeatCount));
}

// The kill after the target left play: the quota text, and the end once.
template <class C> void CountKill(C& c)
{
    // A kill landing after the end has begun still counts and shows, but the ending flag keeps it
    // from starting the end again.
    c.kills = c.kills + 1;
    WriteQuota(c);
    if (!c.ending && c.kills >= c.killQuota)
        c.EndBattle(false);
}

template <class C> void NextWaveNumber(C& c)
{
    c.waveNumber = c.waveNumber + 1;
    c.waveNumberText->set_text(Formatted(c.waveNumber));
}

// Accuracy is rewritten when the shot leaves as well as when its result arrives. After 1 hit in 1
// shot the next shot drops it from 100 to 50 until its own hit is recorded.
template <class C> void OnShotFired(C& c)
{
    c.stats->CountShot();
    if (c.shotsText)
        c.shotsText->set_text(ShotsPrefix() + c.stats->shotCount);
    WriteAccuracy(c);
}

// Runs for misses too, so the profile receives every result passed in here.
template <class C> void OnShotResult(C& c, bool hit)
{
    c.stats->RecordShotResult(hit);
    if (c.hitsText)
        c.hitsText->set_text(HitsPrefix() + c.stats->hitCount);
    WriteAccuracy(c);
}

template <class C> void EndBattle(C& c, bool failed)
{
    c.ending = true;
    // Taken from the real-time clock because Update measures the result delay on that same clock.
    c.endStartTime = KeltoEngine::Time::get_realtimeSinceStartup();
    // The list is built from the stats as they stand now, though the panel appears only after the
    // delay.
    c.resultPanel->BuildList(c.stats->GetBattleStats(), failed);
    c.resultCode = failed ? 0 : 1;
    c.player->SetBattleEnded(BoxValue(true));
    RendererBlink::SetBlinking(true);
    c.ShowPanel(1);
}

// 1 MiB in small blocks, dropped at once: the heap grows before play, not
// during it.
inline void ReserveHeap()
{
    // The array holds on to all 1024 blocks of 1024 bytes until the function returns, so none can
    // be collected and reused while the heap is still growing.
    Ref<Array<System::Object>> slots = Array<System::Object>::New(1024);
    for (int32_t i = 0; i < slots->get_Length(); ++i)
        slots[i] = Array<uint8_t>::New(1024);
}

template <class C> void SetPaused(C& c, bool pause)
{
    if (pause)
    {
        c.SetPausedFlag();
        c.player->SetPaused(BoxValue(true));
        // Collecting garbage can cost a noticeable hitch, which goes unseen while play is halted.
        // The resume branch then reserves the heap again.
        System::GC::Collect();
    }
    else
    {
        c.ClearPausedFlag();
        c.player->SetPaused(BoxValue(false));
        c.ReserveHeap();
    }
    Ref<Array<KeltoEngine::GameObject>> enemies = KeltoEngine::GameObject::FindGameObjectsWithTag(EnemyTag());
    for (int32_t i = 0; i < enemies->get_Length(); ++i)
    {
        Ref<EnemyBase> enemy = enemies[i]->template GetComponent<EnemyBase>();
        // An object may carry the enemy tag without the component; it is passed over.
        if (!enemy)
            continue;
        if (pause)
            enemy->Pause();
        else
            enemy->Resume();
    }
    // The scale is set outright and no earlier value is kept, so resuming always means normal
    // speed.
    KeltoEngine::Time::set_timeScale(pause ? 0.0f : 1.0f);
}

// Rewrites the whole HUD from the current counters and changes none of them, so it may be called
// at any time once the stats exist. The wave number, quota and destroyed texts are required.
template <class C> void RefreshTexts(C& c)
{
    if (c.waveRemainingText)
        c.waveRemainingText->set_text(RemainingPrefix() + c.waveRemaining);
    if (c.shotsText)
        c.shotsText->set_text(ShotsPrefix() + c.stats->shotCount);
    if (c.hitsText)
        c.hitsText->set_text(HitsPrefix() + c.stats->hitCount);
    WriteAccuracy(c);
    if (c.killsText)
        c.killsText->set_text(KillsPrefix() + c.kills);
    WriteAlive(c);
    c.waveNumberText->set_text(Formatted(c.waveNumber));
    WriteQuota(c);
    c.destroyedText->set_text(Formatted(c.stats->defeatCount));
}

// rows by quality level 0, 1, 2.
template <class C> void SetupCaps(C& c, const CapRow (&rows)[3], void (*setMarkGroups)(int32_t))
{
    const int32_t level = GameState::GetQualityLevel();
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log("Quality level "_s + level);
    // Each resume from pause comes through here, so the caps and the sound reset are skipped while
    // the level is unchanged. For the first call to take effect, appliedQuality must begin at a
    // value that is no real level.
    if (level != c.appliedQuality)
    {
        c.appliedQuality = level;
        // Levels outside the table use the nearest row: -1 takes row 0 and 5 takes row 2.
        const CapRow& row = rows[level < 0 ? 0 : (level > 2 ? 2 : level)];
        DebrisCapList::SetCapacity(row.debris);
        // A mode without a mark-group list passes null here.
        if (setMarkGroups)
            setMarkGroups(row.markGroups);
        ImpactCapList::SetCapacity(row.impacts);
        SoundManager::ResetForScene(row.sounds);
        if (level == 0)
        {
            Ref<ImpactEffects> effects = As<ImpactEffects>(c.GetComponent(ImpactEffectsClassName()));
            if (effects)
            {
                effects->useSurfaceEffect1 = false;
                effects->useSurfaceEffect2 = false;
                effects->useSurfaceEffect3 = false;
                effects->useSurfaceEffect4 = false;
                effects->useMarks = false;
            }
        }
    }
    // Outside the level check, so the player is told on every call.
    c.player->ApplyQuality();
}

template <class C> void ShowPanel(C& c, int32_t index)
{
    // Both early returns come before the old banner is destroyed, so a bad index or an empty
    // prefab slot leaves the current panel and the weapon view as they were.
    if (index >= c.bannerPrefabs->get_Length())
    {
        if (KeltoEngine::Debug::get_isDebugBuild())
            KeltoEngine::Debug::LogError("Panel index "_s + index + " is not below "_s + c.bannerPrefabs->get_Length() +
                                         " panels"_s);
        return;
    }
    Ref<KeltoEngine::GameObject> prefab = c.bannerPrefabs[index];
    if (!prefab)
    {
        if (KeltoEngine::Debug::get_isDebugBuild())
            KeltoEngine::Debug::LogError("Panel prefab missing"_s);
        return;
    }
    // At most one banner stands at a time; the new one replaces the old.
    if (c.banner)
        KeltoEngine::Object::Destroy(c.banner);
    c.banner = KeltoEngine::Object::Instantiate(prefab, c.bannerAnchor->get_position(), c.bannerAnchor->get_rotation());
    if (index == 0)
    {
        // The first panel wakes with only its root active.
        c.banner->SetActiveRecursively(false);
        c.banner->set_active(true);
    }
    c.player->HideWeaponView();
    c.bannerShowing = true;
}

template <class C> void ShowPausePanel(C& c, bool show)
{
    if (show)
        c.player->AddWeaponSound(0);
    // Play is halted before the panel appears. On resume the order is the same, and SetupCaps runs
    // last, after the options have closed.
    c.SetPaused(show);
    c.pausePanel->Show(show);
    TracePlay(show ? "pause panel shown"_s : "pause panel hidden"_s);
    // A quality change made in the options takes effect on resume.
    if (!show)
        c.SetupCaps();
}

// The pause key reaches these modes through the base's key hook; while
// play is halted (a panel, the result sequence) it changes nothing.
template <class C> void OnMenuKey(C& c, bool down)
{
    // Only the press counts, not the release. The key opens the pause panel but does not close it.
    if (down && !c.paused)
        c.ShowPausePanel(true);
}

template <class C> void ClearRegistries(C& c)
{
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log(c.get_gameObject()->get_name() + ": registries cleared"_s);
    // These registries are static and outlast the scene's objects, so they are emptied here to
    // keep old points and markers out of the next battle.
    SpawnPoint::ClearAll();
    TargetMarkers::ClearAll();
    c.RestoreTimeScale();
}
} // namespace Game::WaveBattle
