/*
 * Gives the watch server what it adds to its pages and how it answers pin requests. It provides
 * the browser script served as /watch.js, the rewrite that puts an error banner and the token and
 * version into each HTML page, content types by file name, and the handling of pin and unpin. The
 * script reloads its page whenever the event stream reports a version other than the one written
 * into it. It posts drags and double clicks with the page's token. pin_request checks the numbers,
 * finds the object in the last drawing, edits its line of the model and writes the file only when
 * the text changed.
 */
#include "tools/sakit/watch_page.h"

#include <cstdlib>
#include <vector>

#include "sa/geometry/page.h"
#include "tools/sakit/file_output.h"
#include "tools/sakit/minispec_record.h"
#include "tools/sakit/model_pin.h"

const char kWatchScript[] = R"JS(// sakit watch
(function () {
  var place = 'sakit-watch-place:' + location.pathname;
  var kept = sessionStorage.getItem(place);
  if (kept) {
    var xy = JSON.parse(kept);
    window.scrollTo(xy[0], xy[1]);
    sessionStorage.removeItem(place);
  }
  // A new version of the site: the same page again, at the same place.
  var events = new EventSource('/events');
  events.onmessage = function (e) {
    if (Number(e.data) !== window.SAKIT_VERSION) {
      sessionStorage.setItem(place, JSON.stringify([window.scrollX, window.scrollY]));
      location.reload();
    }
  };
  var svg = document.querySelector('svg.diagram');
  if (!svg) return;
  var page = location.pathname.replace(/^.*\//, '');
  var diagram = page === 'diagram-context.html' ? '-1' : page.replace(/^diagram-|\.html$/g, '');
  function send(action, id, dx, dy) {
    return fetch('/' + action, {
      method: 'POST',
      headers: {'X-Sakit-Token': window.SAKIT_TOKEN,
                'Content-Type': 'application/x-www-form-urlencoded'},
      body: 'diagram=' + encodeURIComponent(diagram) + '&id=' + encodeURIComponent(id) +
            '&dx=' + Math.round(dx) + '&dy=' + Math.round(dy)
    });
  }
  // What a press takes hold of: a process, external or store whole, or a
  // flow's name (its text only).
  function shape(target) {
    var g = target.closest ? target.closest('g.obj') : null;
    if (!g) return null;
    var title = g.querySelector('title');
    var kind = title ? title.textContent.split(' ')[0] : '';
    if (kind === 'Process' || kind === 'External' || kind === 'Store') return {g: g, parts: [g]};
    if ((kind === 'Flow' || kind === 'Control') && target.closest('text')) {
      return {g: g, parts: Array.prototype.slice.call(g.querySelectorAll('text'))};
    }
    return null;
  }
  function at(e) {
    var p = svg.createSVGPoint();
    p.x = e.clientX;
    p.y = e.clientY;
    return p.matrixTransform(svg.getScreenCTM().inverse());
  }
  var drag = null, moved = false;
  svg.addEventListener('mousedown', function (e) {
    var held = shape(e.target);
    if (!held) return;
    e.preventDefault();
    drag = {held: held, from: at(e), dx: 0, dy: 0};
    moved = false;
  });
  window.addEventListener('mousemove', function (e) {
    if (!drag) return;
    var p = at(e);
    drag.dx = p.x - drag.from.x;
    drag.dy = p.y - drag.from.y;
    moved = moved || Math.abs(drag.dx) + Math.abs(drag.dy) > 20;
    drag.held.parts.forEach(function (part) {
      part.setAttribute('transform', 'translate(' + drag.dx + ' ' + drag.dy + ')');
    });
  });
  window.addEventListener('mouseup', function () {
    if (!drag) return;
    var d = drag;
    drag = null;
    if (moved) send('pin', d.held.g.id, d.dx, d.dy);
    else d.held.parts.forEach(function (part) { part.removeAttribute('transform'); });
  });
  // A drag is no click: the link of a dragged process is not followed.
  svg.addEventListener('click', function (e) {
    if (moved) { e.preventDefault(); moved = false; }
  }, true);
  svg.addEventListener('dblclick', function (e) {
    var held = shape(e.target);
    if (!held) return;
    e.preventDefault();
    send('unpin', held.g.id, 0, 0);
  });
})();
)JS";

