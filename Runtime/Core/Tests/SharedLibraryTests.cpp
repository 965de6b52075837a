#include "Runtime/Core/Utilities/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The first name that loads is used; a missing library or symbol says which.
TEST(SharedLibraryTest, OpensTheFirstNameThatLoadsAndNamesWhatIsMissing)
{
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
    EXPECT_EQ(missing.Symbol("zlibVersion"), nullptr);
    EXPECT_NE(missing.GetError().find("cannot load libkelto-missing.so.9"), std::string::npos) << missing.GetError();
}
} // namespace
