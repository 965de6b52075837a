// The outputs without a device: no sound (mixed in real time on the kit's
// own thread), a WAV file or nothing mixed by update on the player's clock
// (so a run on a virtual clock always mixes, and writes, the same) and
// memory (mixed by the caller on its own thread).
#include "Platform/AudioKit/Mixer_Local.h"

#include "Runtime/Core/Time/MonotonicClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace AudioKit
{
namespace
{
// Drives the mixer where no device callback asks for blocks; the classes differ in who calls the
// system's mixing, and when. The no-sound and WAV outputs mix whole blocks into a buffer sized in
// Start, so the system's blockLength must not change while they run. The memory output has no
// buffer and passes any frame count on to MixFrames. Start and Stop bracket a run and may be
// repeated: a second call in a row does nothing.
void CopyName(const char* text, char* name, int length)
{
    std::strncpy(name, text, size_t(length) - 1);
    name[length - 1] = 0;
}

class NoSoundOutput final : public Output
{
public:
    explicit NoSoundOutput(SystemImpl* system) : m_System(system) {}
    // The thread uses m_System and m_Block until Stop has joined it, so this must come before the
    // members go.
    ~NoSoundOutput() override { Stop(); }
    int CountDrivers() override { return 1; }
    void GetDriverName(int, char* name, int length) override { CopyName("No sound", name, length); }
    bool IsNonRealtime() const override { return false; }

    Result Start(int) override
    {
        if (m_Running)
            return Result::Ok;
        if (!m_Block.Resize(2 * size_t(m_System->blockLength)))
            return Result::Memory;
        // Set before the thread runs, so a restart after Stop doesn't quit at once.
        m_Quit = false;
        m_Thread.SetName("AudioKitMixer");
        m_Thread.Run(&NoSoundOutput::Entry, this);
        m_Running = true;
        return Result::Ok;
    }

    void Stop() override
    {
        if (!m_Running)
            return;
        {
            // Setting the flag under the mutex means the loop can't miss it between testing m_Quit
            // and going to sleep.
            std::lock_guard<std::mutex> guard(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        m_Thread.WaitForExit();
        m_Running = false;
    }

private:
    static void* Entry(void* self)
    {
        static_cast<NoSoundOutput*>(self)->Loop();
        return nullptr;
    }

    void Loop()
    {
        using Clock = std::chrono::steady_clock;
        // At 1024 frames a block lasts about 23.2 ms.
        const auto block = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(m_System->blockLength) / kMixRate));
        auto next = Clock::now();
        std::unique_lock<std::mutex> guard(m_Mutex);
        while (!m_Quit)
        {
            // Mixing runs without the mutex, so Stop can set m_Quit meanwhile; it then waits for
            // this block to finish.
            guard.unlock();
            m_System->MixBlock(m_Block.Data());
            guard.lock();
            // The deadline advances by a block's length instead of restarting from now, so mixing
            // time and late wake-ups don't add up to drift. A thread 100 ms late doesn't sleep
            // until it has caught up; beyond 200 ms the lost time is skipped.
            next += block;
            // A machine that fell far behind catches up at once, not in a burst.
            if (Clock::now() - next > std::chrono::milliseconds(200))
                next = Clock::now();
            m_Wake.wait_until(guard, next, [&] { return m_Quit; });
        }
    }

    SystemImpl* m_System;
    Thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Quit = false;
    bool m_Running = false;
    KitBuffer<kMemoryDspBuffer> m_Block;
};

void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
// Writes the low byte first whatever the host's order, as WAV needs: 352800 (0x56220) becomes 20
// 62 05 00.
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

class WavOutput final : public Output
{
public:
    // No path: the mix is dropped (a headless run's clock without a file).
    WavOutput(SystemImpl* system, const char* path) : m_System(system)
    {
        // Copies at most 4088 characters; the zeroed rest of m_Path ends the string, and the
        // suffix still fits in m_Temporary.
        std::strncpy(m_Path, path ? path : "", sizeof(m_Path) - 8);
        std::snprintf(m_Temporary, sizeof(m_Temporary), "%s.tmp", m_Path);
    }
    ~WavOutput() override { Stop(); }
    int CountDrivers() override { return 1; }
    void GetDriverName(int, char* name, int length) override { CopyName(m_Path[0] ? m_Path : "No sound", name, length); }
    bool IsNonRealtime() const override { return true; }

    Result Start(int) override
    {
        if (m_Running)
            return Result::Ok;
        if (!m_Block.Resize(2 * size_t(m_System->blockLength)))
            return Result::Memory;
        m_Frames = 0;
        // Time is counted from here, so what passed before Start is not mixed.
        m_Origin = GetTimeSinceStartup();
        if (!m_Path[0])
        {
            m_Running = true;
            return Result::Ok;
        }
        m_File = std::fopen(m_Temporary, "wb");
        if (!m_File)
            return Result::OutputFile;
        m_Failed = false;
        // Holds the header's place with zeros; the sizes are known only in Stop, which overwrites
        // it.
        uint8_t header[44] = {};
        Write(header, sizeof(header));
        m_Running = !m_Failed;
        if (m_Failed)
        {
            std::fclose(m_File);
            m_File = nullptr;
            std::remove(m_Temporary);
        }
        return m_Failed ? Result::OutputFile : Result::Ok;
    }

    // Mixes whole blocks up to the player's clock.
    void Update() override
    {
        if (!m_Running)
            return;
        const double elapsed = GetTimeSinceStartup() - m_Origin;
        const uint64_t target = elapsed > 0 ? uint64_t(std::floor(elapsed * kMixRate)) : 0;
        const unsigned block = m_System->blockLength;
        // At 0.1 s the target is 4410 frames: with blocks of 1024 four are mixed, and the
        // remaining 314 frames wait for a later update. A long gap between updates is made up in
        // full here.
        while (m_Frames + block <= target)
        {
            m_System->MixBlock(m_Block.Data());
            if (m_File)
                Write(m_Block.Data(), sizeof(float) * 2 * block);
            m_Frames += block;
        }
    }

    void Stop() override
    {
        m_Running = false;
        // Covers a run without a path, a failed Start and a repeated Stop.
        if (!m_File)
            return;
        // IEEE float stereo at the mix rate.
        uint8_t header[44];
        const uint64_t bytes = m_Frames * 8;
        // A frame takes 8 bytes. The cap keeps 36 + data within the header's 32-bit size fields;
        // it is reached after about 3 hours 22 minutes.
        const uint32_t data = bytes > 0xFFFFFFF0u - 36 ? 0xFFFFFFF0u - 36 : uint32_t(bytes);
        std::memcpy(header, "RIFF", 4);
        Put32(header + 4, 36 + data);
        std::memcpy(header + 8, "WAVEfmt ", 8);
        // The format chunk is 16 bytes: tag 3 for float, 2 channels, 44100 frames and 352800 bytes
        // a second, 8 bytes a frame, 32 bits a sample.
        Put32(header + 16, 16);
        Put16(header + 20, 3);
        Put16(header + 22, 2);
        Put32(header + 24, kMixRate);
        Put32(header + 28, kMixRate * 8);
        Put16(header + 32, 8);
        Put16(header + 34, 32);
        std::memcpy(header + 36, "data", 4);
        Put32(header + 40, data);
        if (std::fseek(m_File, 0, SEEK_SET) != 0)
            m_Failed = true;
        Write(header, sizeof(header));
        // Buffered data may reach the disk only now, so a failed close counts as a failed write.
        if (std::fclose(m_File) != 0)
            m_Failed = true;
        m_File = nullptr;
        // Written whole or not at all.
        if (m_Failed || std::rename(m_Temporary, m_Path) != 0)
            std::remove(m_Temporary);
    }

private:
    void Write(const void* data, size_t size)
    {
        // Failure is remembered, not returned: mixing carries on, and Stop then discards the file.
        if (std::fwrite(data, 1, size, m_File) != size)
            m_Failed = true;
    }

    SystemImpl* m_System;
    char m_Path[4096] = {};
    char m_Temporary[4104] = {};
    FILE* m_File = nullptr;
    bool m_Running = false;
    bool m_Failed = false;
    uint64_t m_Frames = 0;
    double m_Origin = 0;
    KitBuffer<kMemoryDspBuffer> m_Block;
};

// Has no thread or clock: time advances only by the frames asked of MixToMemory, so Start and Stop
// have nothing to do.
class MemoryOutput final : public Output
{
public:
    explicit MemoryOutput(SystemImpl* system) : m_System(system) {}
    int CountDrivers() override { return 1; }
    void GetDriverName(int, char* name, int length) override { CopyName("Memory", name, length); }
    bool IsNonRealtime() const override { return true; }
    Result Start(int) override { return Result::Ok; }
    void Stop() override {}
    Result MixToMemory(float* buffer, unsigned frames) override
    {
        m_System->MixFrames(buffer, frames);
        return Result::Ok;
    }

private:
    SystemImpl* m_System;
};
} // namespace

Output* CreateNoSoundOutput(SystemImpl* system) { return KitNew<NoSoundOutput>(kMemoryNormal, system); }
Output* CreateWavOutput(SystemImpl* system, const char* path) { return KitNew<WavOutput>(kMemoryNormal, system, path); }
Output* CreateMemoryOutput(SystemImpl* system) { return KitNew<MemoryOutput>(kMemoryNormal, system); }
void DestroyOutput(Output* output) { KitDelete(output, kMemoryNormal); }
} // namespace AudioKit
