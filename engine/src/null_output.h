// The "no sound" output: a thread that pulls from the Renderer at the pace of
// real time and throws the audio away, so streams advance and end as they
// would on a device.
#pragma once

#include <memory>

#include "output.h"

namespace sb::engine {

// Frames pulled per block, as on the real outputs.
inline constexpr int kOutputBlockFrames = 512;

std::unique_ptr<Output> start_null_output(int rate, Renderer& renderer);

}  // namespace sb::engine
