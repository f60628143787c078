// The viewer kept running on the headless host from one fuzz input to the
// next, so that an input costs a document swap and a paint, not a start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace yox::fuzz {

// Makes sure that the viewer runs: its main window is open, its styles are
// made, and it may hold a document. Starts it as yoxrender does when none is
// running, or when the program or the platform were reset behind its back.
// The viewer runs on the headless host's metrics, with a client size that
// only resizeClient changes, and it must never wait for input. Nothing in a
// document may end the viewer: should it end (a run-time error), that is a
// finding, reported with its status, its error number and the text of its
// box.
void fuzzViewer();

// Starts a viewer of its own on a document file, as yoxrender starts on
// one, so that the file goes through the viewer's own load with its limits;
// then ends it again.
void openInFuzzViewer(const std::string& path);

// The host gives the main window a client area of this size, as a user's
// resizing would, and tells the core of it.
void resizeClient(std::int16_t width, std::int16_t height);

// What the host was asked to draw since the previous call: a digest of every
// fill, text (with the record of its font) and line, and the number of
// paints presented. Font handles take no part, since every paint makes its
// fonts anew.
struct Drawing {
  std::uint64_t digest = 0;
  int paints = 0;
  friend bool operator==(const Drawing&, const Drawing&) = default;
};
Drawing takeDrawing();

// Ends the running viewer, if any, and resets the program and the platform.
void endFuzzViewer();

// A broken expectation is a finding.
void require(bool condition, const char* expectation);

// Runs one input (a call of an entry) and gives what it found: nothing when
// every expectation held and the viewer kept running, otherwise the finding.
// The viewer is ended after a finding, so that the next input starts afresh.
// The replay of kept inputs in the tests runs each input through here.
// Outside it, a finding goes to standard error and the process aborts,
// which the fuzzer reports together with the input.
std::optional<std::string> findingOf(const std::function<void()>& input);

}  // namespace yox::fuzz
