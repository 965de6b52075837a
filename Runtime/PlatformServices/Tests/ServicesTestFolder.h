/*
 * Ties a temporary directory's life to an object: the constructor creates it, the destructor
 * deletes it, and Path is empty if creation failed.
 */
#pragma once
// A fresh folder under /tmp for one test, removed with everything in it.

#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

class ServicesTestFolder
{
public:
    ServicesTestFolder()
    {
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array.
        char pattern[] = "/tmp/kelto-iphone-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_Path = made ? made : "";
    }
    ~ServicesTestFolder()
    {
        std::error_code ignored;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, ignored);
    }
    ServicesTestFolder(const ServicesTestFolder&) = delete;
    ServicesTestFolder& operator=(const ServicesTestFolder&) = delete;

    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};
