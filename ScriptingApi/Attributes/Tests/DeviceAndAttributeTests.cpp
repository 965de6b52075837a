// KeltoEngine.iPhone's generation code, iPhoneUtils' movies and the
// attribute classes of the scripting interface.
#include "ScriptingApi/Attributes/FormerlySerializedAsAttribute.h"
#include "ScriptingApi/Attributes/ParameterDefaultAttribute.h"
#include "ScriptingApi/Attributes/RuleAttribute.h"
#include "ScriptingApi/Attributes/ShortFormAttribute.h"
#include "ScriptingApi/Core/IPhone.h"
#include "ScriptingApi/Core/IPhoneUtils.h"

#include "Runtime/PlatformServices/DeviceServices.h"
#include "Runtime/PlatformServices/FullScreenMovie.h"

#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Aotrun;
using KeltoEngine::ParameterDefaultAttribute;
using KeltoEngine::RuleAttribute;
using KeltoEngine::RuleKind;

// Checks that the generation code is worked out from the model once and then kept: changing the
// model alone has no effect until the cache is reset.
TEST(IPhoneApi, GenerationIsThePlatformsCodeForTheModelKeptForTheRun)
{
    ShellKit::DeviceProfile device;
    device.model = "iPhone3,1";
    ShellKit::SetDeviceProfile(device);
    // Drops whatever an earlier test left in the cache, so the first query below really reads the
    // model "iPhone3,1".
    ResetDeviceServicesCache();
    EXPECT_EQ(KeltoEngine::iPhone::get_generation(), 8);
    device.model = "iPad2,1";
    ShellKit::SetDeviceProfile(device);
    // The profile now says "iPad2,1", but the cache was not reset, so the answer is still 8.
    EXPECT_EQ(KeltoEngine::iPhone::get_generation(), 8);
    EXPECT_NE(aotrun_resolve_internal_call("KeltoEngine.iPhone::get_generation()"), nullptr);
    // Puts back the default profile and empties the cache, as both are shared with the tests that
    // follow.
    ShellKit::SetDeviceProfile(ShellKit::DeviceProfile());
    ResetDeviceServicesCache();
}

// Covers the whole equality contract: same text, different text, null on either side, null on
// both, an object of another class and a null argument.
TEST(InterfaceAttributes, ParameterDefaultsCompareByTextAndNullEqualsOnlyNull)
{
    auto a = New<ParameterDefaultAttribute>("Mathf.Infinity"_s);
    // Built at run time instead of from a literal, so equality with `a` has to come from the
    // characters and not from a shared string object.
    auto b = New<ParameterDefaultAttribute>(System::String::New("Mathf.Infinity"));
    auto other = New<ParameterDefaultAttribute>("true"_s);
    auto none = New<ParameterDefaultAttribute>(Ref<System::String>());
    auto none2 = New<ParameterDefaultAttribute>(Ref<System::String>());
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    // Pins the hash to the text's own, which is what makes equal attributes hash alike.
    EXPECT_EQ(a->GetHashCode(), "Mathf.Infinity"_s->GetHashCode());
    EXPECT_FALSE(a->Equals(other));
    EXPECT_FALSE(a->Equals(none));
    EXPECT_FALSE(none->Equals(a));
    EXPECT_TRUE(none->Equals(none2));
    EXPECT_FALSE(a->Equals("Mathf.Infinity"_s)) << "not an attribute";
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_EQ(a->get_value(), "Mathf.Infinity"_s);
    EXPECT_EQ(none->get_value(), nullptr);
}

// Builds a rule from every kind and from that kind's name, and expects the same text both ways.
TEST(InterfaceAttributes, RulesFromAKindOrItsNameReadTheSame)
{
    for (RuleKind kind : {RuleKind::Anywhere, RuleKind::MainThreadOnly, RuleKind::NotInConstructor,
                          RuleKind::PlayerOnly})
    {
        Ref<System::String> name = RuleAttribute::KindName(kind);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(New<RuleAttribute>(kind)->ToString(), New<RuleAttribute>(name)->ToString());
    }
    // The loop only compares the two constructors with each other, so a wrong name would pass
    // there; this checks one against a literal.
    EXPECT_EQ(New<RuleAttribute>(RuleKind::Anywhere)->ToString(), "Anywhere"_s);
    auto former = New<KeltoEngine::Serialization::FormerlySerializedAsAttribute>("m_Shots"_s);
    EXPECT_EQ(former->get_oldName(), "m_Shots"_s);
    // The attribute has no data, so being able to create it is all there is to test.
    EXPECT_NE(New<KeltoEngine::ShortFormAttribute>(), nullptr);
}

