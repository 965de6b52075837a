#pragma once
// KeltoEngine.Collider and its kinds: the shapes a game object collides
// with. Every operation is an internal call on the engine's collider.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Math/Bounds.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class Mesh;
class Rigidbody;

class Collider : public Component
{
    KELTO_MANAGED_CLASS(Collider, Component)

    // The body that owns the collider's shape; null without a shape or on a
    // static one.
    KELTO_METHOD(public, Ref<Rigidbody>, get_attachedRigidbody, ());
    // The world box around the shape; without one the transform's position.
    KELTO_METHOD(public, Bounds, get_bounds, ());
};

class BoxCollider : public Collider
{
    KELTO_MANAGED_CLASS(BoxCollider, Collider)
};

class SphereCollider : public Collider
{
    KELTO_MANAGED_CLASS(SphereCollider, Collider)
};

class CapsuleCollider : public Collider
{
    KELTO_MANAGED_CLASS(CapsuleCollider, Collider)
};

class RaycastCollider : public Collider
{
    KELTO_MANAGED_CLASS(RaycastCollider, Collider)
};

class MeshCollider : public Collider
{
    KELTO_MANAGED_CLASS(MeshCollider, Collider)

    KELTO_METHOD(public, Ref<Mesh>, get_sharedMesh, ());
};

class PhysicMaterial : public Object
{
    KELTO_MANAGED_CLASS(PhysicMaterial, Object)
};

// The terrain's height and detail data. Its members come with terrain.
class TerrainData : public Object
{
    KELTO_MANAGED_CLASS(TerrainData, Object)
};

// A collider over a terrain's height field. The engine serves its call with
// terrain; until then the call raises the missing-method error.
class TerrainCollider : public Collider
{
    KELTO_MANAGED_CLASS(TerrainCollider, Collider)

    KELTO_METHOD(public, void, set_terrainData, (Ref<TerrainData> value));
};
} // namespace KeltoEngine
