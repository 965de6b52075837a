#pragma once
// The process-wide counters behind GfxDevice::CreateTextureID and
// CreateRenderBufferID. Atomic with a full barrier; any thread. IDs are never
// handed out twice.

#include <cstdint>

// The first texture ID is 11 (the values up to 10 are never produced).
uint32_t AllocateTextureID();
// The first render-buffer ID is 1.
uint32_t AllocateRenderBufferID();

// Puts both counters back to their start, so that a test can see the first
// IDs of a process. Only while no device and no other thread hands out IDs.
void ResetGfxDeviceIDCountersForTests();
