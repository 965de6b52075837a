/*
 * Watches the props by polling: each Update compares a prop's active flag with its bit in
 * hiddenMask and acts only on a change, so every switch gives one log line and every hiding one
 * mark. Only the first prop is hit from here; the others are left to the blasts, which is why
 * Start sets the blast prefab's layer mask before Update can fire.
 */
#include "Game/Battle/Hits/Tests/PropYardProbe.h"

#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/ExplosionDamage.h"
#include "Game/Battle/Hits/HitsLiterals.h"
#include "Game/Battle/Hits/ProceduralMark.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cstdio>

namespace Game::Tests
{
using namespace KeltoEngine;

void PropYardProbe::Start()
{
    DebrisCapList::SetCapacity(8);
    blastPrefab->GetComponent<ExplosionDamage>()->layerMask =
        LayerMask(1 << LayerMask::NameToLayer(Game::HitsLiterals::ReactiveLayer()));
}

void PropYardProbe::LeaveMark(const Ref<Game::HideAndRespawn>& prop)
{
    Ref<Transform> face = wall->get_transform();
    const Vector3 at(prop->get_transform()->get_position().x, 1.5f, face->get_position().z);
    // Facing the camera (the quad's front is its -z), on the wall's front.
    Ref<GameObject> clone = Instantiate(markPrefab, at, Quaternion::get_identity());
    Ref<ProceduralMark> mark = clone->GetComponent<ProceduralMark>();
    // Only slot 6 of the nine is filled, because the mark is set to kind 6 just below.
    mark->kindTextures = Array<Array<Texture>>::New(9);
    mark->kindTextures[6] = Array<Texture>::New({markTexture});
    mark->SetKind(6);
    mark->SetSurface(wall);
    mark->Place();
    // The random spin undone: the player's random source cannot be seeded,
    // and the frames are compared with golden images.
    clone->get_transform()->set_rotation(Quaternion::get_identity());
    char text[96];
    std::snprintf(text, sizeof(text), "PropYardProbe: mark at x %.1f, local z %.2f", double(at.x),
                  double(clone->get_transform()->get_localPosition().z));
    Debug::Log(System::String::New(text));
}

void PropYardProbe::Update()
{
    if (!fired && Time::get_time() >= 0.5f)
    {
        fired = true;
        props[0]->OnHit();
    }
    for (int32_t i = 0; i < props->get_Length(); ++i)
    {
        Ref<Game::HideAndRespawn> prop = props[i];
        const bool hidden = !prop->get_gameObject()->get_activeSelf();
        const bool was = (hiddenMask & (1 << i)) != 0;
        if (hidden == was)
            continue;
        Debug::Log("PropYardProbe: "_s + prop->get_name() + (hidden ? " hidden"_s : " back"_s));
        if (hidden)
            LeaveMark(prop);
        // Updated only after the change was handled. With props 0 and 2 hidden the mask is 1 + 4 =
        // 5; when prop 0 comes back, 5 & ~1 leaves 4. The 32 bits limit the yard to 32 props.
        hiddenMask = hidden ? hiddenMask | (1 << i) : hiddenMask & ~(1 << i);
    }
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::PropYardProbe, "Assembly-CSharp", "Game.Tests", "PropYardProbe") {}
