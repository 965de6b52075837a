#pragma once
// Game.NetClient: the game's client for one server channel. This file holds
// what the frame format and the network log ask of it: packing a frame
// header and the log operations. The connection, send and receive sides
// come with their own change.
//
// Thread: PackHeader any; the log operations any (NetLog serialises them).

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class NetClient : public System::Object
{
    KELTO_MANAGED_CLASS(NetClient, System::Object)

    // A new array of 8 bytes: the words of a FrameHeader given as its 64-bit
    // value (FrameHeader::ToUInt64), little-endian at offsets 0, 2, 4 and 6.
    KELTO_METHOD(public, Ref<Array<uint8_t>>, PackHeader, (uint64_t header));
    // One line in the network log (nothing while the log is off).
    KELTO_METHOD(public, void, Log, (Ref<System::String> text));
    // Starts the network log in folder unless its file is open.
    KELTO_METHOD(public, void, StartLog, (Ref<System::String> folder, Ref<System::String> fileName));
    // Closes the log's file when it is open.
    KELTO_METHOD(public, void, StopLog, ());
};
} // namespace Game
