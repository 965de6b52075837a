/*
 * Checks the command line queries, the copy buffer and the player option parser. SetupArgv
 * installs a borrowed argument array that HasArgument, IsBatchmode and the other queries then
 * read, so the tests install an array, query it and uninstall it before its storage goes.
 * ParsePlayerOptions works differently: it takes the array as parameters and fills an options
 * object and an error text. The two meet in engineArguments, which the parser collects and which
 * can be installed with SetupArgv in turn.
 */
#include "Runtime/Core/CommandLine/CommandLine.h"

#include "Runtime/Core/CommandLine/CopyBuffer.h"
#include "Runtime/Core/CommandLine/PlayerOptions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using Values = std::vector<std::string>;

// Keeps an argument vector alive for the borrowed SetupArgv storage.
class Arguments
{
public:
    // Copies the pointers but not the characters, so the strings must outlive the object. The
    // literals used here do.
    Arguments(std::initializer_list<const char*> arguments) : m_Arguments(arguments) {}
    // Uninstalls whatever array is current, so that no later query reads the vector after it is
    // freed.
    ~Arguments() { SetupArgv(0, nullptr); }
    // The vector is not changed after construction, so the installed pointer stays valid for the
    // object's lifetime.
    void Install() { SetupArgv(Count(), m_Arguments.data()); }
    int Count() const { return static_cast<int>(m_Arguments.size()); }
    const char* const* Data() const { return m_Arguments.data(); }

private:
    std::vector<const char*> m_Arguments;
};
} // namespace

TEST(CommandLine, BatchModeAndAutomatedMeanNoHuman)
{
    {
        // The mixed case is deliberate: option names match without regard to case.
        Arguments arguments{"app", "-BatchMode"};
        arguments.Install();
        EXPECT_TRUE(IsBatchmode());
        EXPECT_FALSE(IsHumanControllingUs());
    }
    {
        Arguments arguments{"app", "-automated"};
        arguments.Install();
        EXPECT_TRUE(IsAutomated());
        EXPECT_FALSE(IsHumanControllingUs());
    }
    {
        // Exactly one leading dash is taken off. The bare word is therefore no option, and
        // "--batchmode" is an option named "-batchmode", so neither switches batch mode on.
        Arguments arguments{"app", "batchmode", "--batchmode"};
        arguments.Install();
        EXPECT_FALSE(HasArgument("batchmode"));
        EXPECT_TRUE(HasArgument("-batchmode"));
        EXPECT_TRUE(IsHumanControllingUs());
    }
    // A negative count is treated as an empty command line.
    SetupArgv(-1, nullptr);
    EXPECT_EQ(GetArgc(), 0);
    EXPECT_TRUE(IsHumanControllingUs());
}

TEST(CommandLine, ValuesRunToTheNextOption)
{
    // The values of -x are collected until "-y" begins the next option. "-X" names the same option
    // as "-x", so its 9 is ignored in favour of the first occurrence.
    Arguments arguments{"app", "-x", "1", "2", "-y", "3", "-X", "9", "-"};
    arguments.Install();
    EXPECT_EQ(GetValuesForArgument("x"), (Values{"1", "2"})); // first occurrence only
    EXPECT_EQ(GetValuesForArgument("y"), (Values{"3"}));
    EXPECT_EQ(GetFirstValueForArgument("y"), "3");
    // An absent option and one without values both give an empty result; HasArgument tells them
    // apart.
    EXPECT_EQ(GetFirstValueForArgument("z"), "");
    EXPECT_TRUE(GetValuesForArgument("z").empty());
    EXPECT_TRUE(HasArgument("")); // a lone '-' is the option with the empty name
    EXPECT_TRUE(GetValuesForArgument("").empty());

    // The first -x is directly followed by another option and so has no values. The search does
    // not go on to the second one and its 5.
    Arguments repeated{"app", "-x", "-x", "5"};
    repeated.Install();
    EXPECT_TRUE(GetValuesForArgument("x").empty());
    // Installing this array replaces the previous one. An option at the very end has no values but
    // is still present.
    Arguments trailing{"app", "-x"};
    trailing.Install();
    EXPECT_TRUE(GetValuesForArgument("x").empty());
    EXPECT_TRUE(HasArgument("X"));
}

TEST(CommandLine, ProgramPathCountsAsAnArgument)
{
    // The search starts at index 0, so even the program's own name is matched when it begins with
    // a dash.
    Arguments arguments{"-app"};
    arguments.Install();
    EXPECT_TRUE(HasArgument("APP"));
}

