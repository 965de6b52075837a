#pragma once
// GlslGpuProgramGLES: the GPU program of both GLES devices for shaders
// written in GLSL. It compiles and links the program text, discovers its
// uniforms into the creation's parameter list, and before each draw makes the
// right program current and sends values and textures.
//
// Fog is not part of the text: the object keeps up to four linked variants,
// one per fog mode (0 none, 1 linear, 2 exponential, 3 exponential squared).
// Variant 0 is built at construction; the others on first request by
// patching fog code into the text. A variant that fails is never tried again
// and draws fall back to variant 0. With the program binary cache in use,
// variants load from it instead of compiling.
//
// GL thread only. Made by CreateGpuProgram (RegisterGlslProgramFactoryGLES),
// deleted by the device's DestroyGpuProgram.

#include "Runtime/GraphicsDevice/GLES/UniformValueCache.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GpuProgramGL.h"

#include <cstdint>
#include <string>

class GpuProgramCreateOutput;
struct ChannelBindings;

class GlslGpuProgramGLES : public GpuProgramGL
{
public:
    enum : int32_t
    {
        kProgramTypeGLSL = 6,
    };

    // Builds variant 0 from text (the program text without its header). An
    // empty text makes an object without a program; a failure leaves it not
    // supported, as does a program with more samplers than the GPU's texture
    // image units. Sets output.perFogParams and fills its parameter list and
    // channel bindings.
    GlslGpuProgramGLES(const std::string& text, GpuProgramCreateOutput& output);
    // Deletes every variant's shaders and program.
    ~GlslGpuProgramGLES() override;

    // Does nothing: the devices call ApplyWithFog.
    void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* values) override;

    // Creates variant 0's program from text and compiles and links it.
    bool Create(const std::string& text, ChannelBindings& channels);
    // Variant v from the given texts (v's program must exist): from the
    // binary cache when it is in use and holds the variant, else compiled and
    // linked (and then stored in the cache).
    bool CompileAndLinkGlslProgram(int variant, const std::string& vertex, const std::string& fragment,
                                   ChannelBindings& channels);
    // The fog mode to draw with for fogMode: fogMode once its variant is
    // built (building it now on first request, with parameters as the list
    // for that mode), 0 when the mode is 0 or its variant failed.
    int GetFogVariant(int fogMode, GpuProgramParameters& parameters, ChannelBindings& channels);
    // Makes the variant of the active device's fog mode current (variant 0
    // when that one is not built), sends the value parameters and textures
    // of values (laid out by GpuProgramParameters::PrepareValues) and the fog
    // uniforms. Returns the fog mode used; 0 without issuing GL calls when the
    // object has no program.
    int ApplyWithFog(const GpuProgramParameters& parameters, const uint8_t* values);

    // Inspection.
    uint32_t GetProgramName(int fogMode) const { return m_Variants[fogMode].program; }
    bool HasVariantFailed(int fogMode) const { return m_Variants[fogMode].failed; }
    UniformValueCache& GetValueCache(int fogMode) { return m_Variants[fogMode].cache; }
    const std::string& GetVertexText() const { return m_VertexText; }

private:
    struct Variant
    {
        uint32_t program = 0;
        uint32_t vertexShader = 0;
        uint32_t fragmentShader = 0;
        UniformValueCache cache;
        int fogColorLocation = -1;
        int fogParamsLocation = -1;
        bool failed = false;
    };

    bool CompileAndLinkFromText(int variant, const std::string& vertex, const std::string& fragment,
                                ChannelBindings& channels);
    bool LoadFromCache(int variant, const std::string& path, const std::string& vertex,
                       ChannelBindings& channels);
    void DeleteVariant(Variant& variant);
    void ApplyConstantBufferValues(const GpuProgramParameters& parameters, const uint8_t*& cursor);

    Variant m_Variants[kFogModeCount];
    std::string m_VertexText;
};

// The maker CreateGpuProgram uses for GLSL texts on the GLES renderers (8 and
// 11); null when the text makes no object.
GpuProgram* CreateGlslGpuProgramGLES(const char* text, GpuProgramCreateOutput& output);
// Registers it for renderers 8, 10 and 11 (start-up list).
void RegisterGlslProgramFactoryGLES();
