// GUISkin: the built-in styles and their names, the case-insensitive table
// with custom styles, the error style, fonts and the current skin, and the
// refresh of cached references when a skin is enabled.
#include "ScriptingApi/IMGUI/Tests/IMGUIApiTestFixture.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIStyleState.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/Font.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleFonts.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cctype>
#include <set>
#include <string>

using namespace Aotrun;
using KeltoEngine::GUISkin;
using ScriptStyle = KeltoEngine::GUIStyle;

namespace
{
Ref<GUISkin> NewSkin() { return KeltoEngine::ScriptableObject::CreateInstance<GUISkin>(); }

Ref<ScriptStyle> NamedStyle(const char* name)
{
    Ref<ScriptStyle> style = New<ScriptStyle>();
    style->set_name(System::String::New(name));
    return style;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const ::GUIStyleState& NativeNormal(Ref<ScriptStyle> style)
{
    return static_cast<const ::GUIStyle*>(style->NativePointer())->states[0];
}
} // namespace

// Built-in styles appear with Apply and carry distinct names; scrollbar
// names plus the suffixes name their companions.
TEST_F(IMGUIApiTest, SkinBuiltinStylesAndTheirNames)
{
    // The managed skin alone, before the engine enables it (which applies it).
    Ref<GUISkin> bare(static_cast<GUISkin*>(Aotrun::CreateInstance(GUISkin::GetClass())));
    bare->ctor();
    EXPECT_EQ(bare->get_box(), nullptr);
    EXPECT_EQ(bare->get_customStyles()->Length(), 1);
    EXPECT_TRUE(bare->get_settings()->selectWordOnDoubleClick);
    EXPECT_EQ(bare->get_settings()->caretBlinkRate, -1.0f);
    bare->Apply();
    ASSERT_TRUE(bare->get_box());
    EXPECT_EQ(bare->get_box()->get_name()->ToUtf8(), "box");

    Ref<GUISkin> skin = NewSkin();
    ASSERT_TRUE(skin->get_box()) << "enabled, so applied";

    std::set<std::string> folded;
    for (int32_t i = 0; i < GUISkin::BuiltinStyleCount(); ++i)
    {
        const std::string name = GUISkin::BuiltinStyleName(i);
        folded.insert(Lower(name));
        Ref<ScriptStyle> style = skin->FindStyle(System::String::New(name));
        ASSERT_TRUE(style) << name;
        EXPECT_EQ(style->get_name()->ToUtf8(), name);
    }
    EXPECT_EQ(folded.size(), 20u) << "distinct ignoring case";
    EXPECT_EQ(skin->get_box()->get_name()->ToUtf8(), "box");
    EXPECT_EQ(skin->get_scrollView()->get_name()->ToUtf8(), "scrollview");

    struct Companion
    {
        Ref<ScriptStyle> track;
        const char* suffix;
        Ref<ScriptStyle> expected;
    };
    const Companion companions[] = {
        {skin->get_horizontalScrollbar(), KeltoEngine::kScrollbarThumbSuffix, skin->get_horizontalScrollbarThumb()},
        {skin->get_horizontalScrollbar(), KeltoEngine::kScrollbarLeftButtonSuffix,
         skin->get_horizontalScrollbarLeftButton()},
        {skin->get_horizontalScrollbar(), KeltoEngine::kScrollbarRightButtonSuffix,
         skin->get_horizontalScrollbarRightButton()},
        {skin->get_verticalScrollbar(), KeltoEngine::kScrollbarThumbSuffix, skin->get_verticalScrollbarThumb()},
        {skin->get_verticalScrollbar(), KeltoEngine::kScrollbarUpButtonSuffix, skin->get_verticalScrollbarUpButton()},
        {skin->get_verticalScrollbar(), KeltoEngine::kScrollbarDownButtonSuffix,
         skin->get_verticalScrollbarDownButton()},
    };
    for (const Companion& c : companions)
        EXPECT_EQ(skin->FindStyle(c.track->get_name() + System::String::New(c.suffix)), c.expected) << c.suffix;

    Ref<Array<ScriptStyle>> ordered = skin->GetStylesInTableOrder();
    ASSERT_EQ(ordered->Length(), 20);
    EXPECT_EQ((*ordered)[0], skin->get_box());
    EXPECT_EQ((*ordered)[4], skin->get_window()) << "the cache's order";
}

// Custom styles: later ones win names that differ only in case, a custom
// style named like a built-in wins the lookups, null elements are skipped,
// and a null array keeps the built-ins (with a log line).
TEST_F(IMGUIApiTest, SkinCustomStylesAndLookups)
{
    Ref<GUISkin> skin = NewSkin();
    Ref<ScriptStyle> lower = NamedStyle("fancy");
    Ref<ScriptStyle> upper = NamedStyle("FANCY");
    Ref<ScriptStyle> button = NamedStyle("Button");
    skin->set_customStyles(Array<ScriptStyle>::New({lower, Ref<ScriptStyle>(), upper, button}));
    for (const char* name : {"fancy", "FANCY", "Fancy", "fAnCy"})
        EXPECT_EQ(skin->FindStyle(System::String::New(name)), upper) << name;
    EXPECT_EQ(skin->GetStyle("BUTTON"_s), button);
    EXPECT_NE(skin->get_button(), button);
    EXPECT_EQ(skin->get_button()->get_name()->ToUtf8(), "button");
    EXPECT_EQ(skin->FindStyle("nothing"_s), nullptr);
    EXPECT_EQ(Raised([&] { skin->FindStyle(nullptr); }).rfind("NullReferenceException", 0), 0u);

    ConsoleCapture console;
    skin->set_customStyles(nullptr);
    EXPECT_EQ(console.Count("customStyles is null"), 1);
    EXPECT_EQ(skin->FindStyle("fancy"_s), nullptr);
    EXPECT_EQ(skin->FindStyle("label"_s), skin->get_label());
}

// A missing name: the red, vertically stretching error style and a warning
// naming the style, the skin and the current event's type.
TEST_F(IMGUIApiTest, SkinMissingStyleGivesTheErrorStyle)
{
    Ref<GUISkin> skin = NewSkin();
    skin->set_name("Chrome"_s);
    KeltoEngine::Event::Internal_MakeMasterEventCurrent();
    ConsoleCapture console;
    Ref<ScriptStyle> style = skin->GetStyle("missing"_s);
    EXPECT_EQ(style, GUISkin::get_error());
    EXPECT_TRUE(style->get_stretchHeight());
    EXPECT_EQ(NativeNormal(style).textColor, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(console.Count("Unable to find style 'missing' in skin 'Chrome' Ignore"), 1) << console.Text();

    // The style-from-name conversion goes through the current skin.
    skin->MakeCurrent();
    EXPECT_EQ(ScriptStyle::FromName("label"_s), skin->get_label());
}

// The default font of styles follows the current skin only.
TEST_F(IMGUIApiTest, SkinFontReachesStylesOnlyWhenCurrent)
{
    Ref<GUISkin> current = NewSkin();
    Ref<GUISkin> other = NewSkin();
    current->MakeCurrent();
    ConsoleCapture console; // no built-in font here
    Font* before = GetGUIDefaultFont();
    other->set_font(LayoutFont());
    EXPECT_EQ(GetGUIDefaultFont(), before);
    EXPECT_EQ(other->get_font(), LayoutFont());
    current->set_font(LayoutFont());
    EXPECT_EQ(GetGUIDefaultFont(), NativeLayoutFont());
    other->MakeCurrent();
    EXPECT_EQ(GetGUIDefaultFont(), NativeLayoutFont()) << "other's font is the same";
    EXPECT_EQ(GUISkin::Statics().current, other);
}

// FindStyle on a destroyed skin logs and answers null.
TEST_F(IMGUIApiTest, SkinDestroyedFindsNothing)
{
    Ref<GUISkin> skin = NewSkin();
    skin->Apply();
    KeltoEngine::Object::DestroyImmediate(skin);
    ConsoleCapture console;
    EXPECT_EQ(skin->FindStyle("box"_s), nullptr);
    EXPECT_EQ(console.Count("destroyed"), 1);
}

// Enabling a skin re-reads each style's font and the backgrounds its state
// views cache, from the native records (as after a load).
TEST_F(IMGUIApiTest, SkinOnEnableRefreshesCachedReferences)
{
    Ref<GUISkin> skin = NewSkin();
    skin->Apply();
    Ref<ScriptStyle> label = skin->get_label();
    Ref<KeltoEngine::GUIStyleState> hover = label->get_hover();
    EXPECT_EQ(hover->CachedBackground(), nullptr);
    Ref<KeltoEngine::Texture2D> texture = New<KeltoEngine::Texture2D>(2, 2);
    // The record changes behind the views' backs, as a read does.
    auto* record = static_cast<::GUIStyle*>(label->NativePointer());
    record->states[1].background.instanceID = NativeOf(texture.Get())->GetInstanceID();
    record->font.instanceID = NativeOf(LayoutFont().Get())->GetInstanceID();
    EXPECT_EQ(hover->CachedBackground(), nullptr);
    skin->OnEnable();
    EXPECT_EQ(hover->CachedBackground(), texture);
    EXPECT_EQ(label->CachedFont(), LayoutFont());
    EXPECT_EQ(skin->get_label(), label) << "built-in styles are kept";
}
