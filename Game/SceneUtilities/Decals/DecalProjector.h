#pragma once
// Game.DecalProjector: lays a decal. Its transform is the decal box (world
// position the centre, rotation the orientation, lossy scale the size,
// forward the projection direction). Build cuts each target's triangles
// that face the projector down to the box, gives the pieces texture
// coordinates from the box's right and up axes (rotated, tiled, offset),
// merges them into one mesh in the projector's own space, lifts it
// pushDistance off the surface along the welded vertices' mean normals and
// shows it through a MeshFilter and a MeshRenderer drawing material. Each
// Build first removes the previous result, so a Build that lays nothing
// leaves the object with neither component.
//
// A target mesh without normals is projected with each triangle's face
// normal; without tangents, with zero tangents. Meshes whose lower-cased
// name contains DecalSkipMarker are left alone.
//
// Thread: main thread only.

#include "Game/SceneUtilities/Decals/DecalFacet.h"
#include "Game/SceneUtilities/MeshMerging/MeshMergeEntry.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Bounds.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/List.h"

namespace KeltoEngine
{
class Material;
class Mesh;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

// Which mesh of a target a decal is cut from; other values act as RenderMesh.
KELTO_ENUM(DecalMeshSource, int32_t, CollisionMeshFirst = 0, RenderMesh = 1)

class DecalProjector : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DecalProjector, KeltoEngine::ScriptBehaviour)

    static constexpr const char* DecalMeshName = "Decal Mesh";
    // Lower case: it is looked for in lower-cased mesh names.
    static constexpr const char* DecalSkipMarker = "nodecal";

    // Settings.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, targets);
    // Degrees between a triangle's normal and the way back to the
    // projector, clamped to 0-180 by Build. Default 90.
    KELTO_FIELD(public, float, angleLimit);
    KELTO_FIELD(public, float, angleLimitCos);
    KELTO_FIELD(public, KeltoEngine::Bounds, gizmoBounds);
    // Snapshots of HasChanged.
    KELTO_FIELD(public, float, lastRotationAngle);
    KELTO_FIELD(public, KeltoEngine::Vector3, lastPosition);
    KELTO_FIELD(public, KeltoEngine::Quaternion, lastRotation);
    KELTO_FIELD(public, KeltoEngine::Vector3, lastScale);
    KELTO_FIELD(public, float, lastAngleLimit);
    KELTO_FIELD(public, float, lastPushDistance);
    KELTO_FIELD(public, KeltoEngine::Vector2, lastUvTiling);
    KELTO_FIELD(public, KeltoEngine::Vector2, lastUvOffset);
    // Texture scale (default (1, 1)) and offset.
    KELTO_FIELD(public, KeltoEngine::Vector2, uvTiling);
    KELTO_FIELD(public, KeltoEngine::Vector2, uvOffset);
    // Degrees about the projection axis, clamped to 0-360 by Build.
    KELTO_FIELD(public, float, rotationAngle);
    KELTO_FIELD(public, float, rotationCos);
    KELTO_FIELD(public, float, rotationSin);
    KELTO_FIELD(public, Ref<KeltoEngine::Material>, material);
    KELTO_FIELD(public, DecalMeshSource, meshSource);
    // Scratch state of one Build (null between Builds).
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<DecalFacet>>, sourcePolygons);
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<DecalFacet>>, clippedPolygons);
    KELTO_FIELD(public, KeltoEngine::Vector4, topPlane);
    KELTO_FIELD(public, KeltoEngine::Vector4, bottomPlane);
    KELTO_FIELD(public, KeltoEngine::Vector4, leftPlane);
    KELTO_FIELD(public, KeltoEngine::Vector4, rightPlane);
    KELTO_FIELD(public, KeltoEngine::Vector4, nearPlane);
    KELTO_FIELD(public, KeltoEngine::Vector4, farPlane);
    // In the current target's space: the forward axis (turned only, for the
    // facing test), the box centre, the unit normals of the box's right and
    // up faces (the texture axes), and the box's size along its three face
    // normals.
    KELTO_FIELD(public, KeltoEngine::Vector3, localForward);
    KELTO_FIELD(public, KeltoEngine::Vector3, localCentre);
    KELTO_FIELD(public, KeltoEngine::Vector3, localRight);
    KELTO_FIELD(public, KeltoEngine::Vector3, localUp);
    KELTO_FIELD(public, KeltoEngine::Vector3, sizeRatio);
    // Lift of the result along its welded normals, in the projector's local
    // units; 0 or less lifts nothing. Default 0.009.
    KELTO_FIELD(public, float, pushDistance);
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<MeshMergeEntry>>, pieces);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // Counted by the hit marks, once per mark built; never read here.
        KELTO_FIELD(public, int32_t, builtCount);
    };
    KELTO_STATICS(StaticFields)

    void ctor();

    KELTO_METHOD(public, void, Build, ());
    KELTO_METHOD(public, void, ClearResult, ());
    KELTO_METHOD(public, void, UpdateGizmoBounds, ());
    KELTO_METHOD(public, void, DrawBoxGizmo, ());
    // True when the transform or a watched setting moved since the last
    // call (always on the first); clamps the angles and takes a new snapshot.
    KELTO_METHOD(public, bool, HasChanged, ());
    // One target: at most one piece appended to pieces.
    KELTO_METHOD(public, void, ProjectOnto, (Ref<KeltoEngine::GameObject> target));
    // Clips sourcePolygons into clippedPolygons; the corners that survived.
    KELTO_METHOD(public, int32_t, ClipAll, ());
    // The piece of the clipped polygons in the target's space, or null when
    // fewer than 3 corners survived.
    KELTO_METHOD(public, Ref<KeltoEngine::Mesh>, BuildPieceMesh, (int32_t totalCorners));

private:
    void OnDrawGizmos();
    // Moves every group of vertices within 0.001 of its first member along
    // the group's mean normal.
    void WeldAndPush(const Ref<KeltoEngine::Mesh>& mesh);
};
} // namespace Game

KELTO_VALUE_TYPE(Game::DecalMeshSource)
