#pragma once
// The class list of the textures (see Runtime/Objects/ClassList.h): Texture,
// Texture2D, Cubemap and Texture3D, registered at start-up after the lists of
// the areas below; the cube and volume kinds also become the built-in
// textures' makers.

void RegisterTextureClasses();
