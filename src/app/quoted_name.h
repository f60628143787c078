// A file name or a word of the command line as a message shows it: quoted
// the way coreutils quotes names in its messages (ls's "shell-escape"
// style), so that every message stays one line on the terminal and the name
// can be pasted back into a shell. A name that needs nothing stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace yox::app {

// `name` as it is when the shell would take it bare; otherwise in single
// quotes, with each byte that cannot be shown (a control byte, a byte that
// is no character of the caller's LC_CTYPE) written as $'\n' or $'\ooo'
// outside them, and `'` as \'; a name whose only trouble is a `'` among
// harmless characters goes into double quotes instead.
std::string quotedName(std::string_view name);

}  // namespace yox::app
