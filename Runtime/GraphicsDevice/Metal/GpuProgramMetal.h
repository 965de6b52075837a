#pragma once
// A Metal GPU program: one function compiled at run time from source text,
// with a variant per fog mode made on demand by patching the source.
// Translated programs ("metal_vs" / "metal_fs" header, entry point
// "xlatMtlMain") come through CreateGpuProgram; the fixed-function
// generator makes its own from source with its own entry points.

#include "Platform/Metal/MetalObject.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"

#include <string>

namespace Mtl
{
class Function;
class Library;
}
class GpuProgramCreateOutput;
struct BuiltinShaderParamValues;
struct UniformBlockMetal;

class GpuProgramMetal : public GpuProgram
{
public:
    ~GpuProgramMetal() override;

    // Never null; not supported when the text does not compile or lacks
    // "xlatMtlMain".
    static GpuProgramMetal* Create(const char* text);
    // Null when the text does not compile or lacks the entry point.
    static GpuProgramMetal* CreateFromSource(int stage, const char* text, const char* entryPoint);
    static GpuProgramMetal* CreateFromLibrary(int stage, Mtl::Library* library, const char* entryPoint);

    // Writes the values of the list's first constant buffer into this
    // stage's part of the device's current uniform block and binds the
    // textures of the value buffer.
    void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* values) override;
    // The same from the device's built-in values (no textures).
    void ApplyBuiltinValues(const GpuProgramParameters& parameters, const BuiltinShaderParamValues& values);

    int GetStage() const { return m_Stage; }
    const std::string& GetSource() const { return m_Source; }
    const std::string& GetLabel() const { return m_Label; }
    int GetFailedFogModes() const { return m_FailedFogModes; }
    Mtl::Function* GetFunction(int fogMode) const;
    // The function for a pipeline's fog mode: mode 0 and modes that failed
    // before give the plain function; others are patched and compiled once.
    Mtl::Function* GetFunctionForFog(int fogMode);

private:
    explicit GpuProgramMetal(int stage);
    bool GetMetalFunction(Mtl::Library* library, const char* name, int fogMode);
    Mtl::Function* GetFogVariant(int fogMode);

    int m_Stage;
    std::string m_Source;
    std::string m_Label;
    int m_FailedFogModes = 0;
    Mtl::Strong<Mtl::Library> m_Library;
    Mtl::Strong<Mtl::Function> m_Functions[4];
};

// Compiles source on the current Metal device; on an error prints the
// error's texts and the source, line by line. Null on failure.
Mtl::Library* CompileMetalLibrary(const char* text);
// The program maker registered for renderer 16.
GpuProgram* CreateGpuProgramMetal(const char* text, GpuProgramCreateOutput& output);
// Converts and stores one uniform value at destination + offset: type 0
// float, 3 half, 4 16-bit int, 2 bool (one byte), others 32-bit int.
void WriteMetalUniform(uint8_t* destination, int type, int offset, const float* source, int count);
// The same into a stage's uniform block; a value that does not lie wholly
// inside the block (offsets come from shader data) is not written.
void WriteMetalUniform(const UniformBlockMetal& block, int type, int offset, const float* source, int count);
