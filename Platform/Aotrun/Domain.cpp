// Start-up, the root domain, images and the settings the engine hands over.
#include "Platform/Aotrun/Aotrun.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/Runtime.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// Starts the runtime, holds its one root domain and keeps the settings handed over by the host.
// Images added before aotrun_init wait in the shared settings and are registered by it in the
// order they were added; later ones are registered at once by aotrun_add_image. The settings mutex
// guards both the waiting list and the moment the initialized flag turns on. The domain is created
// on first request, so aotrun_domain_get also works before aotrun_init.
struct RtDomain
{
    std::string name;
};

namespace
{
struct RuntimeSettings
{
    std::mutex mutex;
    std::vector<std::string> arguments;
    std::string configDirectory;
    std::string dataDirectory;
    int unhandledExceptionPolicy = 0;
    // Name and callback of each image added before start-up; emptied by aotrun_init and not filled
    // again afterwards.
    std::vector<std::pair<std::string, AotrunImageRegistration>> pendingImages;
};

RuntimeSettings& Settings()
{
    // Allocated once and never deleted, so the mutex and strings remain usable while other static
    // objects are being destroyed at exit.
    static RuntimeSettings* s_Settings = new RuntimeSettings;
    return *s_Settings;
}

std::atomic<RtDomain*> s_Domain{nullptr};
std::atomic<bool> s_Initialized{false};
} // namespace

RtDomain* aotrun_init(const char* rootDomainName)
{
    // A repeated call returns the running domain and ignores the name passed to it.
    if (RtDomain* existing = s_Domain.load(std::memory_order_acquire); existing && s_Initialized.load())
        return existing;
    Aotrun::EnsureCollector();
    Aotrun::SetMainThread();
    aotrun_thread_attach(nullptr);
    Aotrun::RegisterCorlib();
    RtDomain* domain = aotrun_domain_get();
    if (rootDomainName)
        domain->name = rootDomainName;
    std::vector<std::pair<std::string, AotrunImageRegistration>> images;
    {
        RuntimeSettings& settings = Settings();
        std::lock_guard<std::mutex> lock(settings.mutex);
        images.swap(settings.pendingImages);
        // The flag is set under the same lock as the swap. A concurrent aotrun_add_image therefore
        // either gets into the list before it is taken or sees the flag and registers the image
        // itself; none is left waiting.
        s_Initialized.store(true, std::memory_order_release);
    }
    // The callbacks run after the lock is released, because one that called aotrun_add_image would
    // otherwise block on the mutex its own thread holds.
    for (const auto& [name, registerClasses] : images)
    {
        Aotrun::FindOrAddImage(name.c_str());
        if (registerClasses)
            registerClasses();
    }
    return domain;
}

bool aotrun_is_initialized()
{
    return s_Initialized.load(std::memory_order_acquire);
}

void aotrun_add_image(const char* name, AotrunImageRegistration registerClasses)
{
    if (name == nullptr)
        return;
    {
        RuntimeSettings& settings = Settings();
        std::lock_guard<std::mutex> lock(settings.mutex);
        if (!s_Initialized.load(std::memory_order_acquire))
        {
            settings.pendingImages.emplace_back(name, registerClasses);
            return;
        }
    }
    // Reached only after start-up, again with the lock released. A null callback still creates the
    // image, just without running any registration.
    Aotrun::FindOrAddImage(name);
    if (registerClasses)
        registerClasses();
}

void aotrun_set_unhandled_exception_policy(int policy)
{
    RuntimeSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    settings.unhandledExceptionPolicy = policy;
}

int aotrun_get_unhandled_exception_policy()
{
    RuntimeSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    return settings.unhandledExceptionPolicy;
}

void aotrun_set_commandline_arguments(int count, const char* const* arguments)
{
    RuntimeSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    settings.arguments.clear();
    // A null array leaves the list empty, while a null entry becomes an empty string so that later
    // arguments keep their index.
    for (int i = 0; i < count && arguments; ++i)
        settings.arguments.emplace_back(arguments[i] ? arguments[i] : "");
}

int aotrun_get_commandline_argument_count()
{
    RuntimeSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    return static_cast<int>(settings.arguments.size());
}

const char* aotrun_get_commandline_argument(int index)
{
    RuntimeSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    if (index < 0 || static_cast<size_t>(index) >= settings.arguments.size())
        return nullptr;
    // The pointer belongs to the stored string and is valid until aotrun_set_commandline_arguments
    // next replaces the list.
    return settings.arguments[static_cast<size_t>(index)].c_str();
}

void aotrun_set_config_dir(const char* directory)
{
    RuntimeSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    settings.configDirectory = directory ? directory : "";
}

void aotrun_set_data_dir(const char* directory)
{
    RuntimeSettings& settings = Settings();
    std::lock_guard<std::mutex> lock(settings.mutex);
    settings.dataDirectory = directory ? directory : "";
}

const char* aotrun_get_config_dir()
{
    return Settings().configDirectory.c_str();
}

const char* aotrun_get_data_dir()
{
    return Settings().dataDirectory.c_str();
}

RtDomain* aotrun_domain_get()
{
    if (RtDomain* domain = s_Domain.load(std::memory_order_acquire))
        return domain;
    static std::mutex s_DomainMutex;
    std::lock_guard<std::mutex> lock(s_DomainMutex);
    // Checked again under the lock, since another thread may have created the domain between the
    // first load and here.
    if (RtDomain* domain = s_Domain.load(std::memory_order_acquire))
        return domain;
    auto domain = new RtDomain{"Aotrun Root Domain"};
    s_Domain.store(domain, std::memory_order_release);
    return domain;
}

const char* aotrun_domain_get_name(RtDomain* domain)
{
    return domain ? domain->name.c_str() : nullptr;
}

RtAssembly* aotrun_domain_assembly_open(RtDomain*, const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::string wanted = name;
    // "Game.dll" is looked up as "Game". The match is case-sensitive, and a name that is only
    // ".dll" is left as it is.
    if (wanted.size() > 4 && wanted.compare(wanted.size() - 4, 4, ".dll") == 0)
        wanted.resize(wanted.size() - 4);
    // Only images already in the class table are searched, with the registry locked during the
    // walk; nothing is loaded here.
    Aotrun::RegistryLock lock;
    for (RtImage* image : Aotrun::GetClassTable().images)
        if (image->name == wanted)
            return image->assembly;
    return nullptr;
}

RtImage* aotrun_assembly_get_image(RtAssembly* assembly)
{
    return assembly ? assembly->image : nullptr;
}

RtImage* aotrun_get_corlib()
{
    Aotrun::RegisterCorlib();
    return Aotrun::CorlibImage();
}

const char* aotrun_image_get_name(RtImage* image)
{
    return image ? image->name.c_str() : nullptr;
}

const char* aotrun_image_get_filename(RtImage* image)
{
    return image ? image->fileName.c_str() : nullptr;
}
