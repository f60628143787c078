// Makes every warning that Qt reports fail the test during which it came,
// unless it is one of the few that say nothing about the host.
#pragma once

namespace platform::qt::test {

void failOnQtWarnings();

}  // namespace platform::qt::test
