/*
 * Writes Metal shader source that reproduces fixed-function lighting, texture coordinate
 * generation, combiners, fog and alpha test for one state key, and describes the uniform blocks
 * that source reads. The struct text and the parameter lists come from the same member tables,
 * which keeps names and byte offsets in step. The vertex output and the fragment input are written
 * under the same conditions, so the two stages link. The comparators order keys by the fields that
 * shape each stage's text, so keys that differ elsewhere count as equal for that stage.
 */
#include "Runtime/GraphicsDevice/Metal/FixedFunctionMetal.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/TextureCombinerWord.h"

#include <tuple>
#include <vector>

namespace
{
const char kMtlHeader[] = "#include <metal_stdlib>\nusing namespace metal;\n";

bool IsCubeUnitMtl(const FixedFunctionStateMetal& key, int unit)
{
    return (key.cubeUnits >> unit) & 1;
}

// The vertex block's members: name, type and built-in source.
struct UniformMemberMtl
{
    std::string name;
    // True for a float4x4 of 64 bytes, false for a float4 of 16. It also decides which built-in
    // table the index below refers to.
    bool matrix;
    int builtin; // instance matrix index for matrices, vector index otherwise
};

std::vector<UniformMemberMtl> VertexUniformMembersMtl()
{
    // The order here is the memory layout, for the shader struct as well as for the parameter
    // offsets. Members for eight units and eight lights are listed whatever the key holds, so one
    // parameter list fits every generated vertex program: 12 matrices and 41 vectors, 1424 bytes.
    std::vector<UniformMemberMtl> members = {{"mvp", true, kShaderInstanceMatMVP},
                                             {"mv", true, kShaderInstanceMatMV},
                                             {"mv_invt", true, kShaderInstanceMatInvTransMV},
                                             {"normalMatrix", true, kShaderInstanceMatNormalMatrix}};
    // Relies on the eight texture matrices having consecutive built-in indices.
    for (int i = 0; i < 8; ++i)
        members.push_back({"matrix_texture" + std::to_string(i), true, kShaderInstanceMatTexture0 + i});
    members.push_back({"fogColor", false, kShaderVecFFFogColor});
    members.push_back({"fogParams", false, kShaderVecFFFogParams});
    members.push_back({"lightmodel_ambient", false, kShaderVecLightModelAmbient});
    members.push_back({"ff_color", false, kShaderVecFFColor});
    members.push_back({"mat_ambient", false, kShaderVecFFMatAmbient});
    members.push_back({"mat_diffuse", false, kShaderVecFFMatDiffuse});
    members.push_back({"mat_specular", false, kShaderVecFFMatSpecular});
    members.push_back({"mat_shininess", false, kShaderVecFFMatShininess});
    members.push_back({"mat_emission", false, kShaderVecFFMatEmission});
    const char* const lightParts[4] = {"Diffuse", "Position", "SpotDirection", "Atten"};
    const int lightBases[4] = {kShaderVecLightColor0, kShaderVecLightPosition0, kShaderVecSpotDirection0,
                               kShaderVecLightAtten0};
    // Grouped by part, not by light: the eight Diffuse members come first, then the eight Position
    // members. Each base index must be followed by those of the other seven lights.
    for (int part = 0; part < 4; ++part)
        for (int i = 0; i < 8; ++i)
            members.push_back({"light" + std::to_string(i) + lightParts[part], false, lightBases[part] + i});
    return members;
}

std::vector<UniformMemberMtl> FragmentUniformMembersMtl()
{
    std::vector<UniformMemberMtl> members;
    // Four colours and the alpha reference make 80 bytes, with the reference at offset 64. Like
    // the vertex block, it does not depend on the key.
    for (int i = 0; i < 4; ++i)
        members.push_back({"textureEnvColor" + std::to_string(i), false, kShaderVecFFTextureEnvColor0 + i});
    members.push_back({"alphaTestReference", false, kShaderVecFFAlphaTestRef});
    return members;
}

void TexCoordOutputMemberMtl(std::string& out, const FixedFunctionStateMetal& key, int k)
{
    // Used for both the vertex output and the fragment input, whose members have to agree in name
    // and type. Mode 2 carries four components because the fragment stage divides by w; a cube
    // lookup needs a three-component direction.
    if (key.texGenMode[k] == 2)
        out += "\tfloat4 texcoord";
    else if (IsCubeUnitMtl(key, k))
        out += "\tfloat3 texcoord";
    else
        out += "\tfloat2 texcoord";
    out += std::to_string(k) + ";\n";
}

void LightingFunctionsMtl(std::string& out, const FixedFunctionStateMetal& key)
{
    // Prototypes come first, so the order of the definitions that follow does not matter.
    out += "float3 direction(float4 from, float4 to);\n"
           "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, "
           "MaterialParameters mat);\n"
           "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat);\n"
           "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
           "MaterialParameters mat);\n"
           "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
           "MaterialParameters mat);\n";
    // Multiplying crosswise by w avoids a division. With both w at 1 it is a plain difference:
    // from (1, 2, 3) to (4, 6, 3) gives (3, 4, 0). With to.w at 0 and from.w at 1 it gives to.xyz,
    // a pure direction.
    out += "float3 direction(float4 from, float4 to)\n{\n\treturn (to.xyz * from.w - from.xyz * to.w);\n}\n\n";
    out += "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, "
           "MaterialParameters mat)\n{\n"
           "\tfloat NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
           "\tfloat3 color = NdotL * mat.diffuse.rgb * light.diffuse.rgb;\n";
    // The highlight takes the viewer to be along +z in eye space for every vertex, so no eye
    // position is needed. It is skipped for surfaces facing away, and it uses the light's diffuse
    // colour because lights carry no specular one.
    if (key.flags & kFFMtlSpecular)
        out += "\tif (NdotL > 0.0)\n\t{\n"
               "\t\tfloat3 h = normalize(dirToLight + float3(0.0, 0.0, 1.0));\n"
               "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
               "\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n"
               "    }\n";
    out += "\treturn color;\n}\n\n";
    // A directional light's position is used as the direction to the light without normalizing, so
    // the uniform has to hold a unit vector. There is no distance falloff.
    out += "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)\n{\n"
           "    float3 dirToLight = light.position.xyz;\n"
           "    return clamp(computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n\n";
    // Shared by point and spot lights. Falloff is 1 / (1 + atten.z * d * d): with atten.z = 0.25
    // and distance 2 it is 0.5. The squared length is then used again to normalize the direction.
    const char* const distanceLines = "    float3 dirToLight = direction(eyePosition, light.position);\n"
                                       "    float distSqr = dot(dirToLight, dirToLight);\n"
                                       "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                       "    dirToLight *= rsqrt(distSqr);\n";
    out += "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
           "MaterialParameters mat)\n{\n";
    out += distanceLines;
    out += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n\n";
    out += "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
           "MaterialParameters mat)\n{\n";
    out += distanceLines;
    // The cone fades linearly in the cosine of the angle. With atten.x = 0.5 and atten.y = 4, a
    // cosine of 0.625 gives 0.5, and 0.75 or more gives full light. spotDirection is compared with
    // the direction to the light, so it has to point from the scene back towards the light.
    out += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
           "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
           "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
           "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n}\n";
}

void TexCoordTransformMtl(std::string& out, const FixedFunctionStateMetal& key, int unit)
{
    const std::string k = std::to_string(unit);
    const uint32_t mode = key.texGenMode[unit];
    if (IsCubeUnitMtl(key, unit))
    {
        // The w of 0 leaves out the matrix's translation, as a cube lookup takes a direction and
        // not a point. Cube units are handled first, so the other texgen modes below apply to 2D
        // units.
        out += "\tmtl_o.texcoord" + k + " = (mtl_u.matrix_texture" + k + " * float4(mtl_i.texcoord" + k +
               ", 0)).xyz;\n";
        // The coordinate just transformed serves as the normal about which the eye vector is
        // reflected.
        if (mode == 4)
            out += "\tmtl_o.texcoord" + k + " = reflect(eyePosition.xyz * eyePosition.w, mtl_o.texcoord" + k +
                   ");\n";
    }
    else if (mode == 1)
    {
        // The braces give the locals n, refl, m and texCoord their own scope, so several units can
        // use this mode in one function.
        out += "{\n";
        out += "    float3 n = float3(mtl_u.mv_invt * float4(mtl_i.texcoord" + k + ", 0));\n";
        // Sphere mapping: the reflected vector is shifted by one along z, and its x and y are
        // scaled into 0 to 1. A reflection of (0, 0, 1) becomes (0, 0, 2), m is 0.25, and the
        // result is the centre (0.5, 0.5).
        out += "    float3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + float3(0,0,1);\n"
               "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n"
               "    float2 texCoord = refl.xy * m + float2(0.5, 0.5);\n";
        out += "    mtl_o.texcoord" + k + " = (mtl_u.matrix_texture" + k + " * float4(texCoord, 0, 0)).xy;\n";
        out += "}\n";
    }
    else if (mode == 2)
        out += "    mtl_o.texcoord" + k + " = mtl_u.matrix_texture" + k + " * float4(mtl_i.texcoord" + k + ", 1);\n";
    else if ((key.unitMatrixBits >> (2 * unit)) & 1)
    {
        // All four components are kept because the projected form needs w: a result with x, y, w
        // of 2, 4, 2 becomes (1, 2). No braces surround these lines, so the unit number keeps the
        // names of several units apart.
        out += "    float4 tmpTexCoord" + k + " = mtl_u.matrix_texture" + k + " * float4(mtl_i.texcoord" + k +
               ", 1);\n";
        out += "    mtl_o.texcoord" + k + " = tmpTexCoord" + k;
        out += (key.unitMatrixBits >> (2 * unit + 1)) & 1 ? ".xy / tmpTexCoord" + k + ".w;\n" : std::string(".xy;\n");
    }
    else
        out += "\tmtl_o.texcoord" + k + " = mtl_i.texcoord" + k + ".xy;\n";
}

void VertexLightingMtl(std::string& out, const FixedFunctionStateMetal& key)
{
    const bool ambientDiffuse = key.flags & kFFMtlColorMaterialAmbientDiffuse;
    // Colour material replaces material uniforms by the vertex colour: ambient and diffuse
    // together, or emission alone. VertexTextMtl declares vertexColor whenever one of these flags
    // is set, and has to do so before this text.
    const std::string d = ambientDiffuse ? "vertexColor" : "mtl_u.mat_diffuse";
    const std::string e = key.flags & kFFMtlColorMaterialEmission ? "vertexColor" : "mtl_u.mat_emission";
    const std::string a = ambientDiffuse ? "vertexColor" : "mtl_u.mat_ambient";
    // Light-independent base: emission plus ambient times the scene's ambient. It is all that
    // remains when there are no lights or the mesh has no normals.
    out += "\tfloat3 color = " + e + ".rgb + " + a + ".rgb * mtl_u.lightmodel_ambient.rgb;\n";
    if (key.lightCount > 0 && (key.flags & kFFMtlHasNormal))
    {
        out += "\tMaterialParameters mat;\n";
        out += "\tmat.diffuse = " + d + ";\n";
        out += "\tmat.specular = mtl_u.mat_specular;\n\tmat.shininess = mtl_u.mat_shininess.x;\n"
               "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n";
        // Unrolled, since each light's values are separate uniform members and cannot be indexed
        // by a loop in the shader.
        for (int light = 0; light < key.lightCount; ++light)
        {
            const std::string i = std::to_string(light);
            out += "\tLightSourceParameters light" + i + ";\n";
            out += "\tlight" + i + ".diffuse = mtl_u.light" + i + "Diffuse;\n";
            out += "\tlight" + i + ".position = mtl_u.light" + i + "Position;\n";
            out += "\tlight" + i + ".spotDirection = mtl_u.light" + i + "SpotDirection.xyz;\n";
            out += "\tlight" + i + ".atten = mtl_u.light" + i + "Atten;\n";
            // Reads back the four bits per light that BuildFixedFunctionStateMetal packed. Spot
            // and point lights use eyePosition, which the caller declares when the lights are not
            // all directional.
            const uint32_t type = (key.lightTypes >> (4 * light)) & 0xF;
            if (type == 0)
                out += "\tcolor += computeSpotLight(light" + i + ", eyePosition, eyeNormal, mat);\n";
            else if (type == 1)
                out += "\tcolor += computeDirLight(light" + i + ", eyeNormal, mat);\n";
            else
                out += "\tcolor += computePointLight(light" + i + ", eyePosition, eyeNormal, mat);\n";
        }
    }
    // Alpha comes from the diffuse source alone; lights add to the colour but leave alpha
    // untouched.
    out += "    float alpha = " + d + ".a;\n";
    out += "    mtl_o.v_color = float4(color, alpha);\n";
}

void VertexTextMtl(std::string& out, const FixedFunctionStateMetal& key)
{
    // Attributes are numbered without gaps over the inputs present: position, colour and one
    // texture coordinate without a normal get 0, 1 and 2. The vertex descriptor used with this
    // program must number them in the same way.
    int attribute = 0;
    out += "struct ffpMtlVProgInput\n{\n";
    out += "\tfloat4\tpos [[attribute(" + std::to_string(attribute++) + ")]];\n";
    const bool lighting = key.flags & kFFMtlLighting;
    // Lit vertices need a colour only when colour material feeds it into the lighting; unlit ones
    // output it directly.
    const bool needColor =
        !lighting || (key.flags & (kFFMtlColorMaterialAmbientDiffuse | kFFMtlColorMaterialEmission));
    if (!(key.flags & kFFMtlNoVertexColor) && needColor)
        out += "\tfloat4 color [[attribute(" + std::to_string(attribute++) + ")]];\n";
    if (key.flags & kFFMtlHasNormal)
        out += "\tfloat3 normal [[attribute(" + std::to_string(attribute++) + ")]];\n";
    // A coordinate is read only for units whose combiners sample a texture. The output struct, the
    // transforms and the fragment stage ask the same question, so a member is declared wherever it
    // is used.
    for (int k = 0; k < key.unitCount; ++k)
        if (UnitUsesTexture(key, k))
            out += "\tfloat3 texcoord" + std::to_string(k) + " [[attribute(" + std::to_string(attribute++) + ")]];\n";
    out += "};\n";

    out += "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n";
    for (int k = 0; k < key.unitCount; ++k)
        if (UnitUsesTexture(key, k))
            TexCoordOutputMemberMtl(out, key, k);
    if (key.fogMode > 0)
        out += "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    out += "\tfloat\tpoint_sz [[point_size]];\n};\n\n";

