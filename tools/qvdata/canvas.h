// A drawing canvas for the art the data builder makes by code: ARGB pixels with cairo over
// them for shapes and text (DejaVu faces), a seeded noise for surfaces, and the finished
// picture for a shape bank.
#pragma once

#include "shapewrite.h"

#include <cstdint>
#include <string>
#include <vector>

struct _cairo;

class CANVAS {
  public:
    CANVAS(int width, int height, uint32_t fill = 0);
    ~CANVAS();
    CANVAS(const CANVAS &) = delete;
    CANVAS &operator=(const CANVAS &) = delete;

    int width() const { return w_; }
    int height() const { return h_; }
    // Straight ARGB of a pixel; sets are clipped to the canvas.
    uint32_t get(int x, int y) const;
    void set(int x, int y, uint32_t argb);
    void rect(double x, double y, double w, double h, uint32_t argb);
    void vgradient(double x, double y, double w, double h, uint32_t top, uint32_t bottom);
    void roundrect(double x, double y, double w, double h, double r, uint32_t fill,
                   uint32_t line = 0, double width = 1);
    void circle(double cx, double cy, double r, uint32_t fill, uint32_t line = 0, double width = 1);
    void polygon(const std::vector<double> &xy, uint32_t fill, uint32_t line = 0, double width = 1);
    void line(double x0, double y0, double x1, double y1, uint32_t argb, double width);
    // Text centred in the box (align -1 left, 0 centre, 1 right), bold or not, size in pixels.
    void text(double x, double y, double w, double h, const std::string &words, double size,
              uint32_t argb, bool bold = true, int align = 0);
    // The size, at most the one given, at which the words' ink fits the width.
    double fitsize(const std::string &words, double size, double width, bool bold = true);
    // Changes each opaque pixel of the box by up to +-amount in brightness, from the seed.
    void noise(int x, int y, int w, int h, uint32_t seed, int amount);
    // The box as a picture of the type (0x78 16-bit, 0x7D 32-bit).
    QVDATA_Picture picture(const std::string &name, int x, int y, int w, int h,
                           uint8_t type = 0x78) const;
    QVDATA_Picture picture(const std::string &name, uint8_t type = 0x78) const {
        return picture(name, 0, 0, w_, h_, type);
    }

  private:
    void flush() const;
    void sync();
    uint32_t straight(int x, int y) const;
    bool setting_ = false;
    void source(uint32_t argb);
    void paint(uint32_t fill, uint32_t lineColour, double width);
    int w_, h_;
    std::vector<uint32_t> px_; // premultiplied, as cairo keeps them
    void *surface_;
    _cairo *cr_;
};

// An ARGB colour scaled in brightness (f 0..2), kept opaque as given.
uint32_t CANVAS_Shade(uint32_t argb, double f);
// Mix of two colours, t 0..1 toward b.
uint32_t CANVAS_Mix(uint32_t a, uint32_t b, double t);
// The seeded generator of the builder's art: a 32-bit hash of two words.
uint32_t CANVAS_Hash(uint32_t a, uint32_t b);
