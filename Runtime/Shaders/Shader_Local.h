#pragma once
// What the shader-asset sources share, and the compile hook tests replace.

#include "Runtime/Shaders/ShadersFwd.h"

#include <cstddef>

class ShaderFinder;

namespace ShaderAssetDetail
{
// The compilation a Shader runs on its text: the Shadewright front end and
// builder by default. Returns the runtime form or null.
using CompileFunction = Shadewright::RuntimeShader* (*)(const char* text, size_t length, ShaderFinder& finder,
                                                        int rendererKind);
// Installs compile (null: the default); returns the one before.
CompileFunction SetCompileFunction(CompileFunction compile);
CompileFunction GetCompileFunction();

// The global error shader's instance ID (0 when none) and the shared form.
extern int32_t s_ErrorShaderID;
extern Shadewright::RuntimeShader* s_SharedErrorForm;
} // namespace ShaderAssetDetail
