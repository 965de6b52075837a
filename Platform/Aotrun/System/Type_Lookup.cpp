// Type lookup by name across the registered images.
#include "Platform/Aotrun/Type.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/String.h"

#include <string>

namespace System
{
namespace
{
// Strips spaces and tabs at both ends; text made only of them becomes empty.
std::string Trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

// The keys hold namespace and name joined by a dot, so a class without a namespace is stored with
// a leading dot: "Foo" is looked up as ".Foo".
RtClass* FindIn(const RtImage* image, const std::string& fullName)
{
    auto found = image->byName.find(fullName.find('.') == std::string::npos ? "." + fullName : fullName);
    return found != image->byName.end() ? found->second : nullptr;
}
} // namespace

Aotrun::Ref<Type> Type::GetType(Aotrun::Ref<String> typeName)
{
    if (typeName == nullptr)
        Aotrun::RaiseArgumentNull("typeName");
    const std::string text = typeName->ToUtf8();
    const size_t comma = text.find(',');
    // Without a comma, substr runs to the end and the whole text is the type name.
    const std::string fullName = Trimmed(text.substr(0, comma));
    std::string assembly = comma == std::string::npos ? std::string() : Trimmed(text.substr(comma + 1));
    if (const size_t more = assembly.find(','); more != std::string::npos)
        assembly = Trimmed(assembly.substr(0, more)); // ", Version=..." and the rest
    if (fullName.empty())
        return nullptr;
    RtClass* klass = nullptr;
    {
        // Held while the image list and its name maps are read, and released before FromClass is
        // called.
        Aotrun::RegistryLock lock;
        for (const RtImage* image : Aotrun::GetClassTable().images)
        {
            // A given assembly may match the image's name or its file name. With none given, every
            // image is a candidate and the first one holding the name wins.
            if (!assembly.empty() && image->name != assembly && image->fileName != assembly)
                continue;
            if ((klass = FindIn(image, fullName)) != nullptr)
                break;
        }
    }
    return FromClass(klass);
}
} // namespace System
