/*
 * Passes a QTimer's timeout on as fired() and touches the timer only when the period really
 * changes.
 */
#include "ui/qt/widgets/form_timer.h"

namespace sb {

FormTimer::FormTimer(QObject* parent) : QObject(parent) {
  connect(&timer_, &QTimer::timeout, this, &FormTimer::fired);
}

void FormTimer::set_period(int ms) {
  if (ms < 0) ms = 0;
  if (ms == period_) return;
  period_ = ms;
  // Zero needs its own branch: a QTimer started with 0 would fire on every pass of the event loop.
  if (ms == 0) {
    timer_.stop();
  } else {
    timer_.start(ms);  // restarts a running timer
  }
}

}  // namespace sb
