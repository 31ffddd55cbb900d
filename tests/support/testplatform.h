// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a test needs to know of the system it runs on, beyond what Qt says.
namespace TestPlatform {

// True when the Windows build runs under Wine rather than on Windows.
bool underWine();

} // namespace TestPlatform
