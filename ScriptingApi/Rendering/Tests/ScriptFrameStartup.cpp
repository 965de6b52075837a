/*
 * Prepares script frame tests: it derives a tinted shader from the sample's sources, starts the
 * engine with physics and test scripts, and gives the fixture its clean-up. StartScriptFrame needs
 * a device first, then runs the once-only engine start, and last records which objects exist.
 * TearDown destroys whatever appeared after that record.
 */
#include "ScriptingApi/Rendering/Tests/ScriptFrameStartup.h"

#include "ScriptingApi/Rendering/Tests/RenderingTestStartup.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Physics/PhysicsClassList.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Scripting/PhysicsBindings/PhysicsBindings.h"

#include "Tools/ShaderWrap/GlslWrap.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace
{
std::string ReadContent(const std::string& name)
{
    // A file that cannot be opened yields an empty string; the failure then shows in Replaced,
    // whose search text is not found.
    std::ifstream in(std::string(KELTO_CONTENT_FOLDER) + "/Shaders/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Changes the first match only. If the text is missing, the test is marked as failed with the
// search text shown, and the input comes back unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The sample's vertex-lit textured program with a colour factor.
std::string TintedShaderText(const std::string& folder)
{
    // The stream is a temporary, closed at the end of the statement, so the stage is fully on disk
    // before ExpandGlslDirectives reads the folder.
    std::ofstream(folder + "/Tinted.es300.glsl")
        << Replaced(Replaced(ReadContent("VertexLitTextured.es300.glsl"), "uniform sampler2D _MainTex;",
                             "uniform sampler2D _MainTex;\nuniform lowp vec4 _Color;"),
                    "* xlv_COLOR, 1.0)", "* _Color.rgb * xlv_COLOR, 1.0)");
    std::ofstream(folder + "/Tinted.es100.glsl")
        << Replaced(Replaced(ReadContent("VertexLitTextured.es100.glsl"), "uniform sampler2D _MainTex;",
                             "uniform sampler2D _MainTex;\nuniform lowp vec4 _Color;"),
                    "* xlv_COLOR, 1.0)", "* _Color.rgb * xlv_COLOR, 1.0)");
    // The directive must name "Tinted" to match the two files written above. The new property
    // defaults to white, which leaves the sample's colours as they were.
    const std::string shader = Replaced(
        Replaced(Replaced(ReadContent("VertexLitTextured.shader"), "#glsl \"VertexLitTextured\"", "#glsl \"Tinted\""),
                 "Sample/VertexLit Textured", "Test/Tinted"),
        "_MainTex (\"Base (RGB)\", 2D) = \"white\" {}",
        "_MainTex (\"Base (RGB)\", 2D) = \"white\" {}\n    _Color (\"Tint\", Color) = (1, 1, 1, 1)");
    std::string expanded, error;
    EXPECT_TRUE(ExpandGlslDirectives(shader, folder, expanded, error)) << error;
    return expanded;
}
} // namespace

Shader* NewTintedShader()
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folderTemplate[] = "/tmp/kelto-frame-XXXXXX";
    EXPECT_TRUE(mkdtemp(folderTemplate));
    Shader* shader = KELTO_NEW(Shader, kMemBaseObject)(kMemShader, kRegisterNow);
    Object::AssignRuntimeInstanceID(shader);
    shader->ResetToDefaults();
    shader->SetScriptText(TintedShaderText(folderTemplate));
    DeleteFileOrDirectory(folderTemplate);
    return shader;
}

void StartScriptFrameEngine()
{
    static std::once_flag s_Started;
    std::call_once(s_Started, [] {
        RegisterGlslProgramFactoryGLES();
        StartRenderingApiEngine(&RegisterPhysicsClasses);
        // The image has to be added before the scripting start below, which loads
        // "Assembly-CSharp.dll" by name.
        aotrun_add_image("Assembly-CSharp", [] {
            RegisterFrameScriptClasses();
            RegisterSkinnedFrameScriptClasses();
            RegisterPhysicsFrameScriptClasses();
        });
        StartRenderingApiScripting({"KeltoEngine.dll", "Assembly-CSharp.dll"});
        RegisterPhysicsInternalCalls();
        CreateManagerInSlot<InputManager>(ManagerContext::kInputManager)->AwakeAfterLoad(kAwakePlain);
        CreateManagerInSlot<PhysicsManager>(ManagerContext::kPhysicsManager)->AwakeAfterLoad(kAwakePlain);
    });
}

bool ScriptFrameFixture::StartScriptFrame()
{
    if (!StartDevice(3))
        return false;
    StartScriptFrameEngine();
    GetRenderManager().SetWindowRect(Rectf(0, 0, kDisplaySize, kDisplaySize));
    // Taken after the engine start, so the managers made there are on the kept list and outlive
    // each test.
    KeepWhatExists();
    return true;
}

void ScriptFrameFixture::TearDown()
{
    DestroyObjectsNotIn(m_Kept);
    GlesDeviceTest::TearDown();
}

// Replaces the earlier list, so a second call also keeps everything made up to that moment.
void ScriptFrameFixture::KeepWhatExists()
{
    m_Kept = LiveInstanceIDs();
}