    out += "struct LightSourceParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tposition;\n\tfloat4\tatten;\n"
           "\tfloat3\tspotDirection;\n};\n"
           "struct MaterialParameters\n{\n\tfloat4\tdiffuse;\n\tfloat4\tspecular;\n\tfloat\tshininess;\n};\n\n";
    // Has to follow the two structs above, which the function signatures name.
    if (lighting)
        LightingFunctionsMtl(out, key);

    out += "struct ffpMtlVProgUniform\n{\n";
    // Written from the same table as the parameter list. Each float4x4 takes 64 bytes and each
    // float4 takes 16, so the compiler adds no padding and the offsets agree.
    for (const UniformMemberMtl& member : VertexUniformMembersMtl())
        out += std::string("\t") + (member.matrix ? "float4x4" : "float4") + "\t" + member.name + ";\n";
    out += "};\n";

    out += "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant "
           "ffpMtlVProgUniform& mtl_u [[buffer(0)]])\n{\n"
           "\tffpMtlVProgOutput mtl_o;\n\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n\tmtl_o.point_sz = 1.0f;\n";
    // The eye position costs a matrix multiply, so it is computed only for lights that are not
    // directional or for texgen modes 1 and 4. It must be declared before the coordinate
    // transforms and the lighting, which read it.
    bool eye = lighting && key.lightCount > 0 && !(key.flags & kFFMtlAllDirectional);
    for (int k = 0; k < key.unitCount; ++k)
        eye = eye || key.texGenMode[k] == 1 || key.texGenMode[k] == 4;
    if (eye)
        out += "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n";
    for (int k = 0; k < key.unitCount; ++k)
        if (UnitUsesTexture(key, k))
            TexCoordTransformMtl(out, key, k);
    // Without a colour stream the constant ff_color stands in, so the later text can use
    // vertexColor either way.
    if (needColor)
        out += key.flags & kFFMtlNoVertexColor ? "\tfloat4 vertexColor = mtl_u.ff_color;\n"
                                                : "\tfloat4 vertexColor = mtl_i.color;\n";
    if (lighting)
        VertexLightingMtl(out, key);
    else
        out += "    mtl_o.v_color = vertexColor;\n";

