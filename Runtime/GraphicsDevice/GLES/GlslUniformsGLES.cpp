/*
 * Turns the active uniforms of a linked program into entries of a GpuProgramParameters list and
 * later walks that list to upload values before a draw. Discovery reads names, types and sizes
 * from GL, swaps the names of GLSL light uniforms for engine names through a small static table,
 * and records a location, or a byte offset for members of uniform blocks. Upload takes each value
 * either from a packed buffer read strictly in list order or from the built-in values. The table
 * is filled once without locking, and samplers can only be assigned while their program is
 * current.
 */
#include "Runtime/GraphicsDevice/GLES/GlslUniformsGLES.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/UniformValueCache.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
const int kNameBufferSize = 1024;
const int kMaxArraySize = 99;
// Four members for each of four lights, plus the ambient colour: 4 * 4 + 1 = 17. It must match
// what InitBuiltinUniformMapGLES fills in.
const int kBuiltinUniformCount = 17;

struct BuiltinUniform
{
    std::string glslName;
    // Borrowed, not copied: the string returned by GetBuiltinVectorParamName has to outlive the
    // table.
    const char* engineName;
};

BuiltinUniform s_BuiltinUniforms[kBuiltinUniformCount];
bool s_BuiltinUniformsReady = false;

// What a GL uniform type means to the parameter list. The dimension is tested before the rows, so
// the 0 rows and columns of a sampler never reach AddValue.
struct UniformShape
{
    ShaderParamType type;
    int rows;    // 1: a vector
    int columns; // components, or matrix columns
    TextureDimension dimension; // samplers; kTexDimNone otherwise
};

// Returns false and leaves shape untouched for types without an entry; discovery then skips the
// uniform without a message. Shadow samplers share the dimension of their plain counterparts.
bool ShapeOf(GLenum type, UniformShape& shape)
{
    switch (type)
    {
    case GL_FLOAT: shape = {kShaderParamFloat, 1, 1, kTexDimNone}; return true;
    case GL_FLOAT_VEC2: shape = {kShaderParamFloat, 1, 2, kTexDimNone}; return true;
    case GL_FLOAT_VEC3: shape = {kShaderParamFloat, 1, 3, kTexDimNone}; return true;
    case GL_FLOAT_VEC4: shape = {kShaderParamFloat, 1, 4, kTexDimNone}; return true;
    case GL_INT: shape = {kShaderParamInt, 1, 1, kTexDimNone}; return true;
    case GL_INT_VEC2: shape = {kShaderParamInt, 1, 2, kTexDimNone}; return true;
    case GL_INT_VEC3: shape = {kShaderParamInt, 1, 3, kTexDimNone}; return true;
    case GL_INT_VEC4: shape = {kShaderParamInt, 1, 4, kTexDimNone}; return true;
    case GL_BOOL: shape = {kShaderParamBool, 1, 1, kTexDimNone}; return true;
    case GL_BOOL_VEC2: shape = {kShaderParamBool, 1, 2, kTexDimNone}; return true;
    case GL_BOOL_VEC3: shape = {kShaderParamBool, 1, 3, kTexDimNone}; return true;
    case GL_BOOL_VEC4: shape = {kShaderParamBool, 1, 4, kTexDimNone}; return true;
    case GL_FLOAT_MAT3: shape = {kShaderParamFloat, 3, 3, kTexDimNone}; return true;
    case GL_FLOAT_MAT4: shape = {kShaderParamFloat, 4, 4, kTexDimNone}; return true;
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW: shape = {kShaderParamFloat, 0, 0, kTexDim2D}; return true;
    case GL_SAMPLER_3D: shape = {kShaderParamFloat, 0, 0, kTexDim3D}; return true;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW: shape = {kShaderParamFloat, 0, 0, kTexDimCube}; return true;
    default: return false; // GL_FLOAT_MAT2 and the rest are not engine parameters
    }
}

