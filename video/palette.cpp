#include "core/machine.h"

namespace tamo {

namespace {

constexpr int32_t rgb(int32_t red, int32_t green, int32_t blue) {
  return (red << 16) | (green << 8) | blue;
}

constexpr uint8_t kColourCount = 16;

// The palette fields in the order of the video chip's colour numbers.
constexpr int32_t Machine::*kColourFields[kColourCount] = {
    &Machine::VICblack,  &Machine::VICwhite,   &Machine::VICred,    &Machine::VICcyan,
    &Machine::VICpurple, &Machine::VICgreen,   &Machine::VICblue,   &Machine::VICyellow,
    &Machine::VICorange, &Machine::VICbrown,   &Machine::VICLTred,  &Machine::VICgray1,
    &Machine::VICgray2,  &Machine::VICltgreen, &Machine::VICltblue, &Machine::VICgray3,
};

}  // namespace

// Each field holds its colour as a pixel (0x00RRGGBB); the border box is given the same
// colour converted to the toolkit's order, so picture and border agree.
void Machine::setuppalette() {
  VICblack = rgb(0, 0, 0);
  VICwhite = rgb(255, 255, 255);
  VICred = rgb(238, 0, 0);
  VICcyan = rgb(69, 252, 252);
  VICpurple = rgb(168, 0, 168);
  VICgreen = rgb(0, 168, 0);
  VICblue = rgb(0, 0, 175);
  VICyellow = rgb(252, 252, 0);
  VICorange = rgb(168, 84, 0);
  VICbrown = rgb(128, 44, 0);
  VICLTred = rgb(252, 84, 84);
  VICgray1 = rgb(84, 84, 84);
  VICgray2 = rgb(128, 128, 128);
  VICltgreen = rgb(84, 252, 84);
  VICltblue = rgb(0, 51, 239);
  VICgray3 = rgb(168, 168, 168);
}

// Callers replace numbers above 15 by 0 before they look up; should one slip through, it
// reads as colour 0 as well rather than outside the table.
int32_t Machine::colourOf(uint8_t number) const {
  return number < kColourCount ? this->*kColourFields[number] : VICblack;
}

void Machine::tcol() {
  if (crc >= kColourCount) crc = 0;
  pencol = colourOf(crc);
}

}  // namespace tamo
