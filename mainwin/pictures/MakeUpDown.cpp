// Draws the four pattern state pictures of the single-meter panel as 32 x 32
// 24-bit BMP files: UpDown0.BMP idle, UpDown1.BMP rising, UpDown2.BMP falling,
// UpDown3.BMP soak. Usage: MakeUpDown <output folder>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Side length of the square pictures. writeBmp adds no padding, so three times this value must
// stay a multiple of 4: a size of 30 would give rows of 90 bytes, which BMP does not allow.
constexpr int kSize = 32;

struct Rgb {
    std::uint8_t r, g, b;
};

// Pixels are stored row by row from the top: (10, 16) is at index 16 * 32 + 10 = 522.
struct Image {
    std::array<Rgb, kSize * kSize> px;
    explicit Image(Rgb bg) { px.fill(bg); }
    // Points outside the picture are dropped, so line can place its 3 x 3 blocks without looking
    // at the edges.
    void set(int x, int y, Rgb c) {
        if (x >= 0 && x < kSize && y >= 0 && y < kSize) px[static_cast<std::size_t>(y * kSize + x)] = c;
    }
    // A line three pixels thick (y grows downward).
    void line(int x0, int y0, int x1, int y1, Rgb c) {
        // Bresenham's method: err decides at each turn whether x, y or both move on. From (5, 26)
        // to (26, 5) dx and dy are both 21 and err stays 0, so every turn is a diagonal step; a
        // level line has dy = 0 and y never moves.
        const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx - dy;
        for (;;) {
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) set(x0 + ox, y0 + oy, c);
            if (x0 == x1 && y0 == y1) break;
            // Taken once for both tests, as the first may change err before the second.
            const int e2 = 2 * err;
            if (e2 > -dy) { err -= dy; x0 += sx; }
            if (e2 < dx) { err += dx; y0 += sy; }
        }
    }
    void frame(Rgb c) {
        for (int i = 0; i < kSize; ++i) {
            set(i, 0, c);
            set(i, kSize - 1, c);
            set(0, i, c);
            set(kSize - 1, i, c);
        }
    }
};

// Low byte first, as BMP wants it on any machine: the file size 54 + 3072 = 3126 (0x0C36) is
// written by put32 as 36 0C 00 00.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

bool writeBmp(const std::string& path, const Image& img) {
    const std::uint32_t rowBytes = kSize * 3;  // 96: already a multiple of 4
    const std::uint32_t dataBytes = rowBytes * kSize;
    std::vector<std::uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, 54 + dataBytes);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);  // BITMAPINFOHEADER
    put32(b, kSize);
    // A positive height announces rows from the bottom up, so its sign and the direction of the
    // pixel loop belong together.
    put32(b, kSize);
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, dataBytes);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (int y = kSize - 1; y >= 0; --y)  // bottom row first
        for (int x = 0; x < kSize; ++x) {
            const Rgb& c = img.px[static_cast<std::size_t>(y * kSize + x)];
            // BMP stores blue first; in the order r, g, b the red and blue arrows would swap
            // colours.
            b.push_back(c.b);
            b.push_back(c.g);
            b.push_back(c.r);
        }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const Rgb bg{255, 255, 255}, edge{128, 128, 128};
    const Rgb red{220, 30, 30}, blue{30, 80, 220}, green{20, 160, 40}, grey{150, 150, 150};

    std::array<Image, 4> pics{Image(bg), Image(bg), Image(bg), Image(bg)};
    // 0 idle: a short grey dash.
    pics[0].line(10, 16, 21, 16, grey);
    // 1 rising: a ramp up with an arrow head.
    pics[1].line(5, 26, 26, 5, red);
    // Both strokes of the head start at the tip (26, 5).
    pics[1].line(26, 5, 16, 5, red);
    pics[1].line(26, 5, 26, 15, red);
    // 2 falling: a ramp down with an arrow head.
    pics[2].line(5, 5, 26, 26, blue);
    pics[2].line(26, 26, 16, 26, blue);
    pics[2].line(26, 26, 26, 16, blue);
    // 3 soak: a level line.
    pics[3].line(4, 16, 27, 16, green);
    // The index becomes the file name, so the order of pics is fixed. The folder must exist
    // already, and the first failure ends the run with earlier files left in place.
    for (std::size_t i = 0; i < pics.size(); ++i) {
        pics[i].frame(edge);
        const std::string path = dir + "/UpDown" + std::to_string(i) + ".BMP";
        if (!writeBmp(path, pics[i])) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
