#include "audio/library_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/engine_exports.h"
#include "tests/support/fake_platform.h"

namespace sb {
namespace {

// The program's handler never returns; this one records and throws instead.
struct FatalCalled : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The handler captures this, so the object must outlive the engine that holds the handler. It
// records before it throws, so code and message can be checked after the exception.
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

template <class Fn>
void* address(Fn fn) {
  // The fake library stores untyped addresses, as a system loader hands them out.
  return reinterpret_cast<void*>(fn);
}

// The probe's eight functions (engine_binding_probe.c), by exported name.
FakeLibrary probe_library() {
  return {{{"BASS_GetDeviceInfo", address(&BASS_GetDeviceInfo)},
           {"BASS_Init", address(&BASS_Init)},
           {"BASS_Free", address(&BASS_Free)},
           {"BASS_StreamCreateFile", address(&BASS_StreamCreateFile)},
           {"BASS_ChannelPlay", address(&BASS_ChannelPlay)},
           {"BASS_ChannelSetAttribute", address(&BASS_ChannelSetAttribute)},
           {"BASS_ChannelStop", address(&BASS_ChannelStop)},
           {"BASS_StreamFree", address(&BASS_StreamFree)}}};
}

const std::filesystem::path kProgram = "/board";
// This is the key under which the fake offers the library, so it must equal the path the engine
// builds from kProgram.
const std::filesystem::path kBeside = "/board/bass.dll";

TEST(EngineBinding, BindsEachFunctionByNameOnItsFirstCall) {
  FakePlatform platform;
  platform.libraries[kBeside] = probe_library();
  RecordingFatal fatal;
  LibraryEngine engine(platform, kProgram, fatal.handler());
  // Constructing the engine must not load anything; the first call below does.
  EXPECT_TRUE(platform.log().empty()) << "loaded too early";

  EXPECT_EQ(engine.Free(), 42);
  EXPECT_EQ(platform.log(), std::vector<std::string>{"load_library(/board/bass.dll)"});

  DeviceInfo info{};
  // The probe knows device 3 alone, so 2 must fail and 3 must fill in the name.
  EXPECT_EQ(engine.GetDeviceInfo(2, &info), 0);
  EXPECT_EQ(engine.GetDeviceInfo(3, &info), 1);
  EXPECT_STREQ(info.name, "探针设备");
  // The probe returns 1 for exactly these five arguments, so one that is lost or swapped gives 0.
  EXPECT_EQ(engine.Init(-1, 44100, 0, reinterpret_cast<void*>(0x1234), nullptr), 1);
  const char clip[] = "mp3";
  // The probe returns offset + high half * 1000 + low 16 bits, here 0 + 5 * 1000 + 7 = 5007. A
  // length cut to 32 bits would give 7.
  EXPECT_EQ(engine.StreamCreateFile(1, clip, 0, (std::uint64_t{5} << 32) + 7, 0), 5007u);
  // The probe returns handle * 10 + restart, so swapped arguments would give 19 instead of 91.
  EXPECT_EQ(engine.ChannelPlay(9, 1), 91);
  EXPECT_EQ(engine.ChannelSetAttribute(9, 2, 0.5f), 9);
  // The probe adds 1 for ChannelStop and 2 for StreamFree, so mixing up these two alike signatures
  // would show.
  EXPECT_EQ(engine.ChannelStop(9), 10);
  EXPECT_EQ(engine.StreamFree(9), 11);
  EXPECT_EQ(engine.Free(), 42);  // reuses the bound address
  EXPECT_EQ(platform.log().size(), 1u) << "loaded once";
  EXPECT_TRUE(fatal.messages.empty());
}

// By its full path only: beside the program, or in the folder deployment
// moved it to; a bass.dll the system's search would find is never loaded.
TEST(EngineBinding, LoadsByFullPathFromTheEngineFolderOnly) {
  const struct {
    const char* what;
    std::filesystem::path offered;
    std::filesystem::path moved_to;  // empty: no move
    std::vector<std::string> loads;
    bool bound;
  } cases[] = {
      {"beside the program", kBeside, {}, {"load_library(/board/bass.dll)"}, true},
      {"only through the system's search",
       "bass.dll",
       {},
       {"load_library(/board/bass.dll)"},
       false},
      {"a per-user folder deployment chose",
       "/local/qinglan-soundboard/bass.dll",
       "/local/qinglan-soundboard",
       {"load_library(/local/qinglan-soundboard/bass.dll)"},
       true},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.libraries[c.offered] = probe_library();
    bool fatal = false;
    LibraryEngine engine(platform, kProgram, [&](int, std::string_view) { fatal = true; });
    if (!c.moved_to.empty()) engine.load_from(c.moved_to);
    EXPECT_EQ(engine.ChannelStop(4), c.bound ? 5 : 0) << c.what;
    EXPECT_EQ(fatal, !c.bound) << c.what;
    EXPECT_EQ(platform.log(), c.loads) << c.what;
  }
}

// An engine file that cannot be used (not loadable: no file, a folder,
// another processor's build; or lacking one of the eight) is passed over for
// our own engine, written into the per-user folder when missing or not our
// bytes and loaded from there; the file in the engine folder is untouched,
// and passed_over says why. A usable file is used and nothing is written.
TEST(EngineBinding, AnEngineFileThatCannotBeUsedIsPassedOverForOurOwn) {
  const std::filesystem::path own_dir = "/local/qinglan-soundboard";
  const std::filesystem::path own_file = own_dir / "bass.dll";
  const std::string ours = "our engine";
  const auto bytes = std::span(reinterpret_cast<const unsigned char*>(ours.data()), ours.size());
  enum class Beside { whole, missing, lacks_play };
  const struct {
    const char* what;
    Beside beside;
    std::optional<std::string> own_there;  // the per-user file before the start
    bool passed_over, written;
  } cases[] = {
      {"a whole library beside the program", Beside::whole, std::nullopt, false, false},
      {"nothing loadable beside the program", Beside::missing, std::nullopt, true, true},
      {"a library lacking one function", Beside::lacks_play, std::nullopt, true, true},
      {"our bytes already in the per-user folder", Beside::lacks_play, ours, true, false},
      {"other bytes in the per-user folder", Beside::missing, "an old engine", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform;
    platform.user_folders[UserFolder::engine] = "/local";
    platform.files[kBeside] = "someone's bass.dll";
    if (c.beside != Beside::missing) platform.libraries[kBeside] = probe_library();
    if (c.beside == Beside::lacks_play)
      platform.libraries[kBeside].symbols.erase("BASS_ChannelPlay");
    if (c.own_there) {
      platform.folders.insert(own_dir);
      platform.files[own_file] = *c.own_there;
    }
    FakeLibrary own = probe_library();
    own.symbols["BASS_ChannelStop"] = address(&BASS_StreamFree);  // tells the two apart
    platform.libraries[own_file] = own;
    RecordingFatal fatal;
    LibraryEngine engine(platform, kProgram, fatal.handler(), OwnEngine{own_dir, bytes});

    EXPECT_EQ(engine.ChannelStop(4), c.passed_over ? 6 : 5) << "the library in use";
    EXPECT_TRUE(fatal.messages.empty());
    EXPECT_EQ(platform.files[kBeside], "someone's bass.dll");
    const auto log = platform.log();
    // The only file the binding may write is our own engine.
    const bool written = std::any_of(log.begin(), log.end(), [](const std::string& call) {
      return call.starts_with("write_file(");
    });
    EXPECT_EQ(written, c.written);
    if (c.passed_over) {
      EXPECT_EQ(platform.files[own_file], ours);
    }
    const auto passed = engine.passed_over();
    ASSERT_EQ(passed.has_value(), c.passed_over);
    if (!passed) continue;
    EXPECT_EQ(passed->file, kBeside);
    EXPECT_EQ(passed->used, own_file);
    EXPECT_EQ(passed->missing_function, c.beside == Beside::lacks_play ? "BASS_ChannelPlay" : "");
    EXPECT_FALSE(passed->why.ok());
  }
}

// When even our own engine cannot be loaded, the engine folder's library is
// used as it is, as with no own engine at all: nothing loadable is the
// first call's fatal error, a function it lacks that function's.
TEST(EngineBinding, OurOwnEngineThatCannotBeLoadedLeavesTheFatalErrors) {
  {
    FakePlatform platform;
    platform.user_folders[UserFolder::engine] = "/local";
    platform.libraries[kBeside] = probe_library();
    platform.libraries[kBeside].symbols.erase("BASS_StreamFree");
    const unsigned char ours[] = {'M', 'Z'};
    RecordingFatal fatal;
    LibraryEngine engine(platform, kProgram, fatal.handler(),
                         OwnEngine{"/local/qinglan-soundboard", ours});
    EXPECT_EQ(engine.ChannelStop(1), 2);
    EXPECT_THROW(engine.StreamFree(1), FatalCalled);
    EXPECT_EQ(fatal.messages, std::vector<std::string>{
                                  "无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_StreamFree”"});
    EXPECT_FALSE(engine.passed_over().has_value());
  }
  FakePlatform platform;
  platform.user_folders[UserFolder::engine] = "/local";
  const unsigned char ours[] = {'M', 'Z'};
  RecordingFatal fatal;
  LibraryEngine engine(platform, kProgram, fatal.handler(),
                       OwnEngine{"/local/qinglan-soundboard", ours});
  DeviceInfo info{};
  EXPECT_THROW(engine.GetDeviceInfo(1, &info), FatalCalled);
  EXPECT_EQ(fatal.messages, std::vector<std::string>{
                                "无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_GetDeviceInfo”"});
  EXPECT_EQ(platform.files.count("/local/qinglan-soundboard/bass.dll"), 1u)
      << "written all the same";
}

TEST(EngineBinding, MissingFunctionEndsInTheFatalErrorNamingIt) {
  FakePlatform platform;
  platform.libraries[kBeside] = probe_library();
  platform.libraries[kBeside].symbols.erase("BASS_StreamFree");
  RecordingFatal fatal;
  LibraryEngine engine(platform, kProgram, fatal.handler());
  // The library itself loads and its other functions work; the failure is confined to the function
  // that is missing.
  EXPECT_EQ(engine.ChannelStop(1), 2);
  EXPECT_THROW(engine.StreamFree(1), FatalCalled);
  EXPECT_EQ(fatal.codes, std::vector<int>{0});
  EXPECT_EQ(fatal.messages, std::vector<std::string>{
                                "无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_StreamFree”"});
}

// A library that is absent gives the same code 0 and message as a missing function, naming the
// function called. The second call reports again instead of failing silently.
TEST(EngineBinding, LibraryThatCannotBeLoadedEndsInTheFatalErrorOfEachCall) {
  FakePlatform platform;  // offers no library at all
  RecordingFatal fatal;
  LibraryEngine engine(platform, kProgram, fatal.handler());
  DeviceInfo info{};
  EXPECT_THROW(engine.GetDeviceInfo(1, &info), FatalCalled);
  EXPECT_THROW(engine.Init(-1, 44100, 0, nullptr, nullptr), FatalCalled);
  EXPECT_EQ(fatal.codes, (std::vector<int>{0, 0}));
  EXPECT_EQ(fatal.messages, (std::vector<std::string>{
                                "无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_GetDeviceInfo”",
                                "无法找到指定DLL库文件“bass.dll”中的输出命令“BASS_Init”"}));
}

// With a handler that returns, the caller gets 0 and the handler has run once.
TEST(EngineBinding, HandlerThatReturnsLeavesACallThatFailed) {
  FakePlatform platform;
  int calls = 0;
  LibraryEngine engine(platform, kProgram, [&](int, std::string_view) { ++calls; });
  EXPECT_EQ(engine.StreamCreateFile(1, "x", 0, 1, 0), 0u);
  EXPECT_EQ(calls, 1);
}

#if defined(_WIN32) && defined(__i386__)
// Functions of a stale or foreign build of the same name. This one removes
// none of its 4 argument bytes (the C convention leaves that to the caller)...
extern "C" std::int32_t __cdecl unbalanced_channel_stop(std::uint32_t handle) {
  // The result is what the probe would give, so the stack is the one thing that sets this function
  // apart.
  return static_cast<std::int32_t>(handle) + 1;
}
// ...and this one removes 8: it was built for a second argument.
extern "C" std::int32_t __stdcall unbalanced_stream_free(std::uint32_t handle, std::uint32_t) {
  return static_cast<std::int32_t>(handle) + 2;
}

// A function that removes other than its declared argument bytes ends the
// call in the fatal error with code 6, and the stack has been put back, so
// the program reaches its fatal box intact and the other functions answer.
TEST(EngineBinding, CallThatLeavesTheStackUnbalancedEndsInFatalErrorCode6) {
  const struct {
    const char* what;
    const char* name;
    void* function;
    // Lambdas without captures convert to this plain function pointer, so each case can carry its
    // own call.
    std::int32_t (*call)(LibraryEngine&);
  } cases[] = {
      {"removes none of its 4 argument bytes", "BASS_ChannelStop",
       address(&unbalanced_channel_stop), [](LibraryEngine& e) { return e.ChannelStop(7); }},
      {"removes 8 where 4 were pushed", "BASS_StreamFree", address(&unbalanced_stream_free),
       [](LibraryEngine& e) { return e.StreamFree(7); }},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    FakeLibrary library = probe_library();
    // Replaces one function; the others stay correct and are called before and after the failing
    // one.
    library.symbols[c.name] = c.function;
    platform.libraries[kBeside] = library;
    RecordingFatal fatal;
    LibraryEngine engine(platform, kProgram, fatal.handler());
    EXPECT_EQ(engine.ChannelPlay(9, 1), 91) << c.what;
    EXPECT_THROW(c.call(engine), FatalCalled) << c.what;
    EXPECT_EQ(fatal.codes, std::vector<int>{6}) << c.what;
    EXPECT_EQ(fatal.messages, std::vector<std::string>{"调用DLL命令后发现堆栈错误"}) << c.what;
    // An ordinary call after the exception shows that the engine still works.
    EXPECT_EQ(engine.ChannelSetAttribute(9, 2, 0.5f), 9) << c.what;

    int returned = 0;
    // A second engine on the same platform binds afresh, this time with a handler that returns.
    LibraryEngine returning(platform, kProgram, [&](int, std::string_view) { ++returned; });
    // The functions compute 7 + 1 = 8 and 7 + 2 = 9, but the failed call must yield 0 instead.
    EXPECT_EQ(c.call(returning), 0) << c.what << ": a handler that returns leaves a failed call";
    EXPECT_EQ(returned, 1) << c.what;
  }
}
#endif

TEST(EngineBinding, ManyThreadsBindingAtOnceAllGetTheFunctionAndLoadOnce) {
  FakePlatform platform;
  platform.libraries[kBeside] = probe_library();
  RecordingFatal fatal;
  LibraryEngine engine(platform, kProgram, fatal.handler());
  std::atomic<bool> go{false};
  // The threads count mismatches here, and the one check is made after they have joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      const auto handle = static_cast<std::uint32_t>(t);
      // Each thread uses its own handle, so answers differ: thread 3 expects 4 here and 31 from
      // ChannelPlay.
      if (engine.ChannelStop(handle) != t + 1) ++wrong;
      if (engine.ChannelPlay(handle, 1) != t * 10 + 1) ++wrong;
      if (engine.Free() != 42) ++wrong;
    });
  }
  // Releases the waiting threads together, so that their first calls compete to load the library
  // and bind the functions.
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  // The log is read after the joins, when no thread can still add to it.
  EXPECT_EQ(platform.log().size(), 1u);
  EXPECT_TRUE(fatal.messages.empty());
}

}  // namespace
}  // namespace sb
