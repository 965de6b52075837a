// The classes with no operations of their own: each is found by name in the
// game's image under its base, and a new one holds its defaults.
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/SceneUtilities/Behaviours/PlainClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/RtTypes.h"

namespace SceneBehavioursTest
{
namespace
{
using KeltoEngine::GameObject;

// Adds nothing to the shared fixture. A class of its own gives these tests their own suite name in
// gtest.
class PlainClassesTest : public SceneBehavioursTest
{
};

// "<field> <value>" for each field of object, in declaration order.
template<class T>
std::string Defaults(const Ref<T>& object);

// Joins the three texts with " | ", so values that contain spaces stay distinct in one expected
// string. Each text must be non-null, since it is dereferenced unchecked.
template<>
std::string Defaults(const Ref<Game::TextSettingsHolder>& o)
{
    return o->textA->ToUtf8() + " | " + o->textB->ToUtf8() + " | " + o->textC->ToUtf8();
}

template<>
std::string Defaults(const Ref<Game::NumericSettingsHolder>& o)
{
    // std::to_string writes a float with six decimals and an integer with none, so 0.25f becomes
    // "0.250000" and an int 200 stays "200". The expected string therefore also shows which fields
    // are floating point. References print only as set or "null".
    return std::to_string(o->offset) + " " + (o->target ? "target" : "null") + " " + std::to_string(o->fadeIn) + " " +
           std::to_string(o->scale) + " " + std::to_string(o->fadeOut) + " " + (o->label ? "label" : "null") + " " +
           std::to_string(o->firstValue) + " " + std::to_string(o->width) + " " + std::to_string(o->height);
}

TEST_F(PlainClassesTest, EachIsFoundByNameUnderItsBase)
{
    const struct
    {
        const char* name;
        const char* base;
    } kClasses[] = {
        {"PlainBehaviourA", "ScriptBehaviour"},
        {"PlainBehaviourB", "ScriptBehaviour"},
        {"PlainBehaviourC", "ScriptBehaviour"},
        {"PlainBehaviourD", "ScriptBehaviour"},
        {"EmptyBehaviourBaseA", "ScriptBehaviour"},
        {"EmptyBehaviourBaseB", "ScriptBehaviour"},
        {"TextSettingsHolder", "ScriptBehaviour"},
        {"NumericSettingsHolder", "ScriptBehaviour"},
        {"KitManagerShell", "KitCallbackManager"},
        {"KitGuiShellA", "KitGuiBehaviour"},
        {"KitGuiShellB", "KitGuiBehaviour"},
        {"KitGuiShellC", "KitGuiBehaviour"},
        {"PlainObjectA", "Object"},
        {"PlainObjectB", "Object"},
        {"PlainObjectC", "Object"},
        {"PlainRecordA", "Object"},
        {"PlainRecordB", "Object"},
    };
    // The image comes from the running domain's assembly, so the lookups below see the classes as
    // registered with the runtime, not just as C++ types.
    RtImage* image = aotrun_assembly_get_image(aotrun_domain_assembly_open(aotrun_domain_get(), "Assembly-CSharp"));
    ASSERT_NE(image, nullptr);
    for (const auto& c : kClasses)
    {
        SCOPED_TRACE(c.name);
        RtClass* found = aotrun_class_from_name(image, "Game", c.name);
        // These two are ASSERTs because the following lines dereference the pointers. A missing
        // class ends the test at that row.
        ASSERT_NE(found, nullptr);
        ASSERT_NE(found->parent, nullptr);
        // Compares the simple name of the direct parent only. A class placed between one of these
        // and its listed base would fail here, and the base's namespace is not checked.
        EXPECT_STREQ(found->parent->name, c.base);
    }
    // The kit's bases are the plugin kit's, in its own image.
    RtImage* kit =
        aotrun_assembly_get_image(aotrun_domain_assembly_open(aotrun_domain_get(), "Assembly-CSharp-firstpass"));
    ASSERT_NE(kit, nullptr);
    // The loop compares base names without saying which image they come from, so the two kit bases
    // are looked up here separately.
    EXPECT_NE(aotrun_class_from_name(kit, "Game", "KitCallbackManager"), nullptr);
    EXPECT_NE(aotrun_class_from_name(kit, "Game", "KitGuiBehaviour"), nullptr);
}

TEST_F(PlainClassesTest, HoldersStartWithTheirSettings)
{
    Ref<GameObject> object = NewObject("Holders", KeltoEngine::Vector3(0, 0, 0), {});
    EXPECT_EQ(Defaults(object->AddComponent<Game::TextSettingsHolder>()), "Tap to start | Loading | Please wait");
    // In field order: offset 0, no target, fadeIn 0.25, scale 1, fadeOut 0.25, no label,
    // firstValue 0, then width and height 200.
    EXPECT_EQ(Defaults(object->AddComponent<Game::NumericSettingsHolder>()),
              "0.000000 null 0.250000 1.000000 0.250000 null 0 200 200");
    // The records derive from Object rather than ScriptBehaviour, so they are made with New and
    // need no game object.
    Ref<Game::PlainRecordA> a = New<Game::PlainRecordA>();
    EXPECT_TRUE(!a->name && a->value == 0 && a->weight == 0.0f);
    Ref<Game::PlainRecordB> b = New<Game::PlainRecordB>();
    EXPECT_TRUE(!b->key && b->value == 0);
}
} // namespace
} // namespace SceneBehavioursTest
