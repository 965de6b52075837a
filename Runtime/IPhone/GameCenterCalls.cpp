// The main-thread queue of the leaderboard service, the calls into
// GameCenterPlatform by name, and the pictures handed to scripts.
#include "Runtime/IPhone/GameCenterService.h"
#include "Runtime/IPhone/GameCenter_Local.h"

#include "Runtime/Scripting/Bindings/SocialPlatformBindings.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptingApi/Social/GameCenterPlatform.h"

#include "Platform/Services/GameService.h"

#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

#include <deque>
#include <utility>

namespace
{
// One step of main-thread work. Callbacks to scripts end a delivery pass, while plain work lets
// the pass go on to the next entry.
struct GameCenterQueueEntry
{
    std::function<void()> work;
    // Ends the frame's delivery.
    bool endsOperation = false;
};

// Made once and never destroyed, as is the service: a completion that runs
// while the process exits still finds them.
struct GameCenterQueue
{
    Mutex mutex;
    std::deque<GameCenterQueueEntry> entries;
};

GameCenterQueue& GetGameCenterQueue()
{
    static GameCenterQueue* s_Queue = new GameCenterQueue();
    return *s_Queue;
}

Services::GameService* s_GameCenterBackend = nullptr;
// Tells "nothing chosen yet" from "chosen to be null". After SetGameCenterBackend is given null,
// GameCenterBackend returns null and does not create the default service.
bool s_GameCenterBackendChosen = false;

GameCenterCallObserver s_GameCenterCallObserver = nullptr;

// Width and height in pixels of the placeholder, and also the storage a texture gets before its
// PNG is loaded into it.
constexpr int kPlaceholderImageSize = 76;
constexpr int32_t kImageTextureFormat = 5;

void AppendGameCenterEntry(GameCenterQueueEntry entry)
{
    GameCenterQueue& queue = GetGameCenterQueue();
    Mutex_AutoLock lock(queue.mutex);
    queue.entries.push_back(std::move(entry));
}

// The platform calls below get their class here, so the observer hears of each one before it is
// invoked.
ScriptingClass* GameCenterPlatformClass(const char* method, int32_t argument)
{
    NotifyGameCenterCallObserver(method, argument);
    return KeltoEngine::SocialPlatforms::GameCenter::GameCenterPlatform::GetClass();
}

// The player the service starts with when nothing else was set.
Services::GameServiceConfig DefaultGameServiceConfig()
{
    Services::GameServiceConfig config;
    config.localPlayer.id = "G:0";
    config.localPlayer.alias = "Player";
    // Without a documents path the storage folder keeps the value the config was constructed with.
    const std::string documents = GetPersistentDataPath();
    if (!documents.empty())
        config.storageFolder = AppendPathName(documents, "GameService");
    return config;
}
} // namespace

// On the main thread the work runs before this returns and does not wait behind entries already
// queued. From other threads it is appended and runs in a later ProcessGameCenterCallbacks call.
void PostGameCenterWork(std::function<void()> work)
{
    if (Thread::CurrentThreadIsMainThread())
    {
        work();
        return;
    }
    AppendGameCenterEntry({std::move(work), false});
}

// Queues even on the main thread, unlike PostGameCenterWork. The method name is captured as a
// pointer, so it must outlive the queue entry; string literals do. kGameCenterNoArgument selects
// the call without a parameter and therefore cannot be sent as a real argument.
void QueueGameCenterCallback(const char* method, int32_t argument)
{
    AppendGameCenterEntry({[method, argument] {
                               if (argument == kGameCenterNoArgument)
                                   CallGameCenterPlatform(method);
                               else
                                   CallGameCenterPlatform(method, argument);
                           },
                           true});
}

void ProcessGameCenterCallbacks()
{
    // Held while the managed code runs: a call it makes that queues another
    // one re-enters the lock (the mutex is recursive) and appends.
    GameCenterQueue& queue = GetGameCenterQueue();
    Mutex_AutoLock lock(queue.mutex);
    // Runs entries up to and including the first callback. With work A, callback B and callback C
    // queued, one call runs A and B, and the next runs C.
    while (!queue.entries.empty())
    {
        // Taken off the queue before it runs: managed code may re-enter the queue, and must
        // neither meet this entry again nor destroy it while it is running.
        GameCenterQueueEntry entry = std::move(queue.entries.front());
        queue.entries.pop_front();
        entry.work();
        if (entry.endsOperation)
            break;
    }
}

void SetGameCenterCallObserver(GameCenterCallObserver observer) { s_GameCenterCallObserver = observer; }

// The observer is also told whether the call comes on the main thread, where the managed calls
// belong.
void NotifyGameCenterCallObserver(const char* method, int32_t argument)
{
    if (s_GameCenterCallObserver)
        s_GameCenterCallObserver(method, argument, Thread::CurrentThreadIsMainThread());
}

