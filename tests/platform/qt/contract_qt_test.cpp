// The platform contract on the desktop host.
#include "contract/platform_contract.h"
#include "platform/qt/qt_host.h"

namespace platform::contract {
namespace {

std::unique_ptr<Host> makeHost(std::optional<ClientSize> clientSize) {
  qt::QtHostOptions options;
  options.offscreen = true;
  options.clientSize = clientSize;
  // The application exists already; the arguments are not read again.
  static int argc = 1;
  static char name[] = "yox_qt_host_tests";
  static char* argv[] = {name, nullptr};
  return qt::makeQtHost(argc, argv, options);
}

INSTANTIATE_TEST_SUITE_P(
    Qt, PlatformContract,
    ::testing::Values(HostFactory{"qt_offscreen", [] { return makeHost(std::nullopt); }},
                      HostFactory{"qt_fixed_client",
                                  [] {
                                    return makeHost(ClientSize{300, 200});
                                  }}),
    hostName);

}  // namespace
}  // namespace platform::contract
