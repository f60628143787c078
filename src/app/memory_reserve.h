// A little memory that a program holds back from its start, for the end
// that tells that memory ran out. At the edge of a limit of address space
// the C++ runtime may have found no room even for its own store of
// exceptions, and then aborts where an allocation fails instead of throwing
// std::bad_alloc; the message and the program's end need a little memory of
// their own as well. The reserve is given back at the first allocation that
// fails, just before std::bad_alloc is thrown for it, so that the exception
// can be made, caught and told.
#pragma once

namespace yox::app {

// Holds the reserve back until an allocation fails. False when not even the
// reserve can be had: memory has run out already.
bool holdMemoryReserve();

}  // namespace yox::app
