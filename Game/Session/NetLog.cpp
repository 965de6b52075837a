/*
 * Appends time-stamped entries to a text file through a single stream kept, with its path and
 * flags, in the class's static fields. Start stores the path, sets enabled, opens the file and
 * writes the first entry; later entries go through Write, which calls Open and then WriteLine.
 * WriteText closes the stream after its one write, so WriteEntry and WriteLine write nothing
 * unless Open has succeeded since the previous entry. The writes test isOpen, not enabled; only
 * Open looks at enabled.
 */
#include "Game/Session/NetLog.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/DateTime.h"
#include "Platform/Aotrun/System/Text/Encoding.h"

#include <mutex>

namespace Game
{
namespace
{
// The main thread and the receive worker both log; recursive because the
// composite operations (Start, Write) call the single ones.
std::recursive_mutex& LogLock()
{
    // A local static is built on the first call, under the language's own guard, so two threads
    // logging first at once still get the same mutex.
    static std::recursive_mutex s_Lock;
    return s_Lock;
}

// A name that stays in its folder: no separator, not "." or "..".
bool IsPlainFileName(const Ref<System::String>& name)
{
    // The two dot names hold no separator and would pass the loop below, so they are refused here.
    // "net.log" passes; "../net.log" fails in the loop at index 2.
    if (!name || name->Length() == 0 || name == "."_s || name == ".."_s)
        return false;
    for (int32_t i = 0; i < name->Length(); ++i)
    {
        const char16_t unit = name->get_Chars(i);
        if (unit == u'/' || unit == u'\\' || unit == 0)
            return false;
    }
    return true;
}
} // namespace

void NetLog::ctor()
{
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    Statics().isOpen = false;
    Statics().enabled = false;
}

void NetLog::ctor(Ref<System::String> folder, Ref<System::String> file)
{
    // Only stores the path for the next Open; it neither enables the log nor touches an open
    // stream.
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    Statics().directory = folder;
    Statics().fileName = file;
}

void NetLog::Start(Ref<System::String> folder, Ref<System::String> file)
{
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    Statics().enabled = true;
    Statics().directory = folder;
    Statics().fileName = file;
    Open();
    WriteTerminator();
    WriteEntry(System::String::New(kStartText));
}

void NetLog::Open()
{
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    StaticFields& log = Statics();
    if (!log.enabled)
        return;
    // The old stream must go first: it shares the file for reading only, so a second writing
    // handle on the same file would be refused.
    if (log.isOpen)
        Close();
    // Comes after the Close above, so a missing folder or refused name leaves the log closed and
    // the writes that follow return at their isOpen test.
    if (!log.directory || !IsPlainFileName(log.fileName))
        return;
    Ref<System::String> path = log.directory + System::String::New(kPathSeparator) + log.fileName;
    TryCatch<System::Exception>(
        [&] {
            log.stream = New<System::IO::FileStream>(path.Get(), System::IO::FileMode::Append, System::IO::FileAccess::Write,
                                                     System::IO::FileShare::Read);
            // Set only once the constructor has returned, so isOpen is not set here without a
            // stream.
            log.isOpen = true;
        },
        [&](Ref<System::Exception>) {
            log.stream = nullptr;
            log.isOpen = false;
        });
}

void NetLog::WriteTerminator()
{
    // Unlike WriteText, leaves the stream open on success, because Start writes its entry through
    // it next. Only a failed write closes it.
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    if (!Statics().isOpen)
        return;
    Ref<Array<uint8_t>> bytes = System::Text::Encoding::get_Unicode()->GetBytes(System::String::New(kLineEnd).Get());
    TryCatch<System::Exception>([&] { Statics().stream->Write(bytes.Get(), 0, bytes->Length()); },
                                [&](Ref<System::Exception>) { Close(); });
}

void NetLog::WriteText(Ref<System::String> text, bool lineEnd)
{
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    if (!Statics().isOpen)
        return;
    // One write per entry: a reader of the file never sees half of one.
    Ref<System::String> entry = System::DateTime::get_Now().ToString(System::String::New(kTimeStampFormat).Get()) +
                                System::String::New(kStampSeparator) + text;
    // The line end joins the text before encoding, so it travels in the same write. For the text
    // "abc" that is 23 + 3 + 3 + 1 = 30 units, or 60 bytes.
    if (lineEnd)
        entry = entry + System::String::New(kLineEnd);
    Ref<Array<uint8_t>> bytes = System::Text::Encoding::get_Unicode()->GetBytes(entry.Get());
    TryCatch<System::Exception>([&] { Statics().stream->Write(bytes.Get(), 0, bytes->Length()); },
                                [&](Ref<System::Exception>) {});
    Close();
}

void NetLog::WriteEntry(Ref<System::String> text) { WriteText(text, false); }

void NetLog::WriteLine(Ref<System::String> text) { WriteText(text, true); }

void NetLog::Close()
{
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    StaticFields& log = Statics();
    // The fields are cleared before the stream is closed, so even a Close that raises leaves the
    // log marked closed and the next Open starts afresh. With no stream this only resets the flag.
    Ref<System::IO::FileStream> stream = log.stream;
    log.stream = nullptr;
    log.isOpen = false;
    if (stream)
        TryCatch<System::Exception>([&] { stream->Close(); }, [](Ref<System::Exception>) {});
}

bool NetLog::IsOpen()
{
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    return Statics().isOpen;
}

void NetLog::SetOpen(bool open)
{
    // Changes the flag alone; no stream is opened or closed.
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    Statics().isOpen = open;
}

bool NetLog::IsEnabled()
{
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    return Statics().enabled;
}

void NetLog::Write(Ref<System::String> text)
{
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    Open();
    WriteLine(text);
}

void NetLog::StartUnlessOpen(Ref<System::String> folder, Ref<System::String> file)
{
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    if (!IsOpen())
        Start(folder, file);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::NetLog, "Assembly-CSharp", "Game", "NetLog") {}
