// Draws the pictures and writes the tunes of the bundled demo story.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A pixel buffer stored row by row, with the calls that draw on it, save it and produce the demo's
// pictures and tunes.
struct Canvas {
    int w, h;
    std::vector<uint32_t> px;  // 0xRRGGBB
    Canvas(int w_, int h_, uint32_t fill) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
    void set(int x, int y, uint32_t c) {
        // Points outside the canvas are dropped, so callers may pass coordinates past an edge.
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
    }
    void rect(int x0, int y0, int x1, int y1, uint32_t c);
    void ellipse(int cx, int cy, int rx, int ry, uint32_t c);
    void triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint32_t c);
};

bool writePng(const std::string& path, const Canvas& c);
void drawPictures(const std::string& dir);
void writeTunes(const std::string& dir);
