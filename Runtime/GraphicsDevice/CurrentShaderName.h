#pragma once
// The name of the shader being loaded: the shader loader sets it around the
// creation of a shader's GPU programs, and program creation names the shader
// in its errors and warnings. Empty when no shader is being loaded.
//
// Main thread (or the thread that creates programs).

#include <string>

const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);
