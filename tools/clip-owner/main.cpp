// A CLIPBOARD owner for the capture tests, with the faults real owners have.
//
//   vd-clip-owner [--silent] [--vanish] [--chunk N] [--delay MS] TARGET VALUE [TARGET VALUE...]
//
// Takes the CLIPBOARD selection and offers the given targets; a VALUE that
// begins with "@" is the content of that file. Data larger than the chunk
// size (default 65536) goes by INCR. --silent never answers a request;
// --vanish exits after the first INCR chunk; --delay answers each request
// for content (not TARGETS) MS milliseconds late, also after it lost the
// selection. Prints "READY" once it owns the selection; exits when it loses
// it (and owes no late answer) or its standard input closes.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

xcb_connection_t* c;

xcb_atom_t intern(const std::string& name) {
  auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.data()), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

struct Transfer {
  xcb_window_t requestor;
  xcb_atom_t property, target;
  const std::string* data;
  size_t sent;
};

void notify(const xcb_selection_request_event_t* req, xcb_atom_t property) {
  xcb_selection_notify_event_t ev{};
  ev.response_type = XCB_SELECTION_NOTIFY;
  ev.time = req->time;
  ev.requestor = req->requestor;
  ev.selection = req->selection;
  ev.target = req->target;
  ev.property = property;
  xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
}

}  // namespace

using Steady = std::chrono::steady_clock;

struct Late {
  Steady::time_point due;
  xcb_selection_request_event_t req;
};

int main(int argc, char** argv) {
  bool silent = false, vanish = false, lost = false;
  size_t chunk = 65536;
  int delayMs = 0;
  std::vector<std::pair<std::string, std::string>> offers;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--silent") silent = true;
    else if (a == "--vanish") vanish = true;
    else if (a == "--chunk" && i + 1 < argc) chunk = std::strtoul(argv[++i], nullptr, 10);
    else if (a == "--delay" && i + 1 < argc) delayMs = std::atoi(argv[++i]);
    else if (i + 1 < argc) {
      std::string v = argv[++i];
      if (!v.empty() && v[0] == '@') {
        std::ifstream f(v.substr(1), std::ios::binary);
        v.assign(std::istreambuf_iterator<char>(f), {});
      }
      offers.emplace_back(a, v);
    }
  }
  c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t w = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t clipboard = intern("CLIPBOARD"), targets = intern("TARGETS"), incr = intern("INCR");
  std::map<xcb_atom_t, std::string> data;
  for (auto& [t, v] : offers) data[intern(t)] = v;

  xcb_set_selection_owner(c, w, clipboard, XCB_CURRENT_TIME);
  auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
  if (!owner || owner->owner != w) return 2;
  std::free(owner);
  std::printf("READY\n");
  std::fflush(stdout);

  std::vector<Transfer> transfers;
  std::vector<Late> late;
  auto answer = [&](const xcb_selection_request_event_t* req) {
    const xcb_atom_t property = req->property ? req->property : req->target;
    if (req->target == targets) {
      std::vector<xcb_atom_t> list{targets};
      for (auto& [a, v] : data) list.push_back(a);
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, XCB_ATOM_ATOM, 32,
                          uint32_t(list.size()), list.data());
      notify(req, property);
    } else if (auto it = data.find(req->target); it != data.end()) {
      if (it->second.size() > chunk) {
        const uint32_t size = uint32_t(it->second.size());
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, req->requestor, XCB_CW_EVENT_MASK, &mask);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, incr, 32, 1, &size);
        transfers.push_back({req->requestor, property, req->target, &it->second, 0});
      } else {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, req->target, 8,
                            uint32_t(it->second.size()), it->second.data());
      }
      notify(req, property);
    } else {
      notify(req, XCB_ATOM_NONE);
    }
  };
  for (;;) {
    while (!late.empty() && late.front().due <= Steady::now()) {
      answer(&late.front().req);
      late.erase(late.begin());
    }
    if (lost && late.empty()) {
      xcb_flush(c);
      return 0;
    }
    xcb_flush(c);
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {0, POLLIN, 0}};
    xcb_generic_event_t* e = xcb_poll_for_event(c);
    if (!e) {
      if (xcb_connection_has_error(c)) return 0;
      int wait = -1;
      if (!late.empty())
        wait = int(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(late.front().due - Steady::now()).count() + 1));
      ::poll(fds, 2, wait);
      if (fds[1].revents) {
        char buf[64];
        if (::read(0, buf, sizeof buf) <= 0) return 0;
      }
      continue;
    }
    const uint8_t type = e->response_type & 0x7f;
    if (type == XCB_SELECTION_CLEAR) {
      std::free(e);
      if (late.empty()) return 0;
      lost = true;
      continue;
    }
    if (type == XCB_SELECTION_REQUEST && !silent) {
      auto* req = reinterpret_cast<xcb_selection_request_event_t*>(e);
      if (delayMs > 0 && req->target != targets)
        late.push_back({Steady::now() + std::chrono::milliseconds(delayMs), *req});
      else
        answer(req);
    } else if (type == XCB_PROPERTY_NOTIFY) {
      auto* pn = reinterpret_cast<xcb_property_notify_event_t*>(e);
      if (pn->state == XCB_PROPERTY_DELETE) {
        for (size_t i = 0; i < transfers.size(); ++i) {
          Transfer& t = transfers[i];
          if (t.requestor != pn->window || t.property != pn->atom) continue;
          const size_t n = std::min(chunk, t.data->size() - t.sent);
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.target, 8, uint32_t(n),
                              t.data->data() + t.sent);
          t.sent += n;
          if (vanish) {
            xcb_flush(c);
            std::_Exit(0);
          }
          if (n == 0) transfers.erase(transfers.begin() + long(i));
          break;
        }
      }
    }
    std::free(e);
  }
}
