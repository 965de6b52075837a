#include "ScriptingApi/Rendering/Tests/ScriptFrameStartup.h"

#include "ScriptingApi/Rendering/Tests/RenderingTestStartup.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"

#include <mutex>

void StartScriptFrameEngine()
{
    static std::once_flag s_Started;
    std::call_once(s_Started, [] {
        RegisterGlslProgramFactoryGLES();
        StartRenderingApiEngine();
        aotrun_add_image("Assembly-CSharp", [] {
            RegisterFrameScriptClasses();
            RegisterSkinnedFrameScriptClasses();
        });
        StartRenderingApiScripting({"KeltoEngine.dll", "Assembly-CSharp.dll"});
    });
}

void ScriptFrameFixture::TearDown()
{
    DestroyObjectsNotIn(m_Kept);
    GlesDeviceTest::TearDown();
}

void ScriptFrameFixture::KeepWhatExists()
{
    m_Kept = LiveInstanceIDs();
}
