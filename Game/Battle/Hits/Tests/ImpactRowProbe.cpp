/*
 * Plays a timed script in Update with step as its state: 0 waits for 0.5 s and shoots the row, 1
 * waits for 1 s and launches the flyer, 2 reports the flyer until it is gone, 3 is the end. Awake
 * and Start prepare the random source, the profile and the cap lists that the shots and the flight
 * then use. What happens is read back from the cap list and from the marks' parents, and goes out
 * through Say; the frame test compares those lines word for word, so their formats are part of it.
 */
#include "Game/Battle/Hits/Tests/ImpactRowProbe.h"

#include "Game/Battle/Hits/ImpactCapList.h"
#include "Game/Battle/Hits/MarkGroupCapList.h"
#include "Game/Battle/Hits/ProceduralMark.h"
#include "Game/Enemies/DestructibleAnimated.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Collider.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/RaycastHit.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/List.h"

#include "Runtime/Scripting/Bindings/RandomBindings.h"

#include <cstdio>
#include <string>

namespace Game::Tests
{
using namespace KeltoEngine;

namespace
{
void Say(const std::string& text) { Debug::Log(System::String::New("ImpactRowProbe: " + text)); }

// The marks standing on surface, by kind, in their order ("1 1").
std::string MarkKinds(const Ref<GameObject>& surface)
{
    std::string kinds;
    Ref<Transform> own = surface->get_transform();
    for (int32_t i = 0; i < own->get_childCount(); ++i)
        if (Ref<ProceduralMark> mark = own->GetChild(i)->GetComponent<ProceduralMark>())
            kinds += (kinds.empty() ? "" : " ") + std::to_string(mark->kind);
    return kinds.empty() ? "none" : kinds;
}
} // namespace

void ImpactRowProbe::Awake()
{
    SeedScriptingRandom(158);
    // A battle scene's player has its profile: here, nothing equipped.
    if (!GameState::Statics().profile)
        GameState::Statics().profile = New<PlayerProfile>();
    GameState::Statics().profile->equippedItems = Array<int32_t>::New({-1, -1, -1, -1});
}

void ImpactRowProbe::Start()
{
    ImpactCapList::SetCapacity(12);
    MarkGroupCapList::SetCapacity(40);
}

// Gives kind i a list of one texture, textures[i], so a kind has nothing to choose from. The base
// Place runs last, since the lists have to exist by then.
void RowMark::Place()
{
    kindTextures = Array<Array<Texture>>::New(textures->get_Length());
    for (int32_t i = 0; i < textures->get_Length(); ++i)
        kindTextures[i] = Array<Texture>::New({textures[i]});
    ProceduralMark::Place();
}

void ImpactRowProbe::ShootRow()
{
    for (int32_t i = 0; i < surfaces->get_Length(); ++i)
    {
        Ref<GameObject> surface = surfaces[i];
        const Vector3 centre = surface->get_transform()->get_position();
        RaycastHit hit;
        if (!Physics::Raycast(Vector3(centre.x, centre.y + 0.3f, -8), Vector3(0, 0, 1), hit, 50))
        {
            Say(surface->get_name()->ToUtf8() + " missed");
            continue;
        }
        // The shot's effect is recognised by the list growing, with the new entry last. A full
        // list could not grow and would read as "none", so the capacity set in Start has to exceed
        // the shots in the row.
        const int32_t spawnedBefore = ImpactCapList::Statics().instance->items->get_Count();
        Ref<Array<int32_t>> r = impacts->ProcessHit(hit, 100, 1, 0);
        Ref<CappedObjects::ObjectList> items = ImpactCapList::Statics().instance->items;
        const std::string effect =
            items->get_Count() > spawnedBefore ? items->get_Item(items->get_Count() - 1)->get_name()->ToUtf8() : "none";
        char text[160];
        std::snprintf(text, sizeof(text), "%s -> %d %d %d, effect %s, marks %s",
                      hit.get_collider()->get_gameObject()->get_name()->ToUtf8().c_str(), r[0], r[1], r[2],
                      effect.c_str(), MarkKinds(surface).c_str());
        Say(text);
    }
}

void ImpactRowProbe::Launch()
{
    Ref<GameObject> clone = Cast<GameObject>(Instantiate(flyerPrefab));
    flyer = clone->FindComponentInChildren<Game::DestructibleAnimated>();
    flyer->PlayReversed(1);
    flyer->SetDamage(25);
    Say("launched " + flyer->clipNames->get_Item(1)->ToString()->ToUtf8() + " backwards");
    // Makes the first report due at once: Update tests it right after Launch, in the same frame,
    // and so logs the flyer's starting point.
    nextReport = Time::get_time();
}

void ImpactRowProbe::Update()
{
    const float now = Time::get_time();
    if (step == 0 && now >= 0.5f)
    {
        step = 1;
        ShootRow();
    }
    if (step == 1 && now >= 1.0f)
    {
        step = 2;
        Launch();
    }
    if (step == 2 && flyer && now >= nextReport)
    {
        // Steps from the planned time, not from now, so a late frame does not shift the reports
        // that follow.
        nextReport += 0.5f;
        const Vector3 at = flyer->get_transform()->get_position();
        char text[96];
        std::snprintf(text, sizeof(text), "flyer at x %.1f, y %.1f", double(at.x), double(at.y));
        Say(text);
    }
    // The step test matters, because flyer is also empty before the launch. Step 3 then keeps the
    // summary to one line.
    if (step == 2 && !flyer)
    {
        step = 3;
        int32_t marks = 0;
        Ref<Transform> floor = ground->get_transform();
        for (int32_t i = 0; i < floor->get_childCount(); ++i)
            marks += floor->GetChild(i)->GetComponent<ProceduralMark>() ? 1 : 0;
        Say("the flyer is gone, " + std::to_string(marks) + " marks on the ground");
    }
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::RowMark, "Assembly-CSharp", "Game.Tests", "RowMark") {}
KELTO_REGISTER_CLASS(Game::Tests::ImpactRowProbe, "Assembly-CSharp", "Game.Tests", "ImpactRowProbe") {}