// Requires at least one character before the suffix, so stripping "[0]" never leaves an empty base
// name.
bool EndsWithFirstElement(const std::string& name)
{
    return name.size() >= 4 && name.compare(name.size() - 3, 3, "[0]") == 0;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Adds one value parameter (vector or matrix) to the global list or to the
// constant buffer of blockIndex.
void AddValue(GpuProgramParameters& parameters, const UniformShape& shape, const std::string& name, int location,
              int blockIndex, SortedIntSet* used)
{
    if (shape.rows == 1)
        parameters.AddVectorParam(location, shape.type, shape.columns, name.c_str(), blockIndex, used);
    else
        parameters.AddMatrixParam(location, shape.type, name.c_str(), shape.rows, shape.columns, blockIndex, used);
}

// Yields -1 when the entry point is not loaded. For the block index, -1 also means "not in a
// block", so callers then treat the uniform as an ordinary one.
int GetActiveUniformValue(uint32_t program, GLuint uniform, GLenum name)
{
    const GlesEntryPoints* entry = g_GlesEntryPoints;
    GLint value = -1;
    if (entry && entry->getActiveUniformsiv)
        entry->getActiveUniformsiv(program, 1, &uniform, name, &value);
    return value;
}

void DiscoverUniformBlocks(uint32_t program, GpuProgramParameters& parameters)
{
    const GlesEntryPoints* entry = g_GlesEntryPoints;
    // Cleared before the entry point check, so a list that is filled again keeps no stale blocks
    // even when blocks cannot be queried.
    parameters.ClearConstantBuffers();
    if (!entry || !entry->getActiveUniformBlockName || !entry->getActiveUniformBlockiv)
        return;
    GLint blocks = 0;
    Gl().glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint i = 0; i < blocks; ++i)
    {
        char name[kNameBufferSize];
        name[0] = '\0';
        GLsizei length = 0;
        entry->getActiveUniformBlockName(program, GLuint(i), kNameBufferSize, &length, name);
        name[kNameBufferSize - 1] = '\0';
        GLint size = 0;
        entry->getActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        parameters.AddConstantBuffer(name, size, i);
        // Binding point i serves block i, so the index stored with the constant buffer is also the
        // binding point to attach its data to.
        if (entry->uniformBlockBinding)
            entry->uniformBlockBinding(program, GLuint(i), GLuint(i));
    }
}

void ReadFloats(const uint8_t*& cursor, float* values, size_t count)
{
    std::memcpy(values, cursor, count * sizeof(float));
    cursor += count * sizeof(float);
}

// A matrix parameter's 16 floats: n values from the buffer over the
// identity, or the built-in matrix.
bool ReadMatrix(const GpuProgramParameters::ValueParameter& parameter, const BuiltinShaderParamValues* builtins,
                const uint8_t** cursor, float matrix[16])
{
    // i % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal. A buffer entry with fewer than 16
    // floats overwrites only the front and keeps the identity in the rest.
    for (int i = 0; i < 16; ++i)
        matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
    if (cursor)
    {
        // In the value buffer a matrix is an int32 count followed by that many floats. The count
        // is copied with memcpy because the cursor need not be aligned.
        int32_t count = 0;
        std::memcpy(&count, *cursor, sizeof(count));
        *cursor += sizeof(count);
        // A negative count becomes 0, which leaves the identity in place and moves the cursor past
        // the count alone.
        count = std::max(0, std::min<int32_t>(count, GpuProgramParameters::kMaxArrayFloats));
        ReadFloats(*cursor, matrix, size_t(count));
        return true;
    }
    const uint32_t id = uint32_t(parameter.nameID);
    // Without a buffer only built-in matrices have a source. The property id carries its kind in
    // the masked bits and the matrix index in the others, so the kind is checked before the index
    // is used.
    if (parameter.nameID == -1 || (id & FastPropertyName::kKindMask) != FastPropertyName::kBuiltinMatrix || !builtins)
        return false;
    const uint32_t index = id & FastPropertyName::kIndexMask;
    if (index >= uint32_t(kShaderMatCount))
        return false;
    std::memcpy(matrix, &builtins->matrices[index], 16 * sizeof(float));
    return true;
}
} // namespace

