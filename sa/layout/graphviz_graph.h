// Graphviz's handles for one drawing, released however the drawing ends, and
// setting an attribute on a graph, node or edge.
#pragma once

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <string>

// Graphviz's handles, released however an attempt ends.
class graphviz_graph {
 public:
  // Directed for dot's ranks (edges as the data flows), undirected for neato.
  explicit graphviz_graph(bool directed)
      : gvc_(gvContext()),
        g_(agopen(const_cast<char*>("diagram"), directed ? Agdirected : Agundirected, nullptr)) {}
  ~graphviz_graph() {
    if (laid_out_) gvFreeLayout(gvc_, g_);
    agclose(g_);
    gvFreeContext(gvc_);
  }
  graphviz_graph(const graphviz_graph&) = delete;
  graphviz_graph& operator=(const graphviz_graph&) = delete;
  Agraph_t* get() const { return g_; }
  void lay_out(const char* engine) {
    gvLayout(gvc_, g_, engine);
    laid_out_ = true;
  }

 private:
  GVC_t* gvc_;
  Agraph_t* g_;
  bool laid_out_ = false;
};

inline void set(void* object, const char* name, const std::string& value) {
  agsafeset(object, const_cast<char*>(name), const_cast<char*>(value.c_str()),
            const_cast<char*>(""));
}
