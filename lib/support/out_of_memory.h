// A call that fails for want of memory says nothing about what it was asked
// for: the run ends as out of memory rather than go on as if a file, a
// directory or the working directory were not there.
#pragma once

#include <cerrno>
#include <new>
#include <system_error>

namespace vrn {

// Throws std::bad_alloc when `err`, an errno value, is ENOMEM.
inline void throw_if_out_of_memory(int err) {
  if (err == ENOMEM) throw std::bad_alloc();
}

// Throws std::bad_alloc when `ec` says memory ran out.
inline void throw_if_out_of_memory(const std::error_code& ec) {
  if (ec == std::errc::not_enough_memory) throw std::bad_alloc();
}

}  // namespace vrn