void InitBuiltinUniformMapGLES()
{
    if (s_BuiltinUniformsReady)
        return;
    static const char* const kMembers[] = {"diffuse", "position", "spotDirection", "atten"};
    // Only the vector of light 0 is listed; lights 1 to 3 are reached by adding the light number,
    // so each group of four must stay consecutive in the enum.
    static const int kFirstVector[] = {kShaderVecLightColor0, kShaderVecLightPosition0, kShaderVecSpotDirection0,
                                       kShaderVecLightAtten0};
    int entry = 0;
    for (int member = 0; member < 4; ++member)
    {
        for (int light = 0; light < 4; ++light)
        {
            // Entries are grouped by member, then by light: member 1 with light 2 fills entry 1 *
            // 4 + 2 = 6, "_glesLightSource[2].position".
            s_BuiltinUniforms[entry].glslName =
                "_glesLightSource[" + std::to_string(light) + "]." + kMembers[member];
            s_BuiltinUniforms[entry].engineName = GetBuiltinVectorParamName(kFirstVector[member] + light);
            ++entry;
        }
    }
    s_BuiltinUniforms[entry].glslName = "_glesLightModel.ambient";
    s_BuiltinUniforms[entry].engineName = GetBuiltinVectorParamName(kShaderVecLightModelAmbient);
    s_BuiltinUniformsReady = true;
}

const char* LookupBuiltinUniformName(const char* glslName)
{
    InitBuiltinUniformMapGLES();
    if (!glslName)
        return nullptr;
    for (const BuiltinUniform& uniform : s_BuiltinUniforms)
    {
        if (uniform.glslName == glslName)
            return uniform.engineName;
    }
    return nullptr;
}

void DiscoverProgramUniformsGLES(uint32_t program, GpuProgramParameters& parameters, SortedIntSet* used,
                                 bool assignSamplers)
{
    GlesFunctions& gl = Gl();
    // Blocks come first because this call clears the constant buffers, while the loop below adds
    // block members to them.
    if (g_GraphicsCaps.usesUniformBuffers)
        DiscoverUniformBlocks(program, parameters);

    GLint uniforms = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint i = 0; i < uniforms; ++i)
    {
        char buffer[kNameBufferSize];
        // The empty name, size 0 and type 0 cover a query that fails and writes nothing: ShapeOf
        // rejects type 0 and the uniform is skipped.
        buffer[0] = '\0';
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(program, GLuint(i), kNameBufferSize, &length, &size, &type, buffer);
        buffer[kNameBufferSize - 1] = '\0';
        const std::string glslName = buffer;
        // The fog uniforms stay out of the list because GlslGpuProgramGLES keeps their locations
        // per variant and sends them itself.
        if (glslName == "_kelto_FogParams" || glslName == "_kelto_FogColor")
            continue;
        const char* builtin = LookupBuiltinUniformName(buffer);
        std::string name = builtin ? builtin : glslName;
        if (StartsWith(glslName, "gl_"))
            continue;

        int location = gl.glGetUniformLocation(program, buffer);
        int blockIndex = -1;
        int arrayStride = 0;
        if (location == -1)
        {
            // A uniform inside a block has no location, so its byte offset in the block takes that
            // place, and blockIndex tells the two meanings apart.
            location = GetActiveUniformValue(program, GLuint(i), GL_UNIFORM_OFFSET);
            blockIndex = GetActiveUniformValue(program, GLuint(i), GL_UNIFORM_BLOCK_INDEX);
            arrayStride = GetActiveUniformValue(program, GLuint(i), GL_UNIFORM_ARRAY_STRIDE);
        }

        std::string base = glslName;
        if (EndsWithFirstElement(glslName) || size > 1)
        {
            // A larger array is cut rather than refused: with size 150 the error is logged and
            // elements 0 to 98 are still added.
            if (size >= 100)
            {
                ErrorString("GLSL: array sizes larger than 99 not supported");
                size = kMaxArraySize;
            }
            if (EndsWithFirstElement(glslName))
            {
                // GL reports an array under its first element: "weights[0]" gives base "weights"
                // and name "weights0". That name is used as it stands when the array has one
                // element; longer arrays build theirs from base in the loop below.
                base = glslName.substr(0, glslName.size() - 3);
                if (!builtin)
                    name = base + "0";
            }
        }

        UniformShape shape{};
        if (!ShapeOf(type, shape))
            continue;
        if (shape.dimension != kTexDimNone)
        {
            if (!assignSamplers)
                continue;
            // The unit is the number of textures already listed, so a list that is not empty
            // continues after its existing entries.
            const int unit = int(parameters.GetTextureParams().size());
            gl.glUniform1i(location, unit);
            parameters.AddTextureParam(unit, -1, name.c_str(), shape.dimension, used);
            continue;
        }
        if (size <= 1)
        {
            AddValue(parameters, shape, name, location, blockIndex, used);
            continue;
        }
        for (int k = 0; k < size; ++k)
        {
            // GL is asked for "weights[2]" while the parameter is named "weights2". In a block,
            // offset 64 with stride 16 puts element 2 at 64 + 2 * 16 = 96.
            const std::string element = base + "[" + std::to_string(k) + "]";
            // Elements inside a block sit one array stride apart.
            const int elementLocation = blockIndex == -1 ? gl.glGetUniformLocation(program, element.c_str())
                                                         : location + k * arrayStride;
            AddValue(parameters, shape, base + std::to_string(k), elementLocation, blockIndex, used);
        }
    }
}

