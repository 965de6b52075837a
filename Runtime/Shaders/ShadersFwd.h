#pragma once
// Types of the shader runtime that other headers only point at, and the
// neighbours' types it passes through.

class Texture; // the textures area: every texture kind, render textures too

namespace Kelto
{
class Material;
} // namespace Kelto

namespace Shadewright
{
class PropertySheet;
class TexEnv;
class Program;
class SubProgram;
class Pass;
class PassState;
class SubShader;
class RuntimeShader;
struct FloatValue;
struct VectorValue;
struct TextureStage;
} // namespace Shadewright
