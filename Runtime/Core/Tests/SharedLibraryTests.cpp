/*
 * Runs the dynamic-library wrappers against the system's real zlib and against made-up library and
 * symbol names, so successes and error texts come from actual loads. The first test opens and
 * queries a SharedLibrary directly; the second goes through SharedFunctionTable, which calls one
 * of the small loader functions here to fill a ZlibFunctions.
 */
#include "Runtime/Core/Utilities/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The first name that loads is used; a missing library or symbol says which.
TEST(SharedLibraryTest, OpensTheFirstNameThatLoadsAndNamesWhatIsMissing)
{
    // The list ends with null. Its first name is made up, so Open succeeds only by going on to the
    // second.
    static const char* const kZlib[] = {"libkelto-missing.so.9", "libz.so.1", nullptr};
    SharedLibrary zlib(kZlib);
    EXPECT_TRUE(zlib.Open());
    using Version = const char* (*)();
    const auto version = reinterpret_cast<Version>(zlib.Symbol("zlibVersion"));
    ASSERT_NE(version, nullptr) << zlib.GetError();
    EXPECT_EQ(std::strncmp(version(), "1.", 2), 0) << version();
    EXPECT_EQ(zlib.Symbol("kelto_no_such_function"), nullptr);
    EXPECT_NE(zlib.GetError().find("kelto_no_such_function"), std::string::npos) << zlib.GetError();

    static const char* const kMissing[] = {"libkelto-missing.so.9", nullptr};
    SharedLibrary missing(kMissing);
    EXPECT_FALSE(missing.Open());
    // Asking for a symbol after a failed Open gives null, and the error still names the library
    // that did not load.
    EXPECT_EQ(missing.Symbol("zlibVersion"), nullptr);
    EXPECT_NE(missing.GetError().find("cannot load libkelto-missing.so.9"), std::string::npos) << missing.GetError();
}

struct ZlibFunctions
{
    const char* (*zlibVersion)();
    void (*missing)();
};

bool LoadZlibVersion(SharedLibrary& library, ZlibFunctions& functions)
{
    return library.Load("zlibVersion", functions.zlibVersion);
}

bool LoadZlibMissing(SharedLibrary& library, ZlibFunctions& functions)
{
    // The first load fills zlibVersion before the second fails, so Get has to return null even
    // though the table is partly filled.
    return LoadZlibVersion(library, functions) && library.Load("kelto_no_such_function", functions.missing);
}

// Fails without asking the library for anything, so there is no loader error to report and the
// table's own text is used.
bool RefuseToStart(SharedLibrary&, ZlibFunctions&) { return false; }

// A function table is filled once by its loader; a missing function, a
// missing library or a loader that refuses makes it null with the reason.
TEST(SharedLibraryTest, FunctionTablesLoadOnceOrSayWhy)
{
    static const char* const kZlib[] = {"libz.so.1", nullptr};
    SharedFunctionTable<ZlibFunctions> zlib(kZlib, &LoadZlibVersion, "zlib failed to start");
    std::string error;
    const ZlibFunctions* functions = zlib.Get(&error);
    ASSERT_NE(functions, nullptr) << error;
    EXPECT_EQ(functions, zlib.Get());
    EXPECT_EQ(std::strncmp(zlib.Functions().zlibVersion(), "1.", 2), 0);

    SharedFunctionTable<ZlibFunctions> lacking(kZlib, &LoadZlibMissing, "zlib failed to start");
    EXPECT_EQ(lacking.Get(&error), nullptr);
    EXPECT_NE(error.find("kelto_no_such_function"), std::string::npos) << error;

    SharedFunctionTable<ZlibFunctions> refused(kZlib, &RefuseToStart, "zlib failed to start");
    EXPECT_EQ(refused.Get(&error), nullptr);
    EXPECT_EQ(error, "zlib failed to start");

    static const char* const kMissing[] = {"libkelto-missing.so.9", nullptr};
    SharedFunctionTable<ZlibFunctions> missing(kMissing, &LoadZlibVersion, "zlib failed to start");
    EXPECT_EQ(missing.Get(&error), nullptr);
    EXPECT_NE(error.find("cannot load libkelto-missing.so.9"), std::string::npos) << error;
}
} // namespace
