/*
 * Works by plain text search and insertion, with no parsing. Each stage's patch first places the
 * fog struct ahead of the entry function, then a buffer parameter ahead of the uniform one, then
 * the fogVar field, and last the statement that writes or uses it ahead of the return. The two
 * stages meet only in fogVar, where 1 keeps the fragment's colour and 0 gives pure fog colour.
 */
#include "Runtime/GraphicsDevice/Metal/FogPatchMetal.h"

#include "Runtime/Core/Strings/StringUtility.h"

namespace
{
const char kUniformParameter[] = "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]";
// Ends in a comma and a space because it goes in front of a parameter that is already in the list.
const char kFogParameter[] = "constant metalFogStruct& _mtl_fog [[buffer(%d)]], ";
const char kReturn[] = "return _mtl_o;";
const int kVertexFogBufferIndex = 6;
const int kFragmentFogBufferIndex = 1;

// Inserts text right before the first anchor; false when there is none.
bool InsertBeforeFog(std::string& source, const char* anchor, const std::string& text)
{
    const size_t at = source.find(anchor);
    if (at == std::string::npos)
        return false;
    source.insert(at, text);
    return true;
}

// With a product of 2, mode 2 gives exp2(-2) = 0.25 and mode 3 squares it first, giving exp2(-4) =
// 0.0625.
const char* VertexFogCode(int fogMode)
{
    switch (fogMode)
    {
    case 1:
        return "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n";
    case 2:
        return "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n"
               "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n";
    case 3:
        return "  float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n"
               "  _patchFog = _patchFog * _patchFog;\n"
               "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n";
    default:
        return "";
    }
}
} // namespace

bool AddFogVaryingMetal(std::string& source, bool vertex)
{
    const size_t start = source.find(vertex ? "struct xlatMtlShaderOutput {" : "struct xlatMtlShaderInput {");
    if (start == std::string::npos)
        return false;
    // The first closing brace after the struct's start is its own, so the field lands as the last
    // member.
    const size_t end = source.find("};", start);
    if (end == std::string::npos)
        return false;
    source.insert(end, "  half fogVar;\n");
    return true;
}

bool PatchVertexFogMetal(std::string& source, int fogMode)
{
    if (!InsertBeforeFog(source, "vertex xlatMtlShaderOutput", "struct metalFogStruct { float4 fogParams; };\n"))
        return false;
    if (!InsertBeforeFog(source, kUniformParameter, FormatString(kFogParameter, kVertexFogBufferIndex)))
        return false;
    // The fog code reads gl_Position from the output struct, so a program without that field could
    // not compile once patched.
    if (!AddFogVaryingMetal(source, true) || source.find("float4 gl_Position [[position]]") == std::string::npos)
        return false;
    return InsertBeforeFog(source, kReturn, VertexFogCode(fogMode));
}

bool PatchFragmentFogMetal(std::string& source)
{
    if (!InsertBeforeFog(source, "fragment xlatMtlShaderOutput", "struct metalFogStruct { half4 fogColor; };\n"))
        return false;
    if (!InsertBeforeFog(source, kUniformParameter, FormatString(kFogParameter, kFragmentFogBufferIndex)))
        return false;
    // The blend needs a half4 colour output, since the fog colour and fogVar are half as well.
    if (!AddFogVaryingMetal(source, false) || source.find("half4 _glesFragData_0 [[color(0)]]") == std::string::npos)
        return false;
    return InsertBeforeFog(
        source, kReturn,
        "  _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, _mtl_i.fogVar);\n");
}
