#pragma once
// The recording client made as device creation makes it (through the
// threading-mode override), in front of a recording null device: with a
// render thread (mode 1) or without one (mode 2).

#include "Runtime/GraphicsDevice/GPUSkinningInfo.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GfxDeviceClient;

// A skinning object that keeps nothing.
class ClientTestSkinning : public GPUSkinningInfo
{
public:
    void UpdateSourceData(const void*, const void*, bool) override {}
    void UpdateSourceBones(int, const Matrix4x4f*) override {}
    void SkinToDestination(bool) override {}
};

// A null buffer that counts the mode changes it is given.
class ClientTestVBO : public RecordingNullVBO
{
public:
    using RecordingNullVBO::RecordingNullVBO;
    void SetStreamMode(int stream, StreamMode mode) override;
    void SetDynamicIndices(bool dynamic) override;
    int modeChanges = 0;
};

// The null device with GPU skinning objects, whose source update copies the
// bytes it is given, and counting buffers.
class ClientTestRealDevice : public RecordingNullGfxDevice
{
public:
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return new ClientTestSkinning(); }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override { delete info; }
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                              bool dirty) override;
    VBO* CreateVBO() override;
    int GetCurrentTargetFormat() const override { return 7; }

    // The reserved operations, one line each in reservedCalls; programs are
    // 1000 + data size, buffers 2000 + their value, read-backs count from 1.
    void SetReservedBufferData(uintptr_t handle, const void* data, int size) override;
    void GetReservedBufferData(uintptr_t handle, void* destination, int size) override;
    uintptr_t CreateReservedProgram(const void* data, int size) override;
    void DestroyReservedProgram(uintptr_t handle) override;
    void CreateReservedBuffers(int count, const int* sizes, uintptr_t* handles) override;
    void DestroyReservedBuffers(int count, const uintptr_t* handles) override;
    void SetReservedProgramParams(int count, const uintptr_t* handles, int a, int b, const void* data, const int* c,
                                  const int* d, const int* e) override;
    void SetReservedProgramResources(uintptr_t handle, int countA, const int* a, int countB, const int* b) override;
    void DispatchReservedProgram(uintptr_t handle, int x, int y, int z) override;

    std::vector<uint8_t> skinSource;
    size_t skinSourceSize = 0;
    std::vector<std::string> reservedCalls;
};

class GfxDeviceClientTestBase
{
protected:
    // mode 1: a client with a render thread; 2: without one.
    void MakeClient(int mode);
    void DestroyClient();
    // Until the worker has performed everything written so far.
    void Sync();

    GfxDeviceClient* m_Client = nullptr;
    ClientTestRealDevice* m_Real = nullptr;
    std::unique_ptr<ScopedGfxDeviceServices> m_Services;
};
