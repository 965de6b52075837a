/*
 * Swaps the engine's script calls for buttons, toggles, style and texture draws, quitting, opening
 * addresses and listing resolutions for free functions that record into lists held here. SetUp
 * installs them and empties the lists, which are shared by every test in the process. GUI events
 * fill the lists and the Take functions hand them out. A click joins both halves: a repaint stores
 * where each caption was drawn, Click names a caption and sends a mouse-up there, and the matching
 * control call uses the event and reports it delivered.
 */
#include "Game/Menus/Tests/DeveloperMenusTestFixture.h"

#include "Game/Session/SessionHost.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIClip.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/Rendering/RenderingRecords.h"
#include "ScriptingApi/Rendering/Texture.h"

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/Managers/InputEvent.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/IMGUIBindings/GUIStyleDrawArguments.h"
#include "Runtime/Scripting/RenderingBindings/DrawTextureArguments.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <map>

namespace DeveloperMenusTest
{
namespace
{
std::vector<DrawnControl> s_Buttons, s_Toggles;
std::vector<StyleDraw> s_Styles;
std::vector<TextureDraw> s_Textures;
std::vector<std::string> s_Addresses;
std::vector<std::pair<int32_t, int32_t>> s_Resolutions;
// Controls that share a caption are appended in drawing order, so the position in the vector is
// Click's nth. Repaints only add; Click and SetUp do the clearing.
std::map<std::string, std::vector<KeltoEngine::Vector2>> s_Centres; // screen GUI points, from the last repaint
std::string s_Clicked;
bool s_ClickDelivered = false;
int32_t s_Quits = 0;
// SetUp ties this number to the host tag's name and TagAsHost sets it by number, so both have to
// use the same one.
constexpr int32_t kHostTagNumber = 22;

std::string Caption(System::Object* content)
{
    Ref<System::String> text = static_cast<KeltoEngine::GUIContent*>(content)->get_text();
    return text ? text->ToUtf8() : std::string();
}

// The click lands on the first control of that caption in an unused
// mouse-up event, which it then uses.
bool TakesClick(const std::string& caption, const Rectf* rect)
{
    Ref<KeltoEngine::Event> current = KeltoEngine::Event::get_current();
    // While no click is pending, s_Clicked equals the caption of a control without text; the empty
    // check stops such a control from taking a stray mouse-up.
    if (s_Clicked.empty() || caption != s_Clicked || current->get_type() != static_cast<int32_t>(KeltoEngine::EventType::MouseUp))
        return false;
    const KeltoEngine::Vector2 at = current->get_mousePosition();
    // The rectangle is tested as passed, without Unclip, so the event's position has to be in the
    // same group coordinates.
    if (!KeltoEngine::Rect(rect->x, rect->y, rect->width, rect->height).Contains(at))
        return false;
    current->Use();
    s_ClickDelivered = true;
    return true;
}

// For a control at (10, 5) in an unscrolled group that starts at (100, 50), with no GUI scaling,
// this gives (110, 55).
KeltoEngine::Vector2 Corner(const Rectf* rect) { return KeltoEngine::GUIClip::Unclip(KeltoEngine::Vector2(rect->x, rect->y)); }

// Only a repaint places the controls where they are seen; true in one.
bool Remember(const std::string& caption, const Rectf* rect)
{
    if (KeltoEngine::Event::get_current()->get_type() != static_cast<int32_t>(KeltoEngine::EventType::Repaint))
        return false;
    s_Centres[caption].push_back(
        KeltoEngine::GUIClip::Unclip(KeltoEngine::Vector2(rect->x + rect->width / 2, rect->y + rect->height / 2)));
    return true;
}

// A repaint records and a mouse-up may click; the event type keeps the two apart, so one call
// never does both.
bool DoButtonCall(const Rectf* rect, System::Object* content, void*)
{
    const std::string caption = Caption(content);
    if (Remember(caption, rect))
        s_Buttons.push_back({rect->x, rect->y, rect->width, rect->height, caption, false, Corner(rect)});
    return TakesClick(caption, rect);
}

// The value recorded is the one passed in, before a click flips the returned one.
bool DoToggleCall(const Rectf* rect, int32_t, bool value, System::Object* content, void*)
{
    const std::string caption = Caption(content);
    if (Remember(caption, rect))
        s_Toggles.push_back({rect->x, rect->y, rect->width, rect->height, caption, value, Corner(rect)});
    return TakesClick(caption, rect) ? !value : value;
}

// Unlike buttons and toggles, style draws are kept in whatever event they come, and they add
// nothing to s_Centres, so Click cannot find them.
void StyleDrawCall(System::Object*, const ScriptingGUIStyleDrawArguments* arguments)
{
    const Rectf& r = arguments->position;
    s_Styles.push_back({arguments->style, r.x, r.y, r.width, r.height,
                        KeltoEngine::GUIClip::Unclip(KeltoEngine::Vector2(r.x + r.width / 2, r.y + r.height / 2))});
}

// The form controls draw with: text fields among them.
void StyleDrawWithIdCall(void* style, const Rectf* r, System::Object*, int32_t, bool)
{
    s_Styles.push_back({style, r->x, r->y, r->width, r->height,
                        KeltoEngine::GUIClip::Unclip(KeltoEngine::Vector2(r->x + r->width / 2, r->y + r->height / 2))});
}

void DrawTextureCall(const ScriptingDrawTextureArguments* raw)
{
    // The raw argument is read through the scripting-side struct, which works only while both have
    // the same layout.
    const auto* arguments = reinterpret_cast<const KeltoEngine::InternalDrawTextureArguments*>(raw);
    const KeltoEngine::Rect r = arguments->screenRect;
    // Colour and matrix are copied at the moment of the draw, so a script that restores them
    // afterwards doesn't alter the record. A draw with no texture is kept with ID 0.
    TextureDraw draw{r.get_x(), r.get_y(), r.get_width(), r.get_height(),
                     arguments->texture ? arguments->texture->GetInstanceID() : 0,
                     {arguments->color.r, arguments->color.g, arguments->color.b, arguments->color.a},
                     KeltoEngine::GUI::get_matrix()};
    s_Textures.push_back(draw);
}

void QuitCall() { ++s_Quits; }
void OpenURLCall(System::String* url) { s_Addresses.push_back(url ? url->ToUtf8() : "<null>"); }

// Builds a new array on each call, so a script that changes its copy leaves s_Resolutions alone.
// With no sizes set the script gets an empty array, not null.
System::Array* ResolutionsCall()
{
    Ref<Array<KeltoEngine::Resolution>> list = Array<KeltoEngine::Resolution>::New(int32_t(s_Resolutions.size()));
    for (size_t i = 0; i < s_Resolutions.size(); ++i)
    {
        KeltoEngine::Resolution r{};
        r.set_width(s_Resolutions[i].first);
        r.set_height(s_Resolutions[i].second);
        r.set_refreshRate(60);
        (*list)[int32_t(i)] = r;
    }
    return reinterpret_cast<System::Array*>(list.Get());
}
} // namespace

void DeveloperMenusTest::SetUp()
{
    StateSceneTest::SetUp();
    // Each replacement is registered under a full managed signature, and its C++ parameters must
    // follow that: a Rect& arrives as a const Rectf*, an IntPtr as a void*.
    Aotrun::AddInternalCall(
        "KeltoEngine.GUI::INTERNAL_CALL_DoButton(KeltoEngine.Rect&,KeltoEngine.GUIContent,System.IntPtr)", &DoButtonCall);
    Aotrun::AddInternalCall("KeltoEngine.GUI::INTERNAL_CALL_DoToggle(KeltoEngine.Rect&,System.Int32,System.Boolean,"
                            "KeltoEngine.GUIContent,System.IntPtr)",
                            &DoToggleCall);
    Aotrun::AddInternalCall("KeltoEngine.GUIStyle::Internal_Draw(KeltoEngine.GUIContent,KeltoEngine.Internal_DrawArguments&)",
                            &StyleDrawCall);
    Aotrun::AddInternalCall("KeltoEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,KeltoEngine.Rect&,"
                            "KeltoEngine.GUIContent,System.Int32,System.Boolean)",
                            &StyleDrawWithIdCall);
    Aotrun::AddInternalCall("KeltoEngine.Graphics::DrawTexture(KeltoEngine.InternalDrawTextureArguments&)",
                            &DrawTextureCall);
    Aotrun::AddInternalCall("KeltoEngine.Application::Quit()", &QuitCall);
    Aotrun::AddInternalCall("KeltoEngine.Application::OpenURL(System.String)", &OpenURLCall);
    Aotrun::AddInternalCall("KeltoEngine.Screen::get_resolutions()", &ResolutionsCall);
    s_Buttons.clear();
    s_Toggles.clear();
    s_Styles.clear();
    s_Textures.clear();
    s_Addresses.clear();
    s_Resolutions.clear();
    s_Clicked.clear();
    s_Centres.clear();
    s_Quits = 0;
    // A touched text field keeps the hot control after its touch; the GUI
    // state outlives a test.
    KeltoEngine::GUIUtility::set_hotControl(0);
    KeltoEngine::GUIUtility::set_keyboardControl(0);
    // The engine here runs without tag registries: the menu's tag made for
    // the test.
    m_OwnTags = StringToTag("Untagged") == -1;
    // Only registries made here are destroyed in TearDown, and that after the base TearDown, so
    // the tags outlast whatever it takes down.
    if (m_OwnTags)
    {
        CreateTagAndLayerRegistries();
        RegisterTag(0, "Untagged");
    }
    RegisterTag(kHostTagNumber, Game::SessionHost::kHostTag);
}

void DeveloperMenusTest::TearDown()
{
    if (HasFailure())
        std::printf("%s\n", Log().Text().c_str());
    StateSceneTest::TearDown();
    if (m_OwnTags)
        DestroyTagAndLayerRegistries();
}

// The exchange leaves the list empty, so calling a Take function first drops earlier draws and the
// next call returns only what came between.
std::vector<DrawnControl> DeveloperMenusTest::TakeButtons() { return std::exchange(s_Buttons, {}); }
std::vector<DrawnControl> DeveloperMenusTest::TakeToggles() { return std::exchange(s_Toggles, {}); }
std::vector<StyleDraw> DeveloperMenusTest::TakeStyleDraws() { return std::exchange(s_Styles, {}); }
std::vector<TextureDraw> DeveloperMenusTest::TakeTextureDraws() { return std::exchange(s_Textures, {}); }

bool DeveloperMenusTest::Click(const std::string& caption, size_t nth)
{
    // A window closed in the last event leaves in the next layout; the
    // second repaint places the controls as the screen then shows them.
    Repaint();
    // Without this a button drawn in both repaints would be listed twice, and nth = 1 would find
    // it again.
    s_Centres.clear();
    Repaint();
    const auto found = s_Centres.find(caption);
    // nth counts from zero; an unknown caption or too few controls gives false and no mouse event
    // is sent.
    if (found == s_Centres.end() || found->second.size() <= nth)
        return false;
    // The name is set for this one event only, so a mouse-up sent straight through MouseEvent
    // clicks no recorded control.
    s_Clicked = caption;
    s_ClickDelivered = false;
    MouseEvent(kGUIMouseUp, found->second[nth]);
    s_Clicked.clear();
    return s_ClickDelivered;
}

void DeveloperMenusTest::Repaint() { GUIEvent(kGUIRepaint); }

void DeveloperMenusTest::MouseEvent(int32_t type, KeltoEngine::Vector2 at)
{
    InputEvent event;
    event.type = type;
    event.mousePosition[0] = at.x;
    event.mousePosition[1] = at.y;
    GetIMGUIManager()->DispatchEvent(event, true);
}

std::vector<LevelLoad> DeveloperMenusTest::Loads()
{
    // LoadsAsked and LoadsAdditive are parallel lists joined by index, so they need equal lengths.
    std::vector<LevelLoad> loads;
    for (size_t i = 0; i < LoadsAsked().size(); ++i)
        loads.push_back({LoadsAsked()[i], LoadsAdditive()[i]});
    return loads;
}
int32_t DeveloperMenusTest::Quits() { return s_Quits; }
const std::vector<std::string>& DeveloperMenusTest::OpenedAddresses() { return s_Addresses; }

void DeveloperMenusTest::SetResolutions(const std::vector<std::pair<int32_t, int32_t>>& sizes) { s_Resolutions = sizes; }

void DeveloperMenusTest::FixedStep() { GetDelayedCallManager()->Update(DelayedCallManager::kRunFixedFrameRate); }

int32_t DeveloperMenusTest::CoroutinesOf(const Ref<KeltoEngine::ScriptBehaviour>& behaviour)
{
    // The global ScriptBehaviour is the native class behind the script object. Its pointer is used
    // unchecked, so the component must still be alive.
    return static_cast<::ScriptBehaviour*>(GetCachedPtrFromScriptingObject(behaviour.Get()))->GetCoroutineCount();
}

void DeveloperMenusTest::TagAsHost(const Ref<KeltoEngine::GameObject>& object)
{
    static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()))->SetTag(kHostTagNumber);
}

} // namespace DeveloperMenusTest
