// On Windows engine paths are the native paths, rooted on a drive the system has.
#ifdef _WIN32
#include <gtest/gtest.h>

#include "os/paths.h"
#include "test_helpers.h"

namespace kavo {
namespace {

using test::w;

TEST(WindowsPaths, DrivePathsMapOneToOne) {
    const std::pair<const char*, const char16_t*> cases[] = {
        {"C:\\a\\b.txt", u"C:\\a\\b.txt"},
        {"c:/a/b.txt", u"c:\\a\\b.txt"},
        {"C:\\", u"C:\\"},
        {"C:", u"C:\\"},
        {"C:\\caf\xC3\xA9", u"C:\\caf\u00E9"},
    };
    for (const auto& [engine, native] : cases) {
        SCOPED_TRACE(engine);
        const auto path = os::native_path(w(engine));
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(path->u16string(), native);
        EXPECT_EQ(os::engine_path(*path), std::optional<std::u16string>(native));
    }
    for (const char* bad : {"", "C", "Cx\\a", "C:a", "1:\\a", "\\\\server\\share", "a\\b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(os::native_path(w(bad)).has_value());
        EXPECT_FALSE(os::engine_path(std::filesystem::path(w(bad))).has_value());
    }
}

}  // namespace
}  // namespace kavo
#endif
