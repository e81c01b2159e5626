#pragma once

#include <string>

#include "common/screen_text.h"

namespace tamo {

class Machine;

// Row `row` of the designed machine's text screen, at the page in $0288.
std::string screenRow(const Machine& machine, int row);

}  // namespace tamo
