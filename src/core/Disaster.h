#pragma once
// The display-title descriptor that every drawable disaster class carries.

#include <string_view>

struct Disaster {
    std::string_view disasterTitle;  // empty for the classes that are never announced
};
