/*
 * Finds or builds the program for a fixed-function state, trying the cheapest test first. The
 * inputs overload checks a memo of the last inputs and otherwise builds a key; the key overload
 * checks the last key, then the program map, and only then compiles and links. One comparison
 * function orders all three maps but skips fields that a map does not need, which lets programs
 * share shaders. All of this is static state, and the remembered program pointers are valid only
 * until the caches are cleared.
 */
#include "Runtime/GraphicsDevice/GLES/FixedFunctionCachesGLES20.h"

#include "Runtime/GraphicsDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionShadersGLES.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslCompileGLES.h"
#include "Runtime/GraphicsDevice/GLES/TextureUnitStateGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
// Which key fields a cache compares, in the order it compares them.
enum CacheKindGLES20
{
    kProgramCacheKey,
    kVertexCacheKey,
    kFragmentCacheKey,
};

// -1, 0 or 1: a before, equal to, after b. Unsigned fields compare as
// unsigned; texgen modes, fog mode and alpha test as signed.
template<class T>
int CompareFieldGLES20(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// Returns at the first field that differs. Keys that differ only in fields skipped for a kind
// share one entry: vertex keys ignore alphaTest, fragment keys ignore the light fields,
// textureMatrices and flags. A field that a shader generator starts to read must be compared for
// its kind, or the cache returns a shader made for another state.
int CompareFixedFunctionKeys(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b, CacheKindGLES20 kind)
{
    int c = 0;
    if (kind != kFragmentCacheKey)
    {
        if ((c = CompareFieldGLES20(a.lightTypes, b.lightTypes)) != 0 ||
            (c = CompareFieldGLES20(a.textureMatrices, b.textureMatrices)) != 0)
            return c;
    }
    if ((c = CompareFieldGLES20(a.cubeMask, b.cubeMask)) != 0 ||
        (c = CompareFieldGLES20(a.textureUnitCount, b.textureUnitCount)) != 0)
        return c;
    if (kind != kFragmentCacheKey && (c = CompareFieldGLES20(a.lightCount, b.lightCount)) != 0)
        return c;
    if ((c = CompareFieldGLES20(int8_t(a.fogMode), int8_t(b.fogMode))) != 0)
        return c;
    if (kind != kVertexCacheKey && (c = CompareFieldGLES20(int8_t(a.alphaTest), int8_t(b.alphaTest))) != 0)
        return c;
    if (kind != kFragmentCacheKey && (c = CompareFieldGLES20(a.flags, b.flags)) != 0)
        return c;
    // The counts are equal by now, so a's count bounds both keys, and units past it are ignored.
    // Combiners count for vertex keys too, so states that differ only in a combiner get separate
    // vertex shader entries.
    for (int i = 0; i < a.textureUnitCount && i < kFixedFunctionMaxUnits; ++i)
    {
        if ((c = CompareFieldGLES20(a.texGenModes[i], b.texGenModes[i])) != 0 ||
            (c = CompareFieldGLES20(uint32_t(a.colorCombiners[i]), uint32_t(b.colorCombiners[i]))) != 0 ||
            (c = CompareFieldGLES20(uint32_t(a.alphaCombiners[i]), uint32_t(b.alphaCombiners[i]))) != 0)
            return c;
    }
    return 0;
}

// Whether two built keys are equal (the builder fills every byte the same
// way). Field by field at each field's own width: the key was just written
// that way, and wider loads across those stores would wait for them.
bool SameKeyFields(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b)
{
    // Each XOR leaves bits set where two fields differ and the ORs collect them for one final
    // test. This is stricter than the map order, as it includes units past the count and the
    // filler, but a mismatch only costs a map search.
    uint32_t diff = 0;
    for (int i = 0; i < kFixedFunctionMaxUnits; ++i)
        diff |= uint32_t(a.colorCombiners[i] ^ b.colorCombiners[i]) | uint32_t(a.alphaCombiners[i] ^ b.alphaCombiners[i]) |
                uint32_t(a.texGenModes[i] ^ b.texGenModes[i]);
    diff |= (a.lightTypes ^ b.lightTypes) | (a.textureMatrices ^ b.textureMatrices) | uint32_t(a.flags ^ b.flags);
    diff |= uint32_t(a.cubeMask ^ b.cubeMask) | uint32_t(a.textureUnitCount ^ b.textureUnitCount) |
            uint32_t(a.lightCount ^ b.lightCount) | uint32_t(a.fogMode ^ b.fogMode) |
            uint32_t(a.alphaTest ^ b.alphaTest) | uint32_t(a.filler ^ b.filler);
    return diff == 0;
}

template<CacheKindGLES20 Kind>
struct FixedFunctionKeyLess
{
    bool operator()(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b) const
    {
        return CompareFixedFunctionKeys(a, b, Kind) < 0;
    }
};

// Owns the program records. Pointers handed out by the getters end with
// ClearFixedFunctionCachesGLES20, which a change of version also calls.
std::map<FixedFunctionStateGLES, FixedFunctionProgramGLES*, FixedFunctionKeyLess<kProgramCacheKey>> s_Programs;
std::map<FixedFunctionStateGLES, uint32_t, FixedFunctionKeyLess<kVertexCacheKey>> s_VertexShaders;
std::map<FixedFunctionStateGLES, uint32_t, FixedFunctionKeyLess<kFragmentCacheKey>> s_FragmentShaders;
FixedFunctionStateGLES s_LastKey;
FixedFunctionProgramGLES* s_LastProgram = nullptr;
// The GLSL version of all cached entries. It is not part of the key, so entries of two versions
// cannot be told apart.
int s_Version = 200;

// Every input the key builder reads, as the last inputs call saw them; the
// program is s_LastProgram (null: nothing remembered).
struct InputsMemoGLES20
{
    struct Unit
    {
        int32_t colorCombiner, alphaCombiner, texGenMode;
        bool cube, matrixIsIdentity, projected;
    };
    int32_t lightTypes[kFixedFunctionMaxLights];
    Unit units[kFixedFunctionMaxUnits];
    int32_t colorMaterial, lightCount, unitCount, alphaTest, fogMode, version;
    bool lighting, specular, hasVertexColor, points, alphaTestQCOM;
};
InputsMemoGLES20 s_Memo;
// The program that s_Memo answers with. It is separate from s_LastProgram, which the key overload
// can change without touching the memo.
FixedFunctionProgramGLES* s_MemoProgram = nullptr;

// The inputs in the memo's form: counts clamped as the builder clamps them,
// lighting fields only with lighting on.
void FillMemoGLES20(const FixedFunctionInputsGLES& inputs, int fogMode, int version, InputsMemoGLES20& memo)
{
    // With lighting off these fields get fixed values, and MatchesMemoGLES20 skips them, so
    // changes to unused lights still hit the memo.
    memo.lighting = inputs.lighting;
    memo.specular = inputs.lighting && inputs.specular;
    memo.colorMaterial = inputs.lighting ? inputs.colorMaterial : 0;
    // The clamp also bounds the copy below. A count of -1 is stored as 0, and MatchesMemoGLES20
    // compares that with the raw input, so such a call never matches.
    memo.lightCount = inputs.lighting ? std::clamp(inputs.lightCount, 0, int(kFixedFunctionMaxLights)) : 0;
    for (int i = 0; i < memo.lightCount; ++i)
        memo.lightTypes[i] = inputs.lightTypes[i];
    memo.hasVertexColor = inputs.hasVertexColor;
    memo.unitCount = std::clamp(inputs.textureUnitCount, 0, int(kFixedFunctionMaxUnits));
    for (int i = 0; i < memo.unitCount; ++i)
    {
        const TextureUnitStateGLES& unit = inputs.units[i];
        memo.units[i] = {unit.colorCombiner, unit.alphaCombiner,  unit.texGenMode,
                         unit.dimension == kTexDimCube, unit.matrixIsIdentity, unit.projectedTexCoords};
    }
    memo.alphaTest = inputs.alphaTest;
    memo.alphaTestQCOM = g_GraphicsCaps.hasAlphaTestQCOM;
    memo.points = inputs.primitiveType == kPrimitivePoints;
    memo.fogMode = fogMode;
    memo.version = version;
}

// An input that the key builder starts to read must be added to the memo, its fill and this test,
// or a stale program is returned.
bool MatchesMemoGLES20(const FixedFunctionInputsGLES& inputs, int fogMode, int version, const InputsMemoGLES20& memo)
{
    if (memo.lighting != inputs.lighting || memo.hasVertexColor != inputs.hasVertexColor ||
        memo.unitCount != inputs.textureUnitCount || memo.alphaTest != inputs.alphaTest ||
        memo.points != (inputs.primitiveType == kPrimitivePoints) || memo.fogMode != fogMode ||
        memo.version != version || memo.alphaTestQCOM != g_GraphicsCaps.hasAlphaTestQCOM)
        return false;
    if (inputs.lighting)
    {
        if (memo.specular != inputs.specular || memo.colorMaterial != inputs.colorMaterial ||
            memo.lightCount != inputs.lightCount)
            return false;
        for (int i = 0; i < memo.lightCount; ++i)
            if (memo.lightTypes[i] != inputs.lightTypes[i])
                return false;
    }
    // The counts matched above, so this reads only entries that the last fill wrote; later ones
    // may be left from older inputs.
    for (int i = 0; i < memo.unitCount; ++i)
    {
        const TextureUnitStateGLES& unit = inputs.units[i];
        const InputsMemoGLES20::Unit& seen = memo.units[i];
        if (seen.colorCombiner != unit.colorCombiner || seen.alphaCombiner != unit.alphaCombiner ||
            seen.texGenMode != unit.texGenMode || seen.cube != (unit.dimension == kTexDimCube) ||
            seen.matrixIsIdentity != unit.matrixIsIdentity || seen.projected != unit.projectedTexCoords)
            return false;
    }
    return true;
}

// The text is generated for s_Version, so the caller must have set that first. A hit may come from
// a key that differs in fields this map ignores.
template<class Map>
uint32_t GetOrCompileShader(Map& cache, const FixedFunctionStateGLES& key, bool vertex)
{
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    const uint32_t shader = Gl().glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const std::string text = vertex ? GenerateFixedFunctionVertexShaderGLES(key, s_Version)
                                    : GenerateFixedFunctionFragmentShaderGLES(key, s_Version);
    CompileShaderGLES(shader, vertex ? kGlslVertexShader : kGlslFragmentShader, text.c_str());
    cache.emplace(key, shader);
    return shader;
}
} // namespace

