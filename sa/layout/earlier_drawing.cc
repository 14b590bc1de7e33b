#include "sa/layout/earlier_drawing.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "sa/geometry/page.h"
#include "sa/layout/new_splitters.h"

namespace {

// An object's identity in a diagram file: its letter and number.
std::string file_key(const model_object& o) {
  return std::string(1, file_letter(o.kind)) + std::to_string(o.number);
}

std::map<std::string, std::string> keys_by_id(const model_diagram& d) {
  std::map<std::string, std::string> keys;
  for (const model_object& o : d.objects) {
    if (!o.is_flow() && !o.id.empty()) keys[o.id] = file_key(o);
  }
  return keys;
}

// What an earlier file says is kept only where a diagram file may hold it:
// a file edited by hand (or wrapped by the reader's 16 bits) can place a
// shape far outside the frame or a name miles from its flow.
bool inside_frame(const model_point& p) { return ::inside_frame(p.x, p.y); }

bool within_frame_reach(const model_point& offset) {
  return offset.x >= -kFrameWidth && offset.x <= kFrameWidth && offset.y >= -kFrameHeight &&
         offset.y <= kFrameHeight;
}

}  // namespace

bool keep_earlier_drawing(model_diagram& d, const model_diagram& earlier) {
  bool any = false;
  std::map<std::string, const model_object*> then_by_key;
  std::multimap<std::string, const model_object*> notes_then;
  for (const model_object& o : earlier.objects) {
    if (o.kind == model_kind::note)
      notes_then.insert({o.name, &o});
    else if (!o.is_flow())
      then_by_key[file_key(o)] = &o;
  }
  for (model_object& o : d.objects) {
    // The model's own splitters too (the layout's are not in the model): a
    // splitter placed afresh on every run moved its flows on every run.
    if (o.at || o.is_flow()) continue;
    const model_object* then = nullptr;
    if (o.kind == model_kind::note) {
      auto found = notes_then.find(o.name);
      if (found != notes_then.end()) {
        then = found->second;
        notes_then.erase(found);  // two notes of one text take one place each
      }
    } else if (auto found = then_by_key.find(file_key(o)); found != then_by_key.end()) {
      then = found->second;
    }
    if (then && then->at && inside_frame(*then->at)) {
      o.at = then->at;
      any = true;
    }
  }

  // Flows by their ends and name, each earlier flow taken once.
  std::map<std::string, std::string> now_keys = keys_by_id(d), then_keys = keys_by_id(earlier);
  using flow_key = std::tuple<std::string, std::string, std::string>;
  std::multimap<flow_key, const model_object*> flows_then;
  for (const model_object& f : earlier.objects) {
    if (f.is_flow()) flows_then.insert({{then_keys[f.from], then_keys[f.to], f.name}, &f});
  }
  new_splitters numbers(d);
  std::vector<model_object> bends;
  for (model_object& f : d.objects) {
    if (!f.is_flow() || f.label || !f.via.empty()) continue;
    auto found = flows_then.find({now_keys[f.from], now_keys[f.to], f.name});
    if (found == flows_then.end()) continue;
    const model_object& then = *found->second;
    flows_then.erase(found);
    std::vector<model_object> route;
    for (const std::string& id : then.via) {
      const model_object* point = earlier.find(id);
      if (point == nullptr || point->kind != model_kind::splitter || !point->at ||
          !inside_frame(*point->at))
        break;
      if (!numbers.room_left()) break;
      route.push_back(numbers.make(*point->at));
    }
    if (route.size() != then.via.size()) continue;  // a route it cannot keep whole
    if (then.label && !within_frame_reach(*then.label)) continue;
    f.label = then.label;
    for (const model_object& bend : route) f.via.push_back(bend.id);
    bends.insert(bends.end(), route.begin(), route.end());
    any = true;
  }
  d.objects.insert(d.objects.begin(), bends.begin(), bends.end());
  return any;
}
