#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace vd {

// A payload could not be saved. The sentence names the step and carries
// the operating system's or the cipher's reason; `code` is the system error
// when there is one.
class BlobStoreError : public std::runtime_error {
 public:
  BlobStoreError(const std::string& sentence, std::error_code code = {})
      : std::runtime_error(sentence), code_(code) {}

  std::error_code code() const { return code_; }

 private:
  std::error_code code_;
};

}  // namespace vd
