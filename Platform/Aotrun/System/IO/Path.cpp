// System.IO.Path.
#include "Platform/Aotrun/System/IO/Path.h"

#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/String.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace System::IO
{
namespace
{
// Splits, joins and normalises paths as text, with "/" as the one separator. The splitting methods
// take a UTF-16 view of the string, find its last slash or dot, and turn the piece they cut back
// into a managed string here. GetFullPath instead works on UTF-8 and rebuilds the path component
// by component. No state is kept between calls.
Aotrun::Ref<String> FromView(std::u16string_view text)
{
    return String::FromUtf16(text.data(), static_cast<int32_t>(text.size()));
}

size_t LastSeparator(std::u16string_view path)
{
    return path.find_last_of(u'/');
}

// The position of the extension's dot in the last component, or npos.
size_t ExtensionDot(std::u16string_view path)
{
    const size_t dot = path.find_last_of(u'.');
    const size_t slash = LastSeparator(path);
    // A dot before the last slash belongs to a directory: in "a.b/c" the dot is at 1 and the slash
    // at 3, so there is no extension.
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return std::u16string_view::npos;
    if (dot + 1 == path.size())
        return std::u16string_view::npos; // "name." has no extension
    return dot;
}
} // namespace

Aotrun::Ref<String> Path::Combine(String* a, String* b)
{
    if (a == nullptr)
        Aotrun::RaiseArgumentNull("path1");
    if (b == nullptr)
        Aotrun::RaiseArgumentNull("path2");
    if (a->Length() == 0)
        return b;
    if (b->Length() == 0)
        return a;
    if (IsPathRooted(b))
        return b;
    // back() needs the non-empty a ensured above. Both "a/" with "b" and "a" with "b" give "a/b".
    if (a->View().back() == u'/')
        return String::Concat(a, b);
    return String::Concat(a, String::New("/"), b);
}

Aotrun::Ref<String> Path::GetFileName(String* path)
{
    if (path == nullptr)
        return nullptr;
    const size_t slash = LastSeparator(path->View());
    return slash == std::u16string_view::npos ? Aotrun::Ref<String>(path) : FromView(path->View().substr(slash + 1));
}

Aotrun::Ref<String> Path::GetFileNameWithoutExtension(String* path)
{
    String* name = GetFileName(path);
    if (name == nullptr)
        return nullptr;
    // The name holds no slash, so the last dot is enough. Unlike in ExtensionDot a final dot
    // counts: "name." gives "name", and "a.tar.gz" gives "a.tar".
    const size_t dot = name->View().find_last_of(u'.');
    return dot == std::u16string_view::npos ? Aotrun::Ref<String>(name) : FromView(name->View().substr(0, dot));
}

Aotrun::Ref<String> Path::GetExtension(String* path)
{
    if (path == nullptr)
        return nullptr;
    const size_t dot = ExtensionDot(path->View());
    return dot == std::u16string_view::npos ? String::Empty() : FromView(path->View().substr(dot));
}

Aotrun::Ref<String> Path::GetDirectoryName(String* path)
{
    if (path == nullptr)
        return nullptr;
    if (path->Length() == 0)
        Aotrun::RaiseArgument("Invalid path");
    std::u16string_view view = path->View();
    if (view == u"/")
        return nullptr;
    const size_t slash = LastSeparator(view);
    if (slash == std::u16string_view::npos)
        return String::Empty();
    size_t end = slash;
    // Drops a run of slashes before the name: for "a//b" end goes from 2 to 1, giving "a". If end
    // reaches 0, as for "/a", the directory is the root.
    while (end > 0 && view[end - 1] == u'/')
        --end;
    return end == 0 ? String::New("/") : FromView(view.substr(0, end));
}

Aotrun::Ref<String> Path::ChangeExtension(String* path, String* extension)
{
    if (path == nullptr)
        return nullptr;
    std::u16string_view view = path->View();
    const size_t dot = view.find_last_of(u'.');
    const size_t slash = LastSeparator(view);
    // ExtensionDot would not do here, because a final dot must be cut too: "name." with "txt"
    // becomes "name.txt", not "name..txt". A null extension leaves just the cut text, while an
    // empty one leaves a final dot.
    std::u16string result(dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash)
                              ? view.substr(0, dot)
                              : view);
    if (extension != nullptr)
    {
        if (extension->Length() == 0 || extension->Chars()[0] != u'.')
            result += u'.';
        result.append(extension->View());
    }
    return FromView(result);
}

bool Path::HasExtension(String* path)
{
    return path != nullptr && ExtensionDot(path->View()) != std::u16string_view::npos;
}

bool Path::IsPathRooted(String* path)
{
    return path != nullptr && path->Length() > 0 && path->Chars()[0] == u'/';
}

Aotrun::Ref<String> Path::GetFullPath(String* path)
{
    if (path == nullptr)
        Aotrun::RaiseArgumentNull("path");
    if (path->Length() == 0)
        Aotrun::RaiseArgument("The path is not of a legal form.");
    std::string text = path->ToUtf8();
    if (text[0] != '/')
    {
        char directory[4096];
        if (getcwd(directory, sizeof(directory)) != nullptr)
            text = std::string(directory) + "/" + text;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts and "." are dropped, so doubled slashes collapse. "/a/b/../c" pushes a and b,
    // pops b, then pushes c, giving "/a/c".
    while (start <= text.size())
    {
        size_t slash = text.find('/', start);
        if (slash == std::string::npos)
            slash = text.size();
        const std::string part = text.substr(start, slash - start);
        if (part == "..")
        {
            // A ".." at the root has nothing to remove and is ignored.
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    // Restores the root when no part is left, and keeps a final slash the input had: "/a/./" gives
    // "/a/".
    if (result.empty() || (text.size() > 1 && text.back() == '/'))
        result += "/";
    return String::New(result);
}

Aotrun::Ref<String> Path::GetTempPath()
{
    const char* directory = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, which also keeps back() valid below.
    std::string path = directory && *directory ? directory : "/tmp";
    if (path.back() != '/')
        path += '/';
    return String::New(path);
}
} // namespace System::IO
