/*
 * Splits a file into named texts, skipping lines before the first heading and ending each kept
 * line with a newline.
 */
#include "Runtime/Core/Testing/GoldenTexts.h"

#include <fstream>

std::map<std::string, std::string> ReadGoldenTextFile(const std::string& path)
{
    std::ifstream in(path);
    std::map<std::string, std::string> texts;
    std::string line, key;
    while (std::getline(in, line))
    {
        if (line.rfind("=== ", 0) == 0)
        {
            key = line.substr(4);
            // Creates the entry, so a heading without lines yields an empty text.
            texts[key];
            continue;
        }
        if (!key.empty())
            texts[key] += line + "\n";
    }
    return texts;
}
