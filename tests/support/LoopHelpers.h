#pragma once

#include <functional>

namespace testsupport {

// Runs the real event loop until `condition` holds or `timeoutMs` passes;
// returns whether the condition held. Never sleeps.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

// Runs the event loop for `ms` milliseconds (for "nothing more happens"
// checks after a condition was met).
void spinFor(int ms);

} // namespace testsupport