    // fogVar is the share of the surface colour that remains. Mode 3 falls off with the square of
    // depth, mode 2 exponentially and mode 1 linearly: with fogParams.z = -0.1 and w = 1.5, depth
    // 5 gives 1 and depth 10 gives 0.5.
    if (key.fogMode == 3)
        out += "\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n\t_patchFog = _patchFog * _patchFog;\n"
               "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
    else if (key.fogMode == 2)
        out += "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n"
               "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
    else if (key.fogMode == 1)
        out += "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, "
               "1.0));\n";
    // An alpha of 1 in fogVar makes the fog term's alpha 0, so fog leaves the fragment's alpha as
    // it was. The fog colour is weighted here, which leaves one multiply and one add per fragment.
    if (key.fogMode >= 1 && key.fogMode <= 3)
        out += "\tmtl_o.fogVar.a = 1.0;\n\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n";
    out += "\treturn mtl_o;\n};\n";
}

// Combiner modes.
enum CombinerModeMtl
{
    // The values index the type and swizzle tables in CombinerStatementMtl, so they have to stay
    // 0, 1 and 2.
    kCombinerModeRGBA = 0,
    kCombinerModeRGB = 1,
    kCombinerModeAlpha = 2,
};

std::string CombinerOperandMtl(int unit, int source, int operand, int mode)
{
    // Operands 0 and 1 read the colour and the alpha; 2 and 3 read one minus these. Source 1 with
    // operand 3 in RGB mode gives (float4(1.0) - texture).aaa. The parentheses make the swizzle
    // apply to the whole difference.
    std::string out = "(";
    if (operand == 2 || operand == 3)
        out += "float4(1.0) - ";
    switch (source)
    {
    case 0: out += "prev"; break;
    case 1: out += "texture"; break;
    case 2: out += "mtl_u.textureEnvColor" + std::to_string(unit); break;
    case 3: out += "mtl_i.v_color"; break;
    default:
        // An unknown source is logged and replaced by white, so the text still compiles.
        ConsolePrintf("Error: Unsupported combiner source %d\n", source);
        out += "float4(1.0)";
        break;
    }
    out += ")";
    if (operand <= 3)
    {
        const bool alpha = operand == 1 || operand == 3;
        if (mode == kCombinerModeRGBA)
            out += alpha ? ".aaaa" : ".rgba";
        else if (mode == kCombinerModeRGB)
            out += alpha ? ".aaa" : ".rgb";
        else
            out += ".a";
    }
    return out;
}

