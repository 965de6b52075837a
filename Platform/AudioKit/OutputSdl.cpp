// SDL2 audio: the device's callback thread is the mixing thread. Driver 0
// is the system's default device, then SDL's devices in its order. When no
// device can be opened (a machine without sound) the kit runs on SDL's
// dummy driver, in real time all the same. Device arrivals and removals,
// seen through an event watch, reach the system callback from update.
#include "Platform/AudioKit/Mixer_Local.h"

#include "Platform/ShellKit/SdlLibrary.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace AudioKit
{
namespace
{
using ShellKit::LoadSdl;
using ShellKit::Sdl;

class SdlOutput final : public Output
{
public:
    explicit SdlOutput(SystemImpl* system) : m_System(system) {}

    ~SdlOutput() override
    {
        Stop();
        if (m_Watching)
            Sdl().SDL_DelEventWatch(&SdlOutput::Watch, this);
        if (m_Initialised)
            Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (m_Events)
            Sdl().SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    int CountDrivers() override
    {
        if (!Initialise())
            return 0;
        const int devices = Sdl().SDL_GetNumAudioDevices(0);
        return 1 + (devices > 0 ? devices : 0);
    }

    void GetDriverName(int id, char* name, int length) override
    {
        const char* text = id == 0 || !LoadSdl() ? "Default device" : Sdl().SDL_GetAudioDeviceName(id - 1, 0);
        std::strncpy(name, text ? text : "", size_t(length) - 1);
        name[length - 1] = 0;
    }

    void GetDriverCaps(int id, unsigned* caps, int* rate, SpeakerMode* mode) override
    {
        Output::GetDriverCaps(id, caps, rate, mode);
        if (!LoadSdl())
            return;
        SDL_AudioSpec format{};
        char* defaultName = nullptr;
        const int found = id == 0 ? Sdl().SDL_GetDefaultAudioInfo(&defaultName, &format, 0)
                                  : Sdl().SDL_GetAudioDeviceSpec(id - 1, 0, &format);
        Sdl().SDL_free(defaultName);
        if (found != 0)
            return;
        if (format.freq > 0)
            *rate = format.freq;
        switch (format.channels)
        {
        case 1: *mode = SpeakerMode::Mono; break;
        case 4: *mode = SpeakerMode::Quad; break;
        case 6: *mode = SpeakerMode::FivePointOne; break;
        case 8: *mode = SpeakerMode::SevenPointOne; break;
        default: break;
        }
        if (format.channels > 2)
            *caps |= kCapsMultichannel;
    }

    bool IsNonRealtime() const override { return false; }

    Result Start(int driver) override
    {
        if (m_Device)
            return Result::Ok;
        if (!Initialise())
            return Result::Output;
        const char* name = driver > 0 ? Sdl().SDL_GetAudioDeviceName(driver - 1, 0) : nullptr;
        if (!Open(name) && !m_Dummy)
        {
            // No device to be had: the dummy driver keeps the mixer running.
            Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
            Sdl().SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
            m_Dummy = Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            m_Initialised = m_Dummy;
            Sdl().SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            if (m_Dummy)
                Open(nullptr);
        }
        if (!m_Device)
            return Result::Output;
        Sdl().SDL_PauseAudioDevice(m_Device, 0);
        return Result::Ok;
    }

    void Stop() override
    {
        // Waits for a callback in progress: never called with the kit's lock held.
        if (m_Device)
            Sdl().SDL_CloseAudioDevice(m_Device);
        m_Device = 0;
    }

    bool TakeDeviceListChanged() override { return m_Changed.exchange(false); }

private:
    bool Initialise()
    {
        if (m_Initialised)
            return true;
        // SDL2 is loaded now, the first time sound is wanted; without it the
        // run goes on silent, saying so once.
        std::string error;
        if (!LoadSdl(&error))
        {
            static std::once_flag s_Said;
            std::call_once(s_Said, [&error] { std::fprintf(stderr, "no sound output: %s\n", error.c_str()); });
            return false;
        }
        // The events part is held on its own: restarting audio on the dummy
        // driver must not take the event watch with it.
        if (!m_Events)
        {
            m_Events = Sdl().SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
            if (m_Events)
            {
                Sdl().SDL_AddEventWatch(&SdlOutput::Watch, this);
                m_Watching = true;
            }
        }
        if (Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            Sdl().SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
            m_Dummy = Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            Sdl().SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            if (!m_Dummy)
                return false;
        }
        m_Initialised = true;
        return true;
    }

    bool Open(const char* name)
    {
        SDL_AudioSpec want{};
        want.freq = kMixRate;
        want.format = AUDIO_F32SYS;
        want.channels = kMixChannels;
        want.samples = Uint16(m_System->blockLength);
        want.callback = &SdlOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        m_Device = Sdl().SDL_OpenAudioDevice(name, 0, &want, &have, 0);
        return m_Device != 0;
    }

    static void SDLCALL Callback(void* self, Uint8* stream, int length)
    {
        static_cast<SdlOutput*>(self)->m_System->MixFrames(reinterpret_cast<float*>(stream),
                                                           unsigned(length) / (sizeof(float) * kMixChannels));
    }

    static int SDLCALL Watch(void* self, SDL_Event* event)
    {
        if ((event->type == SDL_AUDIODEVICEADDED || event->type == SDL_AUDIODEVICEREMOVED) && !event->adevice.iscapture)
            static_cast<SdlOutput*>(self)->m_Changed.store(true);
        return 1;
    }

    SystemImpl* m_System;
    SDL_AudioDeviceID m_Device = 0;
    bool m_Initialised = false;
    bool m_Events = false;
    bool m_Watching = false;
    bool m_Dummy = false;
    std::atomic<bool> m_Changed{false};
};
} // namespace

Output* CreateSdlOutput(SystemImpl* system) { return KitNew<SdlOutput>(kMemoryNormal, system); }
} // namespace AudioKit
