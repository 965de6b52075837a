#pragma once
// The class list of the textures (see Runtime/Objects/ClassList.h): Texture
// and Texture2D, registered at start-up after the lists of the areas below.

void RegisterTextureClasses();
