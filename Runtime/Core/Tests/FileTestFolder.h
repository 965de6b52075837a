#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything below it when the test ends. The base path is cleared
// around the test so that relative paths do not leak between tests.

#include "Runtime/Core/Files/FileUtilities.h"

#include <cstdlib>
#include <string>

class FileTestFolder
{
public:
    FileTestFolder()
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/kelto-test-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_Path = pattern;
        ClearBasePath();
    }
    ~FileTestFolder()
    {
        ClearBasePath();
        if (!m_Path.empty())
            DeleteFileOrDirectory(m_Path);
    }
    FileTestFolder(const FileTestFolder&) = delete;
    FileTestFolder& operator=(const FileTestFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};
