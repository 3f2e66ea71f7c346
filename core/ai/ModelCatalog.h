#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/ai/LocalModel.h"

namespace vd::ModelCatalog {

// The two built-in models. Their address and digest are settings of the
// build; either may be blank in a build that was given none.
const LocalModel& small();
const LocalModel& standard();

// The built-ins this build can offer, small then standard: those whose
// address is https and whose digest is well formed. A digest is never
// guessed, so a build without them lists nothing.
std::vector<LocalModel> all();

// The model with the highest `minRAMGB` that the memory (whole GiB, rounded
// down) meets, the earlier on a tie; the list's first when none is met;
// none for an empty list.
std::optional<LocalModel> recommended(std::uint64_t ramBytes, const std::vector<LocalModel>& models);

// A JSON file {"models": [...]} of at most 1 MiB whose entries all decode
// and whose ids are unique; none on any failure, never a partial list.
std::optional<std::vector<LocalModel>> load(const std::filesystem::path& manifest);

// What the application offers: the models of `manifest` when that file
// exists and loads, else all(). A build whose pinned addresses are blank
// is given its models this way; a manifest that does not load is ignored
// whole.
std::vector<LocalModel> offered(const std::filesystem::path& manifest);

}  // namespace vd::ModelCatalog
