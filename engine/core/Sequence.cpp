/*
 * Gives each coroutine frame a single owner: moving transfers the handle, and destruction frees
 * it.
 */
#include "engine/core/Sequence.h"

namespace engine {

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (_handle) _handle.destroy();
    _handle = o._handle;
    o._handle = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (_handle) _handle.destroy();
}

}  // namespace engine
