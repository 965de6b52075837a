#pragma once
// Sprite render data the data builder makes from a sprite's rectangle, pivot,
// pixels per unit and texture. JSON descriptions ask for it with
// "renderData" on a Sprite (see DataBuilderJson.h):
//   "rect"   one quad over the rectangle (4 vertices, 6 indices)
//   "tight"  the opaque pixels of the rectangle (alpha above 0) traced,
//            outlined one pixel out (the sprite's "m_Extrude" more) and
//            triangulated; the texture must be readable
// Either way "textureRect" is the rectangle, the sprite counts as rectangle-
// packed, and its uv come from "uvTransform" when it is loaded (bit 7).
// Triangles are clockwise as seen from -z, the engine's front faces.

#include <string>

class Sprite;

extern const char* const kGeneratedSpriteMeshes[2];

// False with error for an unknown kind, a sprite without texture or with an
// empty rectangle, an unreadable texture or nothing opaque ("tight").
bool FillSpriteRenderData(Sprite& sprite, const std::string& kind, std::string& error);
