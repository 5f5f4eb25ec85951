// A scripted single-instance seat for the start's turn logic: the seat is
// free from a given take on, and the holder answers knocks or not.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/single_instance.h"

namespace sb::test {

class FakeSingleInstance final : public SingleInstance {
 public:
  struct Seat final : InstanceSeat {
    void listen(std::function<void()>) override {}
  };

  int free_from_take = 1;      // 1: the first take succeeds; 0: never
  bool holder_answers = true;  // a knock is delivered
  int takes = 0;
  int knocks = 0;

  std::unique_ptr<InstanceSeat> take_seat() override {
    ++takes;
    if (free_from_take > 0 && takes >= free_from_take) return std::make_unique<Seat>();
    return nullptr;
  }
  bool knock(std::chrono::milliseconds) override {
    ++knocks;
    return holder_answers;
  }
};

}  // namespace sb::test
