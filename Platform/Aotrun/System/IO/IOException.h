#pragma once
// The exceptions of file and stream operations, and the raise that turns a
// C library error into the matching one.

#include "Platform/Aotrun/Exception.h"

namespace System
{
KELTO_DECLARE_EXCEPTION(UnauthorizedAccessException, SystemException)
}

namespace System::IO
{
KELTO_DECLARE_EXCEPTION(IOException, SystemException)
KELTO_DECLARE_EXCEPTION(FileNotFoundException, IOException)
KELTO_DECLARE_EXCEPTION(DirectoryNotFoundException, IOException)
KELTO_DECLARE_EXCEPTION(EndOfStreamException, IOException)
} // namespace System::IO

namespace Aotrun
{
// Raises for errorNumber (an errno value) about path: FileNotFoundException
// ("Could not find file \"path\"."), DirectoryNotFoundException,
// UnauthorizedAccessException, or IOException with the system's text.
[[noreturn]] void RaiseIOError(int errorNumber, const std::string& path);
} // namespace Aotrun
