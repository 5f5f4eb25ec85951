#include "audio/library_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "audio_test_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sb {
namespace {

// Whether the process has the library at `path` loaded now.
bool is_loaded(const std::filesystem::path& path) {
#ifdef _WIN32
  return ::GetModuleHandleW(path.c_str()) != nullptr;
#else
  void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (loaded) dlclose(loaded);  // drops only the reference taken just now
  return loaded != nullptr;
#endif
}

using testing::TestFolder;

// The program's handler never returns; this one records and throws instead.
struct FatalCalled : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct RecordingFatal {
  FatalHandler handler() {
    return [this](int code, std::string_view message) {
      codes.push_back(code);
      messages.emplace_back(message);
      throw FatalCalled(std::string(message));
    };
  }
  std::vector<int> codes;
  std::vector<std::string> messages;
};

// A fresh copy of a probe library, so that each test loads its own.
std::filesystem::path copy_probe(const char* probe_dir, const TestFolder& folder) {
  std::filesystem::copy_file(std::filesystem::path(probe_dir) / "bass.dll", folder / "bass.dll");
  return folder / "bass.dll";
}

TEST(EngineBinding, BindsEachFunctionByNameOnItsFirstCall) {
  TestFolder folder;
  const auto library = copy_probe(PROBE_FULL_DIR, folder);
  RecordingFatal fatal;
  LibraryEngine engine(folder.path(), fatal.handler());
  EXPECT_FALSE(is_loaded(library)) << "loaded too early";

  EXPECT_EQ(engine.Free(), 42);
  EXPECT_TRUE(is_loaded(library));

  DeviceInfo info{};
  EXPECT_EQ(engine.GetDeviceInfo(2, &info), 0);
  EXPECT_EQ(engine.GetDeviceInfo(3, &info), 1);
  EXPECT_STREQ(info.name, "探针设备");
  EXPECT_EQ(engine.Init(-1, 44100, 0, reinterpret_cast<void*>(0x1234), nullptr), 1);
  const char clip[] = "mp3";
  EXPECT_EQ(engine.StreamCreateFile(1, clip, 0, (std::uint64_t{5} << 32) + 7, 0), 5007u);
  EXPECT_EQ(engine.ChannelPlay(9, 1), 91);
  EXPECT_EQ(engine.ChannelSetAttribute(9, 2, 0.5f), 9);
  EXPECT_EQ(engine.ChannelStop(9), 10);
  EXPECT_EQ(engine.StreamFree(9), 11);
  EXPECT_EQ(engine.Free(), 42);  // reuses the bound address
  EXPECT_TRUE(fatal.messages.empty());
}

// The program's folder may have any name: a Chinese one with a blank here.
TEST(EngineBinding, FindsTheLibraryInAFolderWithAChineseName) {
  TestFolder folder;
  const auto program_dir = folder / "青岚 音效大师";
  std::filesystem::create_directory(program_dir);
  std::filesystem::copy_file(std::filesystem::path(PROBE_FULL_DIR) / "bass.dll",
                             program_dir / "bass.dll");
  RecordingFatal fatal;
  LibraryEngine engine(program_dir, fatal.handler());
  EXPECT_EQ(engine.Free(), 42);
  EXPECT_TRUE(is_loaded(program_dir / "bass.dll"));
  EXPECT_TRUE(fatal.messages.empty());
}

TEST(EngineBinding, MissingFunctionEndsInTheFatalErrorNamingIt) {
  TestFolder folder;
  copy_probe(PROBE_PARTIAL_DIR, folder);
  RecordingFatal fatal;
  LibraryEngine engine(folder.path(), fatal.handler());
  EXPECT_EQ(engine.ChannelStop(1), 2);
  EXPECT_THROW(engine.StreamFree(1), FatalCalled);
  EXPECT_EQ(fatal.codes, std::vector<int>{0});
  EXPECT_EQ(fatal.messages,
            std::vector<std::string>{"无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_StreamFree”"});
}

TEST(EngineBinding, LibraryThatCannotBeLoadedEndsInTheFatalErrorOfTheFirstCall) {
  const struct {
    const char* name;
    const char* contents;  // nullptr: no file at all
  } cases[] = {{"not a library", "this is not a shared library"}, {"no file", nullptr}};
  for (const auto& c : cases) {
    TestFolder folder;
    if (c.contents) testing::write_file(folder / "bass.dll", c.contents);
    RecordingFatal fatal;
    LibraryEngine engine(folder.path(), fatal.handler());
    DeviceInfo info{};
    EXPECT_THROW(engine.GetDeviceInfo(1, &info), FatalCalled) << c.name;
    EXPECT_THROW(engine.Init(-1, 44100, 0, nullptr, nullptr), FatalCalled) << c.name;
    EXPECT_EQ(fatal.codes, (std::vector<int>{0, 0})) << c.name;
    EXPECT_EQ(fatal.messages,
              (std::vector<std::string>{
                  "无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_GetDeviceInfo”",
                  "无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_Init”"}))
        << c.name;
  }
}

TEST(EngineBinding, HandlerThatReturnsLeavesACallThatFailed) {
  TestFolder folder;
  int calls = 0;
  LibraryEngine engine(folder.path(), [&](int, std::string_view) { ++calls; });
  EXPECT_EQ(engine.StreamCreateFile(1, "x", 0, 1, 0), 0u);
  EXPECT_EQ(calls, 1);
}

#if defined(_WIN32) && defined(__i386__)
// A library of the same name whose function removes other than its declared
// argument bytes (a stale or foreign build): the call ends in the fatal error
// with code 6, and the stack has been put back, so the program reaches its
// fatal box intact and the library's sound functions still answer.
TEST(EngineBinding, CallThatLeavesTheStackUnbalancedEndsInFatalErrorCode6) {
  const struct {
    const char* what;
    std::int32_t (*call)(LibraryEngine&);
  } cases[] = {
      {"removes none of its 4 argument bytes", [](LibraryEngine& e) { return e.ChannelStop(7); }},
      {"removes 8 where 4 were pushed", [](LibraryEngine& e) { return e.StreamFree(7); }},
  };
  for (const auto& c : cases) {
    TestFolder folder;
    copy_probe(PROBE_UNBALANCED_DIR, folder);
    RecordingFatal fatal;
    LibraryEngine engine(folder.path(), fatal.handler());
    EXPECT_EQ(engine.ChannelPlay(9, 1), 91) << c.what;
    EXPECT_THROW(c.call(engine), FatalCalled) << c.what;
    EXPECT_EQ(fatal.codes, std::vector<int>{6}) << c.what;
    EXPECT_EQ(fatal.messages, std::vector<std::string>{"调用DLL命令后发现堆栈错误"}) << c.what;
    EXPECT_EQ(engine.ChannelSetAttribute(9, 2, 0.5f), 9) << c.what;

    int returned = 0;
    LibraryEngine returning(folder.path(), [&](int, std::string_view) { ++returned; });
    EXPECT_EQ(c.call(returning), 0) << c.what << ": a handler that returns leaves a failed call";
    EXPECT_EQ(returned, 1) << c.what;
  }
}
#endif

TEST(EngineBinding, ManyThreadsBindingAtOnceAllGetTheFunction) {
  TestFolder folder;
  copy_probe(PROBE_FULL_DIR, folder);
  RecordingFatal fatal;
  LibraryEngine engine(folder.path(), fatal.handler());
  std::atomic<bool> go{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      const auto handle = static_cast<std::uint32_t>(t);
      if (engine.ChannelStop(handle) != t + 1) ++wrong;
      if (engine.ChannelPlay(handle, 1) != t * 10 + 1) ++wrong;
      if (engine.Free() != 42) ++wrong;
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(fatal.messages.empty());
}

}  // namespace
}  // namespace sb
