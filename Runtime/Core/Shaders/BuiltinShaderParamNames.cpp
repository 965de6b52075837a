/*
 * Translates built-in shader parameter names to fixed indices and back. Each kind of parameter has
 * its own table and its own numbering from 0, so an index means something only together with its
 * kind. The first lookup copies the tables and their aliases into lists sorted by name, which are
 * then searched by bisection; the way back from index to name reads the tables directly and needs
 * no setup. Building takes no lock, so InitBuiltinParamNames must have finished before several
 * threads look up names.
 */
#include "Runtime/Core/Shaders/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{
// A name's position is its index, so inserting or moving one renumbers those behind it. The number
// comments give the index of the entry that follows. The light entries come in runs of eight: for
// light n the color is n, the position 8 + n, the spot direction 16 + n and the attenuation 24 +
// n.
const char* const kVectorNames[] = {
    "kelto_LightColor0", "kelto_LightColor1", "kelto_LightColor2", "kelto_LightColor3",
    "kelto_LightColor4", "kelto_LightColor5", "kelto_LightColor6", "kelto_LightColor7",
    "kelto_LightPosition0", "kelto_LightPosition1", "kelto_LightPosition2", "kelto_LightPosition3",
    "kelto_LightPosition4", "kelto_LightPosition5", "kelto_LightPosition6", "kelto_LightPosition7",
    "kelto_SpotDirection0", "kelto_SpotDirection1", "kelto_SpotDirection2", "kelto_SpotDirection3",
    "kelto_SpotDirection4", "kelto_SpotDirection5", "kelto_SpotDirection6", "kelto_SpotDirection7",
    "kelto_LightAtten0", "kelto_LightAtten1", "kelto_LightAtten2", "kelto_LightAtten3",
    "kelto_LightAtten4", "kelto_LightAtten5", "kelto_LightAtten6", "kelto_LightAtten7",
    // 32
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange", "kelto_Ambient",
    "kelto_LightmapFade",
    // 42
    "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3", "_LightShadowData",
    "kelto_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
    // 50
    "kelto_ShadowSplitSpheres0", "kelto_ShadowSplitSpheres1", "kelto_ShadowSplitSpheres2",
    "kelto_ShadowSplitSpheres3", "kelto_ShadowSplitSqRadii", "kelto_ShadowFadeCenterAndType",
    // 56
    "kelto_SHAr", "kelto_SHAg", "kelto_SHAb", "kelto_SHBr", "kelto_SHBg", "kelto_SHBb", "kelto_SHC",
    // 63
    "_Time", "_SinTime", "_CosTime", "_PiTime", "kelto_DeltaTime",
    // 68
    "kelto_4LightPosX0", "kelto_4LightPosY0", "kelto_4LightPosZ0", "kelto_4LightAtten0", "kelto_LightmapST",
    // 73
    "kelto_FogStart", "kelto_FogEnd", "kelto_FogDensity", "kelto_FogColor", "kelto_ColorSpaceGrey",
    "kelto_NPOTScale",
    // 79
    "kelto_CameraWorldClipPlanes0", "kelto_CameraWorldClipPlanes1", "kelto_CameraWorldClipPlanes2",
    "kelto_CameraWorldClipPlanes3", "kelto_CameraWorldClipPlanes4", "kelto_CameraWorldClipPlanes5",
    // 85
    "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
    "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize",
    "kelto_Lightmap_TexelSize", "kelto_LightmapInd_TexelSize", "kelto_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
    "kelto_RandomRotation16_TexelSize",
    // 101
    "_glesFFColor", "_glesTextureEnvColor0", "_glesTextureEnvColor1", "_glesTextureEnvColor2",
    "_glesTextureEnvColor3", "_glesTextureEnvColor4", "_glesTextureEnvColor5", "_glesTextureEnvColor6",
    "_glesTextureEnvColor7",
    // 110
    "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess", "_glesAlphaTestReference", "_glesFogColor",
    "_glesFogParams",
};

// The four shadow matrices must stay together at 5 to 8, because kMatrixAliases refers to them by
// number.
const char* const kMatrixNames[] = {
    "kelto_MatrixV", "glstate_matrix_projection", "kelto_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "kelto_LightmapMatrix",
    "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
};

// These are numbered separately from kMatrixNames: glstate_matrix_mvp is 0 here, as kelto_MatrixV
// is there. IsBuiltinMatrixParam does not find these names.
const char* const kInstanceMatrixNames[] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0", "glstate_matrix_texture0",
    "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3", "glstate_matrix_texture4",
    "glstate_matrix_texture5", "glstate_matrix_texture6", "glstate_matrix_texture7", "_glesNormalMatrix",
};

const char* const kInstanceVectorNames[] = {"kelto_Scale"};

// The two spellings gray and grey are separate entries, 3 and 4, not aliases. There is no fixed
// offset to the matching _TexelSize vectors: white is 0 and its vector 85, but _DitherMaskLOD is
// 12 and its vector 99.
const char* const kTexEnvNames[] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "lightmap",
    "kelto_Lightmap", "kelto_LightmapInd", "kelto_LightmapThird", "_DitherMaskLOD", "kelto_RandomRotation16",
};

// Pairs a name with an index. The sorted lists use it for table names as well as for alternative
// ones. Only the pointer is kept, which suffices because the names are string literals.
struct Alias
{
    const char* name;
    int index;
};

// Second names for the first four lights, with indices written out by hand. They must follow any
// renumbering of kVectorNames: glstate_light2_position is 10 because kelto_LightPosition2 is entry
// 8 + 2.
const Alias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3}, {"glstate_light0_position", 8}, {"glstate_light1_position", 9},
    {"glstate_light2_position", 10}, {"glstate_light3_position", 11}, {"glstate_light0_spotDirection", 16},
    {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19}, {"glstate_light0_attenuation", 24}, {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
};

