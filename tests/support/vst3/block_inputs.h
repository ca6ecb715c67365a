/*
 * Tests fill public vectors, through the helpers or directly, and the plug-in reads them back by
 * count and index. Items come out in the order they were added: nothing sorts them by sample
 * offset, so a test that needs time order must add them that way. Nothing here empties a vector
 * after a block either, so an object passed again replays its contents unless the test clears it.
 */
#pragma once
// What a test host queues for one block: an event list and the parameter
// changes, each a plain vector behind the VST3 interface.

#include <cstdint>
#include <vector>

#include "support/vst3/host_object.h"
#include "vst3/abi/processor.h"

namespace zumbak::testing {

class Vst3EventList final : public HostObject<vst3::IEventList> {
 public:
  int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
  vst3::tresult getEvent(int32_t index, vst3::Event& e) override {
    // The index is checked while still signed; cast first, -1 would become a huge subscript.
    if (index < 0 || index >= getEventCount()) return vst3::kInvalidArgument;
    e = events[static_cast<std::size_t>(index)];
    return vst3::kResultOk;
  }
  vst3::tresult addEvent(vst3::Event& e) override {
    events.push_back(e);
    return vst3::kResultOk;
  }

  void note_on(int32_t offset, int16_t pitch, float velocity, int32_t bus = 0) {
    // Value-initialised, so the fields not set below are zero.
    vst3::Event e{};
    e.bus_index = bus;
    e.sample_offset = offset;
    e.type = vst3::Event::kNoteOnEvent;
    // The final -1 is the VST3 note id for "none", which leaves the pitch to identify the note.
    e.note_on = {0, pitch, 0.0f, velocity, 0, -1};
    events.push_back(e);
  }
  void note_off(int32_t offset, int16_t pitch) {
    vst3::Event e{};
    e.sample_offset = offset;
    e.type = vst3::Event::kNoteOffEvent;
    e.note_off = {0, pitch, 0.0f, -1, 0.0f};
    events.push_back(e);
  }

  std::vector<vst3::Event> events;
};

class ValueQueue final : public HostObject<vst3::IParamValueQueue> {
 public:
  explicit ValueQueue(vst3::ParamID id) : id_(id) {}
  vst3::ParamID getParameterId() override { return id_; }
  int32_t getPointCount() override { return static_cast<int32_t>(points.size()); }
  vst3::tresult getPoint(int32_t index, int32_t& offset, vst3::ParamValue& value) override {
    if (index < 0 || index >= getPointCount()) return vst3::kInvalidArgument;
    offset = points[static_cast<std::size_t>(index)].offset;
    value = points[static_cast<std::size_t>(index)].value;
    return vst3::kResultOk;
  }
  vst3::tresult addPoint(int32_t offset, vst3::ParamValue value, int32_t& index) override {
    // Taken before the push, so it is the new point's own index: with two points queued, the third
    // gets 2.
    index = getPointCount();
    points.push_back({offset, value});
    return vst3::kResultOk;
  }

  struct Point {
    int32_t offset;
    vst3::ParamValue value;
  };
  std::vector<Point> points;

 private:
  vst3::ParamID id_;
};

class ParameterChanges final : public HostObject<vst3::IParameterChanges> {
 public:
  int32_t getParameterCount() override { return static_cast<int32_t>(queues.size()); }
  vst3::IParamValueQueue* getParameterData(int32_t index) override {
    if (index < 0 || index >= getParameterCount()) return nullptr;
    return &queues[static_cast<std::size_t>(index)];
  }
  // The returned pointer leads into the vector, so it holds only until another queue is added and
  // the storage may move. An id that is already queued gets a second queue, not the existing one.
  vst3::IParamValueQueue* addParameterData(const vst3::ParamID& id, int32_t& index) override {
    index = getParameterCount();
    return &queues.emplace_back(id);
  }

  // A queue of points for one parameter.
  void add(vst3::ParamID id, std::vector<ValueQueue::Point> points) {
    queues.emplace_back(id).points = std::move(points);
  }

  std::vector<ValueQueue> queues;
};

}  // namespace zumbak::testing
