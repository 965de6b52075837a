/*
 * Moves one whole file to and from a byte array, while two static helpers turn text into bytes and
 * back. A save goes from ToBytes to Write, a load from Read to ToText. The object keeps only the
 * path: Read and Write each open their own stream and close it through TryFinally before they
 * return or raise.
 */
#include "Game/SceneUtilities/Behaviours/ValueFileIO.h"

#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/IO/Directory.h"
#include "Platform/Aotrun/System/IO/File.h"
#include "Platform/Aotrun/System/IO/FileStream.h"
#include "Platform/Aotrun/System/IO/IOException.h"
#include "Platform/Aotrun/System/Text/Encoding.h"

#include <string>

namespace Game
{
using System::String;
using namespace System::IO;

void ValueFileIO::ctor(Ref<String> filePath) { path = filePath; }

void ValueFileIO::EnsureDirectory(Ref<String> folder)
{
    if (!Directory::Exists(folder))
        Directory::CreateDirectory(folder);
}

bool ValueFileIO::Exists() { return File::Exists(path); }

Ref<Array<uint8_t>> ValueFileIO::Read(int32_t limit)
{
    if (!File::Exists(path))
    {
        KeltoEngine::Debug::Log(String::New(MissingFilePrefix) + path + String::New(MissingFileSuffix));
        return nullptr;
    }
    // Opened outside TryFinally, so a failed open leaves nothing to close.
    Ref<FileStream> stream = New<FileStream>(path.Get(), FileMode::Open, FileAccess::Read, FileShare::Read);
    Ref<Array<uint8_t>> buffer;
    TryFinally(
        [&] {
            const int64_t length = stream->get_Length();
            // Tested on the 64-bit length before it is cast to int32_t, so the cast cannot
            // overflow. A file of exactly limit bytes still loads.
            if (length > limit)
                Raise<IOException>(("The value file " + path->ToUtf8() + " holds " + std::to_string(length) +
                                    " bytes, more than the " + std::to_string(limit) + " a load reads")
                                       .c_str());
            buffer = Array<uint8_t>::New(int32_t(length));
            int32_t filled = 0;
            while (filled < buffer->get_Length())
            {
                // A read may return fewer bytes than asked for, so each turn asks for the rest,
                // starting at filled. An empty file skips the loop and gives an empty array, not
                // null.
                const int32_t got = stream->Read(buffer.Get(), filled, buffer->get_Length() - filled);
                if (got <= 0)
                    break;
                filled += got;
            }
        },
        [&] { stream->Close(); });
    return buffer;
}

void ValueFileIO::Write(Ref<Array<uint8_t>> bytes)
{
    Ref<FileStream> stream = New<FileStream>(path.Get(), FileMode::Create, FileAccess::Write);
    TryFinally([&] { stream->Write(bytes.Get(), 0, bytes->get_Length()); }, [&] { stream->Close(); });
}

// ToText has to use the same encoding, or saved text would not come back unchanged.
Ref<Array<uint8_t>> ValueFileIO::ToBytes(Ref<String> text) { return System::Text::Encoding::get_Default()->GetBytes(text); }

Ref<String> ValueFileIO::ToText(Ref<Array<uint8_t>> bytes)
{
    return System::Text::Encoding::get_Default()->GetString(bytes);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ValueFileIO, "Assembly-CSharp", "Game", "ValueFileIO") {}
