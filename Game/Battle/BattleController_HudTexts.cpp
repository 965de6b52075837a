// BattleController: the battle screen's texts and gauges written from the
// current counts when the battle starts.
#include "Game/Battle/BattleController.h"

#include "Game/Battle/BattleHud_Local.h"
#include "Game/Battle/GaugeBar.h"
#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/TextMesh.h"

#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using KeltoEngine::Component;
using System::String;

namespace
{
namespace Texts = BattleHudTexts;
using BattleHud::AccuracyText;
using BattleHud::HudNumber;

Ref<String> Prefixed(const char* prefix, int32_t value) { return String::New(prefix) + value; }

// The gauge among the children of the text's parent (of the text itself
// when it has none); null when there is none or no text.
Ref<GaugeBar> GaugeBeside(const Ref<Component>& text)
{
    if (!text)
        return nullptr;
    Ref<KeltoEngine::Transform> parent = text->get_transform()->get_parent();
    Ref<KeltoEngine::Transform> holder = parent ? parent : text->get_transform();
    return holder->FindComponentInChildren<GaugeBar>();
}

// A part that is not set is passed over, so callers need no check of their own.
void SetShown(const Ref<Component>& part, bool shown)
{
    if (part)
        part->get_gameObject()->SetActive(shown);
}

// The armour points the item of equipment slot 3 holds when full; 0 with no
// armour.
float ArmourCapacity(const Ref<PlayerProfile>& stats)
{
    const int32_t item = stats->equippedItems[3];
    // A negative index means an empty slot and must be caught before it is used to index
    // itemRecords.
    if (item < 0)
        return 0.0f;
    const GameData::StaticFields& data = GameData::Statics();
    // The record's cells are text, hence the parsing; Parse throws on a cell that is not a whole
    // number.
    return static_cast<float>(System::Int32::Parse(data.itemRecords[3][item][data.colMaxAmount]));
}
} // namespace

// Start calls this after StartNextWave, because the texts and gauges take their values from the
// wave and enemy counts as they stand at the call.
void BattleController::RefreshTexts()
{
    if (stageText)
        stageText->set_text(GameState::GetCurrentStageLabel());
    if (waveText)
        waveText->set_text(Prefixed(Texts::kWaveLabel, waveIndex));
    if (waveEnemiesText)
        waveEnemiesText->set_text(Prefixed(Texts::kWaveEnemiesLabel, waveEnemiesLeft));
    if (shotsText)
        shotsText->set_text(Prefixed(Texts::kShotsPrefix, stats->shotCount));
    if (hitsText)
        hitsText->set_text(Prefixed(Texts::kHitsPrefix, stats->hitCount));
    if (accuracyText)
        accuracyText->set_text(AccuracyText(stats));
    if (bonusCountText)
        bonusCountText->set_text(Prefixed(Texts::kBonusPrefix, stats->specialCount));
    // Unlike the texts above, these two are written without a check, so both must be set.
    lifeText->set_text(HudNumber(stats->health));
    lifeText2->set_text(HudNumber(stats->armor));

    const bool mainMode = GameState::Statics().currentMode == 0;
    // Mode 0 shows the stage's enemies and the other modes the run's waves, so the two texts are
    // never both switched on here.
    SetShown(stageEnemiesText, mainMode);
    SetShown(runWavesText, !mainMode);
    UpdateProgressText();

    // The lookup overwrites the gauge fields, with null too when no bar is found, so they are
    // tested before use.
    lifeGauge = GaugeBeside(lifeText);
    lifeGauge2 = GaugeBeside(lifeText2);
    if (lifeGauge)
        lifeGauge->SetLevel(stats->health, PlayerProfile::Statics().maxHealth);
    // With slot 3 empty the full value passed is 0.
    if (lifeGauge2)
        lifeGauge2->SetLevel(stats->armor, ArmourCapacity(stats));
    if (mainMode)
    {
        stageEnemiesGauge = GaugeBeside(stageEnemiesText);
        // The present count serves as both level and full value, so 40 enemies left read as 40 of
        // 40 and the bar begins full. A later call would take the smaller count as full.
        if (stageEnemiesGauge)
            stageEnemiesGauge->SetLevel(static_cast<float>(stageEnemiesLeft), static_cast<float>(stageEnemiesLeft));
    }

    // The templates themselves are not meant to be seen on the battle screen.
    SetShown(popupTemplateA, false);
    SetShown(popupTemplateB, false);
    SetShown(popupTemplateC, false);
    SetShown(popupTemplateD, false);
}
} // namespace Game
