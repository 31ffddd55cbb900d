// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Lets the event loop run, as the program's own would, until done() holds:
// work handed to the program's threads comes back as events.
namespace EventWait {

void until(const std::function<bool()> &done);

} // namespace EventWait
