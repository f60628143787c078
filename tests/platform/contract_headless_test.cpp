/*
 * Runs the PlatformContract suite against HeadlessHost twice, once with default options and once
 * with a 640 by 480 screen and a 300 by 200 client; each factory makes a new host when called.
 */
#include "contract/platform_contract.h"
#include "platform/headless/headless_host.h"

namespace platform::contract {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Headless, PlatformContract,
    ::testing::Values(
        HostFactory{"headless",
                    [] { return std::make_unique<headless::HeadlessHost>(); }},
        HostFactory{"headless_fixed_client",
                    [] {
                      headless::HeadlessOptions options;
                      options.screen = ClientSize{640, 480};
                      options.clientSize = ClientSize{300, 200};
                      return std::make_unique<headless::HeadlessHost>(options);
                    }}),
    hostName);

}  // namespace
}  // namespace platform::contract
