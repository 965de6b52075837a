// kelto-databuild's run (KeltoDataBuildMain): builds a data folder from JSON descriptions (the command
// line is in DataBuilderCommand.h). Exit 0 on success, 1 with a message on
// the first error, and then nothing written.

#include "Tools/DataBuilder/DataBuilderMain.h"

#include "Tools/DataBuilder/DataBuilderCommand.h"
#include "Tools/DataBuilder/DataBuilderStartup.h"

#include <cstdio>
#include <string>

int KeltoDataBuildMain(int argc, char** argv)
{
    DataBuildOptions options;
    std::string error;
    switch (ParseDataBuildOptions(argc, argv, options, error))
    {
    case DataBuildParse::ShowHelp:
        std::fputs(GetDataBuildUsage(), stdout);
        return 0;
    case DataBuildParse::Error:
        std::fprintf(stderr, "kelto-databuild: %s\n%s", error.c_str(), GetDataBuildUsage());
        return 1;
    case DataBuildParse::Run:
        break;
    }
    StartDataBuilderEngine();
    std::string out;
    const int result = RunDataBuild(options, out, error);
    StopDataBuilderEngine();
    std::fputs(out.c_str(), stdout);
    if (result != 0)
        std::fprintf(stderr, "kelto-databuild: %s\n", error.c_str());
    return result;
}
