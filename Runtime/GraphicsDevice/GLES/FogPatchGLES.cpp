/*
 * Rewrites a pair of GLSL texts by plain string search and insertion, without parsing them.
 * PatchFogIntoShaderSource puts the fog declarations into both texts, then the factor computation
 * behind the position write, and last redirects the fragment body's output to a local colour that
 * one final statement blends with the fog. The tables belong together: what a vertex text declares
 * as an output is read by the fragment text of the same form and syntax, so a renamed or retyped
 * variable must change in both, and in the statements that use it.
 */
#include "Runtime/GraphicsDevice/GLES/FogPatchGLES.h"

#include "Runtime/GraphicsDevice/GLES/GlslSourceGLES.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Texts of the patch, by form and syntax ("new" from GLSL 150 on: in/out).
const char kVertexFullOld[] = "uniform highp vec4 _kelto_FogParams;\nuniform lowp vec4 _kelto_FogColor;\n"
                              "varying lowp vec4 _kelto_FogColorPreMul;\nvarying lowp vec4 _kelto_FogVar;\n";
const char kVertexFullNew[] = "uniform highp vec4 _kelto_FogParams;\nuniform lowp vec4 _kelto_FogColor;\n"
                              "out lowp vec4 _kelto_FogColorPreMul;\nout lowp vec4 _kelto_FogVar;\n";
const char kFragmentFullOld[] = "varying lowp vec4 _kelto_FogColorPreMul;\nvarying lowp vec4 _kelto_FogVar;\n";
const char kFragmentFullNew[] = "in lowp vec4 _kelto_FogColorPreMul;\nin lowp vec4 _kelto_FogVar;\n";
const char kVertexReducedOld[] = "uniform highp vec4 _kelto_FogParams;\nvarying lowp float _kelto_FogVar;\n";
const char kVertexReducedNew[] = "uniform highp vec4 _kelto_FogParams;\nout lowp float _kelto_FogVar;\n";
const char kFragmentReducedOld[] = "uniform lowp vec4 _kelto_FogColor;\nvarying lowp float _kelto_FogVar;\n";
const char kFragmentReducedNew[] = "uniform lowp vec4 _kelto_FogColor;\nin lowp float _kelto_FogVar;\n";

// Indexed by fogMode - 1. Setting the factor's alpha to 1.0 makes the alpha of (1 - factor) zero,
// so the premultiplied colour adds nothing there and the fragment keeps its own alpha.
const char* const kFogFull[] = {
    "  _kelto_FogVar = vec4(clamp (_kelto_FogParams.z * gl_Position.z + _kelto_FogParams.w, 0.0, 1.0)); "
    "_kelto_FogVar.a = 1.0;\n  _kelto_FogColorPreMul = _kelto_FogColor * (vec4(1.0)-_kelto_FogVar);\n",
    "  float _patchFog = _kelto_FogParams.y * gl_Position.z;\n  _kelto_FogVar = vec4(clamp (exp2(-_patchFog), "
    "0.0, 1.0)); _kelto_FogVar.a = 1.0;\n  _kelto_FogColorPreMul = _kelto_FogColor * (vec4(1.0)-_kelto_FogVar);\n",
    "  float _patchFog = _kelto_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
    "  _kelto_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _kelto_FogVar.a = 1.0;\n"
    "  _kelto_FogColorPreMul = _kelto_FogColor * (vec4(1.0)-_kelto_FogVar);\n",
};
// Linear example: start 10, end 30 gives z = -0.05 and w = 1.5, so depth 20 yields 0.5 and depth
// 30 yields 0, full fog. The exponential entries can use exp2 because their uniforms carry the
// density divided by ln 2, or by its square root where the product is squared afterwards.
const char* const kFogReduced[] = {
    "  _kelto_FogVar = clamp (_kelto_FogParams.z * gl_Position.z + _kelto_FogParams.w, 0.0, 1.0);\n",
    "  float _patchFog = _kelto_FogParams.y * gl_Position.z;\n  _kelto_FogVar = clamp (exp2(-_patchFog), 0.0, "
    "1.0);\n",
    "  float _patchFog = _kelto_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
    "  _kelto_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
};

// Tried in this order; the first name found in the fragment text is the only one patched, and of
// an output array that is element 0.
const char* const kFragmentOutputs[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]", "_glesFragColor"};
const char kPatchColor[] = "_patchFragColor";
const int kNewSyntaxVersion = 150;

// The C locale's white space: tab, line feed, vertical tab, form feed,
// carriage return, blank.
bool IsWhite(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The search resumes behind the inserted text, so a replacement is never scanned again and the
// loop ends even if it contained the name.
void ReplaceAll(std::string& text, size_t from, const std::string& name, const std::string& with)
{
    for (size_t at = text.find(name, from); at != std::string::npos; at = text.find(name, at + with.size()))
        text.replace(at, name.size(), with);
}
} // namespace