TEST(CopyBuffer, HoldsTheLastTextSet)
{
    // Holds only while nothing in the process has set the buffer before. The test leaves it empty
    // again at its end.
    EXPECT_EQ(GetCopyBuffer(), "");
    SetCopyBuffer("copied text");
    EXPECT_EQ(GetCopyBuffer(), "copied text");
    SetCopyBuffer("");
    EXPECT_EQ(GetCopyBuffer(), "");
}

TEST(PlayerOptions, ParsesEveryOption)
{
    // The lone "--" ends the player's own options. What follows goes to the engine unread, so this
    // "--help" does not ask for the usage text.
    const Arguments arguments{"kelto-player", "--data", "D", "--headless", "--frames", "120", "--capture", "C",
                              "--input-script", "in.jsonl", "--audio-out", "out.wav", "--home", "H",
                              "--seed", "4294967295", "--capture-every", "0", "--record-input", "R.jsonl",
                              "--capture-frames", "1,60,61",
                              "--", "-batchmode", "--help", "x"};
    PlayerOptions options;
    std::string error;
    ASSERT_EQ(ParsePlayerOptions(arguments.Count(), arguments.Data(), options, error), PlayerOptionsResult::Run)
        << error;
    EXPECT_EQ(options.dataFolder, "D");
    EXPECT_EQ(options.display, PlayerDisplayMode::Headless);
    EXPECT_EQ(options.frameLimit, 120);
    EXPECT_EQ(options.captureFolder, "C");
    EXPECT_EQ(options.inputScript, "in.jsonl");
    EXPECT_EQ(options.audioOutput, "out.wav");
    EXPECT_EQ(options.homeFolder, "H");
    // The largest unsigned 32-bit value must fit next to the default of -1, so the field has to be
    // a signed type wider than 32 bits.
    EXPECT_EQ(options.randomSeed, 4294967295);
    EXPECT_EQ(options.captureEvery, 0);
    EXPECT_EQ(options.captureFrames, (std::vector<int64_t>{1, 60, 61}));
    EXPECT_EQ(options.recordInput, "R.jsonl");
    // The program name plus the three arguments after "--" make 4; the separator itself is
    // dropped.
    ASSERT_EQ(options.engineArguments.size(), 4u);
    EXPECT_EQ(std::string(options.engineArguments[0]), "kelto-player");
    EXPECT_EQ(std::string(options.engineArguments[1]), "-batchmode");
    EXPECT_EQ(std::string(options.engineArguments[3]), "x");

    // The program name comes first in engineArguments, so the list has the shape of a normal
    // argument array and can be installed as it is.
    SetupArgv(static_cast<int>(options.engineArguments.size()), options.engineArguments.data());
    EXPECT_FALSE(IsHumanControllingUs());
    // Uninstalls before the options go out of scope: they are destroyed ahead of the Arguments
    // object, whose own reset would come after the vector is freed.
    SetupArgv(0, nullptr);
}

