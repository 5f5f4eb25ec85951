/*
 * Clamps a negative period to 0 before comparing, so stopping a stopped timer does nothing.
 */
#include "ui/win32/widgets/form_timer.h"

namespace sb {

void FormTimer::set_period(int ms) {
  if (ms < 0) ms = 0;
  if (ms == period_) return;
  KillTimer(window_, kTimerId);
  period_ = ms;
  if (ms > 0) SetTimer(window_, kTimerId, static_cast<UINT>(ms), nullptr);
}

}  // namespace sb
