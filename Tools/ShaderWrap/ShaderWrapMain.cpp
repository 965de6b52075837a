// kelto-shaderwrap TEMPLATE [OUTPUT]: expands the "#glsl" directives of a
// shader template (GlslWrap.h) and writes the shader text to OUTPUT, or to
// standard output. Exit 0 on success, 1 with a message otherwise.

#include "Tools/ShaderWrap/GlslWrap.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: kelto-shaderwrap TEMPLATE [OUTPUT]\n");
        return 1;
    }
    const std::string path = argv[1];
    std::string text, expanded, error;
    if (DirectoryExists(path) || !ReadTextFile(path, text))
    {
        std::fprintf(stderr, "%s: could not be read\n", path.c_str());
        return 1;
    }
    if (!ExpandGlslDirectives(text, GetParentPath(path), expanded, error))
    {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    if (argc == 3)
    {
        if (!WriteBytesToFile(expanded.data(), expanded.size(), argv[2]))
        {
            std::fprintf(stderr, "%s: could not be written\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::fwrite(expanded.data(), 1, expanded.size(), stdout);
    return 0;
}