FixedFunctionProgramGLES* GetFixedFunctionProgramGLES20(const FixedFunctionStateGLES& key, int version)
{
    if (version != s_Version)
    {
        // Clearing also resets s_LastProgram, so the quick test below cannot return a program of
        // the old version.
        ClearFixedFunctionCachesGLES20(true);
        s_Version = version;
    }
    // Consecutive draws mostly share their state: the last key answers
    // without a lookup.
    if (s_LastProgram && SameKeyFields(key, s_LastKey))
        return s_LastProgram;
    auto found = s_Programs.find(key);
    if (found != s_Programs.end())
    {
        s_LastKey = key;
        s_LastProgram = found->second;
        return found->second;
    }
    // A new program can still reuse shaders: a key that differs from an earlier one only in
    // alphaTest finds its vertex shader already made.
    const uint32_t vertex = GetOrCompileShader(s_VertexShaders, key, true);
    const uint32_t fragment = GetOrCompileShader(s_FragmentShaders, key, false);
    FixedFunctionProgramGLES* program = FixedFunctionProgramGLES::Create(vertex, fragment);
    s_Programs.emplace(key, program);
    s_LastKey = key;
    s_LastProgram = program;
    return program;
}

FixedFunctionProgramGLES* GetFixedFunctionProgramGLES20(const FixedFunctionInputsGLES& inputs, int fogMode,
                                                        int version)
{
    // A count outside the builder's range takes the full path (the memo
    // keeps clamped counts).
    if (s_MemoProgram && MatchesMemoGLES20(inputs, fogMode, version, s_Memo))
        return s_MemoProgram;
    FixedFunctionStateGLES key;
    BuildFixedFunctionStateGLES(inputs, fogMode, key);
    FixedFunctionProgramGLES* program = GetFixedFunctionProgramGLES20(key, version);
    // The memo is set after the key overload returns, because a version change in there clears
    // s_MemoProgram.
    FillMemoGLES20(inputs, fogMode, version, s_Memo);
    s_MemoProgram = program;
    return program;
}

void ClearFixedFunctionCachesGLES20(bool deleteGLObjects)
{
    s_MemoProgram = nullptr;
    GlesFunctions* gl = deleteGLObjects ? &Gl() : nullptr;
    for (auto& entry : s_Programs)
    {
        if (!gl)
            entry.second->ForgetProgram();
        FixedFunctionProgramGLES::Destroy(entry.second);
    }
    s_Programs.clear();
    s_LastProgram = nullptr;
    // glCreateShader returns 0 on failure; that name is cached like any other and skipped here.
    for (auto& entry : s_VertexShaders)
        if (gl && entry.second)
            gl->glDeleteShader(entry.second);
    for (auto& entry : s_FragmentShaders)
        if (gl && entry.second)
            gl->glDeleteShader(entry.second);
    s_VertexShaders.clear();
    s_FragmentShaders.clear();
}

FixedFunctionCacheSizesGLES20 GetFixedFunctionCacheSizesGLES20()
{
    // A build adds one program and at most one shader of each kind, so neither shader count
    // exceeds the program count. Two keys that differ only in alphaTest give 2 programs, 1 vertex
    // shader and 2 fragment shaders.
    return {s_Programs.size(), s_VertexShaders.size(), s_FragmentShaders.size()};
}
