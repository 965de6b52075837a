#pragma once
// The 3D physics module object: the engine's IPhysics (see
// Runtime/Objects/IPhysics.h), created once and registered with the module
// registry, and the physics kit SDK it cooks and creates meshes with.
//
// Built here: bodies and gravity (slots 0-3), kit meshes and cooking (4-6,
// 11-14), capsule height, collision conversion, collider materials and the
// mesh colliders' meshes (7-10). The slots of height fields and cloth log
// "... is not built yet" and give zero until their classes exist.
//
// Thread: main thread, except the cooking slots (see IPhysics.h).

namespace PhysicsKit
{
class Sdk;
class ErrorOutput;
}

// Creates the module object (label "Physics") and registers it
// (SetPhysicsModule); a second call does nothing.
void CreatePhysicsModule();
// Unregisters and frees it.
void ReleasePhysicsModule();

// The kit SDK the module uses; null when the kit is not loaded (kit meshes
// are then null). Owned by whoever set it.
PhysicsKit::Sdk* GetPhysicsSDK();
void SetPhysicsSDK(PhysicsKit::Sdk* sdk);
// Where kit errors go: the engine's log.
PhysicsKit::ErrorOutput& GetPhysicsErrorStream();
