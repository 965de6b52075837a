/*
 * Expands shader templates line by line. ExpandGlslDirectives copies ordinary lines; for a
 * directive line it splits off the name, takes the variant clause out of the items, reads two
 * source files and puts the block from WrapGlslProgram in the line's place. WrapGlslProgram checks
 * both sources before it builds anything, and the append step relies on that. Work stops at the
 * first problem, and the outermost function adds the template line number to the message.
 */
#include "Tools/ShaderWrap/GlslWrap.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace
{
// An array rather than a pointer, so that sizeof kDirective - 1 gives the word's length, 5,
// without the closing null.
constexpr const char kDirective[] = "#glsl";

// Runs before any text is built, because a source is pasted as it stands. The first failed check
// sets error; which only names the language version in it.
bool CheckSource(const std::string& source, const char* which, std::string& error)
{
    if (source.empty())
    {
        error = std::string("the ") + which + " source is empty";
        return false;
    }
    if (source.find('"') != std::string::npos)
    {
        error = std::string("the ") + which + " source holds a '\"', which program text cannot carry";
        return false;
    }
    for (const char* stage : {"#ifdef VERTEX", "#ifdef FRAGMENT"})
    {
        if (source.find(stage) == std::string::npos)
        {
            error = std::string("the ") + which + " source has no \"" + stage + "\" block";
            return false;
        }
    }
    return true;
}

std::vector<std::string> SplitKeywords(const std::string& list)
{
    std::vector<std::string> words;
    std::istringstream in(list);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// source with a #define per keyword after its version line (if any).
std::string DefineKeywords(const std::string& source, const std::vector<std::string>& keywords)
{
    if (keywords.empty())
        return source;
    std::string defines;
    for (const std::string& keyword : keywords)
        defines += "#define " + keyword + "\n";
    std::string out = source;
    const size_t newline = out.find('\n');
    // A version line counts only at the very start, and the defines follow it because GLSL wants
    // #version first. For "#version 300 es\n" the newline is at 15 and the defines go in at 16;
    // without a version line they go in at 0.
    const size_t at = out.rfind("#version", 0) == 0 ? (newline == std::string::npos ? out.size() : newline + 1) : 0;
    if (at == out.size() && (out.empty() || out.back() != '\n'))
        out += '\n';
    out.insert(std::min(at, out.size()), defines);
    return out;
}

// Builds for example SubProgram "gles3" { Bind "vertex" Vertex Keywords { "A" } "!!GLES3, then the
// source on the following lines and the closing quote on its own line. source must not be empty,
// since the last character of the text is read below.
void AppendSubProgram(std::string& block, const char* platform, const char* header, const std::string& items,
                      const std::vector<std::string>& keywords, const std::string& source)
{
    block += std::string("SubProgram \"") + platform + "\" { ";
    if (!items.empty())
        block += items + " ";
    if (!keywords.empty())
    {
        block += "Keywords {";
        for (const std::string& keyword : keywords)
            block += " \"" + keyword + "\"";
        block += " } ";
    }
    const std::string text = DefineKeywords(source, keywords);
    block += std::string("\"") + header + "\n" + text;
    if (text.back() != '\n')
        block += '\n';
    block += "\" }\n";
}

// A keyword ends up in a #define line and in a quoted list, so it must be a plain identifier:
// "_A1" passes, "9A" and "A-B" do not.
bool IsKeywordName(const std::string& word)
{
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0])))
        return false;
    for (char c : word)
    {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// Takes a "Variants { ... }" clause out of items into variants; false with
// error when it is malformed.
bool ExtractVariants(std::string& items, std::vector<std::string>& variants, std::string& error)
{
    const size_t start = items.find("Variants");
    if (start == std::string::npos)
        return true;
    size_t at = items.find_first_not_of(" \t", start + 8);
    if (at == std::string::npos || items[at] != '{')
    {
        error = "expects Variants { \"KEYWORDS\" ... }";
        return false;
    }
    ++at;
    for (;;)
    {
        at = items.find_first_not_of(" \t", at);
        if (at == std::string::npos)
        {
            error = "the Variants clause is not closed";
            return false;
        }
        if (items[at] == '}')
            break;
        // An entry without an opening quote and one without a closing quote both give npos and
        // share the error below.
        const size_t close = items[at] == '"' ? items.find('"', at + 1) : std::string::npos;
        if (close == std::string::npos)
        {
            error = "expects quoted keyword lists in Variants";
            return false;
        }
        const std::string list = items.substr(at + 1, close - at - 1);
        for (const std::string& word : SplitKeywords(list))
        {
            if (!IsKeywordName(word))
            {
                error = "'" + word + "' is no keyword name";
                return false;
            }
        }
        // The list is stored whole, so "B C" is one variant. An empty string has no words to check
        // and is stored too, asking for a pair without keywords.
        variants.push_back(list);
        at = close + 1;
    }
    // at is on the closing brace, so the whole clause drops out and the items on either side are
    // joined: Variants { "A" } Bind "vertex" Vertex leaves Bind "vertex" Vertex after trimming.
    std::string rest = items.substr(0, start) + items.substr(at + 1);
    const size_t first = rest.find_first_not_of(" \t");
    const size_t last = rest.find_last_not_of(" \t");
    items = first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
    return true;
}

// Parses `"Name" rest` after the directive; false when the name is not quoted.
bool SplitDirective(const std::string& line, std::string& name, std::string& items)
{
    // Needs a line that IsDirectiveLine has accepted, as the result of find is used unchecked.
    size_t at = line.find(kDirective) + sizeof kDirective - 1;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    if (at >= line.size() || line[at] != '"')
        return false;
    const size_t close = line.find('"', at + 1);
    if (close == std::string::npos || close == at + 1)
        return false;
    name = line.substr(at + 1, close - at - 1);
    items = line.substr(close + 1);
    // Trimming '\r' as well keeps the line ending of a CRLF template out of the items.
    const size_t first = items.find_first_not_of(" \t\r");
    const size_t last = items.find_last_not_of(" \t\r");
    items = first == std::string::npos ? std::string() : items.substr(first, last - first + 1);
    return true;
}

// The word must come first after blanks and be followed by a blank or the line's end: "#glslx"
// stays ordinary text, while a bare "#glsl" counts and is then reported for its missing name.
bool IsDirectiveLine(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line.compare(first, sizeof kDirective - 1, kDirective) == 0 &&
           (first + sizeof kDirective - 1 == line.size() || line[first + sizeof kDirective - 1] == ' ' ||
            line[first + sizeof kDirective - 1] == '\t');
}
} // namespace

