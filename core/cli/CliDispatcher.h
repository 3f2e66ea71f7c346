#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/cli/CliModel.h"

// One request of the command-line socket turned into its one reply: the
// JSON object of the request in, the JSON reply and its line feed out. No
// socket here; the server hands the bytes over and writes the answer back.
namespace vd::CliDispatcher {

inline constexpr std::string_view switchedOff =
    "The command-line tool is off. Turn it on in Vandrel > Settings > Privacy.";
inline constexpr std::string_view badRequest = "bad request";
inline constexpr std::string_view unknownCommand = "unknown command";
inline constexpr std::string_view noSuchClip = "No such clip.";
inline constexpr std::string_view notText = "That clip is not text.";
inline constexpr std::string_view nothingToAdd = "Nothing to add.";
inline constexpr std::string_view couldNotSave = "Could not save.";
inline constexpr std::string_view secretNotSaved = "Not saved: it looks like a secret.";
inline constexpr std::string_view nothingToCopy = "Nothing to paste: the clip's content is missing.";
inline constexpr std::string_view tooLarge = "Request too large.";

// The most clips one list returns, and how many it returns unasked.
inline constexpr int listMax = 100;
inline constexpr int listDefault = 10;
// Characters of a list item's preview.
inline constexpr std::size_t previewLength = 80;

// The reply to one request. Never throws.
std::string handle(std::string_view request, CliModel& model);

// A reply object as sent: compact JSON and a line feed; "{}" and a line
// feed when it cannot be written.
std::string answer(const nlohmann::json& reply);
std::string error(std::string_view sentence);

}  // namespace vd::CliDispatcher
