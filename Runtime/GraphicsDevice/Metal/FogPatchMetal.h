#pragma once
// Fog for translated Metal programs: patches a copy of a program's source so
// the vertex stage writes a fog factor into a new output field and the
// fragment stage blends its colour towards the fog colour by it. Each
// function returns false at the first anchor text it cannot find; what it
// inserted before stays in the copy, which the caller then discards.

#include <string>

// Adds "half fogVar;" to the vertex output or fragment input struct.
bool AddFogVaryingMetal(std::string& source, bool vertex);
// Fog modes 1 linear, 2 exponential, 3 exponential squared; another mode
// adds the declarations and the output field but no fog computation.
bool PatchVertexFogMetal(std::string& source, int fogMode);
bool PatchFragmentFogMetal(std::string& source);
