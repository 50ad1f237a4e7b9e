// Opening files while the process is short of descriptors. A lack of them
// (EMFILE, ENFILE) says nothing about the file: an open that fails for it
// waits for other threads to close theirs, and when none come free the run
// ends, rather than going on as if the file were not there.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

namespace vrn {

// How long a waiting open goes on while no open in the whole process
// succeeds. The run's threads hold descriptors only for one read or one
// directory listing, so a longer stall means none will come free.
inline constexpr std::chrono::milliseconds kDescriptorWait{3000};

// Thrown by a waiting open that gave up: the run cannot read its files.
class OutOfDescriptors : public std::runtime_error {
 public:
  explicit OutOfDescriptors(const std::string& message) : std::runtime_error(message) {}
};

// True for the errors that mean no descriptor is free, in the process or
// in the system.
bool lacks_descriptors(int err);

// Tells waiting opens that an open succeeded: descriptors are moving. One
// relaxed load unless an open waits; call it after every successful open
// that could have waited.
void note_descriptor_opened();

// Calls `open` (a descriptor, or -1 with errno set) again after short
// sleeps for as long as it fails for lack of descriptors, and returns its
// first other result. Throws OutOfDescriptors once no open in the process
// has succeeded for `wait`.
int wait_for_descriptor(const std::function<int()>& open, std::chrono::milliseconds wait = kDescriptorWait);

}  // namespace vrn
