// Run with the complete probe library on the system's library search path
// (LD_LIBRARY_PATH) and none beside the "executable".
#include <gtest/gtest.h>

#include "audio/library_engine.h"
#include "audio_test_folder.h"

namespace sb {
namespace {

TEST(EngineBindingSearch, FallsBackToTheSystemsLibrarySearch) {
  testing::TestFolder empty_folder;
  LibraryEngine engine(empty_folder.path(), [](int, std::string_view message) {
    FAIL() << message;
  });
  EXPECT_EQ(engine.Free(), 42);
  EXPECT_EQ(engine.ChannelStop(4), 5);
}

}  // namespace
}  // namespace sb
