// The pause menu's page stack and the operations on its items.
#include "pausepage.h"

namespace {
PAUSE_MenuPage *current = nullptr;

void sync(PAUSE_Choice *c) {
    if (!c || !c->variable) return;
    if (!c->values) {
        c->current = *c->variable;
        return;
    }
    for (int i = 0; i < c->count; i++)
        if (c->values[i] == *c->variable) {
            c->current = i;
            return;
        }
}

void store(PAUSE_Choice *c) {
    if (!c->variable || c->current < 0 || c->current >= c->count) return;
    *c->variable = c->values ? c->values[c->current] : c->current;
}

PAUSE_MenuItem *item(int index) {
    if (!current || index < 0 || index >= current->itemCount || !current->items) return nullptr;
    return &current->items[index];
}
} // namespace

void PAUSE_PushPage(PAUSE_MenuPage *page) {
    if (!page || page == current) return;
    page->previous = current;
    current = page;
    page->currentItem = 0;
    for (int i = 0; i < page->itemCount; i++)
        if (!(page->items[i].kind & (PAUSE_ITEMTEXT | PAUSE_ITEMHIDDEN))) {
            page->currentItem = int8_t(i);
            break;
        }
    for (int i = 0; i < page->itemCount; i++)
        if (page->items[i].kind == PAUSE_ITEMCHOICE)
            sync(static_cast<PAUSE_Choice *>(page->items[i].data));
}

void PAUSE_PopPage() {
    if (!current) return;
    PAUSE_MenuPage *below = current->previous;
    current->previous = nullptr;
    current = below;
}

void PAUSE_ClearPages() {
    while (current) PAUSE_PopPage();
}

PAUSE_MenuPage *PAUSE_CurrentPage() { return current; }

void PAUSE_DisableItem(PAUSE_MenuPage *page, int index) {
    if (!page || !page->items) return;
    for (int i = 0; i < page->itemCount; i++)
        if (index == -1 || index == i) page->items[i].kind |= PAUSE_ITEMHIDDEN;
}

void PAUSE_EnableItem(PAUSE_MenuPage *page, int index) {
    if (!page || !page->items) return;
    for (int i = 0; i < page->itemCount; i++)
        if (index == -1 || index == i) page->items[i].kind &= ~PAUSE_ITEMHIDDEN;
}

int PAUSE_IsItemShown(int index) {
    const PAUSE_MenuItem *i = item(index);
    return i && !(i->kind & PAUSE_ITEMHIDDEN) ? 1 : 0;
}

int PAUSE_IsItemSelectable(int index) {
    const PAUSE_MenuItem *i = item(index);
    return i && !(i->kind & (PAUSE_ITEMHIDDEN | PAUSE_ITEMTEXT)) ? 1 : 0;
}

void PAUSE_ChoiceNext(PAUSE_Choice *c) {
    if (!c || c->count <= 0) return;
    c->current = c->current < 0 || c->current + 1 >= c->count ? 0 : c->current + 1;
    store(c);
}

void PAUSE_ChoicePrevious(PAUSE_Choice *c) {
    if (!c || c->count <= 0) return;
    c->current = c->current - 1 < 0 || c->current > c->count ? c->count - 1 : c->current - 1;
    store(c);
}
