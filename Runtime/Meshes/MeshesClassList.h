#pragma once
// The meshes area's class list (Mesh), called from the start-up lists of the
// player and the data builder after the lists of the areas below it.

void RegisterMeshesClasses();
