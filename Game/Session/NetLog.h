#pragma once
// Game.NetLog: the network client's diagnostic log, one file for the whole
// game, off until Start. The file ("<folder>/<file name>", appended to,
// created when missing) is UTF-16 little-endian text without a byte-order
// mark. An entry is the local time ("yyyy-MM-dd HH:mm:ss.fff"), " | ", the
// text and, for a line, "\n"; the file is opened for one entry and closed
// right after it. Start writes "\n" first, so a run begins on a new line of
// an existing file, then its start entry without a line end: the next entry
// continues that line.
//
// Failures: a file that cannot be opened or written drops the entry
// silently and the caller goes on; so does a file name that would leave its
// folder (a path separator, "." or ".."). Calls while the log is off write
// nothing.
//
// Thread: any. One lock serialises Start, Open, the writes and Close; Write
// holds it across its open and its line, so lines from two threads never
// mix.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/IO/FileStream.h"

namespace Game
{
using namespace Aotrun;

class NetLog : public System::Object
{
    KELTO_MANAGED_CLASS(NetLog, System::Object)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Ref<System::String>, directory);
        KELTO_FIELD(internal, Ref<System::String>, fileName);
        KELTO_FIELD(internal, Ref<System::IO::FileStream>, stream);
        KELTO_FIELD(internal, bool, isOpen);
        KELTO_FIELD(internal, bool, enabled);
    };
    KELTO_STATICS(StaticFields)

    // Resets isOpen and enabled (the game uses the class-wide operations).
    void ctor();
    KELTO_CTOR(public, (Ref<System::String> folder, Ref<System::String> file));

    KELTO_CONSTANT(public, int32_t, WriteBufferSize, 8192);
    static constexpr const char* kPathSeparator = "/";
    static constexpr const char* kStartText = "Network log started";
    static constexpr const char* kTimeStampFormat = "yyyy-MM-dd HH:mm:ss.fff";
    static constexpr const char* kStampSeparator = " | ";
    static constexpr const char* kLineEnd = "\n";

    KELTO_METHOD(public_static, void, Start, (Ref<System::String> folder, Ref<System::String> file));
    KELTO_METHOD(public_static, void, Open, ());
    KELTO_METHOD(public_static, void, WriteTerminator, ());
    KELTO_METHOD(public_static, void, WriteEntry, (Ref<System::String> text));
    KELTO_METHOD(public_static, void, WriteLine, (Ref<System::String> text));
    KELTO_METHOD(public_static, void, Close, ());
    KELTO_METHOD(public_static, bool, IsOpen, ());
    KELTO_METHOD(public_static, void, SetOpen, (bool open));
    // Open then WriteLine under one hold of the lock: what NetClient::Log and
    // FrameReader::Log do.
    KELTO_METHOD(public_static, void, Write, (Ref<System::String> text));
    // Whether Start has run: callers skip building texts nobody writes.
    KELTO_METHOD(public_static, bool, IsEnabled, ());
    // NetClient::StartLog's rule: Start unless the file is open.
    KELTO_METHOD(public_static, void, StartUnlessOpen, (Ref<System::String> folder, Ref<System::String> file));

private:
    static void WriteText(Ref<System::String> text, bool lineEnd);
};
} // namespace Game
