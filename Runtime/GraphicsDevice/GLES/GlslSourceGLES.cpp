#include "Runtime/GraphicsDevice/GLES/GlslSourceGLES.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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

namespace
{
// Where the block opened by "#ifdef " + sectionName lies in text: open is the
// start of "#ifdef", start the first character after the name, close the
// start of the matching "#endif". False when the block is missing or never
// closed.
bool FindShaderSection(const char* sectionName, const std::string& text, size_t& open, size_t& start, size_t& close)
{
    const std::string marker = std::string("#ifdef ") + sectionName;
    open = text.find(marker);
    if (open == std::string::npos)
        return false;
    start = open + marker.size();
    // Each directive is found once: searching anew from every nested "#if"
    // for the next "#endif" made deep nesting quadratic (downloaded shader
    // text can nest as deep as it likes).
    size_t nextIf = text.find(kIf, start);
    size_t nextEndif = text.find(kEndif, start);
    size_t depth = 1;
    while (depth > 0)
    {
        if (nextEndif == std::string::npos)
            return false;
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
    return true;
}

// Where the text resumes after a block closed at close: the character right
// after "#endif" (normally its line break) goes with the block.
size_t AfterSection(const std::string& text, size_t close)
{
    return std::min(text.size(), close + std::strlen(kEndif) + 1);
}
} // namespace

std::string ExtractShaderSection(const char* sectionName, const std::string& text, std::string* remainder)
{
    size_t open, start, close;
    if (!FindShaderSection(sectionName, text, open, start, close))
        return std::string();
    std::string section = text.substr(start, close - start);
    if (remainder)
        *remainder = text.substr(0, open) + text.substr(AfterSection(text, close));
    return section;
}

void SplitGlslStages(const std::string& combined, std::string& vertex, std::string& fragment)
{
    if (&combined == &vertex || &combined == &fragment)
    {
        const std::string copy = combined;
        SplitGlslStages(copy, vertex, fragment);
        return;
    }
    // Both outputs are written in place, keeping their capacity from call to
    // call. First fragment receives the text without the vertex block.
    size_t open, start, close;
    std::string_view vertexSection;
    if (FindShaderSection("VERTEX", combined, open, start, close))
    {
        vertexSection = std::string_view(combined).substr(start, close - start);
        fragment.assign(combined, 0, open).append(combined, AfterSection(combined, close));
    }
    else
    {
        fragment.assign(combined);
    }
    // Then the fragment block is cut out of it: vertex receives the common
    // text (what came before the block and what follows it), and fragment
    // becomes that common text followed by its block.
    if (FindShaderSection("FRAGMENT", fragment, open, start, close))
    {
        vertex.assign(fragment, 0, open).append(fragment, AfterSection(fragment, close));
        fragment.erase(close);
        fragment.replace(0, start, vertex);
    }
    else
    {
        vertex.assign(fragment);
    }
    vertex.append(vertexSection);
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
