#include "Runtime/Player/PlayerFirstLevel.h"

#include "Runtime/Player/TimeManager.h"

#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/GlobalManagers.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstdint>
#include <string>
#include <vector>

void PlayerStartFirstLevel()
{
    PersistentManager* manager = GetPersistentManager();
    if (!manager)
        return;
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    std::string levelFile = buildSettings ? buildSettings->GetLevelFileName(0) : std::string();
    if (levelFile.empty())
        levelFile = kGlobalManagersFileName;

    SerializedFile* file = manager->GetSerializedFile(levelFile);
    if (!file)
    {
        ErrorString(FormatString("The first level '%s' could not be loaded.", levelFile.c_str()));
        return;
    }
    std::vector<int32_t> allLocalIDs;
    file->GetAllFileIDs(allLocalIDs);
    std::vector<int32_t> sceneLocalIDs;
    for (int32_t localID : allLocalIDs)
    {
        if (!Object::FindByInstanceID(manager->GetInstanceIDFromPathAndFileID(levelFile, localID)))
            sceneLocalIDs.push_back(localID);
    }
    std::vector<int32_t> instanceIDs;
    manager->LoadFileCompletelyThreaded(levelFile, sceneLocalIDs.data(), instanceIDs,
                                        static_cast<int32_t>(sceneLocalIDs.size()), true, nullptr);
    manager->IntegrateAllThreadedObjects();
    if (!manager->IsMemoryStream(levelFile))
        manager->UnloadStream(levelFile);

    if (TimeManager* time = GetTimeManager())
        time->ResetClocks();
}
