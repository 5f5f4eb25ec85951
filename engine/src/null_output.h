// The "no sound" output: a thread that pulls from the Renderer at the pace of
// real time and throws the audio away, so streams advance and end as they
// would on a device.
#pragma once

#include <memory>

#include "block_size.h"
#include "output.h"

namespace sb::engine {

// Frames pulled per block, as a device pulls them when it opens.
inline constexpr int kOutputBlockFrames = kFirstBlockFrames;

std::unique_ptr<Output> start_null_output(int rate, Renderer& renderer);

}  // namespace sb::engine
