#pragma once
// Game.ProceduralMark: a mark a shot leaves on a surface, made at run time.
// The hit processing clones the mark prefab at the hit, sets the kind and
// the surface and calls Place. The mark takes a random texture of its kind
// and a random spin; kinds 0 to 5 become a decal projected onto the
// surface's mesh (listed in MarkGroupCapList), kinds 6 to 8 a flat quad
// (listed in MarkCapList); either way it becomes the surface's child. After
// fadeDelay seconds a mark sinks and fades for a second, then destroys
// itself; projected marks with keepProjected never fade.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Rendering/Texture.h"

namespace KeltoEngine
{
class Mesh;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class ProceduralMark : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ProceduralMark, KeltoEngine::ScriptBehaviour)

    // The textures of kinds 0 to 8, one array per kind.
    KELTO_FIELD(public, Ref<Array<Array<KeltoEngine::Texture>>>, kindTextures);
    // Seconds before the fade; 0 or less: never (5).
    KELTO_FIELD(public, float, fadeDelay);
    KELTO_FIELD(public, float, elapsed);
    KELTO_FIELD(public, bool, keepProjected);
    // World units per frame a fading mark sinks (0.01), and the alpha
    // fade's speed (3).
    KELTO_FIELD(public, float, sinkStep);
    KELTO_FIELD(public, float, fadeRate);
    // Quad marks' base local scale and their largest random enlargement.
    KELTO_FIELD(public, KeltoEngine::Vector3, quadScale);
    KELTO_FIELD(public, float, maxExtraScale);
    KELTO_FIELD(public, Ref<KeltoEngine::Mesh>, quadMesh);
    KELTO_FIELD(public, int32_t, kind);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surface);

    static constexpr int32_t kFirstQuadKind = 6;
    static constexpr float kPushBase = 0.009f;

    void ctor();
    KELTO_METHOD(public_virtual, void, SetKind, (int32_t value));
    KELTO_METHOD(public_virtual, void, SetSurface, (Ref<KeltoEngine::GameObject> value));
    KELTO_METHOD(public_virtual, void, Place, ());
    // kind 0 to 8.
    KELTO_METHOD(public_virtual, void, Build, (int32_t markKind, Ref<KeltoEngine::GameObject> target));
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
