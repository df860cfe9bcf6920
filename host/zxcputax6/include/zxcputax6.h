// zxcputax6: the host's platform library. It knows the colours of the
// platform look, in which the tool's dialogs show the controller platform's
// own colour scheme instead of the desktop's.
//
// Colours (id: meaning, value):
//   11 button background         RGB(0x2F, 0x4F, 0x6F), a dark steel blue
//   38 button text               RGB(0xFF, 0xFF, 0xFF), white
//   39 text of a disabled button RGB(0x9A, 0xA8, 0xB6), a muted grey-blue
// The text colours keep a readable contrast on the background (about 8.5:1
// for enabled and 3.5:1 for disabled text).
#pragma once

#include "winplat/types.h"

#if defined(ZXCPUTAX6_BUILDING)
#define ZXP_API __attribute__((visibility("default")))
#else
#define ZXP_API
#endif

inline constexpr int ZXP_COLOR_BUTTON_FACE = 11;
inline constexpr int ZXP_COLOR_BUTTON_TEXT = 38;
inline constexpr int ZXP_COLOR_BUTTON_TEXT_DISABLED = 39;

// Result codes of ZXP_GetPlatformUIColor.
inline constexpr int ZXP_OK = 0;
inline constexpr int ZXP_E_UNKNOWN_ID = -1; // no colour with that id
inline constexpr int ZXP_E_POINTER = -2;    // `colour` is null

extern "C" {

// Writes the colour with the given id into `*colour` and returns ZXP_OK.
// For an unknown id or a null `colour` nothing is written and the result is
// one of the negative codes above.
ZXP_API int ZXP_GetPlatformUIColor(int id, COLORREF* colour);

} // extern "C"