namespace
{
// What the platform player was asked to play and how.
struct PlayedMovie
{
    MovieSource source;
    float backgroundColor[4] = {};
    MovieControlStyle style = MovieControlStyle::kFullscreen;
    // -1 stays in place until Configure runs, so a player that was never configured can be told
    // apart.
    int32_t scalingMode = -1;
};
// One entry per player created: the factory adds it with the source, and Configure fills in the
// rest.
std::vector<PlayedMovie> s_Movies;

// Stands in for the platform's movie player and notes its settings instead of showing anything.
class RecordingMoviePlayer : public MoviePlayer
{
public:
    // Writes to the newest entry, so a player must be configured before the factory makes the next
    // one.
    void Configure(const float color[4], MovieControlStyle style, int32_t scalingMode) override
    {
        for (int i = 0; i < 4; ++i)
            s_Movies.back().backgroundColor[i] = color[i];
        s_Movies.back().style = style;
        s_Movies.back().scalingMode = scalingMode;
    }
    void Play() override {}
    void Stop() override {}
    // No view: the movie ends as soon as it was set up.
    std::shared_ptr<ShellKit::View> GetView() override { return nullptr; }
};

// Adds the entry before the player exists, so Configure finds an element at the back of the list.
std::unique_ptr<MoviePlayer> MakeRecordingMoviePlayer(const MovieSource& source)
{
    s_Movies.push_back(PlayedMovie{source});
    return std::make_unique<RecordingMoviePlayer>();
}
} // namespace

// Plays movies through the script interface with the recording factory in place, then checks how
// names, colours and modes reached the player and that a second request doesn't start while one is
// pending.
TEST(IPhoneUtilsApi, MoviesPlayFromUrlsAbsolutePathsOrRawDataOneAtATime)
{
    SetMoviePlayerFactory(&MakeRecordingMoviePlayer);
    s_Movies.clear();
    // Clears work that earlier tests may have left on the main run loop, which would otherwise run
    // during the passes below.
    ShellKit::RunLoop::Main().Reset();
    using KeltoEngine::iPhoneMovieControlMode;
    using KeltoEngine::iPhoneMovieScalingMode;
    // Green and blue lie outside 0 to 1 on purpose, to show that they are clamped.
    const KeltoEngine::Color grey(0.5f, 2.0f, -1.0f, 1.0f);
    // Each movie starts on the run loop's next pass (and ends there: the
    // recording player shows nothing).
    auto playAndRun = [](auto&&... arguments) {
        KeltoEngine::iPhoneUtils::PlayMovie(arguments...);
        ShellKit::RunLoop::Main().RunOnce(0);
    };

    ConsoleCapture console;
    playAndRun("intro.mp4"_s, grey, iPhoneMovieControlMode::CancelOnTouch, iPhoneMovieScalingMode::Fill);
    playAndRun("https://kelto.example/trailer.mp4"_s, grey);
    playAndRun("/var/movies/end.mp4"_s, grey, iPhoneMovieControlMode::Hidden);
    playAndRun(""_s, grey);
    // ASSERT, because the checks below index the first three entries.
    ASSERT_EQ(s_Movies.size(), 3u);
    // A relative name is taken from the Raw folder of the game's data; the URL and the absolute
    // path further down arrive unchanged.
    EXPECT_EQ(s_Movies[0].source.location, GetDataFolder() + "/Raw/intro.mp4");
    EXPECT_EQ(s_Movies[0].style, MovieControlStyle::kNone);
    EXPECT_EQ(s_Movies[0].scalingMode, 3);
    // Colours pass through 8 bits per channel: 0.5 * 255 = 127.5 is rounded to 128, while 2
    // becomes 1 and -1 becomes 0.
    EXPECT_EQ(s_Movies[0].backgroundColor[0], 128 / 255.0f);
    EXPECT_EQ(s_Movies[0].backgroundColor[1], 1.0f);
    EXPECT_EQ(s_Movies[0].backgroundColor[2], 0.0f);
    EXPECT_EQ(s_Movies[1].source.location, "https://kelto.example/trailer.mp4");
    EXPECT_TRUE(s_Movies[1].source.isURL);
    // No control mode was passed for this one, so the default gives full controls; CancelOnTouch
    // and Hidden both arrive as kNone.
    EXPECT_EQ(s_Movies[1].style, MovieControlStyle::kFullscreen);
    EXPECT_EQ(s_Movies[2].source.location, "/var/movies/end.mp4");
    EXPECT_EQ(s_Movies[2].style, MovieControlStyle::kNone);

    // Both requests come before the run loop gets a pass, so the second meets a movie that is
    // still waiting to start. Only the first is played, which brings the list from 3 entries to 4.
    KeltoEngine::iPhoneUtils::PlayMovie("first.mp4"_s, grey);
    KeltoEngine::iPhoneUtils::PlayMovie("second.mp4"_s, grey);
    ShellKit::RunLoop::Main().RunOnce(0);
    ASSERT_EQ(s_Movies.size(), 4u) << "one movie at a time";
    EXPECT_EQ(s_Movies[3].source.location, GetDataFolder() + "/Raw/first.mp4");
    EXPECT_FALSE(IsFullScreenMoviePlaying());
    // Takes the recording factory out and clears the run loop, so later tests don't inherit
    // either.
    SetMoviePlayerFactory(nullptr);
    ShellKit::RunLoop::Main().Reset();
}
