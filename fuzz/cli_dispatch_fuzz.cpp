// One command-line request of any bytes, against a small history in
// memory: the dispatcher never crashes, and always answers one line.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/cli/CliDispatcher.h"
#include "support/MemoryCliModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vd::test::MemoryCliModel model;
  vd::ClipRecord text;
  text.text = "hello\nworld";
  model.put(text);
  vd::ClipRecord image;
  image.kind = vd::ClipKind::image;
  image.meta = "1 × 1";
  model.put(image);
  vd::ClipRecord secret;
  secret.text = "hidden";
  secret.secret = true;
  model.put(secret);
  // The first byte picks the model's mood; the rest is the request.
  if (size > 0) {
    model.noSecrets = data[0] & 1;
    model.failSearch = data[0] & 2;
    model.failLookup = data[0] & 4;
    model.failInsert = data[0] & 8;
    ++data;
    --size;
  }
  const std::string reply =
      vd::CliDispatcher::handle(std::string_view(reinterpret_cast<const char*>(data), size), model);
  if (reply.empty() || reply.back() != '\n' || reply.find('\n') != reply.size() - 1) std::abort();
  for (const vd::ClipRecord& c : model.clips)
    if (c.secret == false && c.meta == "One-time code") std::abort();
  return 0;
}