TEST(PlayerOptions, DefaultsHelpAndBadOptions)
{
    PlayerOptions options;
    std::string error;
    const Arguments none{"kelto-player"};
    // With no options given, the frame limit and the seed are -1. The table below shows that
    // "--seed -1" and negative frame counts are refused, so these defaults cannot be typed by a
    // user.
    ASSERT_EQ(ParsePlayerOptions(none.Count(), none.Data(), options, error), PlayerOptionsResult::Run);
    EXPECT_EQ(options.display, PlayerDisplayMode::Automatic);
    EXPECT_EQ(options.frameLimit, -1);
    EXPECT_EQ(options.randomSeed, -1);
    EXPECT_EQ(options.captureEvery, 1);
    EXPECT_TRUE(options.captureFrames.empty());
    EXPECT_EQ(options.recordInput, "");
    EXPECT_EQ(options.engineArguments.size(), 1u);

    struct Case
    {
        std::vector<const char*> arguments;
        PlayerOptionsResult result;
        const char* error;
    };
    // Help wins even after an unknown option. A following word with two dashes is not taken as a
    // value, so "--home --headless" lacks one, while "-3" gets as far as the number check. The
    // number cases sit on the limits: 4294967296 is one above the largest seed and 2147483648 one
    // above the largest signed 32-bit value. "5,5" shows that capture frames must strictly ascend.
    const Case cases[] = {
        {{"p", "--frames", "1", "--help"}, PlayerOptionsResult::ShowHelp, ""},
        {{"p", "--bogus", "-h"}, PlayerOptionsResult::ShowHelp, ""},
        {{"p", "--", "--help"}, PlayerOptionsResult::Run, ""},
        {{"p", "--bogus"}, PlayerOptionsResult::Error, "unknown option: --bogus"},
        {{"p", "stray"}, PlayerOptionsResult::Error, "unknown option: stray"},
        {{"p", "--data"}, PlayerOptionsResult::Error, "option --data needs a value"},
        {{"p", "--home", "--headless"}, PlayerOptionsResult::Error, "option --home needs a value"},
        {{"p", "--capture", ""}, PlayerOptionsResult::Error, "option --capture needs a value"},
        {{"p", "--frames", "-3"}, PlayerOptionsResult::Error, "--frames wants a whole number of frames, not '-3'"},
        {{"p", "--frames", "12x"}, PlayerOptionsResult::Error, "--frames wants a whole number of frames, not '12x'"},
        {{"p", "--frames", "0"}, PlayerOptionsResult::Error, "--frames wants at least 1 frame, not 0"},
        {{"p", "--frames", "000"}, PlayerOptionsResult::Error, "--frames wants at least 1 frame, not 0"},
        {{"p", "--frames", "99999999999999999999"}, PlayerOptionsResult::Error,
         "--frames wants a whole number of frames, not '99999999999999999999'"},
        {{"p", "--seed", "4294967296"}, PlayerOptionsResult::Error,
         "--seed wants a whole number from 0 to 4294967295, not '4294967296'"},
        {{"p", "--seed", "-1"}, PlayerOptionsResult::Error, "--seed wants a whole number from 0 to 4294967295, not '-1'"},
        {{"p", "--seed"}, PlayerOptionsResult::Error, "option --seed needs a value"},
        {{"p", "--capture-every", "-1"}, PlayerOptionsResult::Error,
         "--capture-every wants a whole number of frames (0: only the input script's captures), not '-1'"},
        {{"p", "--capture-every", "2147483648"}, PlayerOptionsResult::Error,
         "--capture-every wants a whole number of frames (0: only the input script's captures), not '2147483648'"},
        {{"p", "--capture-frames", "0"}, PlayerOptionsResult::Error,
         "--capture-frames wants frame numbers from 1, ascending, separated by commas, not '0'"},
        {{"p", "--capture-frames", "5,5"}, PlayerOptionsResult::Error,
         "--capture-frames wants frame numbers from 1, ascending, separated by commas, not '5,5'"},
        {{"p", "--capture-frames", "9,3"}, PlayerOptionsResult::Error,
         "--capture-frames wants frame numbers from 1, ascending, separated by commas, not '9,3'"},
        {{"p", "--capture-frames", "1,"}, PlayerOptionsResult::Error,
         "--capture-frames wants frame numbers from 1, ascending, separated by commas, not '1,'"},
        {{"p", "--capture-frames", "2 3"}, PlayerOptionsResult::Error,
         "--capture-frames wants frame numbers from 1, ascending, separated by commas, not '2 3'"},
        {{"p", "--record-input", "--window"}, PlayerOptionsResult::Error, "option --record-input needs a value"},
        {{"p", "--headless", "--window"}, PlayerOptionsResult::Error, "--headless and --window exclude each other"},
        {{"p", "--window", "--window"}, PlayerOptionsResult::Run, ""},
    };
    // All cases share one options object and one error string, so the parser has to reset both on
    // each call. The last case shows it: it follows a conflict between --headless and --window,
    // yet must succeed with an empty error.
    for (const Case& c : cases)
    {
        EXPECT_EQ(ParsePlayerOptions(static_cast<int>(c.arguments.size()), c.arguments.data(), options, error),
                  c.result)
            << c.arguments[1];
        EXPECT_EQ(error, c.error) << c.arguments[1];
    }
    // Only fragments of the usage text are compared, so the rest may change freely, but these
    // options must keep their order and spelling.
    EXPECT_NE(std::string(GetPlayerUsage()).find("[--home DIR] [--seed N]"), std::string::npos);
    EXPECT_NE(std::string(GetPlayerUsage()).find("[--capture-every N] [--capture-frames N,...] [--input-script FILE]"),
              std::string::npos);
}
