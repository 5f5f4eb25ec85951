// A sound system the test drives: its outputs never pull by themselves, so
// the test calls Engine::render block by block and every comparison is exact.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output.h"

namespace sb::engine_test {

class ManualOutput final : public engine::Output {};

class ManualBackend final : public engine::DeviceBackend {
 public:
  std::optional<std::vector<std::string>> list_outputs() override {
    if (!available) return std::nullopt;
    return outputs;
  }
  std::unique_ptr<engine::Output> open(const engine::OutputChoice& choice, int rate,
                                       engine::Renderer&) override {
    opened.push_back(choice);
    opened_rate = rate;
    if (fail_open) return nullptr;
    return std::make_unique<ManualOutput>();
  }

  bool available = true;
  bool fail_open = false;
  std::vector<std::string> outputs{"Speakers", "Headphones"};
  std::vector<engine::OutputChoice> opened;
  int opened_rate = 0;
};

}  // namespace sb::engine_test
