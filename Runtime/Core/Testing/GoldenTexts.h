#pragma once
// Golden text files of the tests: named texts, each introduced by a line
// "=== <name>" and running to the next such line.

#include <map>
#include <string>

// The texts of the file at path (empty when it cannot be read).
std::map<std::string, std::string> ReadGoldenTextFile(const std::string& path);
