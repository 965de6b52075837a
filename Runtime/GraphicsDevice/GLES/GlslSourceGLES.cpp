#include "Runtime/GraphicsDevice/GLES/GlslSourceGLES.h"

#include <algorithm>
#include <cstring>

namespace
{
const char kEndif[] = "#endif";
const char kIf[] = "#if";

// Blank, tab, line feed, vertical tab, form feed, carriage return.
bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
} // namespace

std::string ExtractShaderSection(const char* sectionName, const std::string& text, std::string* remainder)
{
    const std::string marker = std::string("#ifdef ") + sectionName;
    const size_t open = text.find(marker);
    if (open == std::string::npos)
        return std::string();
    const size_t start = open + marker.size();
    // Each directive is found once: searching anew from every nested "#if"
    // for the next "#endif" made deep nesting quadratic (downloaded shader
    // text can nest as deep as it likes).
    size_t nextIf = text.find(kIf, start);
    size_t nextEndif = text.find(kEndif, start);
    size_t depth = 1;
    size_t close = std::string::npos;
    while (depth > 0)
    {
        if (nextEndif == std::string::npos)
            return std::string();
        if (nextIf != std::string::npos && nextIf < nextEndif)
        {
            ++depth;
            nextIf = text.find(kIf, nextIf + 1);
            continue;
        }
        --depth;
        close = nextEndif;
        nextEndif = text.find(kEndif, nextEndif + 1);
    }
    std::string section = text.substr(start, close - start);
    if (remainder)
    {
        // The character right after "#endif" (normally its line break) goes
        // with the block.
        const size_t after = std::min(text.size(), close + std::strlen(kEndif) + 1);
        *remainder = text.substr(0, open) + text.substr(after);
    }
    return section;
}

void SplitGlslStages(const std::string& combined, std::string& vertex, std::string& fragment)
{
    std::string common = combined;
    const std::string vertexSection = ExtractShaderSection("VERTEX", combined, &common);
    const std::string fragmentSection = ExtractShaderSection("FRAGMENT", common, &common);
    vertex = common + vertexSection;
    fragment = common + fragmentSection;
}

size_t FindDeclarationInsertPoint(const std::string& text)
{
    size_t at = 0;
    while (at < text.size())
    {
        if (IsBlank(text[at]))
        {
            ++at;
            continue;
        }
        if (text[at] != '#')
            break;
        while (at < text.size() && text[at] != '\n' && text[at] != '\r')
            ++at;
    }
    return at;
}

std::string AddFragmentPrecision(const std::string& fragment, bool highp)
{
    const size_t body = FindDeclarationInsertPoint(fragment);
    const char* precision = highp ? "precision highp float;\n" : "precision mediump float;\n";
    return fragment.substr(0, body) + precision + fragment.substr(body);
}

bool UsesVertexTextures(const std::string& vertex)
{
    return vertex.find("texture2D") != std::string::npos || vertex.find("tex2D") != std::string::npos;
}
