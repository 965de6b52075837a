// kelto-databuild: builds a data folder from JSON descriptions.
//   kelto-databuild [--out DIR] [--web NAME [--raw]] DESCRIPTION.json...
// Every description adds its files; all files are written into DIR (default
// "Data"). With --web they are packed instead into one web-stream file DIR/NAME
// (LZMA-compressed, or stored with --raw). Exit 0 on success, 1 with a message
// on the first error.

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/DataBuilderStartup.h"
#include "Tools/DataBuilder/WebStreamWriter.h"

#include "Runtime/Core/Files/FileUtilities.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const char kUsage[] = "usage: kelto-databuild [--out DIR] [--web NAME [--raw]] DESCRIPTION.json...\n";

struct WebStreamOutput
{
    std::string name; // empty: write a data folder
    bool raw = false;
};

// Relative paths are taken from the working folder, not the engine's base path.
std::string FromWorkingFolder(const std::string& path)
{
    char cwd[4096];
    if (path.empty() || path[0] == '/' || !getcwd(cwd, sizeof(cwd)))
        return path;
    return std::string(cwd) + "/" + path;
}

int Build(const std::string& folder, const std::vector<std::string>& descriptions, const WebStreamOutput& web)
{
    DataBuilder builder;
    for (const std::string& description : descriptions)
    {
        std::string error;
        if (!LoadJsonDescriptionFile(FromWorkingFolder(description), builder, error))
        {
            std::fprintf(stderr, "kelto-databuild: %s\n", error.c_str());
            return 1;
        }
    }
    if (!web.name.empty())
    {
        std::vector<uint8_t> bytes;
        std::string error;
        const std::string path = FromWorkingFolder(folder) + "/" + web.name;
        if (!BuildWebStream(builder, !web.raw, bytes, error) || !CreateDirectoryRecursive(FromWorkingFolder(folder)) ||
            !WriteBytesToFile(bytes.data(), bytes.size(), path + ".tmp") ||
            !MoveFileOrDirectory(path + ".tmp", path))
        {
            std::fprintf(stderr, "kelto-databuild: %s\n", error.empty() ? ("could not write " + path).c_str() : error.c_str());
            return 1;
        }
        std::printf("wrote %s/%s\n", folder.c_str(), web.name.c_str());
        return 0;
    }
    if (!builder.WriteFiles(FromWorkingFolder(folder)))
    {
        std::fprintf(stderr, "kelto-databuild: %s\n", builder.GetError().c_str());
        return 1;
    }
    for (const std::string& name : builder.GetFileNames())
        std::printf("wrote %s/%s\n", folder.c_str(), name.c_str());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    std::string folder = "Data";
    WebStreamOutput web;
    std::vector<std::string> descriptions;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--out") == 0 || std::strcmp(argv[i], "-o") == 0)
        {
            if (i + 1 >= argc)
            {
                std::fputs(kUsage, stderr);
                return 1;
            }
            folder = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--web") == 0)
        {
            if (i + 1 >= argc)
            {
                std::fputs(kUsage, stderr);
                return 1;
            }
            web.name = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--raw") == 0)
        {
            web.raw = true;
            continue;
        }
        descriptions.push_back(argv[i]);
    }
    if (descriptions.empty())
    {
        std::fputs(kUsage, stderr);
        return 1;
    }
    StartDataBuilderEngine();
    const int result = Build(folder, descriptions, web);
    StopDataBuilderEngine();
    return result;
}
