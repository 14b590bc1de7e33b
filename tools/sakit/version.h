// The version of the sakit program, as --version and the SARIF log give it:
// the project's own (CMakeLists.txt).
#pragma once

inline constexpr const char* kSakitVersion = SAKIT_VERSION;
