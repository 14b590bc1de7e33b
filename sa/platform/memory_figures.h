// How much memory the system can still give the process, for the tools'
// memory reports: MemAvailable of /proc/meminfo, clamped to what the report's
// unsigned type can print.
#pragma once

unsigned memory_available();
