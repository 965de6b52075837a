#pragma once
// A private memory manager for tests, initialised on the calling (main)
// thread, so tests do not depend on the process-wide manager's state.

#include "Runtime/Core/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <memory>

class PrivateManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = std::make_unique<MemoryManager>();
        m_Manager->ThreadInitialize(0);
    }
    void TearDown() override
    {
        m_Manager->ThreadCleanup();
        m_Manager.reset();
    }
    MemoryManager& Manager() { return *m_Manager; }
    void* Alloc(size_t size, MemLabel label, size_t align = 16)
    {
        return m_Manager->Allocate(size, align, label, 0, "test", 1);
    }

    std::unique_ptr<MemoryManager> m_Manager;
};
