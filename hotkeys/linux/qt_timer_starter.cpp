#include "hotkeys/linux/qt_timer_starter.h"

#include <QCoreApplication>

#include <utility>

namespace sb {

bool QtTimerStarter::start(int period_ms, std::function<void()> on_tick) {
  if (QCoreApplication::instance() == nullptr || period_ms <= 0) return false;
  auto timer = std::make_unique<QTimer>();
  // The coarse default may stretch a 10 ms period by up to 5 %; keys are
  // sampled, so the period is what decides whether a short press is seen.
  timer->setTimerType(Qt::PreciseTimer);
  timer->setInterval(period_ms);
  QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(on_tick));
  timer->start();
  if (!timer->isActive()) return false;
  timers_.push_back(std::move(timer));
  return true;
}

bool QtTimerStarter::pause() {
  for (auto& timer : timers_) timer->stop();
  return true;
}

void QtTimerStarter::resume() {
  for (auto& timer : timers_) timer->start();
}

}  // namespace sb