// block is first written after both sources have passed, so a failure leaves its old content.
bool WrapGlslProgram(const GlslSources& sources, std::string& block, std::string& error)
{
    if (!CheckSource(sources.es100, "GLSL ES 1.00", error) || !CheckSource(sources.es300, "GLSL ES 3.00", error))
        return false;
    block = "Program \"vp\" {\n";
    // One empty string replaces an empty variant list, so the loop still runs once and makes a
    // pair without added keywords.
    const std::vector<std::string> plain(1);
    for (const std::string& variant : sources.variants.empty() ? plain : sources.variants)
    {
        const std::vector<std::string> keywords = SplitKeywords(variant);
        AppendSubProgram(block, "gles ", "!!GLES", sources.items, keywords, sources.es100);
        AppendSubProgram(block, "gles3", "!!GLES3", sources.items, keywords, sources.es300);
    }
    block += "}\n";
    return true;
}

// text and expanded must be different strings, since expanded is cleared before text is read.
// After a failure it holds the expansion up to the bad line.
bool ExpandGlslDirectives(const std::string& text, const std::string& folder, std::string& expanded,
                          std::string& error)
{
    expanded.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        if (!IsDirectiveLine(line))
        {
            expanded += line + "\n";
            continue;
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        std::string name, items;
        if (!SplitDirective(line, name, items))
        {
            error = where + "expects #glsl \"Name\" followed by sub-program items";
            return false;
        }
        GlslSources sources;
        if (!ExtractVariants(items, sources.variants, error))
        {
            error = where + error;
            return false;
        }
        sources.items = items;
        const std::string base = folder.empty() ? name : AppendPathName(folder, name);
        for (auto [suffix, target] : {std::pair{".es100.glsl", &sources.es100}, std::pair{".es300.glsl", &sources.es300}})
        {
            const std::string path = base + suffix;
            if (DirectoryExists(path) || !ReadTextFile(path, *target))
            {
                error = where + "'" + path + "' could not be read";
                return false;
            }
        }
        std::string block;
        if (!WrapGlslProgram(sources, block, error))
        {
            error = where + name + ": " + error;
            return false;
        }
        expanded += block;
    }
    return true;
}
