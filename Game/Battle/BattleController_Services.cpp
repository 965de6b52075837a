// BattleController's shared services: pausing the battle with its player and
// enemies, the quality-dependent caps on spawned objects, the time scale, the
// numbered information panels (banners) and the clean-up of the class-wide
// registries when the battle scene goes.
#include "Game/Battle/BattleController.h"

#include "Game/Battle/BattleController_Local.h"
#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/EffectCapList.h"
#include "Game/Battle/Hits/ImpactCapList.h"
#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/Battle/Hits/RespawnQueue.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Battle/RendererBlink.h"
#include "Game/Battle/StageNumberLabel.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Audio/SoundManager.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/Enemies/TargetMarkers.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/System/GC.h"

#include <iterator>

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Time;

namespace
{
// By quality level 0-2: the debris list, respawn queue, impact list, effect
// list and sound manager sizes.
struct QualityCaps
{
    int32_t debris, respawn, impacts, effects, sounds;
};
constexpr QualityCaps kCapsByLevel[] = {{2, 2, 4, 5, 1}, {3, 3, 6, 20, 4}, {5, 5, 10, 40, 8}};
constexpr int32_t kLowQuality = 0;
} // namespace

void BattleController::SetPaused(bool pause)
{
    Ref<PlayerController> controls = As<PlayerController>(player);
    if (pause)
    {
        MarkPaused();
        if (controls)
            controls->SetPaused(BoxValue(true));
        System::GC::Collect();
    }
    else
    {
        MarkResumed();
        // An information panel still on screen keeps the player's input off.
        if (controls && !banner)
            controls->SetPaused(BoxValue(false));
        ReserveHeap();
    }
    for (Ref<GameObject> object : *GameObject::FindGameObjectsWithTag(BattleTexts::EnemyTag()))
    {
        Ref<EnemyBase> enemy = object->GetComponent<EnemyBase>();
        if (!enemy)
            continue;
        if (pause)
            enemy->Pause();
        else
            enemy->Resume();
    }
    if (pause)
        Time::set_timeScale(0.0f);
    else
        Time::set_timeScale(slowMotionActive ? GameData::Statics().slowMotionTimeScale : 1.0f);
}

void BattleController::SetupCaps()
{
    const int32_t level = GameState::GetQualityLevel();
    LogInDevelopment(System::String::Concat("BattleController: quality "_s, BoxValue(level).Get()));
    if (level != appliedQuality)
    {
        appliedQuality = level;
        // A level outside the table (the settings keep it in range) sets no
        // capacity.
        if (level >= 0 && level < static_cast<int32_t>(std::size(kCapsByLevel)))
        {
            const QualityCaps& caps = kCapsByLevel[level];
            DebrisCapList::SetCapacity(caps.debris);
            RespawnQueue::SetCapacity(caps.respawn);
            ImpactCapList::SetCapacity(caps.impacts);
            EffectCapList::SetCapacity(caps.effects);
            SoundManager::ResetForScene(caps.sounds);
        }
        if (level == kLowQuality)
        {
            // The first five of the eight effect kinds cost the most.
            Ref<ImpactEffects> effects = As<ImpactEffects>(GetComponent(BattleTexts::ImpactEffectsClass()));
            if (effects)
            {
                effects->SetUseSurfaceEffect1(false);
                effects->SetUseSurfaceEffect2(false);
                effects->SetUseSurfaceEffect3(false);
                effects->SetUseSurfaceEffect4(false);
                effects->SetUseMarks(false);
            }
        }
    }
    if (Ref<PlayerController> controls = As<PlayerController>(player))
        controls->ApplyQuality();
}

void BattleController::RestoreTimeScale() { Time::set_timeScale(1.0f); }

float BattleController::GetFactor() { return battleFactor; }

void BattleController::ClearRegistries()
{
    LogInDevelopment(get_name() + " clears the registries"_s);
    SpawnPoint::ClearAll();
    TargetMarkers::ClearAll();
    RestoreTimeScale();
}

void BattleController::ShowPanel(int32_t index)
{
    const int32_t count = bannerPrefabs ? bannerPrefabs->Length() : 0;
    if (index < 0 || index >= count)
    {
        LogErrorInDevelopment(System::String::Concat("BattleController: no panel "_s, BoxValue(index).Get()) +
                              System::String::Concat(" of "_s, BoxValue(count).Get(), " panels"_s));
        return;
    }
    // The tutorial's first panel stands in for the opening one.
    const bool tutorialPanel = tutorialStep == 0 && index == 0;
    const int32_t used = tutorialPanel && count > 1 ? 1 : index;
    Ref<GameObject> prefab = bannerPrefabs[used];
    if (!prefab)
    {
        LogErrorInDevelopment("BattleController: missing panel prefab"_s);
        return;
    }
    if (banner)
        KeltoEngine::Object::Destroy(banner);
    const KeltoEngine::Vector3 at = bannerAnchor ? bannerAnchor->get_position() : KeltoEngine::Vector3(0, 0, 0);
    const KeltoEngine::Quaternion turn =
        bannerAnchor ? bannerAnchor->get_rotation() : KeltoEngine::Quaternion::get_identity();
    banner = Cast<GameObject>(KeltoEngine::Object::Instantiate(Ref<KeltoEngine::Object>(prefab), at, turn));
    const GameState::StaticFields& game = GameState::Statics();
    const int32_t firstPanel = game.currentMode == 0 ? 0 : 1;
    if (tutorialPanel || index == firstPanel)
    {
        // Only the root shows at first; the panel brings up its parts itself.
        banner->SetActiveRecursively(false);
        banner->SetActive(true);
    }
    if (!tutorialPanel && game.currentMode == 0 && index == firstPanel)
    {
        Ref<StageNumberLabel> label = As<StageNumberLabel>(banner->GetComponent(BattleTexts::StageLabelClass()));
        if (label)
            label->SetStage(game.chapterByMode[0] + 1, game.currentStage + 1);
    }
    if (Ref<PlayerController> controls = As<PlayerController>(player))
        controls->HideWeaponView();
    bannerShowing = true;
}

void BattleController::OpenFirstPanel()
{
    RendererBlink::SetBlinking(false);
    ShowPanel(0);
}

void BattleController::CloseCurrentPanel()
{
    if (banner)
        KeltoEngine::Object::Destroy(banner);
}
} // namespace Game
