// One board per desktop session, as a start meets it: the first start keeps
// the session's seat; a later one hands over to the holder and ends.
//
// UI thread, first thing of a start: before the engine is bound or deployed
// and before any window exists, so that a second start touches neither.
#pragma once

#include <chrono>
#include <memory>

#include "platform/single_instance.h"

namespace sb {

enum class StartTurn {
  first,        // this process holds the seat: the board starts
  handed_over,  // the holder was told to come forward: end with 0
  no_answer,    // the seat stayed taken and nobody answered within the patience
};

struct SeatTurn {
  StartTurn turn;
  std::unique_ptr<InstanceSeat> seat;  // set when first
};

// Takes the seat, or knocks on the holder's door; a holder that dies while
// we knock leaves the seat to us. Waits at most about `patience`.
SeatTurn take_turn(SingleInstance& instance, std::chrono::milliseconds patience);

// The program's own: takes its turn for the board's seat; a start that is not
// the first ends the process here with status 0 (a line on stderr when the
// holder did not answer). The seat lives until the process ends.
InstanceSeat& keep_board_seat();

}  // namespace sb