void CombinerStatementMtl(std::string& out, int unit, uint32_t code, int mode)
{
    const char* const types[3] = {"float4", "float3", "float"};
    const char* const swizzles[3] = {"", ".rgb", ".a"};
    const std::string t = types[mode];
    const DecodedCombiner c = DecodeCombinerWord(code, false);
    // Writes operand i in the mode asked for, which some operations below choose differently from
    // the statement's own mode.
    const auto x = [&](int i, int m) { return CombinerOperandMtl(unit, c.sources[i], c.modifiers[i], m); };
    out += std::string("        color") + swizzles[mode] + " = ";
    switch (c.operation)
    {
    case 0: out += x(0, mode); break;
    case 1: out += x(0, mode) + " * " + x(1, mode); break;
    case 2: out += "(" + x(0, mode) + " + " + x(1, mode) + ")"; break;
    // Signed add: the second operand counts as an offset around 0.5, so 0.75 and 0.5 give 0.75.
    case 3: out += "(" + x(0, mode) + " + " + x(1, mode) + " - " + t + "(0.5)" + ")"; break;
    case 4: out += "(" + x(0, mode) + " - " + x(1, mode) + ")"; break;
    // Source 2's alpha is the blend factor: 1 gives source 0 and 0 gives source 1.
    case 5: out += "mix(" + x(1, mode) + ", " + x(0, mode) + ", " + x(2, kCombinerModeAlpha) + ")"; break;
    case 6:
        // A dot product of two vectors stored as 0 to 1 colours. Two inputs of (0.5, 0.5, 1)
        // become (0, 0, 0.5), and 4 * 0.25 gives 1. Here alpha is taken from source 0, while
        // operation 7 spreads the dot product over every component.
        if (mode == kCombinerModeRGBA)
            out += "float4(float3(4.0 * dot(" + x(0, kCombinerModeRGB) + " - float3(0.5), " + x(1, kCombinerModeRGB) +
                   " - float3(0.5))), " + x(0, kCombinerModeAlpha) + ")";
        else
            out += t + "(4.0* dot(" + x(0, kCombinerModeRGB) + " - float3(0.5), " + x(1, kCombinerModeRGB) +
                   " - float3(0.5)))";
        break;
    case 7:
        out += t + "(4.0 * dot(" + x(0, kCombinerModeRGB) + " - float3(0.5), " + x(1, kCombinerModeRGB) +
               " - float3(0.5)))";
        break;
    case 8: out += "(" + x(0, mode) + " * " + x(2, mode) + " + " + x(1, mode) + ")"; break;
    case 9: out += "(" + x(0, mode) + " * " + x(2, mode) + " - " + x(1, mode) + ")"; break;
    default:
        // An unknown operation is logged and yields 1.0, which keeps the generated statement
        // valid.
        LogString(FormatString("Error: Unknown combiner operation %d\n", c.operation).c_str());
        out += t + "(1.0)";
        break;
    }
    // The scale is a whole number, so adding ".0" makes a float literal: 2 becomes float(2.0).
    if (c.scale != 1)
        out += " * float(" + std::to_string(c.scale) + ".0)";
    out += ";\n";
}

