#pragma once
// The classes of Game/SceneUtilities/MeshMerging, one line each in
// MeshMergingClasses.cpp.

namespace Game
{
void RegisterMeshMergingClasses();
} // namespace Game
