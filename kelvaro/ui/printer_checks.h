// The two printer tests as the windows offer them: a network ping of a printer's
// address and a test page sent to its queue, each shown to the user in a message box.
// Addresses and queues are Windows-1252, as the configuration holds them.
#pragma once

#include <string>

#include "kelvaro/server/ping.h"

// Pings host (under the wait cursor) and shows the outcome: the information icon on
// success, the exclamation icon on failure. Returns whether the host answered.
bool PingAndReport(const std::string& host, int timeoutMs = kPingTimeoutMs);

// Sends the test page to queue at address (under the wait cursor) and shows the
// outcome: no icon when it was printed, the error icon otherwise. Returns whether it
// was printed.
bool SendTestPageAndReport(const std::string& address, const std::string& queue);
