#pragma once
// The shader runtime's process-wide state: the global property sheet, the six
// default texture environments (one per dimension code 0..5, what a texture
// look-up answers when nothing fits) and the global maximum shader LOD.
// InitializeShadewright makes them (only its first call does anything until
// CleanupShadewright) and fills the graphics device's services with the
// property-sheet look-ups and texture environments. The current shader name
// (CurrentShaderName.h) is emptied by the clean-up.
//
// Main thread only.

#include "Runtime/GraphicsDevice/CurrentShaderName.h"
#include "Runtime/Shaders/ShadersFwd.h"

#include <string>

struct Vector4f;
class Matrix4x4f;

// Start-up and shutdown. Cleanup also releases the property-name table, the
// tag table and the keyword registry, forgets the grab textures, empties the
// current shader name and runs the parse-context clean-up.
void InitializeShadewright();
void CleanupShadewright();
bool IsShadewrightInitialized();
// Enters the pair above in the start-up list's initialise and clean-up
// callbacks and fills the device services; called once from the start-up list.
void RegisterShadewrightCallbacks();
// Fills the graphics device's service entries that the shader runtime serves
// (property look-ups, built-in texture environments), leaving the others.
void InstallShadewrightDeviceServices();

// The global maximum LOD: subshaders above it are skipped (a shader's own
// maximum LOD of -1 means this one). Starts at the largest int.
int GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int lod);

// Run by CleanupShadewright to empty the front end's parse state; null none.
void SetShaderParseContextCleanup(void (*cleanup)());

namespace Shadewright
{
// Null before InitializeShadewright.
PropertySheet* GetGlobalPropertySheet();
// The default environment of a dimension code; codes outside 0..5 give the
// one of 5 (any). Null before InitializeShadewright.
TexEnv* GetDefaultTexEnv(int dimension);

// The current device's built-in values for a built-in name ID of the right
// kind (vector, matrix, texture) with an index inside its table; null for any
// other ID or without a device.
Vector4f* GetDeviceBuiltinVector(int nameID);
Matrix4x4f* GetDeviceBuiltinMatrix(int nameID);
TexEnv* GetDeviceBuiltinTexEnv(int nameID);
// By position in the built-in vector table.
Vector4f* GetDeviceBuiltinVectorAt(int index);
} // namespace Shadewright
