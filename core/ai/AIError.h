#pragma once

#include <exception>
#include <string>

namespace vd {

// Why AI work failed or did not happen, with the sentence the user is
// shown. Engines and AI tasks throw it; the application shows `sentence()`
// and never words anything from the kind.
class AIError : public std::exception {
 public:
  enum class Kind {
    notConfigured,        // the engine or its settings are incomplete
    unavailable,          // the engine cannot be used now
    http,                 // an answer outside 200-299, redirects included
    network,              // the server could not be reached
    blocked,              // the system refuses to run this request
    missingKey,           // a cloud engine has no API key
    insecureAddress,      // neither https nor on this computer
    badResponse,          // the reply was unusable
    timeout,              // no progress for too long
    languageUnsupported,  // the engine does not support the clip's language
    declined,             // the model refused the text
    cancelled,            // cancelled, or the user did not consent
  };

  // The text is the sentence itself.
  static AIError notConfigured(std::string sentence) { return {Kind::notConfigured, std::move(sentence)}; }
  static AIError unavailable(std::string sentence) { return {Kind::unavailable, std::move(sentence)}; }
  static AIError blocked(std::string sentence) { return {Kind::blocked, std::move(sentence)}; }

  static AIError http(int status, std::string host) { return {Kind::http, std::move(host), status}; }
  static AIError network(std::string host) { return {Kind::network, std::move(host)}; }

  static AIError missingKey() { return {Kind::missingKey}; }
  static AIError insecureAddress() { return {Kind::insecureAddress}; }
  static AIError badResponse() { return {Kind::badResponse}; }
  static AIError timeout() { return {Kind::timeout}; }
  static AIError languageUnsupported() { return {Kind::languageUnsupported}; }
  static AIError declined() { return {Kind::declined}; }
  static AIError cancelled() { return {Kind::cancelled}; }

  Kind kind() const { return kind_; }
  // The carried text: the sentence of the first three kinds with text, the
  // host of `http` and `network`, empty for the rest.
  const std::string& text() const { return text_; }
  // The HTTP status of `http`, 0 for every other kind.
  int status() const { return status_; }

  const std::string& sentence() const { return sentence_; }
  const char* what() const noexcept override { return sentence_.c_str(); }

  // Same kind and same carried values.
  bool operator==(const AIError& other) const {
    return kind_ == other.kind_ && text_ == other.text_ && status_ == other.status_;
  }

 private:
  AIError(Kind kind, std::string text = {}, int status = 0);

  Kind kind_;
  std::string text_;
  int status_;
  std::string sentence_;
};

}  // namespace vd
