#pragma once
// What shader assets and materials need from areas above them: the built-in
// resources (the error and clear shaders). Filled at start-up by the area
// that owns the built-in resources; a null entry answers null. Tests install
// their own.
//
// Main thread only.

#include <cstdint>

class Object;

struct ShaderAssetServices
{
    // The built-in resource of class classID called name, or null.
    Object* (*getBuiltinResource)(int32_t classID, const char* name) = nullptr;
};

const ShaderAssetServices& GetShaderAssetServices();
void SetShaderAssetServices(const ShaderAssetServices& services);

// Fills the entries other tables hold for shader assets and materials: the
// shader runtime's error shader and material-change entries, and the player's
// shader entries (error shader at graphics start-up, the missing-program
// replacement per frame, the clean-up).
void InstallShaderAssetServices();
