#pragma once

// Every opcode as its two hexadecimal digits: X(h, l) names opcode 0xhl. For run loops that
// give each of the 256 opcodes a site of its own.

// clang-format off
#define TAMO_HEX_ROW(X, h) \
  X(h, 0) X(h, 1) X(h, 2) X(h, 3) X(h, 4) X(h, 5) X(h, 6) X(h, 7) \
  X(h, 8) X(h, 9) X(h, A) X(h, B) X(h, C) X(h, D) X(h, E) X(h, F)
#define TAMO_ALL_OPCODES(X) \
  TAMO_HEX_ROW(X, 0) TAMO_HEX_ROW(X, 1) TAMO_HEX_ROW(X, 2) TAMO_HEX_ROW(X, 3) \
  TAMO_HEX_ROW(X, 4) TAMO_HEX_ROW(X, 5) TAMO_HEX_ROW(X, 6) TAMO_HEX_ROW(X, 7) \
  TAMO_HEX_ROW(X, 8) TAMO_HEX_ROW(X, 9) TAMO_HEX_ROW(X, A) TAMO_HEX_ROW(X, B) \
  TAMO_HEX_ROW(X, C) TAMO_HEX_ROW(X, D) TAMO_HEX_ROW(X, E) TAMO_HEX_ROW(X, F)
// clang-format on
