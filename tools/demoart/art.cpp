/*
 * Draws the demo's pictures in code and saves them as PNG files. drawPictures sets up a canvas for
 * each picture, has a painter function fill it with rectangles, ellipses and triangles, and passes
 * it to writePng. Later shapes cover earlier ones, so the order of calls within a painter matters.
 * Pixels are 0xRRGGBB numbers, and the painters take their colours from one set of sixteen
 * constants, which is also saved as a strip; a colour added to a painter has to be in that strip
 * too.
 */
#include "demoart.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// Both corners belong to the rectangle, so a full canvas ends at w - 1 and h - 1. Corners in the
// wrong order draw nothing.
void Canvas::rect(int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) set(x, y, c);
}

// Tests each point of the bounding box against the ellipse equation, in double because integer
// division would cut the fractions to zero. The shape is 2 * rx + 1 pixels wide. A zero radius
// gives 0/0 at the centre, which fails the comparison, so nothing is drawn.
void Canvas::ellipse(int cx, int cy, int rx, int ry, uint32_t c) {
    for (int y = -ry; y <= ry; y++)
        for (int x = -rx; x <= rx; x++)
            if (double(x) * x / (double(rx) * rx) + double(y) * y / (double(ry) * ry) <= 1.0)
                set(cx + x, cy + y, c);
}

void Canvas::triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint32_t c) {
    // The sign tells on which side of the line from a to b the point lies, and zero means on it.
    // For (0,0) to (10,0) the point (5,3) gives 30; with the ends swapped it gives -30.
    auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    int minx = std::min({x0, x1, x2}), maxx = std::max({x0, x1, x2});
    int miny = std::min({y0, y1, y2}), maxy = std::max({y0, y1, y2});
    for (int y = miny; y <= maxy; y++)
        for (int x = minx; x <= maxx; x++) {
            int a = edge(x0, y0, x1, y1, x, y), b = edge(x1, y1, x2, y2, x, y), d = edge(x2, y2, x0, y0, x, y);
            // Accepting both signs lets callers list the corners in either direction. Points on an
            // edge count as inside, so two triangles with a common edge leave no gap.
            if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) set(x, y, c);
        }
}

