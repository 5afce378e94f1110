// The layout of the model files (".3ob") of the stadium archives, read with every count and
// index checked against the bytes held. Two variants exist: the 3D-card files keep texture
// coordinates as two 32-bit floats, the software files as two bytes.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t R3D_OBJHEADER = 34;   // header bytes before the vertices
constexpr int32_t R3D_OBJVERTEX = 8;    // x, y, z and a spare word
constexpr int32_t R3D_OBJFACE = 24;     // one face
constexpr int32_t R3D_OBJGAP = 16;      // the unread bytes after the vertices and before the faces
constexpr int32_t R3D_OBJEXTRA = 8;     // one extra record
constexpr uint8_t R3D_FACEOWNUV = 0x10; // the face has its own texture coordinates
constexpr uint8_t R3D_FACEWALL = 0x40;  // the face is part of the stadium wall

// Byte offsets of the header words.
enum : int32_t {
    R3D_OBJ_VERTEXCOUNT = 0,
    R3D_OBJ_FACECOUNT = 2,
    R3D_OBJ_EXTRACOUNT = 6,
    R3D_OBJ_UVCOUNT = 16,
};

// Byte offsets within a face.
enum : int32_t {
    R3D_FACE_COUNT = 0,    // 16-bit vertex count (3 or 4)
    R3D_FACE_FLAGS = 2,    // flag byte
    R3D_FACE_SLOT = 6,     // 16-bit texture slot
    R3D_FACE_INDEX = 8,    // four 16-bit vertex indices
    R3D_FACE_UVINDEX = 16, // four 16-bit texture-coordinate indices
};

// Where the parts of one model image lie; every part is within the image.
struct R3D_ObjectFileView {
    const uint8_t *bytes;
    int32_t size;
    int32_t vertexCount, faceCount, extraCount, uvCount;
    int32_t uvBytes; // 8 (3D card) or 2 (software) per texture coordinate
    int32_t vertexAt, uvAt, faceAt, end;
};

// Reads the layout of a model image of the renderer's variant (hardware: 3D-card file).
// Answers 1, or 0 with the reason in why when counts are negative or the parts overrun
// the image.
int R3D_ReadObjectFile(const void *image, int32_t size, bool hardware, R3D_ObjectFileView *out,
                       char *why = nullptr, size_t whySize = 0);

// Little-endian reads of the file's words.
inline int16_t R3D_ObjWord(const uint8_t *p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
// Vertex v (0..count - 1) of a read model.
inline void R3D_ObjVertex(const R3D_ObjectFileView &m, int32_t v, int32_t out[3]) {
    const uint8_t *p = m.bytes + m.vertexAt + v * R3D_OBJVERTEX;
    out[0] = R3D_ObjWord(p);
    out[1] = R3D_ObjWord(p + 2);
    out[2] = R3D_ObjWord(p + 4);
}
inline const uint8_t *R3D_ObjFace(const R3D_ObjectFileView &m, int32_t f) {
    return m.bytes + m.faceAt + f * R3D_OBJFACE;
}
