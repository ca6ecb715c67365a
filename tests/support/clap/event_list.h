#pragma once
// An input event list as a host builds one for a block: events of any kind,
// copied by their size, handed out in the order they were added.

#include <cstdint>
#include <vector>

#include "clap/abi/events.h"

namespace zumbak::testing {

class EventList {
 public:
  EventList();
  EventList(const EventList& other);
  EventList& operator=(const EventList&) = delete;

  const clap::InputEvents* input() const { return &input_; }
  std::size_t size() const { return events_.size(); }

  template <typename Event>
  void add(const Event& event) {
    add_bytes(&event, sizeof(Event));
  }

  void note_on(uint32_t time, int16_t key, double velocity, int16_t channel = 0);
  void note_off(uint32_t time, int16_t key, double velocity = 0.0);
  void midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
  void param_value(uint32_t time, clap::Id id, double value);
  void param_mod(uint32_t time, clap::Id id, double amount);

 private:
  void add_bytes(const void* event, std::size_t size);

  std::vector<std::vector<unsigned char>> events_;
  clap::InputEvents input_;
};

clap::EventHeader event_header(uint16_t type, uint32_t size, uint32_t time);

}  // namespace zumbak::testing
