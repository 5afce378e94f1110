// The model file writer.
#include "objwrite.h"

#include "objfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Stores the low 16 bits, low byte first, whatever the byte order of the machine; -2 becomes fe
// ff. The string must already reach past at + 1, as nothing is grown here.
void put16(std::string &out, size_t at, int32_t v) {
    out[at] = static_cast<char>(v & 0xff);
    out[at + 1] = static_cast<char>((v >> 8) & 0xff);
}

// Copies the bit pattern through memcpy, which is the defined way to view a float as an integer,
// and stores it low byte first. No precision is lost, so OBJWRITE_Check can compare for equality.
void putfloat(std::string &out, size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int k = 0; k < 4; k++) out[at + k] = static_cast<char>((bits >> (8 * k)) & 0xff);
}

// The inverse of putfloat. The top byte is widened to unsigned before the shift, since shifting it
// as an int could run into the sign bit.
float getfloat(const uint8_t *p) {
    const uint32_t bits = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

} // namespace

// 0.5 becomes 128. 1.0 would be 256, which does not fit a byte, so it is held at 255; negative
// values become 0.
uint8_t OBJWRITE_UvByte(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v * 256.0f), 0L, 255L));
}

// Checks the whole model first and only then touches image, so a refused model leaves image
// unchanged and error set. The parts follow in the order header, vertices, gap, texture
// coordinates, gap, faces.
bool OBJWRITE_Layout(const OBJWRITE_Model &model, bool hardware, std::string &image,
                     std::string &error) {
    const size_t nv = model.vertices.size(), nf = model.faces.size(), nu = model.uvs.size();
    // Counts and indices are stored in 16 bits, and 32767 is the largest value that stays positive
    // when read as signed.
    if (nv > 32767 || nf > 32767 || nu > 32767) {
        error = "more than 32767 vertices, faces or texture coordinates";
        return false;
    }
    for (size_t f = 0; f < nf; f++) {
        const OBJWRITE_Face &face = model.faces[f];
        // Must come before the corner loop, which uses count as its bound on arrays of four
        // corners.
        if (face.count != 3 && face.count != 4) {
            error = "face " + std::to_string(f) + " has " + std::to_string(face.count) +
                    " corners, not 3 or 4";
            return false;
        }
        for (int k = 0; k < face.count; k++) {
            if (face.vertex[k] < 0 || static_cast<size_t>(face.vertex[k]) >= nv) {
                error = "face " + std::to_string(f) + " names vertex " +
                        std::to_string(face.vertex[k]) + " of " + std::to_string(nv);
                return false;
            }
            // Texture indices are checked only on faces flagged as having their own; on other
            // faces they are written as they stand.
            if ((face.flags & R3D_FACEOWNUV) &&
                (face.uv[k] < 0 || static_cast<size_t>(face.uv[k]) >= nu)) {
                error = "face " + std::to_string(f) + " names texture coordinate " +
                        std::to_string(face.uv[k]) + " of " + std::to_string(nu);
                return false;
            }
        }
    }
    // Two floats for hardware, two bytes otherwise: 100 coordinates take 800 or 200 bytes, which
    // moves the faces. A reader must therefore be told the same mode.
    const int32_t uvBytes = hardware ? 8 : 2;
    const size_t uvAt = R3D_OBJHEADER + R3D_OBJVERTEX * nv + R3D_OBJGAP;
    const size_t faceAt = uvAt + uvBytes * nu + R3D_OBJGAP; // no extra records
    // Filling with zeros gives the gaps, and any field not set below, a fixed value.
    image.assign(faceAt + R3D_OBJFACE * nf, '\0');
    put16(image, R3D_OBJ_VERTEXCOUNT, static_cast<int32_t>(nv));
    put16(image, R3D_OBJ_FACECOUNT, static_cast<int32_t>(nf));
    put16(image, R3D_OBJ_EXTRACOUNT, 0);
    put16(image, R3D_OBJ_UVCOUNT, static_cast<int32_t>(nu));
    for (size_t v = 0; v < nv; v++)
        for (int k = 0; k < 3; k++)
            put16(image, R3D_OBJHEADER + R3D_OBJVERTEX * v + 2 * k, model.vertices[v][k]);
    for (size_t u = 0; u < nu; u++) {
        if (hardware) {
            putfloat(image, uvAt + 8 * u, model.uvs[u][0]);
            putfloat(image, uvAt + 8 * u + 4, model.uvs[u][1]);
        } else {
            image[uvAt + 2 * u] = static_cast<char>(OBJWRITE_UvByte(model.uvs[u][0]));
            image[uvAt + 2 * u + 1] = static_cast<char>(OBJWRITE_UvByte(model.uvs[u][1]));
        }
    }
    for (size_t f = 0; f < nf; f++) {
        const OBJWRITE_Face &face = model.faces[f];
        const size_t at = faceAt + R3D_OBJFACE * f;
        put16(image, at + R3D_FACE_COUNT, face.count);
        image[at + R3D_FACE_FLAGS] = static_cast<char>(face.flags);
        put16(image, at + R3D_FACE_SLOT, face.slot);
        for (int k = 0; k < 4; k++) {
            // The unused fourth corner of a triangle is written as 0, so whatever the model holds
            // there does not reach the file.
            put16(image, at + R3D_FACE_INDEX + 2 * k, k < face.count ? face.vertex[k] : 0);
            put16(image, at + R3D_FACE_UVINDEX + 2 * k, k < face.count ? face.uv[k] : 0);
        }
    }
    return true;
}

