/*
 * Turns the program's arguments into PlayerOptions in two passes: the first looks only for a help
 * request before "--", the second reads the options from left to right and stops at the first
 * error. Options holding plain text find their field through a table; the numeric ones share
 * ParseFrameCount and then narrow the result to their own range. After an error the options may be
 * partly filled, so they are complete only when the result is Run.
 */
#include "Runtime/Core/CommandLine/PlayerOptions.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace
{
const char kUsage[] =
    "usage: kelto-player [--data DIR] [--headless|--window] [--frames N] [--capture DIR]\n"
    "                    [--capture-every N] [--capture-frames N,...] [--input-script FILE]\n"
    "                    [--record-input FILE]\n"
    "                    [--audio-out FILE.wav] [--home DIR] [--seed N] [-- engine args]\n";

// Takes decimal digits only: a sign, a space or an empty text fails. value is written only on
// success.
bool ParseFrameCount(const char* text, int64_t& value)
{
    if (!text || !*text)
        return false;
    int64_t result = 0;
    for (const char* c = text; *c; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        // Tested before multiplying, since signed overflow is undefined. For the digit 8 the bound
        // is (9223372036854775807 - 8) / 10 = 922337203685477579, so a result of
        // 922337203685477580 is refused.
        if (result > (INT64_MAX - (*c - '0')) / 10)
            return false;
        result = result * 10 + (*c - '0');
    }
    value = result;
    return true;
}

// "N,N,...": frame numbers of at least 1, each after the one before.
bool ParseFrameList(const char* text, std::vector<int64_t>& frames)
{
    std::vector<int64_t> parsed;
    const std::string list = text;
    // The "<=" gives a trailing comma an empty last piece, which is then refused: in "5," the
    // comma is at 1, start becomes 2 and equals the size. For "5" start becomes 2 with a size of
    // 1, and the loop ends.
    for (size_t start = 0; start <= list.size();)
    {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        int64_t frame = 0;
        if (!ParseFrameCount(list.substr(start, end - start).c_str(), frame) || frame < 1 ||
            (!parsed.empty() && frame <= parsed.back()))
            return false;
        parsed.push_back(frame);
        start = end + 1;
    }
    // Replaced only once the whole list has passed, so a bad list leaves frames as it was.
    frames = std::move(parsed);
    return true;
}
} // namespace

const char* GetPlayerUsage() { return kUsage; }

PlayerOptionsResult ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error)
{
    options = PlayerOptions();
    error.clear();
    options.engineArguments.push_back(argc > 0 && argv[0] ? argv[0] : "kelto-player");

    // This pass runs to its end before any option is checked, so a help request wins over an error
    // standing earlier on the line.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return PlayerOptionsResult::ShowHelp;
    }

    struct ValueOption
    {
        const char* name;
        std::string* target;
    };
    // The targets point into the caller's options, so storing a value through them fills the
    // result directly. When an option is repeated, the last value stays.
    const ValueOption valueOptions[] = {
        {"--data", &options.dataFolder},         {"--capture", &options.captureFolder},
        {"--input-script", &options.inputScript}, {"--audio-out", &options.audioOutput},
        {"--home", &options.homeFolder},         {"--record-input", &options.recordInput},
    };

    bool displayChosen = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
        {
            // Passed on unchecked, as pointers into argv: argv must outlive options.
            for (int k = i + 1; k < argc; ++k)
                options.engineArguments.push_back(argv[k]);
            break;
        }
        if (std::strcmp(argument, "--headless") == 0 || std::strcmp(argument, "--window") == 0)
        {
            // Both names begin with "--", so the character at index 2 tells them apart: 'h' or
            // 'w'.
            const PlayerDisplayMode mode =
                argument[2] == 'h' ? PlayerDisplayMode::Headless : PlayerDisplayMode::Window;
            // Repeating the same choice is allowed. The flag is needed because display starts as
            // Automatic, which differs from both modes, and the first choice would otherwise be
            // refused.
            if (displayChosen && mode != options.display)
            {
                error = "--headless and --window exclude each other";
                return PlayerOptionsResult::Error;
            }
            options.display = mode;
            displayChosen = true;
            continue;
        }

        const bool isFrames = std::strcmp(argument, "--frames") == 0;
        const bool isSeed = std::strcmp(argument, "--seed") == 0;
        const bool isEvery = std::strcmp(argument, "--capture-every") == 0;
        const bool isFrameList = std::strcmp(argument, "--capture-frames") == 0;
        std::string* target = nullptr;
        for (const ValueOption& option : valueOptions)
        {
            if (std::strcmp(argument, option.name) == 0)
                target = option.target;
        }
        if (!isFrames && !isSeed && !isEvery && !isFrameList && !target)
        {
            error = std::string("unknown option: ") + argument;
            return PlayerOptionsResult::Error;
        }
        // A value may not be empty or look like one of our options.
        if (i + 1 >= argc || argv[i + 1][0] == '\0' || std::strncmp(argv[i + 1], "--", 2) == 0)
        {
            error = std::string("option ") + argument + " needs a value";
            return PlayerOptionsResult::Error;
        }
        // Moves i onto the value so that the loop does not read it as an option. A value with a
        // single dash, such as "-5", gets this far; the numeric options refuse it when parsing.
        const char* value = argv[++i];
        if (isFrames)
        {
            if (!ParseFrameCount(value, options.frameLimit))
            {
                error = std::string("--frames wants a whole number of frames, not '") + value + "'";
                return PlayerOptionsResult::Error;
            }
            // The first frame runs inside the start-up: a limit of none
            // could not be kept.
            if (options.frameLimit < 1)
            {
                error = "--frames wants at least 1 frame, not 0";
                return PlayerOptionsResult::Error;
            }
            continue;
        }
        if (isEvery)
        {
            int64_t every = 0;
            // The upper bound keeps the later conversion to int from changing the value.
            if (!ParseFrameCount(value, every) || every > int64_t(INT32_MAX))
            {
                error = std::string("--capture-every wants a whole number of frames (0: only the input script's captures), not '") +
                        value + "'";
                return PlayerOptionsResult::Error;
            }
            options.captureEvery = int(every);
            continue;
        }
        if (isFrameList)
        {
            if (!ParseFrameList(value, options.captureFrames))
            {
                error = std::string("--capture-frames wants frame numbers from 1, ascending, separated by commas, not '") +
                        value + "'";
                return PlayerOptionsResult::Error;
            }
            continue;
        }
        if (isSeed)
        {
            int64_t seed = 0;
            // The seed must fit 32 unsigned bits. It is kept in 64, so -1 can still mean that none
            // was given.
            if (!ParseFrameCount(value, seed) || seed > int64_t(UINT32_MAX))
            {
                error = std::string("--seed wants a whole number from 0 to 4294967295, not '") + value + "'";
                return PlayerOptionsResult::Error;
            }
            options.randomSeed = seed;
            continue;
        }
        *target = value;
    }
    return PlayerOptionsResult::Run;
}