void FragmentTextMtl(std::string& out, const FixedFunctionStateMetal& key)
{
    out += "struct ffpMtlFShaderInput\n{\n\tfloat4 v_color;\n";
    // These members repeat the vertex output's under the same conditions, because Metal matches
    // the stages by member name and type.
    for (int k = 0; k < key.unitCount; ++k)
        if (UnitUsesTexture(key, k))
            TexCoordOutputMemberMtl(out, key, k);
    if (key.fogMode > 0)
        out += "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    out += "};\n";
    out += "struct ffpMtlFShaderOutput\n{\n\tfloat4 fragData0 [[color(0)]];\n};\n";
    out += "struct ffpMtlFShaderUniform\n{\n";
    for (const UniformMemberMtl& member : FragmentUniformMembersMtl())
        out += "\tfloat4\t" + member.name + ";\n";
    out += "};\n";
    out += "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n\tffpMtlFShaderInput mtl_i [[stage_in]],\n";
    // Each unit gets a texture and a sampler, even one that does not sample, so the binding index
    // equals the unit number. Each line can end in a comma because the uniform buffer parameter
    // follows.
    for (int k = 0; k < key.unitCount; ++k)
    {
        const std::string n = std::to_string(k);
        out += std::string("\t") + (IsCubeUnitMtl(key, k) ? "texturecube<float>" : "texture2d<float>") + " tex" + n +
               " [[texture(" + n + ")]], sampler smp" + n + " [[sampler(" + n + ")]],\n";
    }
    out += "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n\tffpMtlFShaderOutput mtl_o;\n"
           "    float4 color = mtl_i.v_color;\n";
    for (int k = 0; k < key.unitCount; ++k)
    {
        const std::string n = std::to_string(k);
        // One block per unit, so that the names texture and prev can be declared again for the
        // next.
        out += "    {\n        /* Combiner " + n + " */\n";
        if (UnitUsesTexture(key, k))
        {
            const bool cube = IsCubeUnitMtl(key, k);
            // The divide is done per fragment because a quotient taken at the vertices would not
            // interpolate correctly. Mode 2 on a 2D unit passes its w through for this.
            const bool projected = key.texGenMode[k] == 2 && !cube;
            if (projected)
                out += "\tfloat2 texCoord" + n + " = mtl_i.texcoord" + n + ".xy / mtl_i.texcoord" + n + ".w;\n";
            out += "\t\tfloat4 texture = tex" + n + ".sample(smp" + n + ", " +
                   (projected ? "texCoord" : "mtl_i.texcoord") + n + (cube ? ".xyz" : ".xy") + ");\n";
        }
        out += std::string("\t\tfloat4 prev = ") + (k == 0 ? "mtl_i.v_color" : "color") + ";\n";
        // Combiners need not read the previous colour; the cast avoids an unused variable warning.
        out += "\t\t(void)prev;\n";
        // Equal codes allow a single four-component statement. Otherwise colour is written first
        // and alpha second; prev was copied before both, so the alpha statement does not see the
        // new colour.
        if (key.colourCombiner[k] == key.alphaCombiner[k])
            CombinerStatementMtl(out, k, key.colourCombiner[k], kCombinerModeRGBA);
        else
        {
            CombinerStatementMtl(out, k, key.colourCombiner[k], kCombinerModeRGB);
            CombinerStatementMtl(out, k, key.alphaCombiner[k], kCombinerModeAlpha);
        }
        out += "    }\n";
    }
    // Fog is mixed in after the last combiner. It does not change alpha, so the test below sees
    // the combiners' result.
    if (key.fogMode > 0)
        out += "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n";
    // Holds the opposite of each comparison, because the text says when to discard, not when to
    // keep. Index 5 with a reference of 0.5 discards alpha of 0.5 or less. Index 1 discards every
    // fragment and is handled apart; 0 writes no test.
    static const char* const kDiscardUnless[8] = {nullptr, nullptr, " >= ", " != ", " > ", " <= ", " == ", " < "};
    if (key.alphaTest == 1)
        out += "        discard_fragment();\n";
    else if (key.alphaTest >= 2 && key.alphaTest <= 7)
    {
        out += std::string("    if(color.a") + kDiscardUnless[key.alphaTest] + "mtl_u.alphaTestReference.a)\n";
        out += "        discard_fragment();\n";
    }
    out += "\tmtl_o.fragData0 = color;\n\treturn mtl_o;\n};\n";
}

