// The program from start to end: start-up, the window's creation sequence,
// the event loop, the close and the exit clean-up. Returns only on paths that
// do not end the process themselves (it never does today: a normal close ends
// with status 0 without returning, a fatal error with -1).
#pragma once

namespace sb {

[[noreturn]] void run_program(int argc, char** argv);

}  // namespace sb
