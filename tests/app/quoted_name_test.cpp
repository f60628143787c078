/*
 * Checks quotedName() against tables of exact results and against what the ls program prints, in
 * its shell-escape style, for files with random names. The result depends on the character set, so
 * each test sets LC_ALL through a CharacterSet object before it calls quotedName(), and the ls
 * process gets the same setting through environ. The random names come from a fixed seed, so every
 * run draws the same sequence.
 */
#include "app/quoted_name.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace yox::app {
namespace {

namespace fs = std::filesystem;

// The caller's LC_CTYPE for the length of a test.
class CharacterSet {
 public:
  explicit CharacterSet(const char* locale) {
    // Copied before setenv(), which may invalidate the string that getenv() returned.
    if (const char* was = std::getenv("LC_ALL")) previous_ = was;
    ::setenv("LC_ALL", locale, 1);
  }
  ~CharacterSet() {
    if (previous_.empty()) {
      ::unsetenv("LC_ALL");
    } else {
      ::setenv("LC_ALL", previous_.c_str(), 1);
    }
  }
  CharacterSet(const CharacterSet&) = delete;
  CharacterSet& operator=(const CharacterSet&) = delete;

 private:
  std::string previous_;
};

TEST(QuotedName, QuotesOnlyWhatNeedsIt) {
  const CharacterSet utf8("C.UTF-8");
  // An escape closes the single quotes, stands in its own $'...' and is followed by new quotes
  // only if more text comes: a, newline, b gives 'a'$'\n''b', but a, newline gives 'a'$'\n'. A
  // name that begins with an escape therefore begins with an empty pair of quotes. Bytes that form
  // no complete character, such as e2 82, are escaped one by one in octal.
  const struct {
    std::string name;
    std::string quoted;
  } cases[] = {
      {"page-1.png", "page-1.png"},
      {"/tmp/a,b:c%d+e@f_g]", "/tmp/a,b:c%d+e@f_g]"},
      {"", "''"},
      {"two words", "'two words'"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\nb", "''$'\\n''b'"},
      {"a\n", "'a'$'\\n'"},
      {"tab\tcr\rbell\a", "'tab'$'\\t''cr'$'\\r''bell'$'\\a'"},
      {"\x1b[31m", "''$'\\033''[31m'"},
      {"del\x7f", "'del'$'\\177'"},
      {"it's", "\"it's\""},
      {"it's$", "'it'\\''s$'"},
      {"a\n'b", "'a'$'\\n'\\''b'"},
      {"'\x01", "''\\'''$'\\001'"},
      {"#x", "'#x'"},
      {"x#", "x#"},
      {"~", "'~'"},
      {"{", "'{'"},
      {"{a}", "{a}"},
      {"a*b?", "'a*b?'"},
      {"back\\slash", "'back\\slash'"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"bad\xff", "'bad'$'\\377'"},
      {"cut\xe2\x82", "'cut'$'\\342\\202'"},
      {"nel\xc2\x85", "'nel'$'\\302\\205'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quotedName(c.name), c.quoted) << c.name;
  }
}

// Without a multibyte character set, every byte from 128 on is escaped.
TEST(QuotedName, EscapesHighBytesInTheCLocale) {
  const CharacterSet plain("C");
  EXPECT_EQ(quotedName("caf\xc3\xa9"), "'caf'$'\\303\\251'");
}

// What ls prints for the same names (coreutils' own quoting), in both
// character sets, for a few thousand names of random bytes.
TEST(QuotedName, QuotesAsCoreutilsDoes) {
  const fs::path dir =
      fs::temp_directory_path() / ("yox-quoted-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::mt19937 random(1234);
  std::vector<std::string> names;
  const std::string often = "ab '#~{}\n\t.-\x1b";
  const std::vector<std::string> characters = {
      "\xc3\xa9", "\xe2\x82\xac", "\xc2\x85", "\xe6\x97\xa5", "\xc3", "\xe2\x82"};
  while (names.size() < 2000) {
    std::string name;
    const int length = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < length; ++i) {
      // Of ten picks, 0 to 5 give any byte but zero, 6 to 8 a character from the often list, and 9
      // a multibyte character, whole or cut short.
      const auto pick = random() % 10;
      if (pick < 6) {
        name += static_cast<char>(1 + random() % 255);
      } else if (pick < 9) {
        name += often[random() % often.size()];
      } else {
        name += characters[random() % characters.size()];
      }
    }
    // A slash would lead out of the directory, and the two dot names are directories already.
    if (name.find('/') != std::string::npos || name == "." || name == "..") continue;
    // Since coreutils 9.1 gets these wrong (for a name with a ' it quotes
    // twice, carrying the state of an escape at the end of the first pass
    // into the start of the second), they are left to the table above.
    bool escapes = false;
    for (char c : name)
      escapes = escapes || static_cast<unsigned char>(c) < 0x20 ||
                static_cast<unsigned char>(c) >= 0x7f;
    if (name.find('\'') != std::string::npos && escapes) continue;
    std::ofstream(dir / name);
    // Names that the file system refuses are dropped, since ls would fail on them.
    if (fs::exists(dir / name)) names.push_back(name);
  }

  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    const CharacterSet characterSet(locale);
    // -U keeps the order of the arguments, so that output line i belongs to names[i], and -- lets
    // a name begin with a dash.
    std::vector<std::string> argv = {"ls", "-dU", "--quoting-style=shell-escape", "--"};
    argv.insert(argv.end(), names.begin(), names.end());
    std::vector<char*> words;
    // These pointers refer to the strings in argv, which must stay unchanged until the process is
    // started.
    for (std::string& word : argv) words.push_back(word.data());
    words.push_back(nullptr);
    const std::string listing =
        (dir.parent_path() / ("yox-quoted-ls-" + std::to_string(::getpid()))).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, listing.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Started inside the directory, ls takes and prints the bare names without a path.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    ASSERT_EQ(posix_spawnp(&pid, "ls", &actions, nullptr, words.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(listing, std::ios::binary);
    std::vector<std::string> shown;
    // Splitting at newlines works because the quoting style escapes a newline within a name.
    for (std::string line; std::getline(in, line);) shown.push_back(line);
    fs::remove(listing);
    // Stops the test on a mismatch, before the loop below indexes both lists together.
    ASSERT_EQ(shown.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(quotedName(names[i]), shown[i]) << testing::PrintToString(names[i]);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace yox::app