namespace {

// Messages are UTF-8 already (xml_text takes Latin-1): only the markup
// characters are escaped.
std::string html_text(const std::string& text) {
  // Only the four markup characters are replaced, so multibyte UTF-8 passes unchanged: a<b gives
  // a&lt;b.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool whole_number(const std::string& s, long bound, long& value) {
  // The empty string is refused, because strtol would read it as 0 with end at the terminator.
  // Seven characters cannot overflow a long. With bound 20000, 25 passes, 20001 fails, and 3x
  // fails on end.
  if (s.empty() || s.size() > 7) return false;
  char* end = nullptr;
  value = std::strtol(s.c_str(), &end, 10);
  return *end == '\0' && value >= -bound && value <= bound;
}

}  // namespace

std::string with_watch_script(const std::string& html, const std::string& token, int version,
                              const std::string& errors) {
  std::string page = html;
  if (!errors.empty()) {
    std::string banner =
        "<div id=\"sakit-watch-errors\" style=\"background:#fee2e2;color:#7f1d1d;"
        "padding:.5em 1em;white-space:pre-wrap;font-family:monospace\">The model has errors; "
        "the last good drawing is shown.\n" +
        html_text(errors) + "</div>";
    // Only an exact <body> tag gets the banner, and the 6 skips its length; a page without one
    // shows no banner.
    std::size_t body = page.find("<body>");
    if (body != std::string::npos) page.insert(body + 6, banner);
  }
  // The version is written as a number, since the script compares it with Number of each event's
  // data.
  std::string script = "<script>window.SAKIT_TOKEN=\"" + token +
                       "\";window.SAKIT_VERSION=" + std::to_string(version) +
                       ";</script><script src=\"/watch.js\"></script>";
  // The script goes before the last </body>, or at the end of a page with none.
  std::size_t end = page.rfind("</body>");
  if (end == std::string::npos) return page + script;
  page.insert(end, script);
  return page;
}

std::string content_type_of(const std::string& name) {
  auto ends = [&](const char* tail) {
    std::string t = tail;
    return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
  };
  // Any other name, such as an svg, is served as UTF-8 plain text.
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".css")) return "text/css";
  if (ends(".js")) return "text/javascript";
  return "text/plain; charset=utf-8";
}

int pin_request(
    const std::string& model_path, bool pin, const std::string& diagram, const std::string& id,
    const std::string& dx, const std::string& dy,
    const std::function<std::optional<pin_target>(const std::string&, const std::string&)>& locate,
    std::string& reply) {
  long move_x = 0, move_y = 0;
  // dx and dy are checked only for pin; unpin ignores them.
  if (pin && (!whole_number(dx, 20000, move_x) || !whole_number(dy, 20000, move_y))) {
    reply = "a drag is two whole numbers\n";
    return 400;
  }
  std::optional<pin_target> target = locate(diagram, id);
  if (!target) {
    reply = "no process, external, store or flow of that id in the last drawing\n";
    // No target, for example while the model has errors, answers 409.
    return 409;
  }
  std::optional<std::string> text = regular_file_text(model_path);
  if (!text) {
    reply = "the model cannot be read\n";
    return 409;
  }
  // For unpin, to stays empty.
  std::optional<model_point> to;
  // A flow's name may go as far as a frame's size either way, from -kFrameWidth to kFrameWidth. A
  // shape at x 100 dragged by -300 is held at 0, while a name there lands at -200.
  if (pin && target->flow_name) {
    to = model_point{
        static_cast<int>(std::clamp<long>(target->now.x + move_x, -kFrameWidth, kFrameWidth)),
        static_cast<int>(std::clamp<long>(target->now.y + move_y, -kFrameHeight, kFrameHeight))};
  } else if (pin) {
    // Kept inside the frame, where the diagram file can hold it.
    to = model_point{static_cast<int>(std::clamp<long>(target->now.x + move_x, 0, kFrameWidth)),
                     static_cast<int>(std::clamp<long>(target->now.y + move_y, 0, kFrameHeight))};
  }
  std::optional<std::string> edited = target->flow_name ? pinned_label(*text, target->line, to)
                                                        : pinned_text(*text, target->line, to);
  if (!edited) {
    reply = "the model's line of that object has changed since the last drawing\n";
    return 409;
  }
  // An edit that leaves the text as it was, such as unpinning an unpinned object, writes nothing
  // but still answers 200.
  if (*edited != *text) {
    outcome written = write_files({{model_path, *edited}});
    if (!written.goes_on()) {
      reply = "the model could not be written\n";
      // The writer's lines follow the message so the page can show why.
      for (const std::string& l : written.lines) reply += l + "\n";
      return 500;
    }
  }
  reply = pin ? "pinned\n" : "unpinned\n";
  return 200;
}
