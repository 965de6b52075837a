#pragma once
// Writing a build's files into its output folder all or nothing. The output
// folder is the user's, and a failed build must leave it as it was: every
// file goes to "<name>.tmp" first, created anew (whatever sits at that name,
// a link included, is removed, never followed), and only when all of them
// were written are they renamed into place.

#include <cstdint>
#include <string>
#include <vector>

// The output folder's sub-folder of files the player reads as they are.
inline constexpr const char kRawFolderName[] = "Raw";

struct DataBuilderOutputFile
{
    std::string name; // plain file name inside the output folder, or "Raw/<plain name>"
    std::vector<uint8_t> bytes;
};

// Writes files into folder (created when missing). On failure no temporary
// is left and no file of the folder was replaced: destinations a rename could
// not replace (folders) are refused before the first rename. False with error
// naming the path.
bool WriteOutputFiles(const std::string& folder, const std::vector<DataBuilderOutputFile>& files,
                      std::string& error);