void BindProgramUniformsGLES(uint32_t program, GpuProgramParameters& parameters, SortedIntSet* used)
{
    if (program == 0)
        return;
    // Must precede discovery, since glUniform1i writes the sampler units into whichever program is
    // current.
    UseProgramCached(program);
    DiscoverProgramUniformsGLES(program, parameters, used, true);
    // Without a created device the parameter list is still complete; only the announcement of the
    // blocks is left out.
    if (!IsGfxDeviceCreated())
        return;
    GfxDevice& device = GetRealGfxDevice();
    for (const GpuProgramParameters::ConstantBuffer& buffer : parameters.GetConstantBuffers())
        device.RegisterConstantBuffer(buffer.nameID, buffer.size);
}

void ApplyValueParametersGLES(UniformValueCache& cache, const GpuProgramParameters& parameters,
                              const BuiltinShaderParamValues* builtins, const uint8_t** cursor)
{
    for (const GpuProgramParameters::ValueParameter& parameter : parameters.GetValueParams())
    {
        // Vectors take a fixed four floats from the buffer whatever their column count, with no
        // count in front. Everything else goes through ReadMatrix, so whoever packs the buffer
        // must follow the same split and the same order.
        if (parameter.rows == 1 && parameter.arraySize == 1)
        {
            float vector[4] = {0, 0, 0, 0};
            if (cursor)
                ReadFloats(*cursor, vector, 4);
            else
            {
                const uint32_t id = uint32_t(parameter.nameID);
                const uint32_t index = id & FastPropertyName::kIndexMask;
                // Skipping here cannot upset the buffer position, because this branch runs only
                // when there is no cursor.
                if (!builtins || parameter.nameID == -1 ||
                    (id & FastPropertyName::kKindMask) != FastPropertyName::kBuiltinVector ||
                    index >= uint32_t(kShaderVecCount))
                    continue;
                std::memcpy(vector, &builtins->vectors[index], sizeof(vector));
            }
            const bool isInteger = parameter.type == kShaderParamInt || parameter.type == kShaderParamBool;
            SetUniformCached(cache, isInteger, parameter.location, vector, parameter.columns);
            continue;
        }
        float matrix[16];
        // ReadMatrix fails only without a cursor, so a skipped matrix never leaves unread bytes
        // ahead of the next parameter.
        if (!ReadMatrix(parameter, builtins, cursor, matrix))
            continue;
        if (parameter.rows == 3 && parameter.columns == 3)
        {
            // Takes the first three floats of each of the first three groups of four, dropping
            // elements 3, 7 and 11 and the last group. GL wants the nine floats tightly packed.
            const float upperLeft[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                        matrix[6], matrix[8], matrix[9], matrix[10]};
            Gl().glUniformMatrix3fv(parameter.location, 1, GL_FALSE, upperLeft);
        }
        else
            Gl().glUniformMatrix4fv(parameter.location, 1, GL_FALSE, matrix);
    }
}
