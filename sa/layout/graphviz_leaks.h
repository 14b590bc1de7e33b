// Graphviz keeps some allocations of its layout for the life of the process.
// A program that lays out, built with a leak checker (the sanitized test
// build), tells the checker they are not leaks:
//   extern "C" const char* __lsan_default_suppressions() {
//     return kGraphvizLeakSuppressions;
//   }
#pragma once

inline constexpr const char kGraphvizLeakSuppressions[] =
    "leak:libgvc.so\nleak:libcgraph.so\nleak:libcdt.so\nleak:libgvplugin_neato_layout.so\n"
    "leak:libpathplan.so\n";
