// FormTimer: an invisible timer control. While its period is above 0 it fires
// every period milliseconds through the event loop of its thread (the UI
// thread). Writing the same period changes nothing; a different one restarts
// it; 0 stops it; a negative period counts as 0. Created stopped (period 0).
// UI thread only.
#pragma once

#include <QObject>
#include <QTimer>

namespace sb {

class FormTimer : public QObject {
  Q_OBJECT

 public:
  explicit FormTimer(QObject* parent = nullptr);

  void set_period(int ms);
  int period() const { return period_; }
  bool running() const { return timer_.isActive(); }

 signals:
  void fired();

 private:
  QTimer timer_;
  int period_ = 0;
};

}  // namespace sb