// Counts plain work as well as callbacks. Other threads may append right after the lock is
// released, so the number is a snapshot.
int GetPendingGameCenterCallCount()
{
    GameCenterQueue& queue = GetGameCenterQueue();
    Mutex_AutoLock lock(queue.mutex);
    return static_cast<int>(queue.entries.size());
}

void CallGameCenterPlatform(const char* method)
{
    ScriptingInvocation invocation(GameCenterPlatformClass(method, kGameCenterNoArgument), method);
    invocation.Invoke();
}

void CallGameCenterPlatform(const char* method, int32_t argument)
{
    ScriptingInvocation invocation(GameCenterPlatformClass(method, argument), method);
    invocation.AddInt(argument);
    invocation.Invoke();
}

// An object has no integer form, so the observer is told there is no argument.
void CallGameCenterPlatform(const char* method, ScriptingObjectPtr object)
{
    ScriptingInvocation invocation(GameCenterPlatformClass(method, kGameCenterNoArgument), method);
    invocation.AddObject(object);
    invocation.Invoke();
}

// Arguments are added in the order of the managed method's parameters, record first and index
// second. The record stays the caller's and must live until the call returns.
void CallGameCenterPlatform(const char* method, void* record, int32_t index)
{
    ScriptingInvocation invocation(GameCenterPlatformClass(method, index), method);
    invocation.AddStruct(record);
    invocation.AddInt(index);
    invocation.Invoke();
}

void CallGameCenterPlatform(const char* method, ScriptingObjectPtr object, int32_t index)
{
    ScriptingInvocation invocation(GameCenterPlatformClass(method, index), method);
    invocation.AddObject(object);
    invocation.AddInt(index);
    invocation.Invoke();
}

ScriptingObjectPtr CreatePlaceholderUserImage()
{
    Texture2D* texture = NewTexture2DFromCode(kAwakePlain, kMemBaseObject);
    texture->InitStorage(kPlaceholderImageSize, kPlaceholderImageSize, kImageTextureFormat, 0, 1, nullptr);
    return GetOrCreateScriptingWrapper(texture);
}

ScriptingObjectPtr TextureFromPng(const std::string& png)
{
    Texture2D* texture = NewTexture2DFromCode(kAwakePlain, kMemBaseObject);
    // Decoding is tried only once the storage exists. The wrapper is returned in either case, so
    // the caller gets a texture object even when no image could be loaded.
    if (texture->InitStorage(kPlaceholderImageSize, kPlaceholderImageSize, kImageTextureFormat, 0, 1, nullptr))
        texture->LoadImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), false, false);
    return GetOrCreateScriptingWrapper(texture);
}

ScriptingObjectPtr ImageFromPhotoResult(const std::string& png, const std::string& error)
{
    // The placeholder stands in when there is an error and no data. If bytes came along with an
    // error, the bytes are used.
    if (!error.empty() && png.empty())
        return CreatePlaceholderUserImage();
    return TextureFromPng(png);
}

// Empty text reaches scripts as a null string, not as an empty one.
ScriptingStringPtr GameCenterText(const std::string& text)
{
    return text.empty() ? nullptr : CreateScriptingString(text);
}

// The first call creates the default service unless a backend was set before. Callers must handle
// null, which is what a backend set to null gives.
Services::GameService* GameCenterBackend()
{
    if (!s_GameCenterBackendChosen)
    {
        s_GameCenterBackendChosen = true;
        s_GameCenterBackend = new Services::GameService(DefaultGameServiceConfig());
    }
    return s_GameCenterBackend;
}

// Looks without creating: before any choice was made it answers null, where GameCenterBackend
// would start the default service.
Services::GameService* GetGameCenterBackend() { return s_GameCenterBackendChosen ? s_GameCenterBackend : nullptr; }

// Takes ownership of the service. The new pointer is in place before the old service is destroyed,
// so code that asks for the backend during that destruction does not get the dying one.
void SetGameCenterBackend(std::unique_ptr<Services::GameService> service)
{
    // Stopped outside the queue's lock: its last completions append to it.
    delete std::exchange(s_GameCenterBackend, service.release());
    s_GameCenterBackendChosen = true;
}

// The three fill functions each set their own part of one local table, which is then installed in
// a single step.
void InstallGameCenterService()
{
    SocialPlatformCalls calls;
    FillGameCenterPlayerCalls(calls);
    FillGameCenterAchievementCalls(calls);
    FillGameCenterLeaderboardCalls(calls);
    SetSocialPlatformCalls(calls);
}

void ResetGameCenterService()
{
    // The service goes first because its last completions may still append to the queue; clearing
    // the queue afterwards drops them. With the choice forgotten, the next GameCenterBackend call
    // creates a default service again.
    delete std::exchange(s_GameCenterBackend, nullptr);
    s_GameCenterBackendChosen = false;
    {
        GameCenterQueue& queue = GetGameCenterQueue();
        Mutex_AutoLock lock(queue.mutex);
        queue.entries.clear();
    }
    ResetGameCenterPlayers();
    ResetGameCenterAchievements();
}
