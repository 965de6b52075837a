#pragma once
// How the shader runtime finds other shaders by name while one is built
// (fallbacks, dependencies, UsePass): shader assets answer through the script
// mapper or a baked dependency list and record what they found as a
// dependency of the shader being built; tests give a table of shaders.

#include "Runtime/Shaders/ShadersFwd.h"

#include <string>

class ShaderFinder
{
public:
    virtual ~ShaderFinder() = default;
    // The runtime form of the shader called name, or null when there is none.
    virtual Shadewright::RuntimeShader* FindShader(const std::string& name) = 0;
};
