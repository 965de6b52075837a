/*
 * Launches a wave's listed objects at random moments within its duration. SelectWave draws one
 * time per listed object, Update uses up the times that have come due, and Launch clones, places
 * and pushes one object. The times decide only when something flies; launchCount decides what, so
 * objects leave in list order whichever time comes due first. Start has to come before SelectWave,
 * because it stops the spawner and returns it to wave 0.
 */
#include "Game/Effects/Targets/LaunchSpawner.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Targets/SpawnTable.h"
#include "Game/Effects/Targets/TargetSupport.h"
#include "Game/SceneUtilities/Behaviours/GameplayUtil.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/StringConcat.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Rigidbody;
using KeltoEngine::Vector3;
using System::String;

void LaunchSpawner::ctor()
{
    entries = Array<LaunchSpawnEntry>::New(0);
    forceMode = 2;
    spawnTimes = New<List<float>>();
    rowSpacing = 0.3f;
    spreadX = 2.0f;
    forceJitterY = 1.0f;
    forceJitterX = 1.0f;
    centreBand = 0.8f;
}

void LaunchSpawner::Start()
{
    SpawnerBase::Start();
    controller = TargetSupport::FindController<BattleControllerModeC>();
    if (!controller)
        LogErrorInDevelopment(String::New(TargetTexts::kNoModeCController));
    if (entries->get_Length() > 0)
    {
        waveTime = entries[waveIndex]->duration;
        // Starts at the end of the wave, so IsFinished turns true with the first update that moves
        // time on, unless a wave is selected before that.
        elapsed = waveTime;
    }
    else
        LogErrorInDevelopment(String::New(TargetTexts::kEmptyTable));
}

void LaunchSpawner::SelectWave(int32_t wave)
{
    // Cleared ahead of the length check: with an empty table the call still drops the old wave's
    // pending launches, but leaves the state as it is.
    spawnTimes->Clear();
    launchCount = 0;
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
    elapsed = 0;
    Ref<LaunchSpawnEntry> entry = entries[waveIndex];
    waveTime = entry->duration;
    for (int32_t i = 0; i < entry->prefabIndices->get_Length(); ++i)
        spawnTimes->Add(GameplayUtil::RandomRange(0, waveTime));
}

// While the spawner runs, the update that takes elapsed past the duration also uses up the last
// launch times, so none is pending once this is true.
bool LaunchSpawner::IsFinished() { return elapsed > waveTime; }

int32_t LaunchSpawner::GetWaveCount() { return entries->get_Length(); }

// Does not fall back on the last entry as SelectWave does: with 3 entries, wave 5 gives 0.
// Positions holding -1 are counted too.
int32_t LaunchSpawner::GetObjectCount(int32_t wave)
{
    return wave < entries->get_Length() ? entries[wave]->prefabIndices->get_Length() : 0;
}

int32_t LaunchSpawner::PickPrefab(int32_t wave)
{
    if (prefabs->get_Count() == 0)
        return -1;
    Ref<Array<int32_t>> list = entries[wave]->prefabIndices;
    if (list->get_Length() == 0)
        return -1;
    const int32_t position = GameplayUtil::RandomRangeInt(0, list->get_Length());
    if (position < prefabs->get_Count())
        return list[position];
    LogInDevelopment(String::New(TargetTexts::kBadPrefabIndex) + position);
    return -1;
}

void LaunchSpawner::Update()
{
    if (state == kStopped)
    {
        // Pending times are kept while stopped, so after Play those that came due in the meantime
        // are handled together in one update.
        elapsed = elapsed + KeltoEngine::Time::get_deltaTime();
        return;
    }
    if (state != kRunning)
        return;
    elapsed = elapsed + KeltoEngine::Time::get_deltaTime();
    int32_t i = 0;
    while (spawnTimes->get_Count() > 0)
    {
        // The times are unsorted, so the whole list is walked. With 1.2, 0.4 and 0.9 at elapsed
        // 1.0, the first is passed over, then 0.4 and 0.9 are removed and 1.2 remains.
        if (spawnTimes->get_Item(i) < elapsed)
        {
            const int32_t allowed = controller ? controller->GetWaveRemaining() : 1;
            if (allowed > 0)
            {
                // Stays inside the list the wave was selected with: there is one time per listed
                // object, and each launch uses one up. A dropped time does not move launchCount,
                // so the next launch takes the object that was due.
                const int32_t k = launchCount;
                launchCount = launchCount + 1;
                const int32_t index = entries[waveIndex]->prefabIndices[k];
                if (index != -1)
                    Launch(index);
                // A position of -1 launches nothing but still counts as one spawn here.
                if (controller)
                    controller->OnSpawned(1);
            }
            // Handled or dropped: either way this time is used up.
            spawnTimes->RemoveAt(i);
        }
        else
            i = i + 1;
        // After a removal i already points at the next time, so only a time not yet due moves it
        // on; the pass ends when i reaches the shrunken count.
        if (!(i < spawnTimes->get_Count()))
            break;
    }
}

