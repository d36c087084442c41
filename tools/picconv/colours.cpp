/*
 * Turns an RGB picture into one colour number per pixel and a palette of up to 16 colours.
 * toIndexed chooses the way: a given palette is matched colour by colour, or through libimagequant
 * when dithering is wanted and some pixel has no exact match; without one, a picture that
 * exactColours can list keeps its colours, and any other is quantized. toIndexed sizes the pixel
 * array first, because mapNearest and quantize write into it by index.
 */
#include "picconv.h"

#include <libimagequant.h>

#include <algorithm>
#include <map>
#include <numeric>

namespace {

// One number per colour, so that it can serve as a map key.
uint32_t key(Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// Weighted distance: the eye is most sensitive to green, least to blue.
int distance(Rgb a, Rgb b) {
    // Black against white gives 9 * 255 * 255 = 585,225, far inside the range of an int.
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

int nearest(Rgb c, const std::vector<Rgb>& pal) {
    // Only a strictly smaller distance replaces the best, so of equal colours the lowest index
    // wins. An empty palette would give 0, an index to nothing.
    int best = 0;
    for (size_t i = 1; i < pal.size(); i++)
        if (distance(c, pal[i]) < distance(c, pal[best])) best = int(i);
    return best;
}

// Scaled by 1000 to stay in integers; it serves only to order colours.
int luminance(Rgb c) { return 299 * c.r + 587 * c.g + 114 * c.b; }

// Maps every pixel to the colour of pal nearest to it.
void mapNearest(const RgbImage& img, const std::vector<Rgb>& pal, Indexed& out) {
    // Remembers the answer for each distinct colour, so the palette is searched once per colour
    // and not once per pixel.
    std::map<uint32_t, uint8_t> seen;
    for (size_t i = 0; i < img.px.size(); i++) {
        auto it = seen.find(key(img.px[i]));
        if (it == seen.end()) it = seen.emplace(key(img.px[i]), uint8_t(nearest(img.px[i], pal))).first;
        out.px[i] = it->second;
    }
}

// Quantizes with libimagequant: to the fixed colours when there are any,
// else to 16 colours of its own choice. The result's indices are those of
// `pal`, which receives the chosen colours.
bool quantize(const RgbImage& img, const std::vector<Rgb>* fixed, bool dither, Indexed& out,
              std::vector<Rgb>& pal, std::string& err) {
    // libimagequant keeps a pointer to these bytes instead of copying them, so the vector must
    // live until the image is destroyed.
    std::vector<uint8_t> rgba(img.px.size() * 4);
    for (size_t i = 0; i < img.px.size(); i++) {
        rgba[4 * i] = img.px[i].r;
        rgba[4 * i + 1] = img.px[i].g;
        rgba[4 * i + 2] = img.px[i].b;
        rgba[4 * i + 3] = 255;
    }
    liq_attr* attr = liq_attr_create();
    if (!attr) {
        err = "the quantizer cannot start";
        return false;
    }
    liq_set_speed(attr, 1);
    // The library takes no maximum below 2. Should a palette of one colour get a second one added,
    // nearest maps that back to the fixed one below.
    liq_set_max_colors(attr, fixed ? std::max<int>(2, int(fixed->size())) : 16);
    liq_image* image = liq_image_create_rgba(attr, rgba.data(), img.w, img.h, 0);
    if (fixed)
        for (Rgb c : *fixed) liq_image_add_fixed_color(image, liq_color{c.r, c.g, c.b, 255});
    liq_result* res = nullptr;
    bool ok = image && liq_image_quantize(image, attr, &res) == LIQ_OK;
    if (ok) {
        liq_set_dithering_level(res, dither ? 1.0f : 0.0f);
        std::vector<uint8_t> idx(img.px.size());
        ok = liq_write_remapped_image(res, image, idx.data(), idx.size()) == LIQ_OK;
        // Read after the remapping, because that step may still adjust the palette.
        const liq_palette* lp = liq_get_palette(res);
        std::vector<Rgb> got;
        for (unsigned i = 0; i < lp->count; i++) got.push_back({lp->entries[i].r, lp->entries[i].g, lp->entries[i].b});
        std::vector<uint8_t> to(got.size());
        if (fixed) {
            // The quantizer keeps the fixed colours but may reorder them.
            pal = *fixed;
            for (size_t i = 0; i < got.size(); i++) to[i] = uint8_t(nearest(got[i], pal));
        } else {
            // Darkest first, so that colour 0 is dark and colour 15 light, as
            // the bevels and notices expect of them.
            std::vector<size_t> order(got.size());
            // order[k] is the quantizer's index of the colour that goes to place k, and `to` is
            // its inverse. Luminances 200, 10, 90 give order 1, 2, 0 and to = 2, 0, 1.
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return luminance(got[a]) < luminance(got[b]); });
            pal.clear();
            for (size_t k = 0; k < order.size(); k++) {
                to[order[k]] = uint8_t(k);
                pal.push_back(got[order[k]]);
            }
        }
        for (size_t i = 0; i < idx.size(); i++) out.px[i] = to[idx[i]];
    }
    if (!ok) err = "the quantizer failed";
    // Success and failure both come through here, so nothing after the creation of attr may return
    // early.
    if (res) liq_result_destroy(res);
    if (image) liq_image_destroy(image);
    liq_attr_destroy(attr);
    return ok;
}

}  // namespace

