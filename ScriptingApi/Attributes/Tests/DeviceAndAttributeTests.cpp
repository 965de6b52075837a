// KeltoEngine.iPhone's generation code and the attribute classes of the
// scripting interface.
#include "ScriptingApi/Attributes/FormerlySerializedAsAttribute.h"
#include "ScriptingApi/Attributes/ParameterDefaultAttribute.h"
#include "ScriptingApi/Attributes/RuleAttribute.h"
#include "ScriptingApi/Attributes/ShortFormAttribute.h"
#include "ScriptingApi/Core/IPhone.h"

#include "Runtime/IPhone/DeviceServices.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/ShellKit/DeviceProfile.h"

#include <gtest/gtest.h>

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
