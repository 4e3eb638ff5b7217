#include "app/FormFont.h"

namespace orvik::app {

platform::win32::UniqueGdiObject CreateFormFont(const DpiScale& scale, int designHeight, bool bold) {
    LOGFONTW font{};
    font.lfHeight = -scale(designHeight);  // negative: character height, as the designer gave it
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(font.lfFaceName, kFormFontFace, LF_FACESIZE);
    return platform::win32::UniqueGdiObject(::CreateFontIndirectW(&font));
}

}  // namespace orvik::app
