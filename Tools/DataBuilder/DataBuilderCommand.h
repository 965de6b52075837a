#pragma once
// The kelto-databuild command line, apart from its program so that tests run
// it in process:
//   kelto-databuild [--out DIR] [--web NAME [--raw]] [--] DESCRIPTION.json...
// Every description adds its files; all files are written into DIR (default
// "Data"), all or nothing. With --web they are packed instead into one
// web-stream file DIR/NAME (LZMA-compressed, or stored with --raw).

#include <string>
#include <vector>

struct DataBuildOptions
{
    std::string folder = "Data";
    std::string webName; // empty: write a data folder
    bool raw = false;
    std::vector<std::string> descriptions;
};

enum class DataBuildParse
{
    Run,
    ShowHelp,
    Error, // a bad command line: print error and the usage, exit 1
};

const char* GetDataBuildUsage();
// argv[0] is the program. Options come before "--"; an argument starting with
// '-' that is no option is an error, not a file name.
DataBuildParse ParseDataBuildOptions(int argc, const char* const* argv, DataBuildOptions& options, std::string& error);

// Builds what options describe (the engine must be started). Appends the
// lines it reports to out and its error to error; the exit code: 0, or 1 with
// nothing written into the output folder.
int RunDataBuild(const DataBuildOptions& options, std::string& out, std::string& error);
