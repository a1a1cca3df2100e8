// The version that --version prints.
#pragma once

inline constexpr const char* BKW_VERSION = "0.2.0";