bool exactColours(const RgbImage& img, std::vector<Rgb>& colours) {
    colours.clear();
    // An indexed PNG hands over its palette as it stands, unused and repeated entries included, so
    // that its colour numbers keep their meaning.
    if (!img.pngIndex.empty()) {
        colours = img.pngPalette;
        return true;
    }
    std::map<uint32_t, int> seen;
    for (Rgb c : img.px) {
        if (seen.count(key(c))) continue;
        // The 17th distinct colour ends the search. The 16 found so far stay in `colours`;
        // quantize clears them before it fills in its own choice.
        if (colours.size() == 16) return false;
        seen[key(c)] = int(colours.size());
        colours.push_back(c);
    }
    return true;
}

bool toIndexed(const RgbImage& img, const std::vector<Rgb>* fixed, bool dither, Indexed& out,
               std::string& err) {
    out = Indexed{};
    out.w = img.w;
    out.h = img.h;
    out.px.assign(img.px.size(), 0);
    std::vector<Rgb> pal;
    if (fixed) {
        if (fixed->empty() || fixed->size() > 16) {
            err = "a fixed palette needs 1 to 16 colours";
            return false;
        }
        pal = *fixed;
        // An exact match of every pixel needs no quantizer, dithered or not.
        bool exact = true;
        std::map<uint32_t, uint8_t> index;
        for (size_t i = pal.size(); i-- > 0;) index[key(pal[i])] = uint8_t(i);
        for (Rgb c : img.px)
            if (!index.count(key(c))) {
                exact = false;
                break;
            }
        // Without dithering, inexact pixels simply take the nearest palette colour; the quantizer
        // is needed only to dither them.
        if (exact || !dither) {
            mapNearest(img, pal, out);
        } else if (!quantize(img, fixed, true, out, pal, err)) {
            return false;
        }
    } else if (exactColours(img, pal)) {
        if (!img.pngIndex.empty()) {
            // Copying the indices keeps two entries of the same colour apart; mapNearest would
            // merge them into the lower one.
            out.px = img.pngIndex;
        } else {
            mapNearest(img, pal, out);
        }
    } else if (!quantize(img, nullptr, dither, out, pal, err)) {
        return false;
    }
    // Entries past the picture's own colours keep what Indexed{} gave them.
    for (size_t i = 0; i < pal.size() && i < 16; i++) out.pal[i] = pal[i];
    out.colours = int(std::min<size_t>(pal.size(), 16));
    return true;
}
