// The platform contract on the raster host.
#include "contract/platform_contract.h"
#include "platform/raster/raster_host.h"

namespace platform::contract {
namespace {

// Runs every PlatformContract test twice, against a raster host with default options and against
// one given explicit sizes; hostName supplies the test name suffixes, which googletest requires to
// be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Raster, PlatformContract,
    ::testing::Values(HostFactory{"raster",
                                  [] { return std::make_unique<raster::RasterHost>(); }},
                      HostFactory{"raster_fixed_client",
                                  [] {
                                    raster::RasterHostOptions options;
                                    // The client size differs from the screen in both width and
                                    // height, so a mix-up of the two can show.
                                    options.screen = ClientSize{640, 480};
                                    options.clientSize = ClientSize{300, 200};
                                    return std::make_unique<raster::RasterHost>(options);
                                  }}),
    hostName);

}  // namespace
}  // namespace platform::contract
