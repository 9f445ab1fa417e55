/*
 * Checks that the buffer holds at least width * height * 3 bytes before stb_image_write encodes it
 * as unpadded RGB rows.
 */
#include "app/desktop/Screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width,
              int height) {
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<std::size_t>(width) * height * 3)
        return false;
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}
