#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace vd {

// Why an archive could not be written or read. The sentence is what the
// user sees; `code` is the error's number in the "vd" domain for the two
// the storage page tells apart (2 and 3), 0 for the rest. `detail` says
// for the log where a damaged file went wrong.
class ArchiveError : public std::runtime_error {
 public:
  enum class Kind {
    needsPassphrase,  // an encrypted archive, and no passphrase
    wrongPassphrase,  // it does not open: wrong passphrase, damaged or cut
    emptyPassphrase,  // an export asked to encrypt under nothing
    notAnArchive,     // the content is not an archive's JSON
    file,             // the file could not be read or written
    history,          // the history could not be read
    crypto,           // the random source or the cipher failed
  };

  static constexpr const char* needsPassphraseSentence = "This archive needs its passphrase.";
  static constexpr const char* wrongPassphraseSentence = "Wrong passphrase, or the file is damaged.";
  static constexpr const char* emptyPassphraseSentence = "Choose a passphrase to encrypt the archive.";
  static constexpr const char* notAnArchiveSentence = "This file is not a Vandrel archive.";

  static ArchiveError needsPassphrase() { return {Kind::needsPassphrase, 2, needsPassphraseSentence, ""}; }
  static ArchiveError wrongPassphrase() { return {Kind::wrongPassphrase, 3, wrongPassphraseSentence, ""}; }
  static ArchiveError emptyPassphrase() { return {Kind::emptyPassphrase, 4, emptyPassphraseSentence, ""}; }
  static ArchiveError notAnArchive(std::string detail) {
    return {Kind::notAnArchive, 0, notAnArchiveSentence, std::move(detail)};
  }
  // The operating system's own sentence for what went wrong.
  static ArchiveError file(std::error_code ec) { return {Kind::file, 0, ec.message(), ""}; }
  static ArchiveError history(std::string sentence) { return {Kind::history, 0, std::move(sentence), ""}; }
  static ArchiveError crypto(std::string sentence) { return {Kind::crypto, 0, std::move(sentence), ""}; }

  Kind kind() const { return kind_; }
  int code() const { return code_; }
  const std::string& sentence() const { return sentence_; }
  const std::string& detail() const { return detail_; }

 private:
  ArchiveError(Kind kind, int code, std::string sentence, std::string detail)
      : std::runtime_error(sentence), kind_(kind), code_(code), sentence_(std::move(sentence)),
        detail_(std::move(detail)) {}

  Kind kind_;
  int code_;
  std::string sentence_;
  std::string detail_;
};

}  // namespace vd
