/*
 * Moves panel gestures through a ring shared by one writer and one reader. The writer fills a slot
 * and then advances the tail; the reader turns entries into CLAP events and then advances the
 * head, which frees the slots. Slots held back for the ends of open gestures count as taken.
 */
#include "clap/gesture_outbox.h"

#include "lib/params/parameter_table.h"

namespace zumbak {

namespace {

bool write(const clap::OutputEvents& out, GestureOutbox::Kind kind, std::size_t param,
           double plain_value) {
  const clap::Id id = host_number(kParams[param].id);
  if (kind == GestureOutbox::Kind::Value) {
    clap::EventParamValue e{};
    e.header = {sizeof(e), 0, clap::kCoreEventSpaceId, clap::kEventParamValue, 0};
    e.param_id = id;
    e.cookie = nullptr;
    // In CLAP, -1 in these four fields is a wildcard: the value applies to the whole parameter,
    // not to one note.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = plain_value;
    return out.try_push(&out, &e.header);
  }
  clap::EventParamGesture e{};
  const uint16_t type = kind == GestureOutbox::Kind::Begin ? clap::kEventParamGestureBegin
                                                           : clap::kEventParamGestureEnd;
  e.header = {sizeof(e), 0, clap::kCoreEventSpaceId, type, 0};
  e.param_id = id;
  return out.try_push(&out, &e.header);
}

}  // namespace

bool GestureOutbox::has_room(uint32_t slots) const {
  // Both counters run freely and wrap, and unsigned subtraction still gives the fill: tail 2 and
  // head 4294967295 make 3.
  const uint32_t used =
      tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire);
  // With 1020 used and 2 reserved, a begin fits (4 >= 4). That leaves 3 free and 3 reserved, so a
  // further value is refused (3 >= 4 fails) while the three ends still fit.
  return kCapacity - used >= slots + reserved_;
}

void GestureOutbox::put(Kind kind, std::size_t param, double plain_value) {
  const uint32_t tail = tail_.load(std::memory_order_relaxed);
  ring_[tail % kCapacity] = {kind, static_cast<uint16_t>(param), plain_value};
  // The release store comes after the slot is filled, so a reader that sees the new tail also sees
  // the whole entry.
  tail_.store(tail + 1, std::memory_order_release);
}

bool GestureOutbox::push(Kind kind, std::size_t param, double plain_value) {
  if (param >= kParamCount) return false;
  Open& open = open_[param];
  switch (kind) {
    case Kind::Begin:
      // A second begin inside an open gesture would be one the host never
      // sees closed: the gesture is open already.
      if (open == Open::Queued) return false;
      // One slot for the begin and one for its end.
      if (!has_room(2)) {
        open = Open::Dropped;
        return false;
      }
      open = Open::Queued;
      ++reserved_;
      break;
    case Kind::Value:
      if (!has_room(1)) return false;
      break;
    case Kind::End:
      if (open == Open::Queued) {
        --reserved_;  // into the slot held for it, which is always there
      } else if (open == Open::Dropped) {
        open = Open::No;
        return false;
      } else if (!has_room(1)) {
        return false;
      }
      open = Open::No;
      break;
  }
  put(kind, param, plain_value);
  return true;
}

void GestureOutbox::drain(const clap::OutputEvents* out) {
  if (out == nullptr || out->try_push == nullptr) return;
  uint32_t head = head_.load(std::memory_order_relaxed);
  const uint32_t tail = tail_.load(std::memory_order_acquire);
  for (; head != tail; ++head) {
    const Entry& e = ring_[head % kCapacity];
    if (!write(*out, e.kind, e.param, e.plain_value)) break;
  }
  // After a refusal the head rests on the refused entry, so the next drain starts with it.
  head_.store(head, std::memory_order_release);
}

}  // namespace zumbak
