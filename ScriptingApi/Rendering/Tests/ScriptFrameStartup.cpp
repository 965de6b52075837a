#include "ScriptingApi/Rendering/Tests/ScriptFrameStartup.h"

#include "ScriptingApi/Rendering/Tests/RenderingTestStartup.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"

#include <algorithm>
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
    std::vector<int32_t> made;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) {
        if (std::find(m_Kept.begin(), m_Kept.end(), instanceID) == m_Kept.end())
            made.push_back(instanceID);
    });
    for (int32_t instanceID : made)
        if (Object* object = Object::FindByInstanceID(instanceID); object && object->GetClassID() == ClassID::GameObject)
            Kelto::DestroyObjectChecked(object, false);
    for (int32_t instanceID : made)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
    GlesDeviceTest::TearDown();
}

void ScriptFrameFixture::KeepWhatExists()
{
    m_Kept.clear();
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { m_Kept.push_back(instanceID); });
}
