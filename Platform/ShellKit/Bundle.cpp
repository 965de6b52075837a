/*
 * Gives access to a resource folder and its information dictionary. The constructor reads
 * Info.plist once, and later key lookups use that copy, while resource lookups ask the disk each
 * time. The main bundle and the framework bundles are kept in statics under one mutex. The main
 * one is made on first use for the current folder unless SetMainPath has named another.
 */
#include "Platform/ShellKit/Bundle.h"

#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/PropertyList.h"
#include "Runtime/Core/Log/Log.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

namespace ShellKit
{
namespace
{
std::mutex s_BundleMutex;
std::unique_ptr<Bundle> s_Main;
std::map<std::string, std::unique_ptr<Bundle>> s_Frameworks;

bool IsRegularFile(const std::string& path, off_t* size = nullptr)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (size)
        *size = info.st_size;
    return true;
}
} // namespace

Bundle::Bundle(std::string path) : m_Path(std::move(path))
{
    const std::string infoPath = m_Path + "/Info.plist";
    off_t size = 0;
    if (!IsRegularFile(infoPath, &size))
        return;
    // Stands as the message when the size check below skips the parsing.
    std::string error = "too large";
    PropertyValue info;
    if (uint64_t(size) <= kMaxPropertyListBytes)
    {
        std::ifstream in(infoPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Parsed into a local, so a rejected list leaves m_Info the empty dictionary it started
        // as.
        if (ParsePropertyList(text.str(), info, error) && info.IsDictionary())
        {
            m_Info = std::move(info);
            return;
        }
        if (error.empty())
            error = "the top level is not a dictionary";
    }
    ErrorString(("Bundle information " + infoPath + " ignored: " + error).c_str());
}

Bundle& Bundle::Main()
{
    std::lock_guard<std::mutex> lock(s_BundleMutex);
    if (!s_Main)
        s_Main = std::make_unique<Bundle>(".");
    return *s_Main;
}

void Bundle::SetMainPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_BundleMutex);
    // Destroys the previous main bundle, so references that Main() returned earlier end here.
    s_Main = std::make_unique<Bundle>(path);
}

Bundle* Bundle::ForSystemFramework(const std::string& path)
{
    const DeviceProfile& profile = GetDeviceProfile();
    // The device profile decides, not the disk; a path that is not listed here gives null.
    const bool present = (path == "/System/Library/Frameworks/Metal.framework" && profile.hasMetal) ||
                         (path == "/System/Library/Frameworks/GameController.framework" && profile.hasGameControllers) ||
                         path == "/System/Library/Frameworks/QuartzCore.framework";
    if (!present)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_BundleMutex);
    // Inserts a null entry for a new path, filled just below. The map holds pointers, so a bundle
    // handed out stays in place when others are added.
    std::unique_ptr<Bundle>& bundle = s_Frameworks[path];
    if (!bundle)
        bundle = std::make_unique<Bundle>(path);
    return bundle.get();
}

std::string Bundle::GetIdentifier() const
{
    const PropertyValue* id = m_Info.Find("CFBundleIdentifier");
    return id && id->IsString() ? id->AsString() : std::string();
}

std::string Bundle::PathForResource(const std::string& name, const std::string& type) const
{
    // Two dots anywhere refuse the name, even in "a..b".
    if (name.empty() || name.find("..") != std::string::npos)
        return std::string();
    const std::string path = m_Path + "/" + name + (type.empty() ? "" : "." + type);
    return IsRegularFile(path) ? path : std::string();
}
} // namespace ShellKit
