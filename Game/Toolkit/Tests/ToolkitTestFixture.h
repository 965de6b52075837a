#pragma once
// The toolkit's in-process tests: the engine's rendering, text and scripting
// classes on a recording null device, the engine's and the game's images,
// an input manager, the platform's touch snapshot fed with screen-pixel
// touches, and stand-ins for what the player's platform layer answers: the
// screen size, the platform code and resources by path. Each test's objects
// are destroyed after it and the toolkit's static state starts afresh.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

#include "Runtime/Core/Math/Vector2f.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class InputManager;
class Object;
class Shader;
namespace Kelto
{
class Material;
}

namespace ToolkitTest
{
using namespace Aotrun;

// A program that needs more of the engine (physics, animation) defines
// these: MoreEngineClasses registers their classes before the class table
// is built, MoreEngineSetUp their internal calls and managers once the
// scripting runtime runs. The toolkit's own programs define neither.
void MoreEngineClasses() __attribute__((weak));
void MoreEngineSetUp() __attribute__((weak));

// One touch of a frame, in screen pixels (origin lower left).
struct FingerEvent
{
    int32_t finger;
    int32_t phase; // the platform's: 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    float x, y;
};

class ToolkitTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen the scripts see (Screen.width/height, the GUI's window).
    static void SetScreen(int32_t width, int32_t height);
    // The platform code Application.platform answers (8 unless set).
    static void SetPlatform(int32_t platform);
    // What Application.persistentDataPath answers ("/nonexistent/home" unless set).
    static void SetPersistentDataPath(const std::string& path);
    // What Resources.Load answers for path (null when unset).
    static void SetResource(const std::string& path, Object* object);
    static void SetResource(const std::string& path, const Ref<KeltoEngine::Object>& object);
    // How often Resources.Load asked for path since the test began.
    static int LoadsOf(const std::string& path);

    // The platform events of one frame, then its latch: the frame's touches.
    void TouchFrame(const std::vector<FingerEvent>& events);
    // A frame without touch events (held fingers become stationary).
    void NextFrame();
    InputManager& Input() const { return *m_Input; }

    // A GUI texture drawn by its pixel inset alone, on an active object.
    static Ref<KeltoEngine::GUITexture> MakeTexture(const char* name, KeltoEngine::Rect inset);
    static Ref<KeltoEngine::GUIText> MakeText(const char* name);
    // A material on a text shader with a _Color and a _MainTex property.
    static Kelto::Material* NewTextMaterial(const char* name);
    // A shader parsed from source (no passes needed).
    static ::Shader* NewShader(const char* source);
    // What Shader.Find answers for name (null when unset).
    static void SetShaderForFind(const std::string& name, ::Shader* shader);
    // The wrapper of a native object, as T.
    template<class T>
    static Ref<T> Wrap(Object* object)
    {
        return Ref<T>(static_cast<T*>(WrapperOf(object)));
    }
    static System::Object* WrapperOf(Object* object);

    // "Namespace.Type: message" of what body raised, or "" when it raised
    // nothing.
    template<class Body>
    static std::string Raised(Body body)
    {
        System::Exception* exception = Aotrun::Guard(body);
        return exception ? Aotrun::DescribeException(exception) : std::string();
    }

private:
    std::vector<int32_t> m_Kept;
    InputManager* m_Input = nullptr;
    std::vector<int> m_Fingers = std::vector<int>(8);
    std::vector<int> m_Down;
    std::vector<Vector2f> m_Last = std::vector<Vector2f>(8); // each finger's last location
    double m_Time = 1.0;
};
} // namespace ToolkitTest