void LaunchSpawner::Launch(int32_t prefabIndex)
{
    Ref<GameObject> clone = Cast<GameObject>(Instantiate(Ref<KeltoEngine::Object>(prefabs->get_Item(prefabIndex))));
    if (!clone)
        return;
    const float dx = GameplayUtil::RandomRange(-spreadX, spreadX);
    Ref<KeltoEngine::Transform> spot = clone->get_transform();
    // launchCount already includes this launch, so at a spacing of 0.3 the first object sits 0.3
    // behind the spawner and the second 0.6, which keeps launches of one frame apart in depth.
    spot->set_position(get_transform()->get_position() +
                       Vector3(dx, 0, -static_cast<float>(launchCount) * rowSpacing));
    // A spot far to one side never gets pushed further out.
    float jx;
    // With the default values, an offset of -1.5 is left of the band and gets a jitter from 0 to
    // 1, back towards the middle.
    if (dx < -centreBand)
        jx = GameplayUtil::RandomRange(0, forceJitterX);
    else if (dx > centreBand)
        jx = GameplayUtil::RandomRange(-forceJitterX, 0);
    else
        jx = GameplayUtil::RandomRange(-forceJitterX, forceJitterX);
    const float jy = GameplayUtil::RandomRange(-forceJitterY, forceJitterY);
    Ref<LaunchSpawnEntry> entry = entries[waveIndex];
    const Vector3 force(entry->forceX + jx, entry->forceY + jy, entry->forceZ);
    Ref<Rigidbody> body = clone->GetComponent<Rigidbody>();
    // Tested with the jitter included: a forceX of 0 with a jitter of 0.6 turns the clone, with
    // 0.3 it does not.
    if (force.x > kTurnThreshold)
        spot->Rotate(Vector3(0, kTurnDegrees, 0));
    else if (force.x < -kTurnThreshold)
        spot->Rotate(Vector3(0, -kTurnDegrees, 0));
    // The body may sit on a child; the clone's own is preferred.
    if (!body)
        body = As<Rigidbody>(clone->FindComponentInChildren(TypeObjectOf<Rigidbody>()));
    if (body)
    {
        body->AddForce(force, static_cast<KeltoEngine::ForceMode>(forceMode));
        // The spin is applied as a plain force whatever forceMode is set to.
        body->AddRelativeTorque(kSpin, 0, 0, KeltoEngine::ForceMode::Force);
    }
    else
        LogErrorInDevelopment(String::New(TargetTexts::kNoBody) + clone->get_name());
}

// Writes the numbers in the order LoadTable reads them; spare comes second, ahead of the force,
// and has to keep that place in both.
void LaunchSpawner::DumpTable(Ref<System::Collections::Hashtable> table)
{
    Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
    SpawnTable::AppendItem(text, entries->get_Length());
    for (int32_t i = 0; i < entries->get_Length(); ++i)
    {
        Ref<LaunchSpawnEntry> entry = entries[i];
        text->Append(String::New(TargetTexts::kEntryOpener).Get());
        SpawnTable::AppendItem(text, entry->duration);
        SpawnTable::AppendGroupEnd(text, entry->spare);
        SpawnTable::AppendItem(text, entry->forceX);
        SpawnTable::AppendItem(text, entry->forceY);
        SpawnTable::AppendGroupEnd(text, entry->forceZ);
        SpawnTable::AppendIndices(text, entry->prefabIndices);
    }
    SpawnTable::Store(table, text);
}

void LaunchSpawner::LoadTable(Ref<Array<float>> numbers)
{
    if (numbers->get_Length() == 0)
        return;
    // Checked whole first: a short or negative list keeps the old table.
    if (!SpawnTable::Fits(numbers, 5))
        return;
    int32_t k = 0;
    const int32_t count = SpawnTable::ReadInteger(numbers, k);
    Ref<Array<LaunchSpawnEntry>> table = Array<LaunchSpawnEntry>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<LaunchSpawnEntry> entry = New<LaunchSpawnEntry>();
        SpawnTable::LogEntry(i, count);
        entry->duration = numbers[k++];
        entry->spare = numbers[k++];
        entry->forceX = numbers[k++];
        entry->forceY = numbers[k++];
        entry->forceZ = numbers[k++];
        entry->prefabIndices = SpawnTable::ReadIndices(numbers, k);
        table[i] = entry;
    }
    // Replaced only now that each entry is filled in, so entries never holds a half-built table.
    entries = table;
}

void LaunchSpawner::SaveObjectValues(Ref<System::Collections::Hashtable> table) { DumpTable(table); }

void LaunchSpawner::LoadObjectValues(Ref<Array<float>> numbers) { LoadTable(numbers); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::LaunchSpawner, "Assembly-CSharp", "Game", "LaunchSpawner") {}
