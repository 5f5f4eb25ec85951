#include "app/board_seat.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "settings/program_folders.h"

namespace sb {

SeatTurn take_turn(SingleInstance& instance, std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + patience;
  // Knock in short rounds: between them the seat is tried again, in case the
  // holder ended meanwhile.
  constexpr std::chrono::milliseconds kRound{250};
  for (;;) {
    if (auto seat = instance.take_seat()) return {StartTurn::first, std::move(seat)};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (instance.knock(std::max(std::chrono::milliseconds(0), std::min(left, kRound))))
      return {StartTurn::handed_over, nullptr};
    if (Clock::now() >= deadline) return {StartTurn::no_answer, nullptr};
  }
}

InstanceSeat& keep_board_seat() {
  // Long enough for a first start that is still loading (a double-click
  // during a slow start), short enough not to linger behind a stuck one.
  constexpr std::chrono::seconds kPatience{10};
  // Kept with the seat until the process ends.
  SingleInstance& instance = *platform_single_instance(kProgramFolderName).release();
  SeatTurn turn = take_turn(instance, kPatience);
  if (turn.turn == StartTurn::first) return *turn.seat.release();  // kept until the end
  if (turn.turn == StartTurn::no_answer)
    std::fputs("Another board is running in this session but did not answer.\n", stderr);
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace sb