// Reads the finished image back with the game's own reader and compares it with the model,
// stopping at the first difference. The hardware flag must be the one given to OBJWRITE_Layout.
bool OBJWRITE_Check(const std::string &image, bool hardware, const OBJWRITE_Model &model,
                    std::string &error) {
    R3D_ObjectFileView m;
    char why[160];
    if (!R3D_ReadObjectFile(image.data(), static_cast<int32_t>(image.size()), hardware, &m, why,
                            sizeof why)) {
        error = std::string("the game's reader refuses it: ") + why;
        return false;
    }
    // Equal counts are what make the model's indices valid in the loops below. The end must match
    // the size as well, so no stray bytes may follow the faces.
    if (m.end != static_cast<int32_t>(image.size()) ||
        m.vertexCount != static_cast<int32_t>(model.vertices.size()) ||
        m.faceCount != static_cast<int32_t>(model.faces.size()) ||
        m.uvCount != static_cast<int32_t>(model.uvs.size())) {
        error = "the game reads other counts or another length";
        return false;
    }
    for (int32_t v = 0; v < m.vertexCount; v++) {
        int32_t p[3];
        R3D_ObjVertex(m, v, p);
        for (int k = 0; k < 3; k++)
            if (p[k] != model.vertices[v][k]) {
                error = "vertex " + std::to_string(v) + " reads back differently";
                return false;
            }
    }
    for (int32_t u = 0; u < m.uvCount; u++) {
        const uint8_t *p = m.bytes + m.uvAt + m.uvBytes * u;
        // Floats must match exactly. Bytes have lost precision, so they are compared with the
        // model's value after the same rounding: 0.5 is expected as 128.
        const bool same = hardware
                              ? getfloat(p) == model.uvs[u][0] && getfloat(p + 4) == model.uvs[u][1]
                              : p[0] == OBJWRITE_UvByte(model.uvs[u][0]) &&
                                    p[1] == OBJWRITE_UvByte(model.uvs[u][1]);
        if (!same) {
            error = "texture coordinate " + std::to_string(u) + " reads back differently";
            return false;
        }
    }
    for (int32_t f = 0; f < m.faceCount; f++) {
        const uint8_t *p = R3D_ObjFace(m, f);
        const OBJWRITE_Face &face = model.faces[f];
        bool same = R3D_ObjWord(p + R3D_FACE_COUNT) == face.count &&
                    p[R3D_FACE_FLAGS] == face.flags && R3D_ObjWord(p + R3D_FACE_SLOT) == face.slot;
        // Compares only the corners the face has, and stops as soon as one differs.
        for (int k = 0; k < face.count && same; k++)
            same = R3D_ObjWord(p + R3D_FACE_INDEX + 2 * k) == face.vertex[k] &&
                   R3D_ObjWord(p + R3D_FACE_UVINDEX + 2 * k) == face.uv[k];
        if (!same) {
            error = "face " + std::to_string(f) + " reads back differently";
            return false;
        }
    }
    return true;
}
