#pragma once

#include <cstdlib>
#include <memory>

namespace vd {

// An xcb reply owns memory that xcb allocated with malloc; this frees it with
// the reply's scope.
template <class T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
XcbReply<T> xcbReply(T* p) {
  return XcbReply<T>(p, &std::free);
}

}  // namespace vd
