#pragma once
// Game.ValueFileIO: the file work of ObjectValueFile on one path, given when
// it is made. Texts are UTF-8 without a byte-order mark. File system errors
// are not caught here; the file is closed whatever happens.
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class ValueFileIO : public System::Object
{
    KELTO_MANAGED_CLASS(ValueFileIO, System::Object)

    KELTO_FIELD(public, Ref<System::String>, path);

    // Logged around the path of a file that is not there.
    static constexpr const char* MissingFilePrefix = "No value file at ";
    static constexpr const char* MissingFileSuffix = "; nothing loaded";

    KELTO_CTOR(public, (Ref<System::String> filePath));

    KELTO_METHOD(public_static, void, EnsureDirectory, (Ref<System::String> folder));
    KELTO_METHOD(public, bool, Exists, ());
    // The whole file. A missing file logs and gives null; a file longer than
    // limit raises IOException rather than handing out a cut table.
    KELTO_METHOD(public, Ref<Array<uint8_t>>, Read, (int32_t limit));
    // Creates or empties the file and writes all bytes.
    KELTO_METHOD(public, void, Write, (Ref<Array<uint8_t>> bytes));
    KELTO_METHOD(public_static, Ref<Array<uint8_t>>, ToBytes, (Ref<System::String> text));
    KELTO_METHOD(public_static, Ref<System::String>, ToText, (Ref<Array<uint8_t>> bytes));
};
} // namespace Game
