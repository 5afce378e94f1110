// The model file writer (".3ob"): one model laid out in either variant, the 3D card's
// (texture coordinates as two 32-bit floats) or the software renderer's (two bytes in
// 1/256 of the texture size). Checked by reading the layout back through the game's reader.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct OBJWRITE_Face {
    int16_t count = 4; // 3 or 4 corners
    uint8_t flags = 0; // R3D_FACEOWNUV, R3D_FACEWALL
    int16_t slot = 0;  // texture slot
    std::array<int16_t, 4> vertex{};
    std::array<int16_t, 4> uv{};
};

struct OBJWRITE_Model {
    std::vector<std::array<int16_t, 3>> vertices; // x, y, z in world units
    std::vector<std::array<float, 2>> uvs;        // u, v in 0..1 of the texture
    std::vector<OBJWRITE_Face> faces;
};

// The file image of the model; false with the reason in error when a count does not fit
// the file's 16-bit words or a face names a vertex or a texture coordinate the model does
// not have.
bool OBJWRITE_Layout(const OBJWRITE_Model &model, bool hardware, std::string &image,
                     std::string &error);
// Reads an image back through the game's reader and compares it with the model; false
// with the reason in error.
bool OBJWRITE_Check(const std::string &image, bool hardware, const OBJWRITE_Model &model,
                    std::string &error);
// The software variant's byte for a texture coordinate.
uint8_t OBJWRITE_UvByte(float v);
