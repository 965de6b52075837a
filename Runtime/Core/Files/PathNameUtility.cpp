/*
 * Splits, joins and rewrites path strings by searching for '/' and '.', and keeps no state between
 * calls. The short functions cut at the last separator, while NormalizePath chains several steps:
 * it unifies the slashes, cuts drive and network prefixes with CutRootPrefix, collapses repeated
 * slashes, then rebuilds the path from the pieces of SplitPathComponents. The order matters,
 * because the prefix tests look for forward slashes and for a leading "//" that the collapsing
 * step would destroy.
 */
#include "Runtime/Core/Files/PathNameUtility.h"

namespace
{
// Drops everything before the n-th '/' at or after start; with fewer found,
// before the last one found; with none, before start - 1.
void CutRootPrefix(std::string& path, size_t start, int count)
{
    size_t found = std::string::npos;
    size_t from = start;
    for (int i = 0; i < count; ++i)
    {
        const size_t slash = path.find('/', from);
        if (slash == std::string::npos)
            break;
        found = slash;
        from = slash + 1;
    }
    // From "//server/share/dir" with start 3 and count 2, the slashes at 8 and 14 are found and
    // "/dir" is left. The slash itself is kept, so the result stays rooted.
    const size_t keepFrom = found != std::string::npos ? found : (start > 0 ? start - 1 : 0);
    path.erase(0, keepFrom < path.size() ? keepFrom : path.size());
}

// compare clamps the length to the text, so a text shorter than the prefix simply does not match.
bool BeginsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}
} // namespace

std::string AppendPathName(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    // The empty tests above must come first: back() and front() are undefined on an empty string.
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    if (aSlash && bSlash)
        return a + b.substr(1);
    if (aSlash || bSlash)
        return a + b;
    std::string joined;
    joined.reserve(a.size() + 1 + b.size());
    joined.append(a).append(1, '/').append(b);
    return joined;
}

std::string AppendPathExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    return path + "." + extension;
}

std::string GetPathExtension(const std::string& path)
{
    // i stands one past the character looked at, so the unsigned counter can stop at 0 and
    // substr(i) begins right after the dot. Meeting '/' first ends the search: "a.b/c" has no
    // extension.
    for (size_t i = path.size(); i > 0; --i)
    {
        const char c = path[i - 1];
        if (c == '/')
            break;
        if (c == '.')
            return path.substr(i);
    }
    return std::string();
}

std::string RemovePathExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    // A dot before the last slash belongs to a folder name, so "a.b/c" comes back unchanged.
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > dot)
        return path;
    return path.substr(0, dot);
}

std::string GetParentPath(const std::string& path)
{
    // "/a" gives "", the same as "a"; the result alone does not tell the root from a missing
    // parent.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

std::string GetLastPathComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

std::vector<std::string> SplitPathComponents(const char* text, size_t length, char separator)
{
    std::vector<std::string> pieces;
    size_t begin = 0;
    // Runs one step past the end so that the last piece is stored too. The length test comes
    // first, which keeps text[length] from being read.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > begin)
                pieces.emplace_back(text + begin, i - begin);
            begin = i + 1;
        }
    }
    return pieces;
}

std::string NormalizePath(const std::string& input, bool relative)
{
    std::string path = input;
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }

    if (BeginsWith(path, "//?/"))
    {
        // start lies one past the first character of the name after the prefix.
        // "//?/UNC/server/share/dir" uses 9 and two slashes, "//?/C:/dir" uses 5 and one; both
        // give "/dir".
        const size_t start = path.compare(4, 4, "UNC/") == 0 ? 9 : 5;
        const int count = path.find(':', 4) != std::string::npos ? 1 : 2;
        CutRootPrefix(path, start, count);
    }
    if (BeginsWith(path, "//./"))
        CutRootPrefix(path, 5, 1);
    if (BeginsWith(path, "//"))
        CutRootPrefix(path, 3, 2);
    const size_t colon = path.find(':');
    if (colon != std::string::npos)
        path.erase(0, colon + 1);

    for (size_t at = path.find("//"); at != std::string::npos; at = path.find("//"))
        path.erase(at, 1);

    if (path.empty())
        return path;
    // Noted before splitting, since the pieces no longer show whether a slash stood at either end.
    const bool leadingSlash = path.front() == '/';
    const bool trailingSlash = path.back() == '/';

    std::vector<std::string> components = SplitPathComponents(path.data(), path.size(), '/');
    // Serves as a stack: "a/b/../c" pushes a and b, pops b at "..", pushes c and gives "a/c".
    std::vector<std::string> kept;
    kept.reserve(components.size());
    for (std::string& component : components)
    {
        if (component == ".")
            continue;
        if (component == "..")
        {
            if (!kept.empty())
                kept.pop_back();
            else if (!relative)
                kept.push_back(std::move(component));
            continue;
        }
        kept.push_back(std::move(component));
    }

    // Besides giving "" for "/" and ".", this guarantees that the pop_back below has a slash to
    // remove.
    if (kept.empty())
        return std::string();
    std::string result;
    if (leadingSlash && !relative)
        result.push_back('/');
    for (const std::string& component : kept)
        result.append(component).push_back('/');
    if (!trailingSlash)
        result.pop_back();
    return result;
}