bool writePng(const std::string& path, const Canvas& c) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so a failure in the png calls below
    // ends up in this branch.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, c.w, c.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(c.w) * 3);
    for (int y = 0; y < c.h; y++) {
        for (int x = 0; x < c.w; x++) {
            uint32_t p = c.px[size_t(y) * c.w + x];
            // Storing into a byte keeps the low eight bits: 0x5890d8 becomes 0x58, 0x90, 0xd8.
            row[x * 3] = p >> 16;
            row[x * 3 + 1] = p >> 8;
            row[x * 3 + 2] = p;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what is still buffered, so a full disk may show up only here.
    return std::fclose(f) == 0;
}

namespace {

// One palette for the whole demo, so that the talking head drawn over the
// scene shows in the scene's colours.
constexpr uint32_t BLACK = 0x000000, NAVY = 0x102050, SKY = 0x5890d8, PALE = 0xa8d0f0,
                   GRASS = 0x308030, DARKGREEN = 0x1c4c1c, EARTH = 0x805030, ROOF = 0xb03028,
                   WALL = 0xe8d8b0, SUN = 0xf8d040, SKIN = 0xf0c090, HAIR = 0x302018,
                   MOUTH = 0x901818, GREY = 0x808080, SILVER = 0xc0c0c0, WHITE = 0xfcfcfc;

void logoPicture(Canvas& c) {
    c.rect(0, 0, c.w - 1, c.h - 1, NAVY);
    c.ellipse(c.w / 2, c.h / 2 - 10, 90, 90, SUN);
    // An open book in front of the sun.
    c.triangle(c.w / 2, 150, 70, 120, 70, 210, WHITE);
    // Each page is a four-sided shape made of two triangles that share a diagonal.
    c.triangle(c.w / 2, 150, 70, 210, c.w / 2, 230, WHITE);
    c.triangle(c.w / 2, 150, c.w - 70, 120, c.w - 70, 210, SILVER);
    c.triangle(c.w / 2, 150, c.w - 70, 210, c.w / 2, 230, SILVER);
    for (int i = 0; i < 5; i++) c.rect(90, 150 + i * 12, c.w / 2 - 20, 151 + i * 12, GREY);
}

void byePicture(Canvas& c) {
    c.rect(0, 0, c.w - 1, c.h - 1, NAVY);
    // The steps, taken modulo the size, scatter the stars the same way on each run, in the upper
    // half. Star 4 is at 388 % 366 = 22, 212 % 150 = 62.
    for (int i = 0; i < 40; i++) c.set((i * 97) % c.w, (i * 53) % (c.h / 2), WHITE);
    c.ellipse(c.w - 80, 60, 30, 30, PALE);
    // A disc in the sky's colour, moved 12 right and 8 up, cuts the moon to a crescent, so it must
    // follow the pale one.
    c.ellipse(c.w - 68, 52, 26, 26, NAVY);
    c.rect(0, c.h - 70, c.w - 1, c.h - 1, DARKGREEN);
    c.triangle(40, c.h - 70, 110, c.h - 170, 180, c.h - 70, GRASS);
    c.triangle(150, c.h - 70, 250, c.h - 200, 350, c.h - 70, DARKGREEN);
}

void scenePicture(Canvas& c) {
    // The sky stops at row 300, where the hills have their base and the ground begins.
    for (int y = 0; y < 300; y++) c.rect(0, y, c.w - 1, y, y < 150 ? SKY : PALE);
    c.ellipse(540, 80, 40, 40, SUN);
    c.triangle(0, 300, 180, 140, 360, 300, DARKGREEN);
    c.triangle(250, 300, 450, 170, 640, 300, GRASS);
    c.rect(0, 300, c.w - 1, c.h - 1, GRASS);
    c.rect(0, 420, c.w - 1, c.h - 1, EARTH);
    // A house on the right.
    c.rect(420, 230, 580, 340, WALL);
    c.triangle(400, 232, 500, 160, 600, 232, ROOF);
    c.rect(480, 280, 515, 340, EARTH);
    c.rect(435, 250, 465, 275, SKY);
    c.rect(535, 250, 565, 275, SKY);
}

// The talking head: frame 0 mouth closed, 1 half open, 2 open.
void face(Canvas& c, int frame) {
    c.rect(0, 0, c.w - 1, c.h - 1, PALE);
    c.ellipse(c.w / 2, c.h / 2 + 6, 36, 42, SKIN);
    c.ellipse(c.w / 2, c.h / 2 - 26, 38, 22, HAIR);
    // The hair reaches down to four rows above the middle and the eyes start six above it, so the
    // eyes must come after it.
    c.ellipse(c.w / 2 - 14, c.h / 2, 5, 6, BLACK);
    c.ellipse(c.w / 2 + 14, c.h / 2, 5, 6, BLACK);
    // Half the opening goes up and half down, making the mouth 2, 6 or 10 rows high. Nothing else
    // depends on the frame, so just the mouth moves when the pictures alternate.
    int open = frame * 4;
    c.rect(c.w / 2 - 12, c.h / 2 + 24 - open / 2, c.w / 2 + 12, c.h / 2 + 25 + open / 2, MOUTH);
}

}  // namespace

void drawPictures(const std::string& dir) {
    // The scene is drawn at fixed coordinates meant for 640 x 480; changing its size means
    // changing scenePicture as well.
    Canvas logo(400, 300, NAVY), bye(366, 300, NAVY), scene(640, 480, SKY);
    logoPicture(logo);
    byePicture(bye);
    scenePicture(scene);
    writePng(dir + "/logo.png", logo);
    writePng(dir + "/bye.png", bye);
    writePng(dir + "/scene.png", scene);
    for (int f = 0; f < 3; f++) {
        Canvas head(96, 112, PALE);
        face(head, f);
        writePng(dir + "/face" + std::to_string(f) + ".png", head);
    }
    // The palette of the demo, as a 16 x 1 strip, for the converter's
    // fixed-palette mode.
    Canvas strip(16, 1, BLACK);
    // Logical colours the player itself uses: 0 and 15 for bevels, 4 for
    // notices, 7 behind the message strip, 8 and 15 for menu entries.
    const uint32_t all[16] = {BLACK, SKY, GRASS, PALE, ROOF, DARKGREEN, EARTH, NAVY,
                              GREY, SUN, SKIN, HAIR, MOUTH, WALL, SILVER, WHITE};
    // The position in the strip is the colour number: pixel 4 is ROOF and pixel 15 is WHITE.
    // Reordering the array renumbers the colours.
    for (int i = 0; i < 16; i++) strip.set(i, 0, all[i]);
    writePng(dir + "/palette.png", strip);
}
