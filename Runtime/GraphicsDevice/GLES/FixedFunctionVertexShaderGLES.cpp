/*
 * Writes the GLSL vertex shader for a fixed-function key as one string. The generator first works
 * out which matrices and colour sources the key needs, then appends the declarations, the lighting
 * helpers and main in the order GLSL requires. Declarations and the code in main are chosen by the
 * same key tests, so a change to one usually needs the matching change in the other. Inside main
 * the position comes first, then the vertex colour and eye position, which the texture coordinate,
 * fog and lighting parts read.
 */
#include "Runtime/GraphicsDevice/GLES/FixedFunctionShadersGLES.h"

#include "Runtime/GraphicsDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <algorithm>

namespace
{
const char kMVP[] = "glstate_matrix_mvp";
const char kModelView[] = "glstate_matrix_modelview0";
const char kInvTransModelView[] = "glstate_matrix_invtrans_modelview0";
// Number of light uniform sets declared and applied. A key can count more lights than this;
// WriteLighting leaves out those beyond the fourth.
const int kLightUniformSets = 4;
const int kSpotLight = 0;
const int kDirectionalLight = 1;

std::string Num(int value)
{
    return std::to_string(value);
}

std::string TextureMatrix(int unit)
{
    return "glstate_matrix_texture" + Num(unit);
}

// A cube unit reads its texture matrix even when its matrix bit is clear, so
// its matrix is always declared: every generated text then compiles.
bool DeclaresTextureMatrix(const FixedFunctionStateGLES& key, int unit)
{
    return key.UsesTextureMatrix(unit) || key.IsCube(unit);
}

// Appends the GLSL helpers that WriteLighting calls. diffuse is an expression pasted into
// computeLighting; it may be "vertexColor", which is why each light function passes that parameter
// along even when the material colour is used instead.
void WriteLightingFunctions(std::string& out, const FixedFunctionStateGLES& key, const std::string& diffuse)
{
    out += "\nvec3 direction(vec4 from, vec4 to)\n";
    out += "{\n";
    // Difference of two homogeneous points without a division. From (1,0,0,1) to (3,0,0,1) gives
    // (2,0,0); a target with w 0, such as (0,1,0,0), gives its own direction (0,1,0).
    out += "    return (to.xyz * from.w - from.xyz * to.w);\n";
    out += "}\n";

    out += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n";
    out += "{\n";
    out += "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
    out += "    vec3 color = NdotL * " + diffuse + ".rgb * light.diffuse.rgb;\n";
    if (key.flags & kFFSpecular)
    {
        // No highlight on the side facing away from the light.
        out += "    if (NdotL > 0.0)\n";
        out += "    {\n";
        // The viewer direction is the constant +z of eye space, so the half vector needs no eye
        // position and directional lights can do without one. The highlight takes the light's
        // diffuse colour, since the light struct has no specular one.
        out += "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n";
        out += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
        out += "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
               "light.diffuse.rgb;\n";
        out += "    }\n";
    }
    out += "    return color;\n";
    out += "}\n";

    out += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n";
    out += "{\n";
    // The position is used directly as the direction to the light and is not normalized here, so
    // it has to arrive at unit length for NdotL to be a cosine.
    out += "    vec3 dirToLight = light.position.xyz;\n";
    out += "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    out += "}\n";

    // Shared by point and spot lights. The squared distance is taken before dirToLight is
    // normalized, as the attenuation needs the real length: with atten.z 0.25 and distance 2, att
    // is 1 / (1 + 0.25 * 4) = 0.5.
    const char* attenuatedBody = "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                 "    float distSqr = dot(dirToLight, dirToLight);\n"
                                 "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                 "    dirToLight *= inversesqrt(distSqr);\n";
    out += "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n";
    out += "{\n";
    out += attenuatedBody;
    out += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    out += "}\n";

    out += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n";
    out += "{\n";
    out += attenuatedBody;
    // rho is positive when spotDirection points the same way as dirToLight, so the uniform holds
    // the direction from the lit scene back to the light.
    out += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
    // A linear ramp over the cosine: atten.x is where it starts and atten.y its slope. With 0.5
    // and 4, rho 0.5 gives 0, 0.625 gives 0.5, and 0.75 or more gives 1.
    out += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
    out += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
    out += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    out += "}\n";
}

