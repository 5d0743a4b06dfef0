#pragma once
// What orbilo-cc puts around a translated source: the runtime's header and the program's
// namespace before it, and after it, in the source that has main, the start-up call that hands
// the program to the emulated PC with the front end's options.

#include <string>

#include "translate.h"

namespace orbilo_cc {

std::string translated_source(const std::string& c_path, const Translation& translation, const std::string& program_name,
                              const std::vector<std::string>& macros);

}  // namespace orbilo_cc