// The name without a digit and the one ending in 0 both mean entry 5, _World2Shadow.
const Alias kMatrixAliases[] = {
    {"kelto_World2Shadow", 5}, {"kelto_World2Shadow0", 5}, {"kelto_World2Shadow1", 6},
    {"kelto_World2Shadow2", 7}, {"kelto_World2Shadow3", 8},
};

// These catch a name added or removed without its count in the header, but not two names that have
// changed places.
static_assert(std::size(kVectorNames) == kBuiltinVectorParamCount);
static_assert(std::size(kMatrixNames) == kBuiltinMatrixParamCount);
static_assert(std::size(kTexEnvNames) == kBuiltinTexEnvParamCount);
static_assert(std::size(kInstanceMatrixNames) == kBuiltinInstanceMatrixParamCount);
static_assert(std::size(kInstanceVectorNames) == kBuiltinInstanceVectorParamCount);
static_assert(std::size(kVectorAliases) == 16 && std::size(kMatrixAliases) == 5);

struct NameList
{
    std::vector<Alias> sorted; // by name, byte-wise

    // Clearing first lets a list be built again without doubling its entries. Table names go in
    // before aliases, an order the sort below preserves among equal names.
    void Build(const char* const* names, int count, const Alias* aliases, int aliasCount)
    {
        sorted.clear();
        for (int i = 0; i < count; ++i)
            sorted.push_back({names[i], i});
        for (int i = 0; i < aliasCount; ++i)
            sorted.push_back(aliases[i]);
        // The sort is stable so that, should an alias ever equal a table name, the table's entry
        // stays in front and is the one Find returns.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Alias& a, const Alias& b) { return std::strcmp(a.name, b.name) < 0; });
    }

    // Needs a list that Build has sorted with the same byte-wise comparison, and a name that is
    // not null. Case matters. On failure index keeps its former value.
    bool Find(const char* name, int& index) const
    {
        const auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                                         [](const Alias& a, const char* n) { return std::strcmp(a.name, n) < 0; });
        // lower_bound gives the first entry not less than name, which may be a different name or
        // the end, so equality is still to be checked.
        if (it == sorted.end() || std::strcmp(it->name, name) != 0)
            return false;
        index = it->index;
        return true;
    }
};

NameList s_Vectors;
NameList s_Matrices;
NameList s_TexEnvs;
NameList s_InstanceMatrices;
NameList s_InstanceVectors;
bool s_Initialized = false;

// Taking the array by reference lets the compiler supply its length as the bound. For the 118
// vector names, -1 and 118 both give null.
template<int kCount>
const char* NameAt(const char* const (&names)[kCount], int index)
{
    return index >= 0 && index < kCount ? names[index] : nullptr;
}
} // namespace

// Runs by itself on the first lookup of any kind and builds all five lists at once; later calls
// return immediately.
void InitBuiltinParamNames()
{
    if (s_Initialized)
        return;
    s_Vectors.Build(kVectorNames, kBuiltinVectorParamCount, kVectorAliases, int(std::size(kVectorAliases)));
    s_Matrices.Build(kMatrixNames, kBuiltinMatrixParamCount, kMatrixAliases, int(std::size(kMatrixAliases)));
    s_TexEnvs.Build(kTexEnvNames, kBuiltinTexEnvParamCount, nullptr, 0);
    s_InstanceMatrices.Build(kInstanceMatrixNames, kBuiltinInstanceMatrixParamCount, nullptr, 0);
    s_InstanceVectors.Build(kInstanceVectorNames, kBuiltinInstanceVectorParamCount, nullptr, 0);
    s_Initialized = true;
}

void CleanupBuiltinParamNames()
{
    s_Vectors.sorted = {};
    s_Matrices.sorted = {};
    s_TexEnvs.sorted = {};
    s_InstanceMatrices.sorted = {};
    s_InstanceVectors.sorted = {};
    // Without this reset the next lookup would skip the build and search empty lists. With it,
    // lookups work again after a cleanup.
    s_Initialized = false;
}

bool IsBuiltinVectorParam(const char* name, int& index)
{
    InitBuiltinParamNames();
    return s_Vectors.Find(name, index);
}

bool IsBuiltinMatrixParam(const char* name, int& index)
{
    InitBuiltinParamNames();
    return s_Matrices.Find(name, index);
}

bool IsBuiltinTexEnvParam(const char* name, int& index)
{
    InitBuiltinParamNames();
    return s_TexEnvs.Find(name, index);
}

bool IsBuiltinInstanceMatrixParam(const char* name, int& index)
{
    InitBuiltinParamNames();
    return s_InstanceMatrices.Find(name, index);
}

bool IsBuiltinInstanceVectorParam(const char* name, int& index)
{
    InitBuiltinParamNames();
    return s_InstanceVectors.Find(name, index);
}

// Gives the table's name even if the index came from an alias: glstate_light2_position is found as
// 10, and 10 gives back kelto_LightPosition2.
const char* GetBuiltinVectorParamName(int index)
{
    return NameAt(kVectorNames, index);
}

const char* GetBuiltinMatrixParamName(int index)
{
    return NameAt(kMatrixNames, index);
}

const char* GetBuiltinTexEnvParamName(int index)
{
    return NameAt(kTexEnvNames, index);
}

const char* GetBuiltinInstanceMatrixParamName(int index)
{
    return NameAt(kInstanceMatrixNames, index);
}

// The table holds one name, so any index other than 0 gives null.
const char* GetBuiltinInstanceVectorParamName(int index)
{
    return NameAt(kInstanceVectorNames, index);
}
