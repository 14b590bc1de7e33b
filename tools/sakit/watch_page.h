// What `sakit watch` adds to the site it serves: the script that keeps a page
// current and lets the analyst drag shapes, the model's errors above the
// drawing, and the pin requests it answers.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "sa/model/model.h"

// The script every served page loads (/watch.js).
extern const char kWatchScript[];

// A page of the site with the watch's script (its secret `token` and the
// site's `version`) and, when the latest model has errors, those errors
// shown above the page.
std::string with_watch_script(const std::string& html, const std::string& token, int version,
                              const std::string& errors);

// The Content-Type of a site file by its name.
std::string content_type_of(const std::string& name);

// What a pin moves: the statement's line in the model as last laid out,
// whether it is a flow's name (else a shape), and where it is now (a
// shape's centre, a flow name's offset).
struct pin_target {
  int line = 0;
  bool flow_name = false;
  model_point now;
};

// A pin (or, with `pin` false, an unpin) of object `id` of diagram
// `diagram` by the drag (dx, dy) in diagram units from where `locate` says
// the last layout put it: the model file gets `at X Y` on a shape's line (or
// `label DX DY` on a flow's), or loses it, written safely. The HTTP status;
// `reply` says what was done or why not.
int pin_request(
    const std::string& model_path, bool pin, const std::string& diagram, const std::string& id,
    const std::string& dx, const std::string& dy,
    const std::function<std::optional<pin_target>(const std::string&, const std::string&)>& locate,
    std::string& reply);
