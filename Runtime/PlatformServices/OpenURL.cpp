/*
 * Lets only web addresses from scripts through to the platform. OpenURL returns the application's
 * own answer once a URL passes IsWebAddress, and false otherwise.
 */
#include "Runtime/PlatformServices/OpenURL.h"

#include "Platform/ShellKit/Application.h"

#include "Runtime/Core/Log/Log.h"

#include <cctype>

namespace
{
bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() <= prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        // Only the text is lowered, so prefix must be lower case. The cast matters because tolower
        // is undefined for negative characters.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}
} // namespace

bool IsWebAddress(const std::string& url)
{
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://"))
        return false;
    // Read as unsigned, UTF-8 bytes from 0x80 up are not mistaken for values below 0x20.
    for (unsigned char c : url)
    {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool OpenURL(const std::string& url)
{
    ShellKit::Application* application = ShellKit::Application::Shared();
    if (!IsWebAddress(url) || !application)
    {
        LogWithMode(std::string("OpenURL: not opened: ") + url, kModeWarning, 0, __LINE__);
        return false;
    }
    return application->OpenURL(url);
}