void AddUniformMembersMtl(GpuProgramParameters& list, const char* bufferName,
                          const std::vector<UniformMemberMtl>& members)
{
    // The buffer is registered with its full size before its members are added, hence a first pass
    // over the table for the sum.
    int size = 0;
    for (const UniformMemberMtl& member : members)
        size += member.matrix ? 64 : 16;
    const int buffer = list.AddConstantBuffer(bufferName, size, 0);
    int offset = 0;
    // The running offsets follow the struct in the shader text: mvp at 0, mv at 64, and fogColor
    // at 768 after the twelve matrices.
    for (const UniformMemberMtl& member : members)
    {
        if (member.matrix)
        {
            list.AddMatrixParam(offset, kShaderParamFloat, GetBuiltinInstanceMatrixParamName(member.builtin), 4, 4,
                                buffer, nullptr);
            offset += 64;
        }
        else
        {
            list.AddVectorParam(offset, kShaderParamFloat, 4, GetBuiltinVectorParamName(member.builtin), buffer,
                                nullptr);
            offset += 16;
        }
    }
    list.Finalize();
}
// Per unit below the (equal) unit count: texgen mode, colour and alpha
// combiner codes.
bool UnitsLessMtl(const FixedFunctionStateMetal& a, const FixedFunctionStateMetal& b)
{
    // The first unit that differs decides. The loop is bounded by a's count alone, so callers must
    // have found the counts equal.
    for (int i = 0; i < a.unitCount && i < kFixedFunctionUnitsMetal; ++i)
    {
        const auto ua = std::make_tuple(a.texGenMode[i], a.colourCombiner[i], a.alphaCombiner[i]);
        const auto ub = std::make_tuple(b.texGenMode[i], b.colourCombiner[i], b.alphaCombiner[i]);
        if (ua != ub)
            return ua < ub;
    }
    // Equal keys compare as not less in both directions, as a strict ordering requires.
    return false;
}
} // namespace

