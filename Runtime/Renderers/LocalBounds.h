#pragma once
// The local bounds of a game object, for colliders and navigation.

struct AABB;
namespace Kelto
{
class GameObject;
}

// An active, renderable renderer's bounds in the game object's space (its
// transform information brought up to date); else the mesh bounds of a mesh
// filter whose mesh resolves; else false with a zero box.
bool CalculateLocalAABB(Kelto::GameObject& gameObject, AABB& out);