void WriteLightingDeclarations(std::string& out, const FixedFunctionStateGLES& key, const std::string& diffuse)
{
    out += "struct LightModelParameters {\n";
    out += "    vec4 ambient;\n";
    out += "};\n";
    out += "struct MaterialParameters {\n";
    out += "    vec4 emission;\n";
    out += "    vec4 ambient;\n";
    out += "    vec4 diffuse;\n";
    out += "    vec4 specular;\n";
    out += "    float shininess;\n";
    out += "};\n";
    out += "uniform LightModelParameters _glesLightModel;\n";
    out += "uniform MaterialParameters _glesFrontMaterial;\n";
    // Without lights only the emission and ambient terms remain, and main then refers to none of
    // the declarations below.
    if (key.lightCount == 0)
        return;
    out += "struct LightSourceParameters {\n";
    out += "    vec4 diffuse;\n";
    out += "    vec4 position;\n";
    out += "    vec3 spotDirection;\n";
    out += "    vec4 atten;\n";
    out += "};\n";
    out += "uniform vec4 glstate_lightmodel_ambient;\n";
    for (int n = 0; n < kLightUniformSets; ++n)
    {
        out += "uniform vec4 kelto_LightColor" + Num(n) + ";\n";
        out += "uniform vec4 kelto_LightPosition" + Num(n) + ";\n";
        out += "uniform vec4 kelto_SpotDirection" + Num(n) + ";\n";
        out += "uniform vec4 kelto_LightAtten" + Num(n) + ";\n";
    }
    out += "uniform mat3 _glesNormalMatrix;\n";
    // Has to follow the struct and uniforms above, since GLSL needs names declared before use.
    WriteLightingFunctions(out, key, diffuse);
}

// Writes the coordinate output of unit j. The order of tests matters: cube comes before texgen and
// object texgen before the plain matrix, just as where the outputs are declared, so the type and
// name assigned here match the declaration. The sphere and object branches rely on the key having
// the matrix bit set for texgen modes above 0; otherwise the matrix would be undeclared.
void WriteTexCoord(std::string& out, const FixedFunctionStateGLES& key, int j)
{
    const std::string unit = Num(j);
    const std::string matrix = TextureMatrix(j);
    const int texGen = key.texGenModes[j];
    if (key.IsCube(j))
    {
        out += "    v_texCoord" + unit + " = vec3(" + matrix + " * _glesMultiTexCoord" + unit + ");\n";
        if (texGen == kFFTexGenCubeReflect)
        {
            // The transformed coordinate serves as the normal of the reflection. The braces keep n
            // local, so several units can each declare it.
            out += "{\n";
            out += "    vec3 n = v_texCoord" + unit + ".xyz;\n";
            out += "    v_texCoord" + unit + " = reflect(eyePosition.xyz * eyePosition.w, n);\n";
            out += "}\n";
        }
    }
    else if (texGen == kFFTexGenSphereMap)
    {
        out += "{\n";
        out += "    vec3 n = vec3(" + std::string(kInvTransModelView) + " * _glesMultiTexCoord" + unit + ");\n";
        out += "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n";
        // Maps the reflection to the sphere map's 0..1 range. A reflection of (0,0,1) becomes
        // (0,0,2) after the addition, m is 0.25 and the coordinate is the centre (0.5, 0.5).
        out += "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n";
        out += "    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n";
        out += "    v_texCoord" + unit + " = vec2(" + matrix + " * vec4(texCoord, 0,0));\n";
        out += "}\n";
    }
    else if (texGen == kFFTexGenObject)
        out += "    v_texGenObjCoord" + unit + " = (" + matrix + " * _glesMultiTexCoord" + unit + ").xyzw;\n";
    else if (key.UsesTextureMatrix(j))
    {
        // The unit number in the name keeps these variables apart, as this branch opens no scope.
        // A projected unit is divided per vertex: (2,4,0,2) gives (1,2).
        out += "    vec4 tmpTexCoord" + unit + " = (" + matrix + " * _glesMultiTexCoord" + unit + ").xyzw;\n";
        if (key.IsProjected(j))
            out += "    v_texCoord" + unit + " = tmpTexCoord" + unit + ".xy / tmpTexCoord" + unit + ".w;\n";
        else
            out += "    v_texCoord" + unit + " = tmpTexCoord" + unit + ".xy;\n";
    }
    else
        out += "    v_texCoord" + unit + " = _glesMultiTexCoord" + unit + ".xy;\n";
}