bool FixedFunctionVertexLessMetal::operator()(const FixedFunctionStateMetal& a, const FixedFunctionStateMetal& b) const
{
    const auto head = [](const FixedFunctionStateMetal& k) {
        // Everything the vertex text depends on apart from the per-unit codes. The alpha test is
        // left out: keys that differ only there share a vertex program. A new key field that
        // changes the vertex text has to be added here.
        return std::make_tuple(k.lightTypes, k.unitMatrixBits, k.cubeUnits, k.unitCount, k.lightCount, k.fogMode,
                               k.flags);
    };
    if (head(a) != head(b))
        return head(a) < head(b);
    return UnitsLessMtl(a, b);
}

bool FixedFunctionFragmentLessMetal::operator()(const FixedFunctionStateMetal& a,
                                                const FixedFunctionStateMetal& b) const
{
    const auto head = [](const FixedFunctionStateMetal& k) {
        // Lights, matrix bits and flags do not reach the fragment text, so they are left out and
        // lit and unlit draws can share a fragment program.
        return std::make_tuple(k.cubeUnits, k.unitCount, k.fogMode, k.alphaTest);
    };
    if (head(a) != head(b))
        return head(a) < head(b);
    // The combiner codes and texgen modes shape this stage too, through its statements and
    // coordinate types.
    return UnitsLessMtl(a, b);
}

