/*
 * Turns command-line arguments into build options and runs a build from them. Parsing opens no
 * file; running loads all descriptions into one DataBuilder, then writes either a data folder or a
 * single web-stream file. Both hand their error text back to the caller instead of printing it.
 */
#include "Tools/DataBuilder/DataBuilderCommand.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"
#include "Tools/DataBuilder/DataBuilderOutput.h"
#include "Tools/DataBuilder/WebStreamWriter.h"

#include "Runtime/Core/Files/FileUtilities.h"

#include <cstring>

namespace
{
const char kUsage[] = "usage: kelto-databuild [--out DIR] [--web NAME [--raw]] [--] DESCRIPTION.json...\n";
} // namespace

const char* GetDataBuildUsage() { return kUsage; }

DataBuildParse ParseDataBuildOptions(int argc, const char* const* argv, DataBuildOptions& options, std::string& error)
{
    options = DataBuildOptions();
    error.clear();
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        // Descriptions and options may be mixed until "--" ends the options: "a.json -- -b.json"
        // gives two descriptions, a.json and -b.json.
        if (optionsEnded || argument[0] != '-')
        {
            options.descriptions.push_back(argument);
            continue;
        }
        if (std::strcmp(argument, "--") == 0)
        {
            optionsEnded = true;
            continue;
        }
        // Parsing stops here, so help wins over later mistakes and over a missing description.
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
            return DataBuildParse::ShowHelp;
        if (std::strcmp(argument, "--raw") == 0)
        {
            options.raw = true;
            continue;
        }
        const bool isOut = std::strcmp(argument, "--out") == 0 || std::strcmp(argument, "-o") == 0;
        if (!isOut && std::strcmp(argument, "--web") != 0)
        {
            error = std::string("unknown option: ") + argument;
            return DataBuildParse::Error;
        }
        // The value may itself start with '-': "--out --raw" names a folder "--raw". When an
        // option is repeated, its last value counts.
        if (i + 1 >= argc || argv[i + 1][0] == '\0')
        {
            error = std::string("option ") + argument + " needs a value";
            return DataBuildParse::Error;
        }
        (isOut ? options.folder : options.webName) = argv[++i];
    }
    if (options.descriptions.empty())
    {
        error = "no description given";
        return DataBuildParse::Error;
    }
    return DataBuildParse::Run;
}

int RunDataBuild(const DataBuildOptions& options, std::string& out, std::string& error)
{
    DataBuilder builder;
    // The shared builder lets a later description refer to objects of an earlier one. Nothing is
    // written until all have loaded.
    for (const std::string& description : options.descriptions)
    {
        if (!LoadJsonDescriptionFile(MakeAbsoluteFromWorkingFolder(description), builder, error))
            return 1;
    }
    const std::string folder = MakeAbsoluteFromWorkingFolder(options.folder);
    if (!options.webName.empty())
    {
        std::vector<DataBuilderOutputFile> files(1);
        files[0].name = options.webName;
        // The flag asks for compression, so it is the opposite of raw.
        if (!BuildWebStream(builder, !options.raw, files[0].bytes, error) || !WriteOutputFiles(folder, files, error))
            return 1;
        out += "wrote " + options.folder + "/" + options.webName + "\n";
        return 0;
    }
    if (!builder.WriteFiles(folder))
    {
        error = builder.GetError();
        return 1;
    }
    for (const std::string& name : builder.GetFileNames())
        out += "wrote " + options.folder + "/" + name + "\n";
    return 0;
}
