/*
 * Spawns one random object of the selected wave at a time, paced by a timer. SelectWave picks the
 * entry, starts the run and fills the timer; Update counts it up, asks the controller for leave,
 * clones what PickPrefab returns and reports the targets in it. Start has to come before
 * SelectWave, since it puts the spawner back to stopped and to wave 0. DumpTable and LoadTable
 * share one order of numbers, so a change to one needs the same change in the other.
 */
#include "Game/Effects/Targets/IntervalSpawner.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Targets/SpawnTable.h"
#include "Game/Effects/Targets/TargetSupport.h"
#include "Game/Effects/Targets/TargetWatcher.h"
#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/StringConcat.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using System::String;

void IntervalSpawner::ctor()
{
    entries = Array<IntervalSpawnEntry>::New(0);
    animations = New<List<KeltoEngine::Animation>>();
}

void IntervalSpawner::Start()
{
    // The base start comes first: it sets waveIndex to 0, which picks the entry read below.
    SpawnerBase::Start();
    controller = TargetSupport::FindController<BattleControllerModeB>();
    if (!controller)
        LogErrorInDevelopment(String::New(TargetTexts::kNoModeBController));
    if (entries->get_Length() > 0)
    {
        waveTime = entries[waveIndex]->interval;
        // A full timer lets a later Play spawn on its first update that moves time on, without
        // waiting an interval.
        elapsed = waveTime;
    }
    else
        LogErrorInDevelopment(String::New(TargetTexts::kEmptyTable));
}

void IntervalSpawner::SelectWave(int32_t wave)
{
    LogInDevelopment(String::New(TargetTexts::kIntervalSelectWave) + wave);
    const int32_t length = entries->get_Length();
    if (length == 0)
    {
        LogInDevelopment(String::New(TargetTexts::kNoWave) + wave + String::New(TargetTexts::kNoWaveLength) + length);
        return;
    }
    // Past the end the last entry repeats: with 3 entries, wave 5 uses entry 2. Only the upper end
    // is clamped, so wave must be 0 or more.
    waveIndex = wave < length ? wave : length - 1;
    state = kRunning;
    Ref<IntervalSpawnEntry> entry = entries[waveIndex];
    waveTime = entry->interval;
    // The first spawn comes on the next update that moves time on.
    elapsed = waveTime;
    SetAnimationSpeed(entry->animationSpeed);
}

// Enumerating an Animation yields its states, one per clip, and each takes the speed. An animation
// added to the list later keeps its own speed until the next call.
void IntervalSpawner::SetAnimationSpeed(float speed)
{
    for (int32_t i = 0; i < animations->get_Count(); ++i)
    {
        Ref<System::Collections::IEnumerator> states = animations->get_Item(i)->GetEnumerator();
        while (states->MoveNext())
            Cast<KeltoEngine::AnimationState>(states->get_Current())->set_speed(speed);
    }
}

int32_t IntervalSpawner::PickPrefab(int32_t wave)
{
    if (prefabs->get_Count() == 0)
        return -1;
    Ref<Array<int32_t>> list = entries[wave]->prefabIndices;
    if (list->get_Length() == 0)
        return -1;
    const int32_t value = list[GameplayUtil::RandomRangeInt(0, list->get_Length())];
    // A listed -1 passes this test too and goes back as "no object". With 3 prefabs an index of 3
    // is logged and becomes -1.
    if (value < prefabs->get_Count())
        return value;
    LogInDevelopment(String::New(TargetTexts::kBadPrefabIndex) + value);
    return -1;
}

void IntervalSpawner::Update()
{
    if (state != kRunning)
        return;
    elapsed = elapsed + KeltoEngine::Time::get_deltaTime();
    // Strictly more than the interval: right after SelectWave the two are equal, so a frame with a
    // delta time of 0 spawns nothing.
    if (!(elapsed > waveTime))
        return;
    // Reset before the controller is asked, so a refused spawn waits a whole interval for its next
    // try. The overshoot is dropped: at an interval of 1 and frames of 0.4 s, spawns come 1.2 s
    // apart.
    elapsed = 0;
    const int32_t allowed = controller ? controller->GetWaveRemaining() : 1;
    if (allowed <= 0)
        return;
    const int32_t index = PickPrefab(waveIndex);
    int32_t count = 0;
    if (index != -1)
    {
        Ref<GameObject> clone = Cast<GameObject>(Instantiate(Ref<KeltoEngine::Object>(prefabs->get_Item(index))));
        if (clone)
        {
            clone->get_transform()->set_position(get_transform()->get_position());
            Ref<Array<KeltoEngine::Component>> parts = clone->FindComponentsInChildren(TypeObjectOf<Transform>());
            for (int32_t i = 0; i < parts->get_Length(); ++i)
            {
                Ref<GameObject> part = parts[i]->get_gameObject();
                if (TargetSupport::IsReportable(part) &&
                    As<TargetWatcher>(part->GetComponent(String::New(TargetTexts::kTargetWatcherClass))))
                    count = count + 1;
            }
        }
    }
    // Reported even when nothing was cloned, with a count of 0.
    if (controller)
        controller->OnSpawned(count);
}

// Writes the numbers in the order LoadTable reads them: one entry with interval 0.5, speed 1 and
// indices 2 and 0 gives 1, 0.5, 1, 2, 2, 0.
void IntervalSpawner::DumpTable(Ref<System::Collections::Hashtable> table)
{
    Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
    SpawnTable::AppendItem(text, entries->get_Length());
    for (int32_t i = 0; i < entries->get_Length(); ++i)
    {
        Ref<IntervalSpawnEntry> entry = entries[i];
        text->Append(String::New(TargetTexts::kEntryOpener).Get());
        SpawnTable::AppendItem(text, entry->interval);
        SpawnTable::AppendGroupEnd(text, entry->animationSpeed);
        SpawnTable::AppendIndices(text, entry->prefabIndices);
    }
    SpawnTable::Store(table, text);
}

void IntervalSpawner::LoadTable(Ref<Array<float>> numbers)
{
    if (numbers->get_Length() == 0)
        return;
    // Checked whole first: a short or negative list keeps the old table
    // instead of leaving empty waves behind.
    if (!SpawnTable::Fits(numbers, 2))
        return;
    int32_t k = 0;
    const int32_t count = SpawnTable::ReadInteger(numbers, k);
    Ref<Array<IntervalSpawnEntry>> table = Array<IntervalSpawnEntry>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<IntervalSpawnEntry> entry = New<IntervalSpawnEntry>();
        SpawnTable::LogEntry(i, count);
        entry->interval = numbers[k++];
        entry->animationSpeed = numbers[k++];
        // Moves k past the list, to the next entry's interval.
        entry->prefabIndices = SpawnTable::ReadIndices(numbers, k);
        table[i] = entry;
    }
    entries = table;
}

void IntervalSpawner::SaveObjectValues(Ref<System::Collections::Hashtable> table) { DumpTable(table); }

void IntervalSpawner::LoadObjectValues(Ref<Array<float>> numbers) { LoadTable(numbers); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::IntervalSpawner, "Assembly-CSharp", "Game", "IntervalSpawner") {}