// Appends the fog factor, 1 for no fog and 0 for full fog, and the fog colour scaled by the rest.
// It reads gl_Position, so it must follow that assignment, and the scaling must follow the factor.
// The factor's alpha is set to 1, which makes the alpha of the scaled colour 0.
void WriteFog(std::string& out, int fogMode)
{
    const char* premultiply = "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
    const char* exponential = "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
    switch (fogMode)
    {
    case 3:
        out += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n";
        // Squaring the product makes the falloff exp2: with a density of 0.5 and z 4 the value is
        // 2, then 4, and the factor is 2^-4 = 0.0625. Mode 2 with the same numbers stops at 2^-2 =
        // 0.25.
        out += "    _patchFog = _patchFog * _patchFog;\n";
        out += exponential;
        out += premultiply;
        break;
    case 2:
        out += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n";
        out += exponential;
        out += premultiply;
        break;
    case 1:
        // Slope and offset form of linear fog: z -0.1 and w 1.5 give a factor of 0.5 at depth 10.
        out += "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
               "_glesFogVar.a = 1.0;\n";
        out += premultiply;
        break;
    default:
        break;
    }
}

void WriteLighting(std::string& out, const FixedFunctionStateGLES& key, const std::string& emission,
                   const std::string& ambient, const std::string& diffuse)
{
    // emission, ambient and diffuse are GLSL expressions, either a material field or the vertex
    // colour. Each light adds its own clamped result to this base; alpha comes from diffuse alone.
    out += "    vec3 color        = " + emission + ".rgb + " + ambient + ".rgb * _glesLightModel.ambient.rgb;\n";
    if (key.lightCount > 0)
    {
        out += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
        const int applied = std::min(int(key.lightCount), kLightUniformSets);
        for (int n = 0; n < applied; ++n)
        {
            const std::string light = "light" + Num(n);
            // The uniforms are separate vectors, so they are gathered in a local struct to suit
            // the helpers' parameter.
            out += "    LightSourceParameters " + light + ";\n";
            out += "    " + light + ".diffuse = kelto_LightColor" + Num(n) + ";\n";
            out += "    " + light + ".position = kelto_LightPosition" + Num(n) + ";\n";
            out += "    " + light + ".spotDirection = kelto_SpotDirection" + Num(n) + ".xyz;\n";
            out += "    " + light + ".atten = kelto_LightAtten" + Num(n) + ";\n";
            // Type values other than 0 and 1 are treated as point lights.
            switch (key.GetLightType(n))
            {
            case kDirectionalLight:
                out += "    color += computeDirLight(" + light + ", eyeNormal, vertexColor);\n";
                break;
            case kSpotLight:
                out += "    color += computeSpotLight(" + light + ", eyePosition, eyeNormal, vertexColor);\n";
                break;
            default:
                out += "    color += computePointLight(" + light + ", eyePosition, eyeNormal, vertexColor);\n";
                break;
            }
        }
    }
    out += "    float alpha = " + diffuse + ".a;\n";
    out += "    v_color = vec4(color, alpha);\n";
}
} // namespace

