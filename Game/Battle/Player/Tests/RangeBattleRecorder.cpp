/*
 * Turns the battle callbacks of a range run into log lines that can be compared as text. Awake
 * fixes the random sequence and Start widens the mark and impact limits, so both are in place
 * before shots are counted. Update then counts frames and, on one chosen frame, adds a summary of
 * the watched bodies and the impact list.
 */
#include "Game/Battle/Player/Tests/RangeBattleRecorder.h"

#include "Game/Battle/Hits/ImpactCapList.h"
#include "Game/Battle/Hits/MarkGroupCapList.h"
#include "Game/Battle/Hits/ProceduralMark.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include "Runtime/Scripting/Bindings/RandomBindings.h"

#include <cstdio>
#include <string>

namespace Game::Tests
{
using namespace KeltoEngine;

namespace
{
void Say(const std::string& text) { Debug::Log(System::String::New("RangeBattleRecorder: " + text)); }

// Looks at direct children only: a mark nested deeper is not counted.
int32_t MarkCount(const Ref<Transform>& surface)
{
    int32_t count = 0;
    for (int32_t i = 0; i < surface->get_childCount(); ++i)
        if (surface->GetChild(i)->GetComponent<ProceduralMark>())
            ++count;
    return count;
}
} // namespace

void RangeBattleRecorder::Awake()
{
    // Seeded before the base set-up, so anything drawn from this source there already follows the
    // fixed sequence.
    SeedScriptingRandom(161);
    BattleControllerBase::Awake();
}

void RangeBattleRecorder::Start()
{
    BattleControllerBase::Start();
    ImpactCapList::SetCapacity(12);
    MarkGroupCapList::SetCapacity(40);
}

void RangeBattleRecorder::OnShotFired() { Say("fired"); }

void RangeBattleRecorder::OnShotResult(bool hit) { Say(hit ? "result hit" : "result miss"); }

void RangeBattleRecorder::ShowFloatingText(int32_t kind, Ref<GameObject>, int32_t value)
{
    Say("floating kind " + std::to_string(kind) + " value " + std::to_string(value));
}

void RangeBattleRecorder::Update()
{
    // The count rises before the test, so the first update is frame 1, and the equality gives one
    // report rather than one per frame.
    if (++frame != reportFrame || !bodies)
        return;
    for (int32_t i = 0; i < bodies->get_Length(); ++i)
    {
        Ref<Transform> body = bodies[i]->get_transform();
        const Vector3 at = body->get_position();
        char line[160];
        std::snprintf(line, sizeof line, "%s at (%.1f, %.1f, %.1f), %d marks", bodies[i]->get_name()->ToUtf8().c_str(),
                      double(at.x), double(at.y), double(at.z), int(MarkCount(body)));
        Say(line);
    }
    Ref<ImpactCapList> impacts = ImpactCapList::Statics().instance;
    // A list that does not exist is logged as 0, just like an empty one.
    Say("impacts " + std::to_string(impacts && impacts->items ? impacts->items->get_Count() : 0));
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::RangeBattleRecorder, "Assembly-CSharp", "Game.Tests", "RangeBattleRecorder") {}
