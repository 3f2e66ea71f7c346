#pragma once

#include <stdexcept>
#include <string>

namespace vd {

// The store's one error. `open` means the database could not be opened or
// read at all; `sql` means a statement failed; `triggerTaken` is the one
// refusal the user can mend by typing: another snippet has that trigger.
// The sentence is what the user or the log sees.
class ClipStoreError : public std::runtime_error {
 public:
  enum class Kind { open, sql, triggerTaken };

  static ClipStoreError open(std::string sentence) { return {Kind::open, std::move(sentence)}; }
  static ClipStoreError sql(std::string sentence) { return {Kind::sql, std::move(sentence)}; }
  static ClipStoreError triggerTaken() { return {Kind::triggerTaken, "That trigger is already used"}; }

  Kind kind() const { return kind_; }
  const std::string& sentence() const { return sentence_; }

  // The sentence for a file that opened but cannot be read.
  static constexpr const char* unreadable = "cannot read the database (wrong key?)";

 private:
  ClipStoreError(Kind kind, std::string sentence)
      : std::runtime_error(sentence), kind_(kind), sentence_(std::move(sentence)) {}

  Kind kind_;
  std::string sentence_;
};

}  // namespace vd