// White space may stand before the '#' and between it and the word; anything else in front, a
// comment included, gives 0. atoi stops at the first non-digit, so "#version 300 es" gives 300.
int ParseGlslVersion(const char* text)
{
    if (!text)
        return 0;
    while (IsWhite(*text))
        ++text;
    if (*text != '#')
        return 0;
    ++text;
    while (IsWhite(*text))
        ++text;
    if (std::strncmp(text, "version", 7) != 0)
        return 0;
    text += 7;
    while (IsWhite(*text))
        ++text;
    return std::atoi(text);
}

bool HasVaryingsForFullFog(const std::string& vertex)
{
    int varyings = 0;
    for (size_t at = vertex.find("varying "); at != std::string::npos; at = vertex.find("varying ", at + 7))
        ++varyings;
    // The 2 stands for _kelto_FogColorPreMul and _kelto_FogVar. With a limit of 8, a vertex text
    // with 6 varyings still fits and one with 7 does not.
    return 2 + varyings <= g_GraphicsCaps.maxVaryingVectors;
}

bool PatchFogIntoShaderSource(std::string& vertex, std::string& fragment, int fogMode, bool fullForm)
{
    // Both offsets are taken from the unchanged texts and used at once; after any earlier
    // insertion they would point to the wrong place.
    const size_t vertexInsert = FindDeclarationInsertPoint(vertex);
    const size_t fragmentInsert = FindDeclarationInsertPoint(fragment);
    const int version = ParseGlslVersion(fullForm ? vertex.c_str() : fragment.c_str());
    const bool newSyntax = version >= kNewSyntaxVersion;
    if (fullForm)
    {
        vertex.insert(vertexInsert, newSyntax ? kVertexFullNew : kVertexFullOld);
        fragment.insert(fragmentInsert, newSyntax ? kFragmentFullNew : kFragmentFullOld);
    }
    else
    {
        vertex.insert(vertexInsert, newSyntax ? kVertexReducedNew : kVertexReducedOld);
        fragment.insert(fragmentInsert, newSyntax ? kFragmentReducedNew : kFragmentReducedOld);
    }

    // The fog factor goes right after the statement that writes the position.
    const size_t position = vertex.find("gl_Position");
    if (position == std::string::npos)
        return false;
    size_t at = vertex.find(';', position);
    if (at == std::string::npos)
        return false;
    ++at;
    // Line breaks are skipped so the factor starts on its own line. If nothing follows, there is
    // not even a closing brace left to insert before.
    while (at < vertex.size() && (vertex[at] == '\n' || vertex[at] == '\r'))
        ++at;
    if (at >= vertex.size())
        return false;
    // The range check keeps the index inside the three-entry tables: mode 1 reads entry 0, mode 3
    // entry 2.
    if (fogMode >= 1 && fogMode <= 3)
        vertex.insert(at, fullForm ? kFogFull[fogMode - 1] : kFogReduced[fogMode - 1]);

    std::string output;
    for (const char* name : kFragmentOutputs)
    {
        if (fragment.find(name) != std::string::npos)
        {
            output = name;
            break;
        }
    }
    if (output.empty())
        return false;

    const size_t main = fragment.find("main");
    const size_t brace = main == std::string::npos ? std::string::npos : fragment.find('{', main);
    if (brace == std::string::npos)
        return false;
    fragment.insert(brace + 1, "\nlowp vec4 _patchFragColor;\n");
    // Starting behind main's brace leaves the declarations above it alone, so an output variable
    // declared there keeps its name for the final write.
    ReplaceAll(fragment, brace + 1, output, kPatchColor);

    // The last brace of the text is taken as the end of main, so main has to be the last block in
    // it.
    const size_t last = fragment.rfind('}');
    if (last == std::string::npos)
        return false;
    // Normally one character before the closing brace (its line break); when
    // a statement ends right at the brace ("...;}"), before the brace, so the
    // statement stays whole.
    const size_t blend = last > 0 && IsWhite(fragment[last - 1]) ? last - 1 : last;
    // Added after the renaming, so the real output name in it survives. Both forms give colour *
    // factor + fog * (1 - factor): a factor of 0.25 keeps a quarter of the shader's colour. The
    // reduced form mixes rgb only, which leaves alpha as the shader wrote it.
    const std::string finalWrite =
        fullForm ? "\n  " + output + " = _patchFragColor * _kelto_FogVar + _kelto_FogColorPreMul;\n"
                 : "\n  _patchFragColor.rgb = mix (_kelto_FogColor.rgb, _patchFragColor.rgb, _kelto_FogVar); " +
                       output + " = _patchFragColor;\n";
    fragment.insert(blend, finalWrite);
    return true;
}
