// KeltoEngine.iPhone's generation code, iPhoneUtils' movies and the
// attribute classes of the scripting interface.
#include "ScriptingApi/Attributes/FormerlySerializedAsAttribute.h"
#include "ScriptingApi/Attributes/ParameterDefaultAttribute.h"
#include "ScriptingApi/Attributes/RuleAttribute.h"
#include "ScriptingApi/Attributes/ShortFormAttribute.h"
#include "ScriptingApi/Core/IPhone.h"
#include "ScriptingApi/Core/IPhoneUtils.h"

#include "Runtime/IPhone/DeviceServices.h"
#include "Runtime/IPhone/FullScreenMovie.h"

#include "Runtime/Core/Files/DataPaths.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/ShellKit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Aotrun;
using KeltoEngine::ParameterDefaultAttribute;
using KeltoEngine::RuleAttribute;
using KeltoEngine::RuleKind;

TEST(IPhoneApi, GenerationIsThePlatformsCodeForTheModelKeptForTheRun)
{
    ShellKit::DeviceProfile device;
    device.model = "iPhone3,1";
    ShellKit::SetDeviceProfile(device);
    ResetDeviceServicesCache();
    EXPECT_EQ(KeltoEngine::iPhone::get_generation(), 8);
    device.model = "iPad2,1";
    ShellKit::SetDeviceProfile(device);
    EXPECT_EQ(KeltoEngine::iPhone::get_generation(), 8);
    EXPECT_NE(aotrun_resolve_internal_call("KeltoEngine.iPhone::get_generation()"), nullptr);
    ShellKit::SetDeviceProfile(ShellKit::DeviceProfile());
    ResetDeviceServicesCache();
}

TEST(InterfaceAttributes, ParameterDefaultsCompareByTextAndNullEqualsOnlyNull)
{
    auto a = New<ParameterDefaultAttribute>("Mathf.Infinity"_s);
    auto b = New<ParameterDefaultAttribute>(System::String::New("Mathf.Infinity"));
    auto other = New<ParameterDefaultAttribute>("true"_s);
    auto none = New<ParameterDefaultAttribute>(Ref<System::String>());
    auto none2 = New<ParameterDefaultAttribute>(Ref<System::String>());
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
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

TEST(InterfaceAttributes, RulesFromAKindOrItsNameReadTheSame)
{
    for (RuleKind kind : {RuleKind::Anywhere, RuleKind::MainThreadOnly, RuleKind::NotInConstructor,
                          RuleKind::PlayerOnly})
    {
        Ref<System::String> name = RuleAttribute::KindName(kind);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(New<RuleAttribute>(kind)->ToString(), New<RuleAttribute>(name)->ToString());
    }
    EXPECT_EQ(New<RuleAttribute>(RuleKind::Anywhere)->ToString(), "Anywhere"_s);
    auto former = New<KeltoEngine::Serialization::FormerlySerializedAsAttribute>("m_Shots"_s);
    EXPECT_EQ(former->get_oldName(), "m_Shots"_s);
    EXPECT_NE(New<KeltoEngine::ShortFormAttribute>(), nullptr);
}

namespace
{
std::vector<FullScreenMovieRequest> s_Movies;
bool s_MoviePlaying = false;
} // namespace

TEST(IPhoneUtilsApi, MoviesPlayFromUrlsAbsolutePathsOrRawDataOneAtATime)
{
    FullScreenMovieShell shell;
    shell.isPlaying = [] { return s_MoviePlaying; };
    shell.play = [](const FullScreenMovieRequest& request) { s_Movies.push_back(request); };
    SetFullScreenMovieShell(shell);
    s_Movies.clear();
    s_MoviePlaying = false;
    using KeltoEngine::iPhoneMovieControlMode;
    using KeltoEngine::iPhoneMovieScalingMode;
    const KeltoEngine::Color grey(0.5f, 2.0f, -1.0f, 1.0f);

    KeltoEngine::iPhoneUtils::PlayMovie("intro.mp4"_s, grey, iPhoneMovieControlMode::CancelOnTouch,
                                        iPhoneMovieScalingMode::Fill);
    KeltoEngine::iPhoneUtils::PlayMovie("https://kelto.example/trailer.mp4"_s, grey);
    KeltoEngine::iPhoneUtils::PlayMovie("/var/movies/end.mp4"_s, grey, iPhoneMovieControlMode::Hidden);
    KeltoEngine::iPhoneUtils::PlayMovie(""_s, grey);
    ASSERT_EQ(s_Movies.size(), 3u);
    EXPECT_EQ(s_Movies[0].location, GetDataFolder() + "/Raw/intro.mp4");
    EXPECT_TRUE(s_Movies[0].cancelOnTouch);
    EXPECT_EQ(s_Movies[0].scalingMode, 3);
    EXPECT_EQ(s_Movies[0].backgroundColor[0], 128 / 255.0f);
    EXPECT_EQ(s_Movies[0].backgroundColor[1], 1.0f);
    EXPECT_EQ(s_Movies[0].backgroundColor[2], 0.0f);
    EXPECT_EQ(s_Movies[1].location, "https://kelto.example/trailer.mp4");
    EXPECT_FALSE(s_Movies[1].cancelOnTouch);
    EXPECT_EQ(s_Movies[2].location, "/var/movies/end.mp4");
    EXPECT_EQ(s_Movies[2].controlMode, 3);

    s_MoviePlaying = true;
    KeltoEngine::iPhoneUtils::PlayMovie("second.mp4"_s, grey);
    EXPECT_EQ(s_Movies.size(), 3u) << "one movie at a time";
    SetFullScreenMovieShell(FullScreenMovieShell());
}
