#pragma once
// The class list of the mesh components (MeshFilter, MeshRenderer), called
// from the start-up lists of the player and the data builder after the
// rendering area's list.

void RegisterMeshRenderingClasses();
