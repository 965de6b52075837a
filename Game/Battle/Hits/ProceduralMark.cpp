/*
 * Turns a cloned mark object into a projected decal or a flat quad, then ages it. The setters must
 * run before Place, which passes their stored values to Build. Build textures and turns the
 * object, enters it in the cap list for its sort and parents it to the surface; from then on
 * Update compares the elapsed time with fadeDelay to decide when to sink, fade and destroy it.
 */
#include "Game/Battle/Hits/ProceduralMark.h"

#include "Game/Battle/Hits/HitsLiterals.h"
#include "Game/Battle/Hits/MarkCapList.h"
#include "Game/Battle/Hits/MarkGroupCapList.h"
#include "Game/SceneUtilities/Decals/DecalProjector.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Mesh.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/Renderer.h"
#include "ScriptingApi/Rendering/Texture.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

void ProceduralMark::ctor()
{
    fadeDelay = 5;
    keepProjected = true;
    sinkStep = 0.01f;
    fadeRate = 3;
    quadScale = Vector3(3, 3, 0.1f);
    maxExtraScale = 3;
}

void ProceduralMark::SetKind(int32_t value) { kind = value; }
void ProceduralMark::SetSurface(Ref<GameObject> value) { surface = value; }
void ProceduralMark::Place() { Build(kind, surface); }

void ProceduralMark::Build(int32_t markKind, Ref<GameObject> target)
{
    Ref<Array<Texture>> textures = kindTextures[markKind];
    if (!textures || textures->get_Length() == 0)
        return;
    Ref<Texture> texture = textures[KeltoEngine::Random::Range(0, textures->get_Length())];
    Ref<Transform> own = get_transform();
    if (markKind < kFirstQuadKind)
    {
        // A zero delay makes Update return at once, so age never removes the mark; the cap list
        // still can.
        if (keepProjected)
            fadeDelay = 0;
    }
    else
    {
        // The cast drops the fraction, so a limit of 3 adds 0, 1 or 2 (3 only if exactly 3 is
        // drawn) and a base of 3 becomes 3, 4 or 5. Width and height grow by the same amount.
        const float n = float(int32_t(KeltoEngine::Random::Range(0.0f, maxExtraScale)));
        own->set_localScale(Vector3(quadScale.x + n, quadScale.y + n, quadScale.z));
    }
    own->Rotate(0, 0, KeltoEngine::Random::Range(-180.0f, 180.0f));
    ++DecalProjector::Statics().builtCount;
    Ref<DecalProjector> projector = Cast<DecalProjector>(GetComponent(HitsLiterals::ProjectorClass()));
    Ref<Material> material = New<Material>(projector->material);
    material->set_mainTexture(texture);
    if (markKind < kFirstQuadKind)
    {
        projector->material = material;
        projector->targets = Array<GameObject>::New({target});
        projector->meshSource = DecalMeshSource::CollisionMeshFirst;
        projector->pushDistance = kPushBase + MarkGroupCapList::Add(get_gameObject());
        projector->Build();
        own->set_parent(target->get_transform());
        return;
    }
    if (quadMesh)
    {
        Ref<Renderer> renderer = Cast<Renderer>(get_gameObject()->AddComponent("MeshRenderer"_s));
        renderer->set_material(material);
        Ref<MeshFilter> filter = Cast<MeshFilter>(get_gameObject()->AddComponent("MeshFilter"_s));
        filter->set_mesh(quadMesh);
        own->set_parent(target->get_transform());
        // Comes after set_parent because the list compares local z values, which must be relative
        // to the surface by then.
        const float z = MarkCapList::Add(get_gameObject());
        const Vector3 local = own->get_localPosition();
        own->set_localPosition(Vector3(local.x, local.y, z));
    }
    // A quad projects nothing, so it does not need the projector.
    Destroy(projector);
}

void ProceduralMark::Update()
{
    if (fadeDelay <= 0)
        return;
    elapsed += Time::get_deltaTime();
    if (elapsed <= fadeDelay)
        return;
    Ref<Transform> own = get_transform();
    own->set_position(own->get_position() - Vector3(0, sinkStep, 0));
    Ref<Material> material = GetComponent<Renderer>()->get_material();
    Color color = material->get_color();
    // Each frame takes a share of the remaining alpha: 0.02 seconds at rate 3 is 6 percent, so 1
    // goes to 0.94, then 0.8836. The clamp keeps a long frame from pushing alpha below 0.
    color.a = color.a + (0 - color.a) * Mathf::Clamp01(Time::get_deltaTime() * fadeRate);
    material->set_color(color);
    // With a delay of 5 the fade starts after 5 seconds and the object goes after 6.
    if (elapsed > fadeDelay + 1)
        Destroy(get_gameObject());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ProceduralMark, "Assembly-CSharp", "Game", "ProceduralMark") {}