std::string GenerateFixedFunctionVertexShaderGLES(const FixedFunctionStateGLES& key, int version)
{
    const bool es3 = version >= 300;
    const bool blocks = g_GraphicsCaps.usesUniformBuffers;
    const std::string in = es3 ? "in " : "attribute ";
    const std::string out = es3 ? "out " : "varying ";
    // Members of a uniform block go without the qualifier here, since the block itself carries it.
    // Blocks exist only from GLSL ES 3.00 on, so usesUniformBuffers has to go with version 300 or
    // above.
    const std::string uniform = blocks ? " " : "uniform ";
    const bool lighting = (key.flags & kFFLighting) != 0;
    const int units = key.textureUnitCount;

    bool sphereMap = false;
    bool eyeTexGen = false;
    bool anyTextureMatrix = false;
    for (int j = 0; j < units; ++j)
    {
        sphereMap = sphereMap || key.texGenModes[j] == kFFTexGenSphereMap;
        eyeTexGen = eyeTexGen || key.texGenModes[j] == kFFTexGenSphereMap ||
                    key.texGenModes[j] == kFFTexGenCubeReflect;
        anyTextureMatrix = anyTextureMatrix || DeclaresTextureMatrix(key, j);
    }
    // Point and spot lights and two texgen modes need the eye position. This one flag controls
    // both the modelview declaration and the variable in main, so they appear together.
    const bool eyePosition =
        (lighting && key.lightCount > 0 && !(key.flags & kFFAllLightsDirectional)) || eyeTexGen;
    const std::string emission = (key.flags & kFFColorMaterialEmission) ? "vertexColor" : "_glesFrontMaterial.emission";
    const bool colorMaterial = (key.flags & kFFColorMaterialAmbientDiffuse) != 0;
    const std::string ambient = colorMaterial ? "vertexColor" : "_glesFrontMaterial.ambient";
    const std::string diffuse = colorMaterial ? "vertexColor" : "_glesFrontMaterial.diffuse";

    std::string text;
    // The version directive has to be the first thing in the text.
    if (es3)
        text += "#version " + Num(version) + " es\n";

    // The block has no instance name, so its members are used by their plain names and main is the
    // same with and without blocks.
    if (blocks)
        text += "uniform _ffTransform {\n";
    text += "    " + uniform + "highp mat4 " + kMVP + ";\n";
    if (eyePosition)
        text += "    " + uniform + "highp mat4 " + kModelView + ";\n";
    if (sphereMap)
        text += "    " + uniform + "highp mat4 " + kInvTransModelView + ";\n";
    if (blocks)
        text += "};\n";

    text += in + "highp vec4 _glesVertex;\n";
    text += in + "mediump vec3 _glesNormal;\n";
    if (key.flags & kFFNoVertexColor)
        text += "uniform lowp vec4 _glesFFColor;\n";
    else
        text += in + "lowp vec4 _glesColor;\n";
    text += out + "lowp vec4 v_color;\n";
    if (key.fogMode > 0)
    {
        text += "uniform highp vec4 _glesFogParams;\n";
        text += "uniform lowp vec4 _glesFogColor;\n";
        text += out + "lowp vec4 _glesFogColorPreMul;\n";
        text += out + "lowp vec4 _glesFogVar;\n";
    }
    for (int j = 0; j < units; ++j)
    {
        // Coordinates that go through a matrix get high precision.
        text += in + (key.UsesTextureMatrix(j) ? "highp" : "mediump") + " vec4 _glesMultiTexCoord" + Num(j) + ";\n";
        if (key.IsCube(j))
            text += out + "highp vec3 v_texCoord" + Num(j) + ";\n";
        else if (key.texGenModes[j] == kFFTexGenObject)
            text += out + "highp vec4 v_texGenObjCoord" + Num(j) + ";\n";
        else
            text += out + "mediump vec2 v_texCoord" + Num(j) + ";\n";
    }
    // A block without members is not valid GLSL, so it is left out when no unit needs a matrix.
    if (anyTextureMatrix)
    {
        if (blocks)
            text += "uniform _ffUVTransform {\n";
        for (int k = 0; k < units; ++k)
        {
            if (DeclaresTextureMatrix(key, k))
                text += "    " + uniform + "highp mat4 " + TextureMatrix(k) + ";\n";
        }
        if (blocks)
            text += "};\n";
    }
    if (lighting)
        WriteLightingDeclarations(text, key, diffuse);

    text += "\nvoid main()\n";
    text += "{\n";
    text += "    gl_Position = " + std::string(kMVP) + " * _glesVertex;\n";
    // The point size is undefined when points are drawn and the shader does not write it.
    if (key.flags & kFFPoints)
        text += "    gl_PointSize = 1.0;\n";
    // Gives both colour sources one name, so the lighting text need not know which is in use.
    text += (key.flags & kFFNoVertexColor) ? "    vec4 vertexColor = _glesFFColor;\n"
                                           : "    vec4 vertexColor = _glesColor;\n";
    if (eyePosition)
        text += "    highp vec4 eyePosition  = " + std::string(kModelView) + " * _glesVertex;\n";
    for (int j = 0; j < units; ++j)
        WriteTexCoord(text, key, j);
    WriteFog(text, key.fogMode);
    if (lighting)
        WriteLighting(text, key, emission, ambient, diffuse);
    else
        text += "    v_color = vertexColor;\n";
    text += "}\n";
    return text;
}
