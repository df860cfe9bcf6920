/*
 * Maps each of the three platform-look colour ids to its fixed RGB value; the output pointer is
 * checked before the id, so a null pointer gives ZXP_E_POINTER even for an unknown id.
 */
#include "zxcputax6.h"

extern "C" int ZXP_GetPlatformUIColor(int id, COLORREF* colour) {
    if (!colour)
        return ZXP_E_POINTER;
    switch (id) {
    case ZXP_COLOR_BUTTON_FACE:
        *colour = RGB(0x2F, 0x4F, 0x6F);
        return ZXP_OK;
    case ZXP_COLOR_BUTTON_TEXT:
        *colour = RGB(0xFF, 0xFF, 0xFF);
        return ZXP_OK;
    case ZXP_COLOR_BUTTON_TEXT_DISABLED:
        *colour = RGB(0x9A, 0xA8, 0xB6);
        return ZXP_OK;
    default:
        return ZXP_E_UNKNOWN_ID;
    }
}
