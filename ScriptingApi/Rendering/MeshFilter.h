#pragma once
// KeltoEngine.MeshFilter: holds the mesh its game object's renderer draws.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Component.h"

namespace KeltoEngine
{
class Mesh;

class MeshFilter : public Component
{
    KELTO_MANAGED_CLASS(MeshFilter, Component)

    // A null or destroyed mesh clears the reference.
    KELTO_METHOD(public, void, set_mesh, (Ref<Mesh> value));
    // Null when none.
    KELTO_METHOD(public, Ref<Mesh>, get_sharedMesh, ());
};
} // namespace KeltoEngine
