#pragma once
// The handles of the reserved program and buffer slots as they travel
// through the command stream: the client answers them at once and the worker
// fills in the real handles when it executes the commands that make them.
// Made and freed only through these functions, on either side (the worker
// frees them when it executes the commands that destroy them).

#include <cstdint>

// The most elements one reserved buffer or program call passes to a device.
constexpr int kClientReservedElementLimit = 16;

// A cell that receives one real handle (the reserved program slots).
uintptr_t* CreateClientHandleCell();
void DestroyClientHandleCell(uintptr_t* cell);

// A record of the reserved buffer slots: the real handle (0 until the worker
// made it) and the value the caller gave for that element.
struct ClientHandleRecord
{
    uintptr_t realHandle = 0;
    int32_t value = 0;
};
ClientHandleRecord* CreateClientHandleRecord(int32_t value);
void DestroyClientHandleRecord(ClientHandleRecord* record);
