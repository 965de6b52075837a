// BattleController: kills reported by the enemies, their rewards (kill
// statistics, drops, score, money, floating labels) and the pickups the
// player collects.
#include "Game/Battle/BattleController.h"

#include "Game/Battle/BattleHud_Local.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Core/PlayTrace.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Effects/FloatingPopup.h"
#include "Game/Effects/SupportObject.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Resources.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/TextMesh.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/System/Collections/ArrayList.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Convert.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game
{
using KeltoEngine::Color;
using KeltoEngine::Component;
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;
using System::String;

namespace
{
namespace Texts = BattleHudTexts;

const Color kOrange(1.0f, 0.5f, 0.0f, 1.0f);
// Percent: the draw gives 0 to 99, and the 8 values below this one make a drop.
constexpr int32_t kMoneyDropChance = 8;
// Columns of a codeLimits entry.
constexpr int32_t kScoreValue = 4;
// Also the highest column read, so AwardEnemyKill asks for an entry of at least six numbers.
constexpr int32_t kMoneyValue = 5;

// The codeLimits entry as an int array; a list of numbers is converted as
// the runtime's coercion would, anything else gives null.
Ref<Array<int32_t>> LimitsAsInts(const Ref<System::Object>& stored)
{
    // A stored int array is returned as it is and stays shared with the table; only a list is
    // converted into a new array.
    if (Ref<Array<int32_t>> ints = As<Array<int32_t>>(stored))
        return ints;
    Ref<System::Collections::ArrayList> list = As<System::Collections::ArrayList>(stored);
    if (!list)
        return nullptr;
    Ref<Array<int32_t>> ints = Array<int32_t>::New(list->get_Count());
    for (int32_t i = 0; i < ints->Length(); ++i)
        ints[i] = System::Convert::ToInt32(list->get_Item(i).Get());
    return ints;
}

// A clone of a label template, active, standing at position.
template<class T>
Ref<T> CloneLabel(const Ref<T>& label, Vector3 position)
{
    Ref<T> clone = Cast<T>(KeltoEngine::Object::Instantiate(label));
    clone->set_active(true);
    clone->get_transform()->set_position(position);
    return clone;
}

// The label's own text, when it is a text label.
void SetLabelText(const Ref<Component>& label, const Ref<String>& text)
{
    if (Ref<KeltoEngine::TextMesh> mesh = label->GetComponent<KeltoEngine::TextMesh>())
        mesh->set_text(text);
}

// Unlike SetLabelText, this needs the component it works on: a label must carry a renderer.
void SetLabelColor(const Ref<Component>& label, Color color)
{
    label->GetComponent<KeltoEngine::Renderer>()->get_material()->set_color(color);
}

void SetLabelTexture(const Ref<Component>& label, const Ref<String>& path)
{
    Ref<KeltoEngine::Texture> texture =
        As<KeltoEngine::Texture>(KeltoEngine::Resources::Load(path, TypeObjectOf<KeltoEngine::Texture2D>()));
    label->GetComponent<KeltoEngine::Renderer>()->get_material()->set_mainTexture(texture);
}

// Language 0 writes its labels as words; every other index shows pictures from popupNames.
bool PictureLanguage() { return GameState::Statics().languageIndex != 0; }
} // namespace

// The shorter overloads each add one false and pass on, so a flag left out counts as false and all
// the work is done in the six-argument form.
void BattleController::OnEnemyKilled(Ref<GameObject> enemy, bool b1, bool b2) { OnEnemyKilled(enemy, b1, b2, false); }

void BattleController::OnEnemyKilled(Ref<GameObject> enemy, bool b1, bool b2, bool b3)
{
    OnEnemyKilled(enemy, b1, b2, b3, false);
}

void BattleController::OnEnemyKilled(Ref<GameObject> enemy, bool b1, bool b2, bool b3, bool b4)
{
    OnEnemyKilled(enemy, b1, b2, b3, b4, false);
}

// Rewards are given even when the enemy is not counted, but only a counted one moves the wave on.
// A null enemy is allowed.
void BattleController::OnEnemyKilled(Ref<GameObject> enemy, bool b1, bool b2, bool b3, bool b4, bool b5)
{
    if (Debug::get_isDebugBuild() && enemy)
        Debug::Log(enemy->get_name() + String::New(Texts::kKilledLog));
    if (enemy)
        TracePlay("kill "_s + enemy->get_name());
    // Only a released enemy of the wave counts down, and once: a second
    // report, or one for any other object, would end the wave early.
    const bool counted = CountOutEnemy(enemy);
    if (counted)
        enemiesAlive = enemiesAlive - 1;
    // Comes before CountDownEnemies so that this kill's statistics and money are already in stats
    // if the countdown ends the wave.
    AwardEnemyKill(enemy, b1, b2, b3, b4, b5);
    if (!counted)
        return;
    CountDownEnemies();
    // Set after the countdown, so CountDownEnemies still sees the value left by the report before.
    skipWaveDelay = false;
}

// For enemies that leave without being killed: the wave counts down as for a kill, but nothing is
// awarded and skipWaveDelay ends up true. An object that is not counted out changes nothing.
void BattleController::OnEnemyRemoved(Ref<GameObject> enemy)
{
    if (Debug::get_isDebugBuild() && enemy)
        Debug::Log(enemy->get_name() + String::New(Texts::kRemovedLog));
    if (!CountOutEnemy(enemy))
        return;
    enemiesAlive = enemiesAlive - 1;
    CountDownEnemies();
    skipWaveDelay = true;
}

// Works in two independent halves. The flags decide which defeat counters rise, and the enemy's
// code decides the drop, score, money and labels. With b1 false the counters stay as they are, but
// the second half still runs.
void BattleController::AwardEnemyKill(Ref<GameObject> enemy, bool b1, bool b2, bool b3, bool b4, bool b5)
{
    // Adds to slot 2 on top of the slot the kill itself is booked on, so one kill can raise two
    // slots.
    auto stunnedKill = [this] {
        stats->stunnedKills = stats->stunnedKills + 1;
        stats->defeatsBySlot[2] += 1;
        if (Debug::get_isDebugBuild())
            Debug::Log(String::New(Texts::kStunnedKillsLog) + stats->stunnedKills);
    };
    // With b1, b2 and b4 set and weapon slot 1 in use, slots 1 and 2 and stunnedKills each rise by
    // one. Without b2, the kill goes to slot 0 if b5 is set and to slot 2 otherwise; b3 counts
    // only together with b2.
    if (b1)
    {
        stats->CountDefeat();
        if (b2)
        {
            stats->defeatsBySlot[player->GetWeaponSlot()] += 1;
            if (b3)
                GameState::CountBattleCounterD();
            if (b4)
                stunnedKill();
        }
        else if (b5)
        {
            if (b4)
                stunnedKill();
            stats->defeatsBySlot[0] += 1;
        }
        else
        {
            stats->defeatsBySlot[2] += 1;
        }
    }

    enemyScratch = enemy ? enemy->GetComponent<EnemyBase>() : nullptr;
    // Every released enemy has both; anything else is counted down by the
    // caller and earns nothing more.
    Ref<Array<int32_t>> values =
        enemyScratch ? LimitsAsInts(codeLimits->get_Item(BoxValue(enemyScratch->enemyCode).Get())) : nullptr;
    // The defeat counters above have already risen by now; only the drop, score, money and labels
    // are left out.
    if (!values || values->Length() <= kMoneyValue)
    {
        if (Debug::get_isDebugBuild())
            Debug::Log(String::New(Texts::kNoEnemyDataLog) + (enemy ? enemy->get_name() : String::New("")));
        return;
    }
    Ref<Array<int32_t>> record = GameData::GetRecordByCode(enemyScratch->enemyCode);
    // Class 4 goes to SpawnDrop on every kill. Classes 0 to 2 roll for a money drop worth the same
    // as the kill's own money, and any other class drops nothing here.
    const int32_t enemyClass = record[GameData::Statics().colClass];
    if (enemyClass == 4)
        SpawnDrop(enemy);
    else if (enemyClass >= 0 && enemyClass <= 2 && KeltoEngine::Random::Range(0, 100) < kMoneyDropChance)
        SpawnDropKind(enemy, values[kMoneyValue]);

    // Added with their sign, so an enemy with negative values lowers both sums.
    stats->earnedValueA = stats->earnedValueA + values[kScoreValue];
    stats->currencyEarned = stats->currencyEarned + values[kMoneyValue];
    if (Debug::get_isDebugBuild())
        Debug::Log(String::New(Texts::kKillScoreLog) + values[kScoreValue] + String::New(Texts::kKillMoneyLog) +
                   values[kMoneyValue]);

    // The enemy cannot be null here, since values were found through its component.
    const Vector3 at = enemy->get_transform()->get_position();
    // A penalty kill shows both amounts and a popupTemplateD clone. Subtracting the offset puts
    // that clone 0.1 to the right of the enemy's position and 0.185 below it. The return keeps the
    // special-kill label from being added on top.
    if (values[kScoreValue] < 0 && values[kMoneyValue] < 0)
    {
        Ref<KeltoEngine::TextMesh> score = CloneLabel(popupTemplateB, at);
        score->set_text(System::Int32::ToString(values[kScoreValue]));
        SetLabelColor(score, Color(1, 0, 0, 1));
        Ref<KeltoEngine::TextMesh> money = CloneLabel(popupTemplateA, at);
        money->set_text(System::Int32::ToString(values[kMoneyValue]));
        SetLabelColor(money, kOrange);
        CloneLabel(popupTemplateD, at - Vector3(-0.1f, 0.185f, 0.0f));
        return;
    }
    if (!b3)
        return;
    if (!PictureLanguage())
    {
        Ref<KeltoEngine::TextMesh> label = CloneLabel(popupTemplateB, at);
        label->set_text(String::New(Texts::kSpecialKill));
        SetLabelColor(label, Color(1, 0, 0, 1));
    }
    else
    {
        SetLabelTexture(CloneLabel(popupTemplateC, at), popupNames[0]);
    }
}

// Applies a pickup's effect, with a label above the item if there is one. Without an item the
// effect still takes place, but there is no label, no pickup is counted and nothing is destroyed.
void BattleController::ShowFloatingText(int32_t kind, Ref<GameObject> item, int32_t amount)
{
    // A drop already taken (shot twice in one frame) is applied once.
    if (kind == -1)
        return;

    // Stays null without an item, which is why both helpers below test it first.
    Ref<Component> label;
    if (item)
    {
        const Vector3 at = item->get_transform()->get_position();
        // Only kinds 3 and 4 have a picture; the other labels stay on popupTemplateB in every
        // language.
        if ((kind == 3 || kind == 4) && PictureLanguage())
            label = CloneLabel(popupTemplateC, at);
        else
            label = CloneLabel(popupTemplateB, at);
        lastPopup = label->GetComponent<FloatingPopup>();
        lastPopup->target = item->get_transform();
        lastPopup->offset = Vector3(0, 0.5f, 0);
    }
    auto text = [&label](const Ref<String>& value, Color color) {
        if (!label)
            return;
        SetLabelText(label, value);
        SetLabelColor(label, color);
    };
    auto timedEffectLabel = [&](const char* words, const Ref<String>& picture) {
        if (!label)
            return;
        if (!PictureLanguage())
            text(String::New(words), Color(0, 0, 1, 1));
        else
            SetLabelTexture(label, picture);
    };

    const GameData::StaticFields& data = GameData::Statics();
    switch (kind)
    {
    case 0:
    {
        // The heal is 40 percent of maxHealth, so 250 gives 100. The label shows it rounded, while
        // stats gets the exact value.
        const float heal = PlayerProfile::Statics().maxHealth * 40.0f / 100.0f;
        text(String::New(Texts::kPickupPrefix) + KeltoEngine::Mathf::RoundToInt(heal), Color(1, 0, 0, 1));
        stats->Heal(heal);
        // Read after Heal, so the text and the gauge show the new health.
        lifeText->set_text(BattleHud::HudNumber(stats->health));
        if (lifeGauge)
            lifeGauge->SetValue(stats->health);
        break;
    }
    case 1:
    case 2:
    {
        // Kind 1 refills slot 0 and kind 2 slot 2; the amount shown comes from the record of the
        // item equipped in that slot.
        const int32_t slot = kind == 1 ? 0 : 2;
        text(String::New(Texts::kPickupPrefix) + data.itemRecords[slot][stats->equippedItems[slot]][data.colPickupAmount],
             kOrange);
        stats->RefillSlot(slot);
        player->UpdateAmmoLabel(slot);
        break;
    }
    case 3:
        timedEffectLabel(Texts::kEnemyEffectLabel, popupNames[1]);
        // Setting the elapsed time to zero restarts a running effect, so a second pickup does not
        // add its time to the first. Kinds 4 and 5 work the same way.
        enemyEffectActive = true;
        enemyEffectElapsed = 0.0f;
        // Slots from spawnCursor on are not visited, and an empty slot below it is skipped.
        for (int32_t i = 0; i < spawnCursor; ++i)
        {
            Ref<GameObject> enemy = waveEnemies[i];
            if (!enemy)
                continue;
            if (Ref<EffectSpawner> spawner = enemy->GetComponent<EffectSpawner>())
                spawner->PulseIndicator(enemyEffectDuration);
        }
        break;
    case 4:
        timedEffectLabel(Texts::kSlowMotionLabel, popupNames[2]);
        slowMotionActive = true;
        slowMotionElapsed = 0.0f;
        // This scale applies to the whole game; FinishBattle sets it back to 1 if the battle ends
        // while slowMotionActive is still true.
        KeltoEngine::Time::set_timeScale(data.slowMotionTimeScale);
        break;
    case 5:
        invulnerable = true;
        invulnerableElapsed = 0.0f;
        break;
    case 6:
    {
        Ref<GameObject> support =
            As<GameObject>(KeltoEngine::Object::Instantiate(KeltoEngine::Resources::Load(data.supportPrefabPath)));
        // Starts above and to the left and flies down to the right: gravity aside, one second
        // takes it from (-2.4, 10) to (0.6, 0) relative to the controller.
        support->get_transform()->set_position(get_transform()->get_position() + Vector3(-2.4f, 10.0f, -15.0f));
        support->GetComponent<KeltoEngine::Rigidbody>()->set_velocity(Vector3(3.0f, -10.0f, 0.0f));
        // An amount of 0 leaves the support object with its own setting.
        if (amount > 0)
        {
            if (Ref<SupportObject> helper = support->GetComponent<SupportObject>())
                helper->SetAmount(static_cast<float>(amount));
        }
        break;
    }
    case 7:
    case 8:
    {
        // Kind 7 doubles the amount and kind 8 triples it: 50 becomes 100 or 150. The label and
        // the money earned both use the multiplied value.
        const int32_t gain = amount * (kind == 7 ? 2 : 3);
        text(System::Int32::ToString(gain), kOrange);
        // A second popup beside the number, placed lower than the label (0.315 against 0.5).
        // Without an item it is still made, but has no target to follow.
        Ref<KeltoEngine::MeshFilter> coin = Cast<KeltoEngine::MeshFilter>(KeltoEngine::Object::Instantiate(popupTemplateD));
        coin->set_active(true);
        Ref<FloatingPopup> popup = coin->GetComponent<FloatingPopup>();
        popup->target = item ? item->get_transform() : nullptr;
        popup->offset.y = 0.315f;
        popup->rise.y = 0.75f;
        stats->currencyEarned = stats->currencyEarned + gain;
        break;
    }
    default:
        break;
    }

    if (!item)
        return;
    // Reached by every kind except -1 when there is an item, including kinds that have no case
    // above.
    stats->pickupCount = stats->pickupCount + 1;
    // A drop collected through a child collider goes with its whole object.
    Ref<KeltoEngine::Transform> parent = item->get_transform()->get_parent();
    KeltoEngine::Object::Destroy(parent ? Ref<KeltoEngine::Object>(parent->get_gameObject()) : Ref<KeltoEngine::Object>(item),
                                 0.1f);
}
} // namespace Game
