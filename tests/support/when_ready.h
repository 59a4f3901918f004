// Runs a step of a UI test once what it looks at is there, instead of after a fixed delay: a
// progress window under load (two cores, the sanitizers) may take far longer than usual to show
// its first step, and a fixed timer then reads an empty label or finds no window.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace kvtest {

// From the event loop that runs next (a dialog's, say), asks `ready` every 10 ms and runs `act`
// once it says yes, or after `limitMs` all the same (then the test's own checks tell what was
// missing). `context` ends the polling when it is destroyed first.
inline void WhenReady(QObject* context, std::function<bool()> ready, std::function<void()> act,
                      int limitMs = 15000) {
  auto* poll = new QTimer(context);
  QElapsedTimer since;
  since.start();
  QObject::connect(poll, &QTimer::timeout, poll, [poll, since, ready, act, limitMs] {
    if (!ready() && since.elapsed() < limitMs) return;
    poll->stop();
    poll->deleteLater();
    act();
  });
  poll->start(10);
}

}  // namespace kvtest
