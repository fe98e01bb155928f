// Build-time converter of icon 100 to the PNG files of the desktop's icon theme: the
// module's own icon resource, decoded as the platform decodes it, with its mask as alpha,
// enlarged by whole factors pixel for pixel so the classic look stays crisp.
//   icon_png OUT.png SCALE

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/user/icon_images.h"
#include "resources/resource_bytes.h"

int main(int argc, char** argv) {
    int scale = argc == 3 ? std::atoi(argv[2]) : 0;
    if (scale < 1 || scale > 16) {
        std::fprintf(stderr, "usage: %s OUT.png SCALE (1 to 16)\n", argv[0]);
        return 2;
    }
    plat::gdi::IconImage icon;
    if (!plat::user::DecodeIconResource(marivelle_res::kIcon100, marivelle_res::kIcon100Size, icon)) {
        std::fprintf(stderr, "%s: icon 100 does not decode\n", argv[0]);
        return 1;
    }
    const int w = icon.width * scale, h = icon.height * scale;
    std::vector<png_byte> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t from = static_cast<size_t>(y / scale) * icon.width + x / scale;
            png_byte* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            uint32_t c = icon.color[from];
            p[0] = static_cast<png_byte>(c >> 16);
            p[1] = static_cast<png_byte>(c >> 8);
            p[2] = static_cast<png_byte>(c);
            p[3] = icon.mask[from] ? 0 : 255;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, argv[1], 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], image.message);
        return 1;
    }
    return 0;
}
