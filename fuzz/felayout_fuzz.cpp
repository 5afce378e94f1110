// The layout parser over arbitrary bytes: the first byte picks how much of the rest the
// parser is told it may read; the text sits in a block of exactly that size, so that
// AddressSanitizer catches any read past the entry. Every node reached from the root must
// lie inside the node block, and every cell of a grid inside its cell block.
#include "felayout.h"
#include "mem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool inblock(const void *p, size_t size, const void *block) {
    const auto *b = static_cast<const char *>(block);
    const auto *q = static_cast<const char *>(p);
    return q >= b && q + size <= b + memblocksize(block);
}

void walk(const FELAYOUTSTRUCT *n, int depth, int &seen, int capacity) {
    for (; n; n = n->sibling) {
        if (++seen > capacity || depth >= FE_MAXDEPTH || !inblock(n, sizeof *n, FE_layoutNodes))
            std::abort();
        if (n->name[FE_TOKENSIZE - 1] || n->link[FE_TOKENSIZE - 1] || n->file[FE_TOKENSIZE - 1] ||
            n->shapeName[FE_SHAPENAMESIZE - 1] || n->textBuf[FE_TEXTSIZE - 1] ||
            n->text != n->textBuf)
            std::abort();
        if ((n->grid != nullptr) != (n->kind == FE_DATAGRID)) std::abort();
        if (n->grid) {
            const FE_DataGridBlock *g = n->grid;
            if (g->rows > FE_GRIDMAX || g->columns > FE_GRIDMAX) std::abort();
            for (int c = 0; c < g->columns; c++)
                for (int r = 0; r < g->rows; r++)
                    if (!inblock(g->columnRefs[c]->cells[r], sizeof(FE_GridCell), g)) std::abort();
        }
        walk(n->child, depth + 1, seen, capacity);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > 1 << 16) return 0;
    if (!ramheapexists()) initram();
    const size_t body = size - 1;
    // 0..255 picks a share of the body: all of it, or a cut somewhere inside.
    const size_t length = data[0] == 255 ? body : body * data[0] / 255;
    std::unique_ptr<char[]> text(new char[length ? length : 1]);
    std::memcpy(text.get(), data + 1, length);
    FELAYOUTSTRUCT *root = nullptr;
    if (!FE_ParseLayout(text.get(), int32_t(length), &root, "fuzz")) return 0;
    int seen = 0;
    walk(root, 0, seen, FE_LayoutCapacity(FE_layoutNodes));
    FE_FreeLayout();
    return 0;
}