bool UnitUsesTexture(const FixedFunctionStateMetal& key, int unit)
{
    // Checked before the arrays are read, so a unit out of range counts as untextured.
    if (unit < 0 || unit >= key.unitCount || unit >= kFixedFunctionUnitsMetal)
        return false;
    for (const uint32_t code : {key.colourCombiner[unit], key.alphaCombiner[unit]})
    {
        const DecodedCombiner c = DecodeCombinerWord(code, false);
        // Source 1 is the texture. All three sources are tested, however many the operation reads,
        // so a sampled unit is not missed. Operations from 10 up are excluded because
        // CombinerStatementMtl writes a constant for them.
        if (c.operation < 10 && (c.sources[0] == 1 || c.sources[1] == 1 || c.sources[2] == 1))
            return true;
    }
    return false;
}

std::string GenerateFixedFunctionProgramMetal(const FixedFunctionStateMetal& key)
{
    // The combined text carries the header once and holds both entry points, whose names differ,
    // so it can be compiled as one library.
    std::string out = kMtlHeader;
    out += "\n\n/* Vertex Program */\n\n";
    VertexTextMtl(out, key);
    out += "\n\n/* Fragment Shader */\n\n";
    FragmentTextMtl(out, key);
    return out;
}

std::string GenerateFixedFunctionVertexMetal(const FixedFunctionStateMetal& key)
{
    // The single-stage texts each need their own header, since they are compiled apart.
    std::string out = kMtlHeader;
    VertexTextMtl(out, key);
    return out;
}

std::string GenerateFixedFunctionFragmentMetal(const FixedFunctionStateMetal& key)
{
    std::string out = kMtlHeader;
    FragmentTextMtl(out, key);
    return out;
}

void BuildFixedFunctionParamsMetal(GpuProgramParameters& vertex, GpuProgramParameters& fragment)
{
    // The names match the uniform structs in the generated text.
    AddUniformMembersMtl(vertex, "ffpMtlVProgUniform", VertexUniformMembersMtl());
    AddUniformMembersMtl(fragment, "ffpMtlFShaderUniform", FragmentUniformMembersMtl());
}

namespace
{
struct FixedFunctionParamsMtl
{
    // Neither table depends on a key, so the lists are filled once and serve all generated
    // programs.
    FixedFunctionParamsMtl() { BuildFixedFunctionParamsMetal(vertex, fragment); }
    GpuProgramParameters vertex;
    GpuProgramParameters fragment;
};
FixedFunctionParamsMtl& FixedFunctionParams()
{
    // Built at the first request and not at program start, when the built-in names it looks up
    // might not be ready. The references returned by the two getters stay valid until the program
    // ends.
    static FixedFunctionParamsMtl s_Params;
    return s_Params;
}
} // namespace

const GpuProgramParameters& GetFixedFunctionVertexParamsMetal()
{
    return FixedFunctionParams().vertex;
}

const GpuProgramParameters& GetFixedFunctionFragmentParamsMetal()
{
    return FixedFunctionParams().fragment;
}
