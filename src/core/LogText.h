#pragma once
// Texts that reach the engine log from outside (remote calls, typed names)
// must stay on one line, so a headless player reading the log cannot be
// misled by a forged line.

#include <string>
#include <string_view>

namespace LogText {

// Line breaks become "\n", tabs "\t", other control bytes "\xNN"; the rest stays as it is.
std::string OneLine(std::string_view text);

}  // namespace LogText
